#pragma once
// A lock that a test holds on a database from its own thread cannot end while
// that thread waits for it: SQLite's wait for it (the program waits
// platform::LockWaitMilliseconds before it says that another user is
// writing) is sure to run out. The test programs open every database through
// a layer over SQLite's own file access that counts such a wait instead of
// sleeping it, so that a test of the lock costs no time on the clock. Every
// other wait (a lock of another thread or program) sleeps as before.
#include <QtGlobal>

namespace testsupport {

// Makes the layer SQLite's default; once, before any database is opened.
void InstallLockWaitLayer();

// While one lives, this thread holds a lock on a database.
class OwnLockHeld {
public:
    OwnLockHeld();
    ~OwnLockHeld();
    OwnLockHeld(const OwnLockHeld&) = delete;
    OwnLockHeld& operator=(const OwnLockHeld&) = delete;
};

// How long the waits on this thread's own locks would have slept, in
// milliseconds, since the program started.
qint64 SkippedLockWaitMs();

} // namespace testsupport
