#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>

#include <deque>

class QInputEvent;
class QKeyEvent;
class QNativeGestureEvent;
class QWheelEvent;
class QWidget;
class ScrollInputTarget;
class ScrollView;

// Desktop input for scroll views, mapped onto the calls a test can make directly (beginDrag, dragBy,
// endDrag, pinches, key moves). Mouse drags are routed application-wide: a drag from anywhere inside
// a scroll view goes to the innermost scroll view under the pointer that scrolls, even when a subview
// took the press. Wheel bursts, keys and pinch gestures arrive through the scroll view's own event
// handlers, which hand over the view's ScrollInputTarget with them, so every kind of input takes the
// same road.
//
// The speed a drag is let go with is the pointer's mean speed over the last kVelocityWindowMs before
// the release, measured on the events' own timestamps (when the window system gave the input), not on
// when they were handled: a busy frame delivers several moves at once, or the release long after the
// last move, and neither says anything about the hand. A pointer that rested for the whole window
// before the release lets go at rest. Events without timestamps (made by hand) fall back to the Clock.
class ScrollInputRouter : public QObject
{
public:
    // A wheel burst in progress on one scroll view: one drag (or one pinch for Ctrl+wheel) that ends
    // once the wheel has been idle.
    struct WheelBurst
    {
        bool dragging = false;
        bool zooming = false;
        QPointF net; // the offset change asked for so far (positive towards larger offsets)
        quint64 generation = 0;
    };

    static constexpr double kVelocityWindowMs = 100.0;

    // Installs the application-wide mouse router once.
    static void ensureInstalled();

    // True when the event was taken; false passes it on to the parent widget.
    static bool wheel(ScrollView* view, ScrollInputTarget& target, QWheelEvent* event);
    static bool key(ScrollView* view, ScrollInputTarget& target, QKeyEvent* event);
    static bool nativeGesture(ScrollView* view, QNativeGestureEvent* event);
    // Points a wheel notch (120 units of angle delta) moves a list: the desktop's lines per notch,
    // each as long as an arrow key's line.
    static double wheelNotchDistance();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ScrollInputRouter(QObject* parent);

    struct Sample
    {
        qint64 ms;
        QPointF position;
    };

    static ScrollView* scrollViewFor(QWidget* widget);
    static void endWheelBurst(ScrollView* view, ScrollInputTarget& target);
    static void restartWheelIdle(ScrollView* view, ScrollInputTarget& target);
    qint64 inputTime(const QInputEvent* event) const;
    void record(qint64 ms, const QPointF& position);
    QPointF releaseVelocity() const;

    QPointer<ScrollView> m_scrollView;
    QPointer<QWidget> m_receiver;
    QPointF m_press;
    QPointF m_last;
    bool m_dragging = false;
    // Whether this press's events carry the window system's timestamps.
    bool m_eventTimes = false;
    std::deque<Sample> m_samples;
};
