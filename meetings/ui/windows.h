#pragma once
// The meeting window and the dialogs of agenda items, attendees and actions.
#include "data/shown.h"

#include <QDialog>
#include <QString>
#include <QWidget>
#include <array>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QVBoxLayout;
class QTreeWidget;

namespace vrn_main {
struct MatchRow;
}

namespace vrn_meetings {

// One meeting's details, agenda items and attendees: a document window that
// exists once and saves the meeting when it closes.
class frmMeeting : public QWidget {
    Q_OBJECT
public:
    static frmMeeting* instance();

    QTabWidget* SSTab1 = nullptr;
    std::array<QLineEdit*, 6> Text1{}; // 0 title, 1 date, 3 ID (read-only), 4 venue, 5 previous meeting
    QLineEdit* Text2 = nullptr;        // date of next meeting
    QCheckBox* Check1 = nullptr;       // Meeting Complete
    QPushButton* Command5 = nullptr;   // "..." (previous meeting)
    QTreeWidget* ListView1 = nullptr;  // agenda items
    std::array<QPushButton*, 3> Command2{}; // agenda 0 Add, 1 Edit, 2 Delete
    QTreeWidget* ListView2 = nullptr;  // attendees
    std::array<QPushButton*, 3> Command4{}; // attendee 0 Add, 1 Edit, 2 Delete
    QPushButton* Command3 = nullptr;   // "&Preview"
    QPushButton* Command1 = nullptr;   // "&O.K."

    qint32 MeetingID() const;
    // Writes the fields to the meeting's row: True when the window may close.
    bool SaveMeeting();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    frmMeeting();
    void command2Click(int index);
    void command4Click(int index);
    void refreshButtons();
    friend void ShowMeeting(qint32);
    dba::ShownRow shown_;    // the meeting as the window shows it
    bool goneTold_ = false;  // the user was told that the meeting was deleted meanwhile
};

class frmAgenda : public QDialog {
    Q_OBJECT
public:
    explicit frmAgenda(QWidget* parent = nullptr);
    QTabWidget* SSTab1 = nullptr;
    std::array<QLineEdit*, 2> Text1{}; // 0 ID (read-only), 1 title
    QPlainTextEdit* Text1_3 = nullptr; // "Details:"
    QComboBox* Combo1 = nullptr;       // contributor
    QTreeWidget* ListView1 = nullptr;  // the item's actions
    std::array<QPushButton*, 3> Command2{}; // 0 Add, 1 Edit, 2 Delete
    std::array<QPushButton*, 2> Command1{}; // 0 O.K., 1 Cancel
    QString Action = QStringLiteral("Action");
    QString FromMeetWiz = QStringLiteral("FromMeetWiz");

    void reject() override;

private:
    void command2Click(int index);
    void refreshActions();
};

class frmAttendee : public QDialog {
    Q_OBJECT
public:
    explicit frmAttendee(QWidget* parent = nullptr);
    QComboBox* Combo1 = nullptr;  // name
    QCheckBox* Check1 = nullptr;  // CFI
    QCheckBox* Check2 = nullptr;  // Attends Meeting
    QCheckBox* Check3 = nullptr;  // Apologies
    QCheckBox* Check4 = nullptr;  // Chairperson
    std::array<QPushButton*, 2> Command1{};
    // "True" before showing marks a row inserted for this dialog; "1" after
    // O.K., "0" after Cancel.
    QString Action = QStringLiteral("Action");

    void reject() override;

private:
    void command1Click(int index);
};

class frmAction : public QDialog {
    Q_OBJECT
public:
    explicit frmAction(QWidget* parent = nullptr);
    QComboBox* Combo2 = nullptr;     // person actioned
    QLineEdit* Text3 = nullptr;      // due date
    QComboBox* Combo1 = nullptr;     // action type
    QPushButton* Command2 = nullptr; // "..." refreshes the action types
    QPlainTextEdit* Text1 = nullptr; // details
    std::array<QPushButton*, 2> Command1{};
    QString Action = QStringLiteral("Action");

    void reject() override;
};

// The O.K. and Cancel buttons at the foot of a dialog, O.K. the default. With
// `action`, a click sets it to "1" or "0" and hides the dialog.
void AddOkCancel(QDialog* dialog, QVBoxLayout* outer, std::array<QPushButton*, 2>& buttons,
                 QString* action);

// The [ID] in the row the user picks from the match list; -1 when cancelled.
qint32 PickID(const std::vector<vrn_main::MatchRow>& rows);

// A box of every user's name that takes any typed text as well.
QComboBox* UserCombo(const QString& name, QWidget* parent);

// Loads the meeting into the meeting window and shows it; nothing for an [ID]
// without a row.
void ShowMeeting(qint32 meetingId);
// The meeting the user picks: its [ID], -1 when there is none or the user cancels.
qint32 SelectMeeting();
void FillAgendaList(qint32 meetingId, QTreeWidget* list);
void FillAttendeeList(qint32 meetingId, QTreeWidget* list);
void EditAgendaItem(qint32 agendaId, bool isNew);
void EditAttendee(qint32 attendeeId, qint32 meetingId, bool isNew);

// The main window's meeting commands.
void NewMeetingCommand();
void OpenMeetingCommand();
void DeleteMeetingCommand();

} // namespace vrn_meetings
