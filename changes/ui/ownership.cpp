/*
 * Runs the owner dialog for adding and editing an item's owners, and fills and serves the lists
 * that show them. Add and edit share one pattern: ExecUntilSaved shows the dialog until the save
 * callback returns true, and `written` reports whether a row was really stored. The list keeps
 * each row's ID in its key, and the process commands take the row to edit or delete from there.
 * Those commands first check the user's access flag and refill the list after the change.
 */
#include "changes/ui/ownership.h"

#include "changes/ownership.h"
#include "changes/ui/frmOwner.h"
#include "core/helpers.h"
#include "core/ui/placement.h"
#include "core/ui/savedialog.h"
#include "data/forms.h"
#include "platform/prompter.h"
#include "publish/flags.h"
#include "users/rights.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTreeWidget>
#include <memory>

namespace vrn_changes {

namespace {

EditListFunction& editListHook()
{
    static EditListFunction hook;
    return hook;
}

QString quoted(const QString& text)
{
    return QLatin1Char('\'') + dba::SQLQuote(text) + QLatin1Char('\'');
}

// One owner row is addressed by item, user and kind.
QString ownerCriteria(qint32 itemId, const QString& user, const QString& letter)
{
    // The last two values go in with one arg call, so a user name that contains %3 is not itself
    // filled with the type letter.
    return QStringLiteral("[Procedure ID] = %1 AND User = %2 AND Type='%3'").arg(itemId).arg(quoted(user), letter);
}

// Refuses a second row of the same user for the item, with the message the
// user sees; true when the user already owns it.
bool RefuseDuplicateOwner(qint32 itemId, const QString& user, const QString& letter)
{
    dba::OwnershipRecord existing;
    if (!dba::GetOwnership(existing, ownerCriteria(itemId, user, letter)))
        return false;
    platform::prompter().MsgBox(user + QStringLiteral(" already has an ownership association with this item."),
                                platform::Buttons::OK, platform::Icon::None, QString());
    return true;
}

// The approval columns from the dialog's "Approves Changes": a new approver
// takes the item's approval state at this moment.
void takeApproval(dba::OwnershipRecord& owner, const frmOwner& dlg, qint32 itemId, int kind)
{
    if (dlg.Check1[0]->isChecked()) {
        owner.ApprovesChanges = true;
        owner.ChangesApproved = ItemApproved(itemId, kind);
    } else {
        owner.ApprovesChanges = false;
    }
}

QTreeWidgetItem* selectedOwner(QTreeWidget* list)
{
    if (!list)
        return nullptr;
    // Falls back to the current item, because a list can have a current line with nothing
    // selected.
    const QList<QTreeWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? list->currentItem() : selected.first();
}

} // namespace

EditListFunction SetEditListHook(EditListFunction editList)
{
    // Moving out leaves the stored function in an unspecified state, so the assignment must follow
    // at once. The returned value lets a caller put the old hook back.
    EditListFunction previous = std::move(editListHook());
    editListHook() = std::move(editList);
    return previous;
}

QString RunEditList(int kind)
{
    return editListHook() ? editListHook()(kind) : QString();
}

bool AddOwnership(qint32 itemId, int kind, bool hideApprove, QWidget* parent)
{
    try {
        const QString letter = OwnerTypeLetter(kind);
        auto dlg = std::make_unique<frmOwner>(parent);
        dlg->Check1[0]->setVisible(!hideApprove);
        // A save that failed (the database held by another user) shows the
        // window again with what was typed.
        bool written = false;
        // The callback's result means that the dialog is finished, not that a row was written: a
        // refused duplicate returns true to end it, while written stays false and so does the
        // method's result.
        vrn_main::ExecUntilSaved(
            *dlg, [&] { return dlg->ACTION == QLatin1String("1"); },
            [&] {
                // Reset before each attempt, so that a window shown again after a failed save
                // counts as saved only when ACTION becomes 1 anew.
                dlg->ACTION = QStringLiteral("0");
                dba::OwnershipRecord owner;
                owner.User = dlg->Combo1->currentText();
                owner.Scope = dlg->Details();
                takeApproval(owner, *dlg, itemId, kind);
                owner.NotifiedofChanges = dlg->Check1[1]->isChecked();
                owner.TrainingNeed = dlg->Check2->isChecked();
                owner.Trained = true;
                dlg->KnowledgeId(owner.TrainingGroup);
                owner.ProcedureID = itemId;
                owner.Type = letter;
                owner.NoAuditing = false;
                if (RefuseDuplicateOwner(itemId, owner.User, letter))
                    return true;
                written = dba::InsertOwnership(owner, true) != 0;
                return written;
            });
        return written;
    } catch (const std::exception& e) {
        platform::Message(QString::fromUtf8(e.what()));
        return false;
    }
}

bool EditOwnership(int kind, qint32 itemId, qint32 ownerId, bool hideApprove, QWidget* parent)
{
    try {
        const QString letter = OwnerTypeLetter(kind);
        dba::OwnershipRecord owner;
        // The row must match the ID, the item and the type, so an ID that belongs to another item
        // is refused. An ID of 0, which OwnerRowId gives for no line, is refused without a query.
        if (ownerId <= 0
            || !dba::GetOwnership(owner, QStringLiteral("[ID] = %1 AND [Procedure ID] = %2 AND Type='%3'")
                                             .arg(ownerId)
                                             .arg(itemId)
                                             .arg(letter))) {
            platform::prompter().MsgBox(QStringLiteral("Could not locate ownership record in database."),
                                        platform::Buttons::OK, platform::Icon::None, QString());
            return false;
        }
        const QString user = owner.User;
        // The row stores the group's ID but the combo box is searched by name, so the name is
        // looked up first.
        dba::GroupsRecord level;
        const bool hasLevel = dba::GetGroups(
            level, QStringLiteral("[Group Type]='TNA' AND ID=%1").arg(owner.TrainingGroup));

        auto dlg = std::make_unique<frmOwner>(parent);
        dlg->Combo1->setCurrentText(owner.User);
        dlg->SetDetails(owner.Scope);
        dlg->Check1[1]->setChecked(owner.NotifiedofChanges);
        dlg->Check1[0]->setChecked(owner.ApprovesChanges);
        dlg->Check2->setChecked(owner.TrainingNeed);
        const int levelIndex = hasLevel ? dlg->Combo2->findText(level.GroupName, Qt::MatchExactly | Qt::MatchCaseSensitive) : -1;
        // A level that is not found selects the first entry, but in an empty box the index stays
        // -1. With three entries and no match the index is 0.
        dlg->Combo2->setCurrentIndex(levelIndex >= 0 || dlg->Combo2->count() == 0 ? levelIndex : 0);
        // Hiding the box does not clear it: takeApproval still reads it, so an existing approver
        // stays one when the dialog is saved with the box hidden.
        dlg->Check1[0]->setVisible(!hideApprove);
        // A save that failed (the database held by another user) shows the
        // window again with what was typed.
        const dba::OwnershipRecord stored = owner;
        // The save writes only what the user changed of what the window shows.
        const dba::ShownRow shownRow = dba::KeepShown(dba::OwnershipTable(), stored);
        bool written = false;
        vrn_main::ExecUntilSaved(
            *dlg, [&] { return dlg->ACTION == QLatin1String("1"); },
            [&] {
                dlg->ACTION = QStringLiteral("0");
                // Names that differ only in case count as the same user: changing smith to Smith
                // skips the duplicate check, while smith to jones goes through it.
                const QString newUser = dlg->Combo1->currentText();
                // A new name must not give the user a second row for the item.
                if (newUser.compare(user, Qt::CaseInsensitive) != 0 && RefuseDuplicateOwner(itemId, newUser, letter))
                    return true;
                // Each attempt starts from the stored row, so nothing set by a failed one, such as
                // ChangesApproved, carries over into the next.
                owner = stored;
                owner.User = newUser;
                owner.Scope = dlg->Details();
                takeApproval(owner, *dlg, itemId, kind);
                owner.NotifiedofChanges = dlg->Check1[1]->isChecked();
                owner.TrainingNeed = dlg->Check2->isChecked();
                dlg->KnowledgeId(owner.TrainingGroup);
                // This row alone, and only what the dialog changed in it.
                written = dba::UpdateChanged(dba::OwnershipTable(), stored, owner) == 1;
                return written;
            });
        return written;
    } catch (const std::exception& e) {
        platform::Message(QString::fromUtf8(e.what()));
        return false;
    }
}

qint32 OwnerRowId(const QTreeWidgetItem* line)
{
    // mid(1) drops the x that FillOwnershipList puts before the ID, so x12 gives 12. A line
    // without such a key gives 0, as toInt does for text it cannot read.
    return line ? line->data(0, vrn_main::ListKeyRole).toString().mid(1).toInt() : 0;
}

qint32 FillOwnershipList(qint32 itemId, QTreeWidget* list, int kind)
{
    list->clear();
    // A new tree widget has one column, so the headers are set on the first fill and left alone
    // afterwards.
    if (list->columnCount() < 5)
        list->setHeaderLabels({QStringLiteral("User"), QStringLiteral("Ownership Scope"),
                               QStringLiteral("Notification"), QStringLiteral("Approval"),
                               QStringLiteral("Training")});
    try {
        const std::vector<dba::OwnershipRecord> owners = ItemOwners(itemId, kind);
        qint32 n = 0;
        for (const dba::OwnershipRecord& o : owners) {
            ++n;
            auto* item = new QTreeWidgetItem(list, QStringList{o.User, vrn_main::CrLfToComma(o.Scope),
                                                               dba::JetBool(o.NotifiedofChanges),
                                                               ApprovalText(o), TrainingText(o)});
            item->setData(0, vrn_main::ListKeyRole, QStringLiteral("x%1").arg(o.ID));
        }
        return n;
    } catch (const std::exception& e) {
        platform::Message(QStringLiteral("The following error occurred whilst filling the Ownership list: \r\n")
                          + QString::fromUtf8(e.what()));
        return 0;
    }
}

void Process_AddOwnerShip(qint32 processId, QTreeWidget* ownersList)
{
    if (!vrn_users::AccessFlags.aOwnership)
        return;
    // Without a list the owner can still be added; there is just no parent window and nothing to
    // refill.
    if (AddOwnership(processId, ProcessItem, false, ownersList ? ownersList->window() : nullptr) && ownersList)
        FillOwnershipList(processId, ownersList, ProcessItem);
}

void Process_EditOwnerShip(qint32 processId, QTreeWidget* ownersList)
{
    if (!vrn_users::AccessFlags.eOwnership)
        return;
    QTreeWidgetItem* owner = selectedOwner(ownersList);
    if (!owner)
        return;
    // ownersList needs no null test here, since selectedOwner returns an item only for a list that
    // exists.
    if (EditOwnership(ProcessItem, processId, OwnerRowId(owner), false, ownersList->window())) {
        FillOwnershipList(processId, ownersList, ProcessItem);
    }
}

void Process_DeleteOwnerShip(qint32 processId, QTreeWidget* ownersList)
{
    if (!vrn_users::AccessFlags.dOwnership)
        return;
    // The ID must be read from this line before the refill, which deletes the line and leaves the
    // pointer dangling.
    QTreeWidgetItem* owner = selectedOwner(ownersList);
    if (!owner)
        return;
    try {
        // The list is refilled either way: a row gone meanwhile leaves it.
        DeleteOwnerRow(OwnerRowId(owner));
        FillOwnershipList(processId, ownersList, ProcessItem);
    } catch (const std::exception& e) {
        vrn_main::ShowErrorBox(QStringLiteral("Process_DeleteOwnerShip"), QStringLiteral("Module VRN_DB"), 5,
                               QString::fromUtf8(e.what()));
    }
}

} // namespace vrn_changes
