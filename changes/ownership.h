#pragma once
// The owners of processes, documents and forms ([Ownership]) and what their
// flags mean to the owner lists.
#include "data/changecontrol.h"

#include <QString>
#include <vector>

namespace vrn_changes {

// The item kind of an owner row: 0 process ("P"), 1 document ("D"), 2 form ("R").
enum OwnerItemKind : int { ProcessItem = 0, DocumentItem = 1, FormItem = 2 };

// "P", "D" or "R"; empty for an unknown kind.
QString OwnerTypeLetter(int kind);

// The item's owner rows, ordered by [User].
std::vector<dba::OwnershipRecord> ItemOwners(qint32 itemId, int kind);

// The texts of the owner list's columns "Approval" ("N/A", "OK", "Req'd")
// and "Training" ("N/A", "OK", "Due").
QString ApprovalText(const dba::OwnershipRecord& owner);
QString TrainingText(const dba::OwnershipRecord& owner);

// The current [Approved] of the process or document (False when there is no
// row; a form has no approval state and gives False).
bool ItemApproved(qint32 itemId, int kind);

// Deletes the one owner row `ownerId`; False after a message when it was
// gone already.
bool DeleteOwnerRow(qint32 ownerId);

// Sets [Trained] of the one owner row `ownerId` (False: training is due);
// False after a message when the row is gone, or has no training need to
// make due.
bool SetOwnerTrained(qint32 ownerId, bool trained);

// Gives every user with [DefaultApprove] an approving owner row of a new
// process (process true) or document.
void AddDefaultApprovers(qint32 itemId, bool process);

} // namespace vrn_changes
