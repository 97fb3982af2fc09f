#pragma once
// The meeting wizard's window: seven panels over the MeetingWizard model,
// which holds the state and does the work.
#include "meetings/wizard.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTreeWidget;

namespace vrn_meetings {

class wizQMeet : public QDialog {
    Q_OBJECT
public:
    explicit wizQMeet(QWidget* parent = nullptr);
    ~wizQMeet() override;

    MeetingWizard model;

    QStackedWidget* Picture1 = nullptr;  // the seven panels
    QLabel* Label13 = nullptr;           // previous meeting's title
    QLabel* Label14 = nullptr;           // its date
    QLabel* Label15 = nullptr;           // its [ID]
    QPushButton* Command3 = nullptr;     // "&Select Previous Meeting"
    std::array<QLineEdit*, 2> Text1{};   // 0 title, 1 venue
    QComboBox* Combo1 = nullptr;         // chair person
    QLineEdit* MaskEdBox1 = nullptr;     // meeting date
    std::array<QCheckBox*, 4> Check1{};  // automatic items; 2 "Complaints" (disabled)
    QTreeWidget* ListView1 = nullptr;    // own agenda items
    std::array<QPushButton*, 3> Command4{}; // 0 Delete, 1 Edit, 2 Add
    QTreeWidget* ListView2 = nullptr;    // attendees
    std::array<QPushButton*, 3> Command5{}; // 0 Add, 1 Edit, 2 Delete
    QCheckBox* Check2 = nullptr;         // "Update Diaries" (disabled)
    QCheckBox* Check3 = nullptr;         // "Notify Attendees" (disabled)
    QLabel* Label20 = nullptr;           // what is missing
    QPushButton* Command2 = nullptr;     // "&Quit"
    std::array<QPushButton*, 3> Command1{}; // 0 Next, 1 Back, 2 Finish

    void reject() override;

private:
    void command1Click(int index);
    void command3Click();
    void command4Click(int index);
    void command5Click(int index);
    void toModel();
    void fromModel();
};

// Tools > Wizards > Meeting Wizard.
void ShowMeetingWizard();

} // namespace vrn_meetings
