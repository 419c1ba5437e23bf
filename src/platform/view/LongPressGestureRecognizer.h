#pragma once

#include "platform/view/GestureRecognizer.h"

// Recognises a touch held still for minimumPressDuration seconds (on the Clock): Began then, Changed
// as the held touch moves, Ended when it lifts. Moving more than allowableMovement points before the
// time is up, or lifting early, fails it.
class LongPressGestureRecognizer : public GestureRecognizer
{
    Q_OBJECT
public:
    explicit LongPressGestureRecognizer(QWidget* view);

    double minimumPressDuration() const { return m_duration; }
    void setMinimumPressDuration(double seconds);
    qreal allowableMovement() const { return m_allowableMovement; }
    void setAllowableMovement(qreal points);

protected:
    void touchBegan(const QPointF& global) override;
    void touchMoved(const QPointF& global) override;
    void touchEnded(const QPointF& global) override;

private:
    double m_duration = 0.5;
    qreal m_allowableMovement = 10;
    QPointF m_press;
};
