/*
 * Runs the modal dialog for one audit issue and the two functions that open it, one for a new
 * issue and one for an existing line. The dialog does not know how its issue is stored: the opener
 * fills the fields, sets AUDIT_ID, calls FillActions and installs a `save` callback that O.K.
 * runs. The result comes back through Action, where "1" means that O.K. succeeded. The issue's
 * actions take another path: they are written to the database as soon as they are added or
 * deleted, and are listed and edited through the shared hooks.
 */
#include "audits/ui/frmAuditIssue.h"

#include "audits/audits.h"
#include "audits/ui/frmAuditCompletion.h"
#include "core/helpers.h"
#include "core/shownas.h"
#include "core/state.h"
#include "core/ui/placement.h"
#include "data/actions.h"
#include "data/audit.h"
#include "data/dba.h"
#include "data/transaction.h"
#include "platform/prompter.h"
#include "publish/flags.h"
#include "users/ui/frmEditList.h"
#include "users/ui/lists.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vrn_audits {

// One set of hooks serves the whole program, created on first use and returned by reference so
// that other code can fill it in. This file tests each hook before calling it, so an unset one
// leaves the action list unfilled or the editor unopened.
IssueActionHooks& ActionHooks()
{
    static IssueActionHooks hooks;
    return hooks;
}

