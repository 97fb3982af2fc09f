#include "platform/clock.h"

namespace platform {

namespace {
Clock& installed()
{
    static Clock c;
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
    installed() = std::move(clock);
    return previous;
}

} // namespace platform
