#pragma once
// Which sections of the published site a change makes due. The data layer
// tells every row written (data/writes.h), a few commands a kind of change
// (core/changes.h); the one table of sections says which show that data, so
// that a run of changes brings exactly those pages up to date.
#include "core/changes.h"
#include "data/writes.h"

#include <vector>

namespace publish {

// Sets the republish flags of every section whose pages show data of this
// kind of change. With the process, document or form named that the change
// is about, the sections that have one page per process are not flagged
// whole: the processes whose pages show it (the process itself, or those
// linking to the document or form) are listed as changed, and the next run
// rewrites their pages there.
void Changed(vrn_main::Change kind, qint32 itemId = 0);

// Makes due what the rows written show, the same way: each table is shown by
// the sections that read it, and a row that belongs to processes (their
// links, owners, steps, check-list items, audits, log entries) by the pages
// of those processes where the sections have one page per process. The data
// layer tells every row written once it is in the database, so that no save,
// delete or import can leave its pages out of a run of changes.
void RowsWritten(const std::vector<dba::RowWritten>& rows);

// In a run of changes, before its sections: for each kind of page that the
// sweep of gone items will remove (an item deleted, made a draft or taken
// off the site outside the program, which flagged nothing), makes due the
// sections that link to such pages, as the program's own change of that item
// would, so that the run leaves the links of a full run. So too for each form
// that the published register lists and the forms table no longer does (or
// the other way round), page or no page; a register that cannot be compared
// is made due.
void FlagLinksToGonePages();

} // namespace publish
