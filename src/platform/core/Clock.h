#pragma once

#include <QDate>
#include <QDateTime>
#include <QObject>

#include <functional>

// The one source of time: every delayed call, time-out and timed wait goes through it, so tests can
// replace it with a clock they advance themselves.
class Clock
{
public:
    virtual ~Clock() = default;

    // Runs fn on the UI thread `seconds` from now, unless `context` has been destroyed by then.
    virtual void after(double seconds, QObject* context, std::function<void()> fn) = 0;
    // Current wall-clock time.
    virtual QDateTime now() const = 0;
    // Current time in milliseconds since the epoch, for intervals and velocities.
    qint64 nowMs() const { return now().toMSecsSinceEpoch(); }
    // Today's local date.
    QDate today() const { return now().toLocalTime().date(); }

    // The process-wide clock (a SystemClock unless a test installed its own).
    static Clock& shared();
    // Installs `clock` as the shared clock (nullptr restores the system clock). Not owned.
    static void setShared(Clock* clock);
};
