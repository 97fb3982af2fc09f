#include "lockwait.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>

namespace testsupport {
namespace {

sqlite3_vfs* fileAccess = nullptr; // SQLite's own, which the layer passes everything to
sqlite3_vfs layer;
thread_local int ownLocks = 0;
std::atomic<qint64> skippedUs{0};

// SQLite's busy wait sleeps between its tries through this; it counts the
// time it sleeps against the connection's limit, so a wait that is counted
// and not slept still ends after as many tries, with the same result.
int sleepUnlessOwnLock(sqlite3_vfs*, int microseconds)
{
    if (ownLocks > 0) {
        skippedUs += microseconds;
        return microseconds;
    }
    return fileAccess->xSleep(fileAccess, microseconds);
}

} // namespace

void InstallLockWaitLayer()
{
    if (fileAccess)
        return;
    fileAccess = sqlite3_vfs_find(nullptr);
    if (!fileAccess) {
        std::fprintf(stderr, "SQLite has no file access to build the lock-wait layer on.\n");
        std::abort();
    }
    // SQLite's file access reads only its own settings from the structure it
    // is handed, so a copy under another name works as the original does.
    layer = *fileAccess;
    layer.zName = "vorn-test-lockwait";
    layer.pNext = nullptr;
    layer.xSleep = sleepUnlessOwnLock;
    if (sqlite3_vfs_register(&layer, 1) != SQLITE_OK) {
        std::fprintf(stderr, "The lock-wait layer could not be registered with SQLite.\n");
        std::abort();
    }
}

OwnLockHeld::OwnLockHeld() { ++ownLocks; }

OwnLockHeld::~OwnLockHeld() { --ownLocks; }

qint64 SkippedLockWaitMs() { return skippedUs / 1000; }

} // namespace testsupport
