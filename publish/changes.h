#pragma once
// Which sections of the published site a change makes due. Every saver tells
// what it changed (core/changes.h); the one table behind Changed says which
// sections show that data, so that a run of changes brings exactly those
// pages up to date.
#include "core/changes.h"

namespace publish {

// Sets the republish flags of every section whose pages show data of this
// kind of change. With the process, document or form named that the change
// is about, the sections that have one page per process are not flagged
// whole: the processes whose pages show it (the process itself, or those
// linking to the document or form) are listed as changed, and the next run
// rewrites their pages there.
void Changed(vrn_main::Change kind, qint32 itemId = 0);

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
