#pragma once
// The issue dialog of an audit with its actions tab, and the issue commands
// of the completion window.
#include <QDialog>
#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace vrn_audits {

// The actions of an issue belong to the meetings feature, which installs them.
struct IssueActionHooks {
    // Fills the list with the actions of the audit's issue.
    std::function<void(qint32 auditId, qint32 issueId, QTreeWidget* list)> fill;
    // Edits a stored action; Cancel deletes it when new.
    std::function<void(qint32 actionId, bool isNew)> edit;
};
IssueActionHooks& ActionHooks();

class frmAuditIssue : public QDialog {
    Q_OBJECT
public:
    // auditId: the audit the issue belongs to.
    explicit frmAuditIssue(qint32 auditId, QWidget* parent = nullptr);
    ~frmAuditIssue() override;

    void Command1_Click();         // the type list's editor
    void Command2_Click(int index); // 0 O.K., 1 Cancel
    void Command3_Click(int index); // actions: 0 Add, 1 Edit, 2 Delete
    void FillActions();

    QTabWidget* SSTab1 = nullptr;
    QComboBox* Combo1 = nullptr;
    QPushButton* Command1 = nullptr;
    QCheckBox* Check1 = nullptr;
    QPlainTextEdit* Text1 = nullptr;
    QTreeWidget* ListView1 = nullptr;
    std::array<QPushButton*, 3> Command3{};
    std::array<QPushButton*, 2> Command2{};
    QString AUDIT_ID;
    QString Action = QStringLiteral("-1");
    // Saves the issue when O.K. is pressed; false when nothing was saved (the
    // reason was shown): the window then stays open with what was typed.
    std::function<bool()> save;

protected:
    void reject() override {}

private:
    void setActionButtons();
    qint32 auditId_ = 0;
};

// A new issue of the audit shown in the completion window; true when saved.
bool AddAuditIssue(bool askOnCancel);
// Edits the issue of the completion window's line; true when it was rewritten.
bool EditAuditIssue(qint32 auditId, QTreeWidgetItem* line, QWidget* parent);

} // namespace vrn_audits
