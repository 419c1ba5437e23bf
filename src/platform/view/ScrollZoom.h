#pragma once

#include <QMarginsF>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QtGlobal>

// The zoom of a scroll view's zoom view, free of widgets: the scale and its limits, how far a pinch
// may pass them, the scale and offset a zoom to a rectangle lands on, the content a zoom makes, its
// centring while smaller than the view, the point a zoom keeps still, and the animation from one
// scale and offset to another on the Clock's milliseconds (handed in by the caller).
//
// Zoomed (a scale other than 1), the content is the zoom view as drawn, whatever content size was
// set: nothing beyond the zoomed view can be scrolled into sight. At scale 1 the content size set
// holds (or the zoom view's own size when none was set).
class ScrollZoom
{
public:
    // A pinch may pass the limits by this factor while it lasts.
    static constexpr double kPinchOvershoot = 2.0;
    static constexpr double kAnimationSeconds = 0.3;

    // What the rules need of the scroll view: its size, its content inset, the content size set and
    // whether it has a zoom view now.
    struct Viewport
    {
        QSizeF size;
        QMarginsF inset;
        QSizeF contentSize;
        bool hasZoomView = false;
    };

    // Where a zoom animation or a zoom to a rectangle leaves the view.
    struct Target
    {
        qreal scale = 1;
        QPointF offset;
    };

    // One frame of a zoom animation.
    struct Frame
    {
        qreal scale = 1;
        QPointF offset;
        bool ended = false;
    };

    qreal minimum() const { return m_minimum; }
    // Only finite scales above 0 count.
    void setMinimum(qreal scale);
    qreal maximum() const { return m_maximum; }
    void setMaximum(qreal scale);
    // The largest scale at rest: the maximum, or the minimum when the maximum was set below it.
    qreal upperLimit() const;
    // A scale held within the limits, and within the wider limits a pinch may reach.
    qreal limited(qreal scale) const;
    qreal pinchLimited(qreal scale) const;

    qreal scale() const { return m_scale; }
    // Sets the scale as it is (the limits are the caller's).
    void setScale(qreal scale) { m_scale = scale; }

    // The zoom view's frame at scale 1.
    QRectF baseFrame() const { return m_base; }
    void setBaseFrame(const QRectF& frame) { m_base = frame; }
    // The zoom view's frame at scale 1 for its `frame` drawn at the current scale.
    QRectF unscaledFrame(const QRectF& frame) const;
    // The zoom view's frame drawn at the current scale.
    QRectF scaledFrame() const;

    // Whether the content is the zoom view as drawn at `scale`.
    static bool zoomed(const Viewport& viewport, qreal scale);
    QSizeF unscaledContent(const Viewport& viewport, qreal scale) const;
    QSizeF scaledContent(const Viewport& viewport, qreal scale) const;
    // The shift that puts content smaller than the view in its middle, below scale 1.
    QPointF centring(const Viewport& viewport, qreal scale) const;
    // Offset that keeps the content point under `anchor` (view coordinates) there at `scale`, from
    // `offset` at the current scale.
    QPointF anchoredOffset(const Viewport& viewport, qreal scale, const QPointF& anchor,
                           const QPointF& offset) const;
    // The scale and (unclamped) offset that make `rect`, in the zoom view's unscaled coordinates, fill
    // the view: the largest scale at which the whole rectangle shows, within the limits, centred on
    // the rectangle's centre; a rectangle without width or height asks for the largest scale.
    Target rectTarget(const Viewport& viewport, const QRectF& rect) const;

    // Zoom animation from `from` to `to` starting at `nowMs`; bouncing marks a pinch settling back.
    void startAnimation(const Target& from, const Target& to, qint64 nowMs, bool bouncing = false);
    bool isAnimating() const { return m_animating; }
    bool isBouncing() const { return m_bouncing; }
    // The animation's frame at `nowMs` (its end with `toEnd`). The caller stops the animation once it
    // has shown the ended frame.
    Frame animationFrame(qint64 nowMs, bool toEnd) const;
    void stopAnimation();

    bool isPinching() const { return m_pinching; }
    void setPinching(bool pinching, const QPointF& center = {});
    QPointF pinchCenter() const { return m_pinchCenter; }
    void setPinchCenter(const QPointF& center) { m_pinchCenter = center; }

private:
    qreal m_minimum = 1;
    qreal m_maximum = 1;
    qreal m_scale = 1;
    QRectF m_base;
    bool m_pinching = false;
    QPointF m_pinchCenter;
    bool m_animating = false;
    bool m_bouncing = false;
    Target m_from;
    Target m_to;
    qint64 m_startMs = 0;
};
