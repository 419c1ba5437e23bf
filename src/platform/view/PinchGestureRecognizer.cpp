/*
 * Turns Ctrl+wheel input and touchpad zoom gestures into pinch states. Each input calls step with
 * a scale factor. step begins or continues the gesture, folds the factor into m_scale and starts
 * the idle timer. Either that timer or the touchpad's end gesture calls finish, which ends the
 * gesture.
 */
#include "platform/view/PinchGestureRecognizer.h"

#include <QNativeGestureEvent>
#include <QWheelEvent>

#include <cmath>

PinchGestureRecognizer::PinchGestureRecognizer(QWidget* view) : GestureRecognizer(view) {}

void PinchGestureRecognizer::setScale(qreal scale)
{
    if (std::isfinite(scale) && scale > 0)
        m_scale = scale;
}

bool PinchGestureRecognizer::otherEvent(QEvent* event)
{
    if (event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (!(wheel->modifiers() & Qt::ControlModifier))
            return false;
        const QPoint delta = wheel->angleDelta();
        // The vertical wheel delta is used first; the horizontal one counts only when the vertical
        // one is zero.
        const int notches = delta.y() != 0 ? delta.y() : delta.x();
        if (notches != 0)
            step(std::pow(kWheelStep, notches / 120.0), wheel->globalPosition());
        wheel->accept();
        return true;
    }
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        switch (gesture->gestureType()) {
        case Qt::ZoomNativeGesture:
            // The touchpad reports each step as a change of the magnification (0.1 = 10 % larger).
            if (std::isfinite(gesture->value()) && gesture->value() > -1)
                step(1 + gesture->value(), gesture->globalPosition());
            gesture->accept();
            return true;
        case Qt::EndNativeGesture:
            // An end gesture ends the pinch only if it is under way, so a stray end does nothing.
            if (state() == State::Began || state() == State::Changed)
                finish();
            return false;
        default:
            return false;
        }
    }
    return false;
}

void PinchGestureRecognizer::step(qreal factor, const QPointF& global)
{
    setLocation(global);
    // Any state other than Began or Changed starts a new gesture, and its first factor replaces
    // the scale instead of multiplying it.
    const bool first = state() != State::Began && state() != State::Changed;
    if (first) {
        setFollowing();
        m_scale = factor;
    } else {
        m_scale *= factor;
    }
    startTimer(kIdleSeconds, [this] { finish(); });
    setState(first ? State::Began : State::Changed);
}

void PinchGestureRecognizer::finish()
{
    setState(State::Ended);
}

void PinchGestureRecognizer::resetGesture()
{
    // After a reset, a new gesture starts from a scale of 1.
    m_scale = 1;
}
