/*
 * Implements a manual clock. after queues each call with a due time in elapsed test milliseconds
 * and a sequence number. advance runs the queued calls earliest first, moving now to each one's
 * due time before it runs.
 */
#include "TestClock.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

TestClock::TestClock(QDateTime start) : m_start(start), m_now(start)
{
    Clock::setShared(this);
}

TestClock::~TestClock()
{
    Clock::setShared(nullptr);
}

void TestClock::after(double seconds, QObject* context, std::function<void()> fn)
{
    // Delays are rounded to whole milliseconds, so 1.5 s becomes 1500. Zero or negative delays
    // fall due at the current instant.
    const qint64 delay = seconds <= 0 ? 0 : qint64(std::llround(seconds * 1000.0));
    m_calls.push_back({m_elapsedMs + delay, m_order++, context, context != nullptr, std::move(fn)});
}

QDateTime TestClock::now() const
{
    return m_now;
}

void TestClock::advance(double seconds)
{
    const qint64 target = m_elapsedMs + qint64(std::llround(seconds * 1000.0));
    for (;;) {
        // The queue is searched again each round, so a call that a running call schedules still
        // runs if it falls due within the step.
        auto next = std::min_element(m_calls.begin(), m_calls.end(), [](const Call& a, const Call& b) {
            return a.dueMs != b.dueMs ? a.dueMs < b.dueMs : a.order < b.order;
        });
        if (next == m_calls.end() || next->dueMs > target)
            break;
        Call call = std::move(*next);
        m_calls.erase(next);
        m_now = m_now.addMSecs(call.dueMs - m_elapsedMs);
        m_elapsedMs = call.dueMs;
        // A call given a context that has since been destroyed is dropped. A call given no context
        // always runs.
        if (!call.hadContext || call.context)
            call.fn();
        // Let queued work that the call posted (deferred deletes, queued signals) run at this instant.
        QCoreApplication::processEvents();
    }
    m_now = m_now.addMSecs(target - m_elapsedMs);
    m_elapsedMs = target;
}

int TestClock::pending() const
{
    return int(m_calls.size());
}
