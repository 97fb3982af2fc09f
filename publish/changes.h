#pragma once
// Which sections of the published site a change makes due. Every saver tells
// what it changed (core/changes.h); the one table behind Changed says which
// sections show that data, so that a run of changes brings exactly those
// pages up to date.
#include "core/changes.h"

namespace publish {

// Sets the republish flags of every section whose pages show data of this
// kind of change. With a process named, the sections that have one page per
// process are not flagged whole: the process is listed as changed, and the
// next run rewrites its pages there (and, for its title, the pages that link
// to it).
void Changed(vrn_main::Change kind, qint32 processId = 0);

} // namespace publish
