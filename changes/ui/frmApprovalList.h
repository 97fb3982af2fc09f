#pragma once
// The completion list: what a user still has to complete — the changed
// processes and documents awaiting his approval, his open actions, and the
// owners' open training needs.
#include <QString>
#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTreeWidget;

namespace vrn_changes {

// What the list reaches of the features above change control; the program's
// wiring installs them. Without them the actions stay unlisted, and the
// buttons that need them say so.
struct CompletionHooks {
    // Fills the list with the open actions of a person, or of all for "All".
    std::function<void(QTreeWidget* list, const QString& person)> fillActions;
    // Asks for the completion of an action; true when it was written.
    std::function<bool(qint32 actionId)> completeAction;
    std::function<void(qint32 actionId)> editAction;
    std::function<void(qint32 processId)> openProcess;
    std::function<void(qint32 documentId)> openDocument;
};
CompletionHooks& ApprovalListHooks();

// The Approvals list of one owner, or of every owner for "All": processes
// (picture 1), then documents (picture 2); text the item's [ID], then title,
// scope of ownership and owner; keys "x1", "x2", ...; the item kind in the tag.
void FillApprovalList(QTreeWidget* list, const QString& user);
// Every owner's open training needs: text the item's [ID], then training,
// person and scope; keys "x1", "x2", ...; the ownership row's [ID] in the tag.
void FillTrainingNeedsList(QTreeWidget* list);
// A saved change asks its owners for approval: the open completion list shows
// the new approvals at once. Does nothing while the list is closed.
void RefreshApprovalList();

class frmApprovalList : public QWidget {
    Q_OBJECT
public:
    // Opens the window, or brings the open one forward; nullptr while no
    // database is open.
    static frmApprovalList* ShowWindow();
    static frmApprovalList* instance();

    // 0 O.K., 1 View, 2 Approve, 3 Preview (approvals), 4 Complete (actions),
    // 5 Complete (training).
    void Command1_Click(int index);
    // View of the actions list.
    void Command2_Click();
    void Combo1_Click();
    void SSTab1_Click();
    void chkOpen_Click();

    QLabel* Label1 = nullptr;
    QComboBox* Combo1 = nullptr;
    QTabWidget* SSTab1 = nullptr;
    QTreeWidget* ListView1 = nullptr;
    QTreeWidget* ListView2 = nullptr;
    QTreeWidget* ListView3 = nullptr;
    QPushButton* Command1[6] = {};
    QPushButton* Command2 = nullptr;
    QCheckBox* chkOpen = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    frmApprovalList();
    ~frmApprovalList() override;
    void Form_Load();
    void click(int index);
    void fillActions();
    void ListView1_MouseDown(const QPoint& pos);
};

} // namespace vrn_changes
