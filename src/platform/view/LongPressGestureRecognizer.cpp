/*
 * Turns one touch into long-press states. The press starts a timer of the minimum duration, and
 * when it fires the state becomes Began. Until then, moving beyond the allowed distance from the
 * press point fails the gesture, and so does lifting the touch. After Began, each move reports
 * Changed and the lift reports Ended.
 */
#include "platform/view/LongPressGestureRecognizer.h"

#include <QLineF>

#include <cmath>

LongPressGestureRecognizer::LongPressGestureRecognizer(QWidget* view) : GestureRecognizer(view) {}

void LongPressGestureRecognizer::setMinimumPressDuration(double seconds)
{
    // A NaN or infinite value keeps the old duration, and a negative one is clamped, so -1 becomes
    // 0.
    m_duration = std::isfinite(seconds) ? std::max(0.0, seconds) : m_duration;
}

void LongPressGestureRecognizer::setAllowableMovement(qreal points)
{
    m_allowableMovement = std::isfinite(points) ? std::max<qreal>(0, points) : m_allowableMovement;
}

void LongPressGestureRecognizer::touchBegan(const QPointF& global)
{
    m_press = global;
    setLocation(global);
    startTimer(m_duration, [this] { setState(State::Began); });
}

void LongPressGestureRecognizer::touchMoved(const QPointF& global)
{
    setLocation(global);
    if (state() == State::Possible) {
        // The distance is measured from the press point, not from the last move: a touch now 3
        // across and 4 down from it is 5 points away, within the default 10.
        if (QLineF(m_press, global).length() > m_allowableMovement)
            setState(State::Failed);
        return;
    }
    setState(State::Changed);
}

void LongPressGestureRecognizer::touchEnded(const QPointF& global)
{
    if (state() == State::Possible) {
        setState(State::Failed);
        return;
    }
    setLocation(global);
    setState(State::Ended);
}
