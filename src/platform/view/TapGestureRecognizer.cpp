/*
 * Counts taps for GestureRecognizer: each press must end within kAllowableMovement of where it
 * began, later presses must land within kMultiTapDistance of the first, and between taps a timer
 * of the double-click interval fails the gesture unless the next press cancels it. Reaching the
 * required count ends it.
 */
#include "platform/view/TapGestureRecognizer.h"

#include <QGuiApplication>
#include <QLineF>
#include <QStyleHints>

TapGestureRecognizer::TapGestureRecognizer(QWidget* view, int numberOfTapsRequired) : GestureRecognizer(view)
{
    setNumberOfTapsRequired(numberOfTapsRequired);
}

void TapGestureRecognizer::setNumberOfTapsRequired(int taps)
{
    // Zero or negative counts become 1.
    m_required = std::max(1, taps);
}

double TapGestureRecognizer::doubleTapSeconds()
{
    // The interval is in milliseconds: 400 gives 0.4 seconds.
    return QGuiApplication::styleHints()->mouseDoubleClickInterval() / 1000.0;
}

void TapGestureRecognizer::touchBegan(const QPointF& global)
{
    cancelTimer();
    if (m_taps == 0) {
        m_firstPress = global;
    } else if (QLineF(m_firstPress, global).length() > kMultiTapDistance) {
        setState(State::Failed);
        return;
    }
    m_press = global;
    setLocation(global);
}

void TapGestureRecognizer::touchMoved(const QPointF& global)
{
    if (QLineF(m_press, global).length() > kAllowableMovement)
        setState(State::Failed);
}

void TapGestureRecognizer::touchEnded(const QPointF& global)
{
    if (QLineF(m_press, global).length() > kAllowableMovement) {
        setState(State::Failed);
        return;
    }
    setLocation(global);
    if (++m_taps >= m_required) {
        setState(State::Ended);
        return;
    }
    startTimer(doubleTapSeconds(), [this] { setState(State::Failed); });
}

void TapGestureRecognizer::resetGesture()
{
    m_taps = 0;
}
