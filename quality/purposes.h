#pragma once
// Quality standards (purposes) and their clauses, as rows: what the purpose
// windows read and write.
#include "data/purpose.h"

#include <QString>
#include <vector>

namespace vrn_quality {

// The clauses of a purpose in the database's order; every clause for 0.
std::vector<dba::PurposeItemRecord> ClausesOf(qint32 purposeId);

// A new empty purpose stamped with the signed-in user; its [ID], 0 on failure.
qint32 InsertEmptyPurpose();
// A new empty clause (not yet owned by a purpose); its [ID], 0 on failure.
qint32 InsertEmptyClause();

// True when some purpose has this title (compared as the database compares).
bool PurposeTitleTaken(const QString& title);

// Deletes a purpose with its clauses and the links to those clauses, all or
// nothing; throws platform::DbError when the database refuses.
void DeletePurposeWithClauses(qint32 purposeId);
// Cancel of a new purpose: the same, told to the user when it fails. False,
// after a message, when nothing went.
bool RemoveNewPurpose(qint32 purposeId);

} // namespace vrn_quality
