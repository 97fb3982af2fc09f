#pragma once
// The window in which an auditor works through one audit, and the commands
// that open it.
#include "data/audit.h"
#include "data/shown.h"

#include <QWidget>
#include <array>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;

namespace vrn_audits {

class frmAuditCompletion : public QWidget {
    Q_OBJECT
public:
    static frmAuditCompletion* instance();
    static frmAuditCompletion* load();

    qint32 AuditID() const;
    qint32 ProcessID() const;

    void Command1_Click(int index);  // 0 O.K., 1 Cancel, 2 Clear Issues, 3 Preview
    void Command2_Click(int index);  // issues: 0 Add, 1 Edit, 2 Delete
    void Command5_Click(int index);  // training: 0 Set Requirement, 1 Clear
    void Command3_Click();           // the status list's editor
    void ListView1_DblClick();       // also "Complete"
    void ListView3_DblClick();
    void SSTab1_Click();

    QLabel* Label2 = nullptr; // process ID
    QLabel* Label3 = nullptr; // audit ID
    QLabel* Label4 = nullptr; // process title
    QLineEdit* MaskEdBox1 = nullptr;
    QComboBox* Combo1 = nullptr;
    QTabWidget* SSTab1 = nullptr;
    QComboBox* Combo2 = nullptr;
    QPushButton* Command3 = nullptr;
    QCheckBox* Check1 = nullptr;
    QTreeWidget* ListView1 = nullptr;
    QPushButton* Command4 = nullptr;
    QTreeWidget* ListView2 = nullptr;
    std::array<QPushButton*, 3> Command2{};
    QTreeWidget* ListView3 = nullptr;
    std::array<QPushButton*, 2> Command5{};
    std::array<QPushButton*, 4> Command1{};
    QString Issues;
    // The audit's checklist could not be read or made: the window shows none,
    // and the audit is not completed from it.
    bool ChecklistUnread = false;
    // The audit's row as the window shows it: a save writes only what the user changed.
    dba::ShownRow Shown;
    // Its result rows as the checklist list shows them, likewise.
    std::vector<dba::ShownRow> ResultsShown;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    frmAuditCompletion();
    void setIssueButtons();
};

// Fills the checklist list with the audit's results, making them first
// when the audit has none; False when they could not be read or made. Each
// line shows its stored result as read once, and keeps it in `shown`.
bool FillCheckListCompletion(const dba::AuditRecord& audit, QTreeWidget* list, qint32 processId,
                             std::vector<dba::ShownRow>* shown = nullptr);
// The audit's issues of a known type, keyed by position.
void FillAuditIssuesList(qint32 auditId, QTreeWidget* list);

// Fills the window with the audit (loading it when needed) and shows it.
bool ShowAuditCompletion(const dba::AuditRecord& audit);
// Makes an audit of the process dated today for the signed-in user and shows
// it; false (and nothing shown) when the process ID is not positive or no
// audit could be made.
bool AddUnscheduledAudit(qint32 processId);
// Saves what the window holds; false, with a message and nothing saved, when
// a checklist value reads as no number or the save failed (the window keeps
// what was typed, for the next O.K.).
bool SaveAuditCompletion();

// The main window's commands.
void ScheduledAuditCommand();
void UnscheduledAuditCommand();

} // namespace vrn_audits
