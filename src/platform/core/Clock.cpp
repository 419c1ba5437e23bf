/*
 * Returns the test-installed clock when one is set, and otherwise one static SystemClock.
 */
#include "platform/core/Clock.h"

#include "platform/core/SystemClock.h"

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
