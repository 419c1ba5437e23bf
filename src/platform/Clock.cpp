/*
 * Returns the installed clock when one is set, otherwise a process-wide system clock.
 */
#include "platform/Clock.h"

#include "platform/SystemClock.h"

namespace {
Clock* installedClock = nullptr;
}

Clock& Clock::shared()
{
    static SystemClock systemClock;
    return installedClock ? *installedClock : systemClock;
}

void Clock::setShared(Clock* clock)
{
    installedClock = clock;
}