// Builds the widgets and wires the buttons, but loads no issue. AUDIT_ID still has to be set
// before FillActions, which reads the issue's ID from it.
frmAuditIssue::frmAuditIssue(qint32 auditId, QWidget* parent) : QDialog(parent), auditId_(auditId)
{
    setObjectName(QStringLiteral("frmAuditIssue"));
    setWindowTitle(QStringLiteral("Audit Issue"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setProperty("Tag", QStringLiteral("<Help>6:68</Help>"));
    auto* outer = new QVBoxLayout(this);
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    outer->addWidget(SSTab1, 1);

    auto* details = new QWidget(SSTab1);
    auto* col = new QVBoxLayout(details);
    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(new QLabel(QStringLiteral("Issue Type:"), details));
    Combo1 = new QComboBox(details);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setMinimumWidth(200);
    typeRow->addWidget(Combo1);
    Command1 = new QPushButton(QStringLiteral("..."), details);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setFixedWidth(30);
    // Push buttons in a QDialog are auto-default unless told otherwise, so Enter could press one.
    // Each button here turns that off.
    Command1->setAutoDefault(false);
    typeRow->addWidget(Command1);
    typeRow->addStretch();
    Check1 = new QCheckBox(QStringLiteral("Cleared"), details);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setLayoutDirection(Qt::RightToLeft);
    typeRow->addWidget(Check1);
    col->addLayout(typeRow);
    col->addWidget(new QLabel(QStringLiteral("Details:"), details));
    Text1 = new QPlainTextEdit(details);
    Text1->setObjectName(QStringLiteral("Text1"));
    col->addWidget(Text1, 1);
    SSTab1->addTab(details, QStringLiteral("Details"));

    auto* actions = new QWidget(SSTab1);
    auto* acol = new QVBoxLayout(actions);
    acol->addWidget(new QLabel(QStringLiteral("Actions:"), actions));
    ListView1 = new QTreeWidget(actions);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setHeaderLabels({QStringLiteral("ID"), QStringLiteral("Person"), QStringLiteral("Details"),
                                QStringLiteral("Date"), QStringLiteral("Complete")});
    ListView1->setRootIsDecorated(false);
    ListView1->setAllColumnsShowFocus(true);
    acol->addWidget(ListView1, 1);
    auto* arow = new QHBoxLayout;
    const char* captions[3] = {"&Add", "&Edit", "&Delete"};
    for (int i = 0; i < 3; ++i) {
        Command3[std::size_t(i)] = new QPushButton(QString::fromLatin1(captions[i]), actions);
        Command3[std::size_t(i)]->setObjectName(QStringLiteral("Command3_%1").arg(i));
        Command3[std::size_t(i)]->setAutoDefault(false);
        arow->addWidget(Command3[std::size_t(i)]);
        // `i` is captured by value because the loop variable is gone by the time the button is
        // clicked.
        connect(Command3[std::size_t(i)], &QPushButton::clicked, this, [this, i] { Command3_Click(i); });
    }
    arow->addStretch();
    acol->addLayout(arow);
    SSTab1->addTab(actions, QStringLiteral("Actions"));

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    const char* okCancel[2] = {"&O.K.", "&Cancel"};
    for (int i = 0; i < 2; ++i) {
        Command2[std::size_t(i)] = new QPushButton(QString::fromLatin1(okCancel[i]), this);
        Command2[std::size_t(i)]->setObjectName(QStringLiteral("Command2_%1").arg(i));
        Command2[std::size_t(i)]->setAutoDefault(false);
        connect(Command2[std::size_t(i)], &QPushButton::clicked, this, [this, i] { Command2_Click(i); });
    }
    // Cancel is index 1 but stands to the left of O.K., which is index 0, so the two are added out
    // of index order.
    bottom->addWidget(Command2[1]);
    bottom->addWidget(Command2[0]);
    outer->addLayout(bottom);

    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(SSTab1, &QTabWidget::currentChanged, this, [this] { setActionButtons(); });
    vrn_main::WriteDebugLog(objectName(), QStringLiteral("Loaded"));
    vrn_users::FillGroupCombo(Combo1, 0);
    // Starts with no type selected, so that a new issue cannot pass the check in Command2_Click
    // until the user picks one.
    Combo1->setCurrentIndex(-1);
    vrn_main::LoadColumnWidths(ListView1);
    setActionButtons();
    resize(520, 380);
}

// The child widgets are destroyed only after this body, by the base class, so the list's columns
// can still be read here.
frmAuditIssue::~frmAuditIssue()
{
    vrn_main::WriteDebugLog(objectName(), QStringLiteral("UnLoaded"));
    vrn_main::SaveColumnWidths(ListView1);
}

// Edit and Delete need at least one action in the list; Add stays enabled throughout. It must run
// after each change to the list's contents.
void frmAuditIssue::setActionButtons()
{
    const bool any = ListView1->topLevelItemCount() > 0;
    Command3[1]->setEnabled(any);
    Command3[2]->setEnabled(any);
}

void frmAuditIssue::FillActions()
{
    if (ActionHooks().fill)
        ActionHooks().fill(auditId_, AUDIT_ID.toInt(), ListView1);
    setActionButtons();
}

void frmAuditIssue::Command1_Click()
{
    const QString chosen = vrn_users::EditList(0, this);
    vrn_users::FillGroupCombo(Combo1, 0);
    // The lookup follows the refill, because the list editor may have added or renamed the chosen
    // entry. When nothing was chosen, or the name is not found, no selection is made here.
    const int i = chosen.isEmpty() ? -1 : Combo1->findText(chosen, Qt::MatchExactly);
    if (i >= 0)
        Combo1->setCurrentIndex(i);
}

void frmAuditIssue::Command2_Click(int index)
{
    if (index == 0 && Combo1->currentIndex() < 0) {
        // An issue without a type would vanish from the audit's list.
        platform::prompter().MsgBox(QStringLiteral("Please choose an Issue Type."), platform::Buttons::OK,
                                    platform::Icon::Exclamation, QString());
        return;
    }
    // A failed save returns before Action is set and before the dialog closes, so the user keeps
    // the typed text and can try again.
    if (index == 0 && save && !save())
        return;
    Action = index == 0 ? QStringLiteral("1") : QStringLiteral("0");
    hide();
    done(index == 0 ? Accepted : Rejected);
}

void frmAuditIssue::Command3_Click(int index)
{
    QTreeWidgetItem* line = ListView1->currentItem();
    // The line's key is one leading character followed by the action's ID, so a letter and then 12
    // gives 12. Without a current line the ID is 0, and the edit and delete branches are skipped.
    const qint32 actionId = line ? line->data(0, vrn_main::ListKeyRole).toString().mid(1).toInt() : 0;
    if (index == 0) {
        dba::ActionsRecord action = NewIssueAction(auditId_, AUDIT_ID.toInt());
        // The row is inserted before the editor opens, since the editor is given an ID. Its second
        // argument tells a new action (true) from an existing one (false).
        const qint32 id = dba::InsertActions(action, true);
        if (id > 0 && ActionHooks().edit)
            ActionHooks().edit(id, true);
    } else if (line && index == 1) {
        if (ActionHooks().edit)
            ActionHooks().edit(actionId, false);
    } else if (line && index == 2) {
        if (vrn_main::Confirm(QStringLiteral("Delete Action"), QStringLiteral("Are you sure you want to delete this Action?")))
            dba::DeleteActions(actionId);
    }
    FillActions();
}

bool AddAuditIssue(bool askOnCancel)
{
    frmAuditCompletion* window = frmAuditCompletion::instance();
    const qint32 auditId = window ? window->AuditID() : 0;
    dba::AuditIssuesRecord issue;
    // The issue row is inserted before the dialog shows, so that actions added meanwhile have an
    // issue ID to refer to. Without a positive ID no dialog opens.
    const qint32 id = dba::InsertAuditIssues(issue, true);
    if (id <= 0)
        return false;
    // `save` changes `issue` in place. This untouched copy keeps the row as inserted, so a second
    // O.K. after a failed save still compares against that.
    const dba::AuditIssuesRecord made = issue;
    frmAuditIssue dialog(auditId, window);
    dialog.AUDIT_ID = QString::number(id);
    dialog.FillActions();
    dialog.save = [&] {
        issue.ID = id;
        issue.AuditID = auditId;
        issue.Cleared = false;
        issue.Details = dialog.Text1->toPlainText();
        if (dialog.Combo1->currentIndex() >= 0)
            issue.Type = dialog.Combo1->currentData().toInt();
        issue.UserID = vrn_main::Session.CurrentUserName;
        if (dba::UpdateChanged(dba::AuditIssuesTable(), made, issue) != 1)
            return false;
        return true;
    };
    for (;;) {
        dialog.Action = QStringLiteral("-1");
        dialog.exec();
        if (dialog.Action == QLatin1String("1"))
            return true;
        if (!askOnCancel
            || !vrn_main::Confirm(QStringLiteral("Delete Issue"),
                                  QStringLiteral("By cancelling you will loose all data on this form, are you sure?")))
            return false;
        // Not removed (the database refused): the dialog shows again with what was typed.
        if (RemoveNewAuditIssue(id))
            return false;
    }
}

// `line` must not be null: its column 0 supplies the issue's ID, and columns 1 to 3 stand in for
// type, details and cleared state when the row cannot be read.
bool EditAuditIssue(qint32 auditId, QTreeWidgetItem* line, QWidget* parent)
{
    frmAuditIssue dialog(auditId, parent);
    dialog.AUDIT_ID = line->text(0);
    // The issue as it is now, which the save judges the user's changes by;
    // the list's line where it cannot be read.
    dba::AuditIssuesRecord read;
    read.ID = dialog.AUDIT_ID.toInt();
    dba::ShownRow shownRow;
    if (dba::GetAuditIssues(read)) {
        dialog.Text1->setPlainText(read.Details);
        // A type missing from the combo gives -1, so nothing is selected and O.K. asks for a type
        // first.
        dialog.Combo1->setCurrentIndex(dialog.Combo1->findData(read.Type));
        dialog.Check1->setChecked(read.Cleared);
        shownRow = dba::KeepShown(dba::AuditIssuesTable(), read);
        shownRow.ShowAs(QStringLiteral("Type"), QStringLiteral("Issue Type"),
                        vrn_main::ShownByName(QStringLiteral("Groups"), QStringLiteral("Group Name")));
    } else {
        dialog.Text1->setPlainText(line->text(2));
        if (!line->text(1).isEmpty())
            dialog.Combo1->setCurrentIndex(dialog.Combo1->findText(line->text(1), Qt::MatchExactly));
        dialog.Check1->setChecked(line->text(3) == QLatin1String("Cleared"));
    }
    // Taken from the editor rather than the record, because the editor normalises line ends: a
    // stored "a\r\nb" reads back as "a\nb". Comparing with the record would take that for an edit
    // by the user.
    const QString detailsShown = dialog.Text1->toPlainText();
    dialog.FillActions();
    dialog.save = [&] {
        dba::AuditIssuesRecord stored;
        stored.ID = dialog.AUDIT_ID.toInt();
        if (!dba::GetToChange(dba::AuditIssuesTable(), stored))
            return false;
        // Starts from the row as read at O.K., so details changed elsewhere while the dialog was
        // open survive if this user left them alone.
        dba::AuditIssuesRecord issue = stored;
        // Details left as the list showed them keep their stored form.
        if (dialog.Text1->toPlainText() != detailsShown)
            issue.Details = dialog.Text1->toPlainText();
        issue.Cleared = dialog.Check1->isChecked();
        if (dialog.Combo1->currentIndex() >= 0)
            issue.Type = dialog.Combo1->currentData().toInt();
        // An issue left as it was is not written, so its last writer stays.
        // Judged and written in one transaction: a question of whose value
        // to keep is asked with the database free, and asked again where
        // the column changed again meanwhile.
        dba::AuditIssuesRecord stamped = issue;
        // The user name goes only into this copy. In `issue` it would make another user's O.K.
        // count as a change even with every field left alone.
        stamped.UserID = vrn_main::Session.CurrentUserName;
        bool unchanged = false;
        const QString error = dba::WriteInOneTransaction([&](platform::Connection& c) {
            unchanged = dba::UpdateChangedText(dba::AuditIssuesTable(), stored, issue).isEmpty();
            if (!unchanged)
                dba::WriteChanged(c, dba::AuditIssuesTable(), stored, stamped);
        });
        if (!error.isEmpty()) {
            dba::ShowDbError(error);
            return false;
        }
        if (unchanged)
            return true;
        return true;
    };
    dialog.exec();
    // True also covers an O.K. that found nothing to write. Actions added or deleted before a
    // Cancel stay as they are, though the result is false.
    return dialog.Action == QLatin1String("1");
}

} // namespace vrn_audits
