/*
 * Lets the user edit, list, pick and complete actions, each a task for a person with a due date.
 * EditAction fills an frmAction from the stored row, shows it until the entries are saved or the
 * user cancels, and passes them to SaveAction. The dialog reports its ending through the string
 * Action, "1" for O.K. and "0" for Cancel. The two FillActionList overloads both store a key in
 * the first column of a row, but one key holds the row's position and the other the action's ID.
 * CompleteAction needs no dialog of its own and works through input prompts.
 */
#include "meetings/ui/actions.h"

#include "core/helpers.h"
#include "core/shownas.h"
#include "core/ui/pickers.h"
#include "core/ui/placement.h"
#include "core/ui/savedialog.h"
#include "data/records.h"
#include "meetings/meetings.h"
#include "meetings/ui/windows.h"
#include "platform/prompter.h"
#include "users/lists.h"
#include "users/ui/frmEditList.h"
#include "users/ui/lists.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vrn_meetings {

// Builds the boxes and ties both buttons to Action through AddOkCancel; EditAction fills in the
// values. The type box starts with nothing chosen, so an action without a known type shows a blank
// rather than the first type in the list.
frmAction::frmAction(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAction"));
    setWindowTitle(QStringLiteral("Action"));
    setModal(true);
    auto* outer = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    Combo2 = UserCombo(QStringLiteral("Combo2"), this);
    Text3 = new QLineEdit(this);
    Text3->setObjectName(QStringLiteral("Text3"));
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Command2 = new QPushButton(QStringLiteral("..."), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setMaximumWidth(32);
    // An auto-default button takes over Enter while it has the focus; this one must leave Enter to
    // O.K.
    Command2->setAutoDefault(false);
    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    auto* type = new QHBoxLayout;
    type->addWidget(Combo1, 1);
    type->addWidget(Command2);
    form->addRow(QStringLiteral("Person Actioned"), Combo2);
    form->addRow(QStringLiteral("Due Date:"), Text3);
    form->addRow(QStringLiteral("Action Type"), type);
    form->addRow(QStringLiteral("Action Details:"), Text1);
    outer->addLayout(form);
    AddOkCancel(this, outer, Command1, &Action);
    // The types may have been changed elsewhere meanwhile.
    connect(Command2, &QPushButton::clicked, this, [this] {
        const QString chosen = vrn_users::EditList(vrn_users::ActionTypes, this);
        vrn_users::FillGroupCombo(Combo1, vrn_users::ActionTypes);
        // An empty answer leaves the box as the refill left it. A name that the refilled list does
        // not hold gives index -1, which blanks the box.
        if (!chosen.isEmpty())
            Combo1->setCurrentIndex(Combo1->findText(chosen));
    });
    vrn_users::FillGroupCombo(Combo1, vrn_users::ActionTypes);
    Combo1->setCurrentIndex(-1);
}

// Escape and the title bar's close button end up here. Clicking Cancel sends them through the same
// handler, so Action becomes "0" and cannot keep an earlier "1".
void frmAction::reject() { Command1[1]->click(); }

// The row must exist before the call: a new action is inserted first and then edited like a stored
// one, which is why cancelling it has to remove the row again.
void EditAction(qint32 actionId, bool isNew, bool auditIssue)
{
    Q_UNUSED(auditIssue); // both kinds of action are edited alike
    frmAction dialog(QApplication::activeWindow());
    dba::ActionsRecord a;
    a.ID = actionId;
    if (dba::GetActions(a)) {
        dialog.Text1->setPlainText(a.ActionDetails);
        dialog.Combo2->setEditText(a.PersonActioned);
        dialog.Text3->setText(vrn_main::BoxDateText(a.CompletionDate));
        dialog.Combo1->setCurrentIndex(dialog.Combo1->findData(a.ActionType));
    }
    // The save writes only what the user changed of what the window shows.
    const dba::ShownRow shown = dba::KeepShown(dba::ActionsTable(), a);
    // Gives the columns the captions used on the window. The type is stored as a number but shown
    // by its group name, and the due date is shown in its display form.
    shown.ShowAs(QStringLiteral("Completion Date"), QStringLiteral("Due Date"), vrn_main::ShownDate)
        .ShowAs(QStringLiteral("ActionType"), QStringLiteral("Action Type"),
                vrn_main::ShownByName(QStringLiteral("Groups"), QStringLiteral("Group Name")))
        .ShowAs(QStringLiteral("Action Details"), QStringLiteral("Action Details"));
    // Boxes left as they were shown keep the stored values: the box shows
    // the due date without its time of day and the details with plain line
    // breaks.
    const QString detailsShown = dialog.Text1->toPlainText();
    const QString dueShown = dialog.Text3->text();
    // The window shows again with what was typed while the due date cannot
    // be read or the save failed (the database held by another user).
    // So does a cancel whose removal of the new action was refused.
    for (;;) {
        const bool saved = vrn_main::ExecUntilSaved(
            dialog, [&] { return dialog.Action == QLatin1String("1"); },
            [&] {
                // Starts from the stored value, so an untouched box passes on the date with its
                // time of day. An edited box goes through DateOnly and carries the day alone.
                QDateTime due = a.CompletionDate;
                if (dialog.Text3->text() != dueShown) {
                    QDateTime typed;
                    if (!vrn_main::ReadDateTime(dialog.Text3->text(), typed)) {
                        // Nothing is saved while the due date cannot be read.
                        platform::Message(QStringLiteral("The Due Date is not a valid date.  Please enter it as ")
                                          + vrn_main::DateBoxPattern().toLower() + QStringLiteral(" before saving."));
                        // Takes the O.K. back, so the dialog is shown again as not yet accepted.
                        dialog.Action = QStringLiteral("0");
                        return false;
                    }
                    due = vrn_main::DateOnly(typed);
                }
                // The type's number is kept in the item data. With nothing chosen there is no
                // match and 0 is passed as the type.
                const int type = dialog.Combo1->findText(dialog.Combo1->currentText());
                const QString details = dialog.Text1->toPlainText();
                // Details stored as "a\r\nb" come back from the box as "a\nb". Comparing with the
                // text first shown keeps that difference from counting as an edit.
                if (SaveAction(actionId, details == detailsShown ? a.ActionDetails : details,
                               dialog.Combo2->currentText(), due, type >= 0 ? dialog.Combo1->itemData(type).toInt() : 0))
                    return true;
                dialog.Action = QStringLiteral("0");
                return false;
            });
        // The tests run from left to right: the new row is removed only after a cancel, and
        // cancelling a stored action returns without touching it.
        if (saved || !isNew || RemoveNewAction(actionId))
            return;
    }
}

void FillActionList(QTreeWidget* list, const QString& person)
{
    list->clear();
    dba::RecordsetPtr rs;
    dba::OpenActions(rs, QStringLiteral("*"), OutstandingActionsCriteria(person), QStringLiteral("[Completion Date]"));
    for (; rs && !rs->Eof(); rs->MoveNext()) {
        const dba::ActionsRecord a = dba::FetchActions(rs);
        // Counted before the row is created, because the item's constructor adds it to the list.
        // The first row gets the key "X1"; the action's ID is found in the text of column 0
        // instead.
        const int n = list->topLevelItemCount() + 1;
        auto* row = new QTreeWidgetItem(list, {QString::number(a.ID), a.ActionDetails, a.PersonActioned,
                                               vrn_main::BoxDateText(a.CompletionDate)});
        row->setData(0, vrn_main::ListKeyRole, QStringLiteral("X") + QString::number(n));
    }
}

// The first column shows a running number while the key carries the ID: the second row for action
// 40 shows 2 and holds "x40". The agenda dialog reads the ID back from that key.
void FillActionList(qint32 sourceId, qint32 issueId, QTreeWidget* list, bool audit)
{
    list->clear();
    dba::RecordsetPtr rs;
    dba::OpenActions(rs, QStringLiteral("*"), SourceActionsCriteria(sourceId, issueId, audit), QString());
    qint32 n = 0;
    for (; rs && !rs->Eof(); rs->MoveNext()) {
        const dba::ActionsRecord a = dba::FetchActions(rs);
        auto* row = new QTreeWidgetItem(list, {QString::number(++n), a.PersonActioned, a.ActionDetails,
                                               vrn_main::BoxDateText(a.CompletionDate), YesNo(a.Complete)});
        row->setData(0, vrn_main::ListKeyRole, QStringLiteral("x") + QString::number(a.ID));
    }
}

// Having no outstanding action is told apart from a cancel by returning 0 before the picker opens;
// -1 can then come only from PickID.
qint32 SelectOutstandingAction()
{
    dba::RecordsetPtr rs;
    if (dba::OpenActions(rs, QStringLiteral("*"), QStringLiteral("Complete=False"), QString()) <= 0)
        return 0;
    std::vector<vrn_main::MatchRow> rows;
    for (; rs && !rs->Eof(); rs->MoveNext()) {
        const dba::ActionsRecord a = dba::FetchActions(rs);
        rows.push_back({QString::number(a.ID), a.ActionDetails, QString(), QString()});
    }
    return PickID(rows);
}

// The inner loop repeats until the date can be read, the outer one until the row is written.
// Cancelling the date or leaving it blank is the one way out without a save.
bool CompleteAction(qint32 actionId)
{
    // Today with a four-digit year, so that the answer is never read in
    // another century. What was typed is offered again after a save that
    // failed, until it is saved or the date is cancelled.
    QString dateShown = vrn_main::DateText(dba::Today().date());
    QString outcome;
    for (;;) {
        QDateTime closed;
        for (;;) {
            QString answer;
            if (!platform::prompter().InputBox(QStringLiteral("Enter the date on which you completed this action:"),
                                               QStringLiteral("Action Compete"), dateShown, answer)
                || answer.trimmed().isEmpty())
                return false;
            dateShown = answer;
            if (vrn_main::ReadDateTime(answer, closed))
                break;
        }
        // A separate copy, so that the proposed text and the variable receiving the answer are not
        // the same object.
        const QString outcomeShown = outcome;
        platform::prompter().InputBox(QStringLiteral("Enter the outcome of the action.  I.e. what action was taken"),
                                      QString(), outcomeShown, outcome);
        if (CompleteActionRow(actionId, vrn_main::DateOnly(closed), outcome))
            return true;
    }
}

} // namespace vrn_meetings
