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

} // namespace publish
