/*
 * Delayed calls run on single-shot Qt timers, and now() reads the local time.
 */
#include "platform/core/SystemClock.h"

#include <QTimer>

#include <cmath>

void SystemClock::after(double seconds, QObject* context, std::function<void()> fn)
{
    // Seconds are rounded to the nearest millisecond, so 0.0004 s fires at 0 ms and any negative
    // delay fires at once.
    const int ms = seconds <= 0 ? 0 : int(std::lround(seconds * 1000.0));
    if (context)
        QTimer::singleShot(ms, context, std::move(fn));
    else
        QTimer::singleShot(ms, std::move(fn));
}

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}
