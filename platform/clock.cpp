/*
 * Holds one replaceable function per clock: reads call it, or the system's clock when it is empty,
 * and setters swap it.
 */
#include "platform/clock.h"

#include <chrono>

namespace platform {

namespace {
Clock& installed()
{
    static Clock c;
    return c;
}

SteadyClock& installedSteady()
{
    static SteadyClock c;
    return c;
}
} // namespace

QDateTime CurrentDateTime()
{
    const Clock& c = installed();
    return c ? c() : QDateTime::currentDateTime();
}

Clock setClock(Clock clock)
{
    Clock previous = std::move(installed());
    // Needed even for an empty clock, since the move above leaves the slot's content unspecified.
    installed() = std::move(clock);
    return previous;
}

qint64 SteadyMs()
{
    const SteadyClock& c = installedSteady();
    if (c)
        return c();
    // The cast drops fractions: 1.9 ms reads as 1.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

SteadyClock setSteadyClock(SteadyClock clock)
{
    SteadyClock previous = std::move(installedSteady());
    installedSteady() = std::move(clock);
    return previous;
}

} // namespace platform
