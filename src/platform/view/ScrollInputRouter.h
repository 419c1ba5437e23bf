#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>

#include <deque>

class QKeyEvent;
class QNativeGestureEvent;
class QWheelEvent;
class QWidget;
class ScrollView;

// Desktop input for scroll views, mapped onto the calls a test can make directly (beginDrag, dragBy,
// endDrag, pinches, key moves). Mouse drags are routed application-wide: a drag from anywhere inside
// a scroll view goes to the innermost scroll view under the pointer that scrolls, even when a subview
// took the press. Wheel bursts, keys and pinch gestures arrive through the scroll view's own event
// handlers and are mapped here, so every kind of input takes the same road.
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

    // Installs the application-wide mouse router once.
    static void ensureInstalled();

    // True when the event was taken; false passes it on to the parent widget.
    static bool wheel(ScrollView* view, QWheelEvent* event);
    static bool key(ScrollView* view, QKeyEvent* event);
    static bool nativeGesture(ScrollView* view, QNativeGestureEvent* event);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ScrollInputRouter(QObject* parent);

    struct Sample
    {
        qint64 ms;
        QPointF position;
    };

    static ScrollView* scrollViewFor(QWidget* widget);
    static void endWheelBurst(ScrollView* view);
    static void restartWheelIdle(ScrollView* view);
    void record(const QPointF& position);
    QPointF releaseVelocity() const;

    QPointer<ScrollView> m_scrollView;
    QPointer<QWidget> m_receiver;
    QPointF m_press;
    QPointF m_last;
    bool m_dragging = false;
    std::deque<Sample> m_samples;
};
