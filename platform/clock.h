#pragma once
// The current date and time as the program sees it. The system clock unless a
// test has installed a fixed one.
#include <QDateTime>
#include <functional>

namespace platform {

using Clock = std::function<QDateTime()>;

// The local date and time now, from the installed clock.
QDateTime CurrentDateTime();
// Installs a clock (empty: the system clock) and returns the previous one.
Clock setClock(Clock clock);

} // namespace platform
