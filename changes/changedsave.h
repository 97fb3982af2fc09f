#pragma once
// The one transaction in which the editors save a changed item and the last
// approval of an item is recorded, and the changed save of a process or
// document that runs inside it.
#include "changes/changecontrol.h"
#include "data/engine.h"
#include "data/transaction.h"
#include "platform/database.h"

namespace vrn_changes {

using dba::WriteInOneTransaction;

// A changed save of a process or document (`summary.processFlag`) inside the
// caller's transaction, judged from its row as it is under the lock:
// `typed(item, current)` puts the user's values into the row as read; where
// none of them is left to write (another user's values kept) nothing is
// written at all, unless `alwaysSaved`. Otherwise the row
// becomes unapproved at the revision after an approved one, `stamp(item)`
// sets who changed it and when, the summary's line goes to the log row of
// that revision and the approvers are reset (their number in `approvers`).
// True when it wrote; throws platform::DbError (`gone` when the row's write
// found no row), so that the transaction rolls back.
template <class R, class Typed, class Stamp>
bool WriteChangedItem(platform::Connection& c, const dba::Table<R>& t, const R& stored, const Typed& typed,
                      const Stamp& stamp, bool alwaysSaved, const ChangeSummary& summary, const QDateTime& now,
                      qint32& approvers, const QString& gone)
{
    // An approval given meanwhile is never kept over new content.
    const R current = dba::ReadToWrite(c, t, stored);
    R item = current;
    typed(item, current);
    if (!alwaysSaved && dba::UpdateChangedText(t, current, item).isEmpty())
        return false;
    item.Revision = decltype(item.Revision)(current.Approved ? current.Revision + 1 : current.Revision);
    item.Approved = false;
    item.NewRecord = false;
    stamp(item);
    ChangeSummary atRevision = summary;
    atRevision.revision = item.Revision;
    WriteChangeSummary(atRevision, now);
    approvers = ResetApprovers(stored.ID, summary.processFlag);
    c.ErrorsClear();
    const QString write = dba::UpdateChangedText(t, current, item);
    if (!write.isEmpty() && c.Execute(write) != 1)
        throw platform::DbError(gone);
    return true;
}

} // namespace vrn_changes
