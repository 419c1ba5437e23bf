#pragma once

#include "platform/core/Clock.h"

#include <QPointer>

#include <vector>

// A clock that only moves when the test advances it. Delayed calls run in due order (ties in the order
// they were scheduled) and calls scheduled while advancing run too when they fall inside the step.
// Installs itself as the shared clock for its lifetime.
class TestClock : public Clock
{
public:
    explicit TestClock(QDateTime start = QDateTime(QDate(2026, 12, 14), QTime(9, 0), Qt::LocalTime));
    ~TestClock() override;

    void after(double seconds, QObject* context, std::function<void()> fn) override;
    QDateTime now() const override;

    // Moves time forward by `seconds`, running every call that falls due, each at its own time.
    void advance(double seconds);
    // Number of calls still waiting.
    int pending() const;
    void setNow(const QDateTime& time) { m_now = time; }

private:
    struct Call
    {
        qint64 dueMs;
        quint64 order;
        QPointer<QObject> context;
        bool hadContext;
        std::function<void()> fn;
    };
    QDateTime m_start;
    QDateTime m_now;
    qint64 m_elapsedMs = 0;
    quint64 m_order = 0;
    std::vector<Call> m_calls;
};
