#pragma once
// The current date and time as the program sees it, and the steady clock its
// time limits are measured with. The system's clocks unless a test has
// installed its own.
#include <QDateTime>
#include <functional>

namespace platform {

using Clock = std::function<QDateTime()>;

// The local date and time now, from the installed clock.
QDateTime CurrentDateTime();
// Installs a clock (empty: the system clock) and returns the previous one.
Clock setClock(Clock clock);

// Milliseconds on a clock that is never set back, from an arbitrary start:
// what the program's time limits (a run's mail, a server's answer) are
// measured with. A test that checks a limit moves this clock on itself
// rather than waiting for the time to pass.
using SteadyClock = std::function<qint64()>;
qint64 SteadyMs();
// Installs a steady clock (empty: the system's) and returns the previous one.
SteadyClock setSteadyClock(SteadyClock clock);

} // namespace platform
