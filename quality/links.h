#pragma once
// Links from a process or document (the source, [Source Type] "P" or "D") to
// the items a reader of it should know about: what the editors' link lists
// show and the duplicate test every new target goes through.
#include "data/links.h"

#include <QString>
#include <vector>

namespace vrn_quality {

// True when the source already links the target: by [Related ID] for the
// kinds "P", "D", "R" and "S", by [Path] for "F".
bool CheckLink(const QString& sourceKind, const QString& targetKind, qint32 sourceId, qint32 targetId,
               const QString& path);

// One row of an editor's link list: "Type", "Ref", "Title", "Link ID".
struct LinkListRow {
    QString type;
    QString ref;
    QString title;
    qint32 id = 0;
};
// The links of the source in the database's order, each with what the list
// shows of its target.
std::vector<LinkListRow> LinkListRows(const QString& sourceKind, qint32 sourceId);

// Inserts a link stamped with the signed-in user; false when the insert failed.
bool InsertLink(const QString& sourceKind, qint32 sourceId, const QString& kind, qint32 targetId,
                const QString& fileName = QString(), const QString& path = QString());
// Writes what was re-pointed of a link (`stored` as it was read) to its one
// row; false after one message when the row was gone or could not be written.
bool StoreLink(const dba::LinksRecord& stored, const dba::LinksRecord& link);
// Deletes the link; false when there was none.
bool RemoveLink(qint32 linkId);
// Each of the three makes the pages of the link's source due.

} // namespace vrn_quality
