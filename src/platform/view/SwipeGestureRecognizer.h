#pragma once

#include "platform/view/GestureRecognizer.h"

// Recognises a quick stroke in one of the allowed directions: the touch travels kMinimumDistance
// points along that direction, more along it than across it, within kMaximumSeconds of the press. A
// stroke that goes as far in another direction, or is too slow, fails.
class SwipeGestureRecognizer : public GestureRecognizer
{
    Q_OBJECT
public:
    enum Direction { Right = 1, Left = 2, Up = 4, Down = 8 };
    Q_DECLARE_FLAGS(Directions, Direction)

    explicit SwipeGestureRecognizer(QWidget* view, Directions direction = Right);

    Directions direction() const { return m_direction; }
    void setDirection(Directions direction) { m_direction = direction; }

    static constexpr qreal kMinimumDistance = 50;
    static constexpr double kMaximumSeconds = 0.5;

protected:
    void touchBegan(const QPointF& global) override;
    void touchMoved(const QPointF& global) override;
    void touchEnded(const QPointF& global) override;

private:
    Directions m_direction;
    QPointF m_press;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(SwipeGestureRecognizer::Directions)
