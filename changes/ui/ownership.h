#pragma once
// The owner dialog and the operations that add, edit, list and delete owners.
#include <QString>
#include <functional>

class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace vrn_changes {

// Asks for a new owner in the owner dialog and inserts the row; true when a
// row was inserted. hideApprove hides "Approves Changes" (forms).
bool AddOwnership(qint32 itemId, int kind, bool hideApprove, QWidget* parent = nullptr);

// Edits the owner row `ownerId` of the item in the owner dialog, and the
// columns the dialog changed; true when that row took them.
bool EditOwnership(int kind, qint32 itemId, qint32 ownerId, bool hideApprove, QWidget* parent = nullptr);

// Fills an owner list (columns "User", "Ownership Scope", "Notification",
// "Approval", "Training"; keys "x" and the row's [ID]) with the item's owners;
// returns their number.
qint32 FillOwnershipList(qint32 itemId, QTreeWidget* list, int kind);
// The [ID] of the owner row a line of such a list shows; 0 for none.
qint32 OwnerRowId(const QTreeWidgetItem* line);

// The pop-up commands of the process editor's owner list: they act on the
// process and on the list's selected owner, and refill the list.
void Process_AddOwnerShip(qint32 processId, QTreeWidget* ownersList);
void Process_EditOwnerShip(qint32 processId, QTreeWidget* ownersList);
void Process_DeleteOwnerShip(qint32 processId, QTreeWidget* ownersList);

// The lookup-list editor that the owner dialog's "..." button opens on the
// training types: the name of the entry chosen in it, or "". The feature that
// owns the editor installs it; until then the button only refills the list.
// Returns the function it replaced.
using EditListFunction = std::function<QString(int kind)>;
EditListFunction SetEditListHook(EditListFunction editList);
QString RunEditList(int kind);

} // namespace vrn_changes
