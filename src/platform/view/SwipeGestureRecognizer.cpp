/*
 * Follows one touch from its press. touchBegan records the start and arms a timer that fails the
 * gesture after kMaximumSeconds. touchMoved decides as soon as the touch has gone
 * kMinimumDistance, and lifting the touch before that fails it.
 */
#include "platform/view/SwipeGestureRecognizer.h"

#include <cmath>

SwipeGestureRecognizer::SwipeGestureRecognizer(QWidget* view, Directions direction)
    : GestureRecognizer(view), m_direction(direction)
{
}

void SwipeGestureRecognizer::touchBegan(const QPointF& global)
{
    m_press = global;
    setLocation(global);
    startTimer(kMaximumSeconds, [this] { setState(State::Failed); });
}

void SwipeGestureRecognizer::touchMoved(const QPointF& global)
{
    const QPointF d = global - m_press;
    const qreal ax = std::abs(d.x());
    const qreal ay = std::abs(d.y());
    // Example: a move of (30, 60) passes the check (60 ≥ 50), and since ay > ax with a positive y
    // it counts as Down.
    if (std::max(ax, ay) < kMinimumDistance)
        return;
    Direction stroke;
    if (ax > ay)
        stroke = d.x() > 0 ? Right : Left;
    else if (ay > ax)
        stroke = d.y() > 0 ? Down : Up;
    else {
        setState(State::Failed); // diagonal: no direction
        return;
    }
    setLocation(global);
    setState(m_direction.testFlag(stroke) ? State::Ended : State::Failed);
}

void SwipeGestureRecognizer::touchEnded(const QPointF& global)
{
    Q_UNUSED(global)
    setState(State::Failed);
}
