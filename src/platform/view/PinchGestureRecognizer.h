#pragma once

#include "platform/view/GestureRecognizer.h"

// Recognises a pinch as a desktop makes one: Ctrl + wheel (each notch scales by kWheelStep) and the
// touchpad's zoom gesture (QNativeGestureEvent). Began at the first step, Changed at each further one,
// Ended when the touchpad gesture ends or the input has been idle for kIdleSeconds. scale() is the
// product of the steps since Began; the location is the pointer's.
class PinchGestureRecognizer : public GestureRecognizer
{
    Q_OBJECT
public:
    explicit PinchGestureRecognizer(QWidget* view);

    qreal scale() const { return m_scale; }
    // As on the phone, the action may set the scale back (to 1, to read the next step as a factor).
    void setScale(qreal scale);

    static constexpr qreal kWheelStep = 1.1;
    static constexpr double kIdleSeconds = 0.3;

protected:
    void touchBegan(const QPointF& global) override { Q_UNUSED(global) }
    bool otherEvent(QEvent* event) override;
    bool followsTouches() const override { return false; }
    void resetGesture() override;

private:
    void step(qreal factor, const QPointF& global);
    void finish();

    qreal m_scale = 1;
};
