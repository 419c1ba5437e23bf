#pragma once

#include "platform/view/GestureRecognizer.h"

// Recognises one or more taps (numberOfTapsRequired) in about the same place. A tap fails when the
// touch moves more than kAllowableMovement points (that is a drag), the next tap fails to come within
// the double-tap time, or lands more than kMultiTapDistance points from the first.
class TapGestureRecognizer : public GestureRecognizer
{
    Q_OBJECT
public:
    explicit TapGestureRecognizer(QWidget* view, int numberOfTapsRequired = 1);

    int numberOfTapsRequired() const { return m_required; }
    void setNumberOfTapsRequired(int taps);

    // The time within which the next tap of a multi-tap must come: the desktop's double-click time,
    // so a Qt double click and a double tap are the same thing.
    static double doubleTapSeconds();

    static constexpr qreal kAllowableMovement = 10;
    static constexpr qreal kMultiTapDistance = 45;

protected:
    void touchBegan(const QPointF& global) override;
    void touchMoved(const QPointF& global) override;
    void touchEnded(const QPointF& global) override;
    void resetGesture() override;

private:
    int m_required = 1;
    int m_taps = 0;
    QPointF m_firstPress;
    QPointF m_press;
};
