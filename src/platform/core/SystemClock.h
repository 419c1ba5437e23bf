#pragma once

#include "platform/core/Clock.h"

// The real clock: delayed calls are single-shot QTimers bound to their context object.
class SystemClock : public Clock
{
public:
    void after(double seconds, QObject* context, std::function<void()> fn) override;
    QDateTime now() const override;
};
