/*
 * Holds the zoom state of a scroll view and works out the scales, content sizes and offsets its
 * rules need. The limits bound every settled scale, and the pinch limits bound a pinch in
 * progress. The content is the zoom view's extent while zoomed, otherwise the content size set.
 * startAnimation records a start and end scale and offset, then the caller polls animationFrame
 * with Clock milliseconds until a frame reports ended, and calls stopAnimation.
 */
#include "platform/view/ScrollZoom.h"

#include "platform/view/Animator.h"

#include <algorithm>
#include <cmath>

void ScrollZoom::setMinimum(qreal scale)
{
    // A non-finite or non-positive scale is ignored, and the old limit stays.
    if (std::isfinite(scale) && scale > 0)
        m_minimum = scale;
}

void ScrollZoom::setMaximum(qreal scale)
{
    if (std::isfinite(scale) && scale > 0)
        m_maximum = scale;
}

qreal ScrollZoom::upperLimit() const
{
    // Taking the larger limit keeps the clamp below well-formed even when the maximum was set
    // under the minimum.
    return std::max(m_minimum, m_maximum);
}

qreal ScrollZoom::limited(qreal scale) const
{
    return std::clamp(scale, m_minimum, upperLimit());
}

qreal ScrollZoom::pinchLimited(qreal scale) const
{
    return std::clamp(scale, m_minimum / kPinchOvershoot, upperLimit() * kPinchOvershoot);
}

QRectF ScrollZoom::unscaledFrame(const QRectF& frame) const
{
    // Returns the frame unchanged rather than dividing by a zero or negative scale.
    if (m_scale <= 0)
        return frame;
    return QRectF(frame.topLeft() / m_scale, frame.size() / m_scale);
}

QRectF ScrollZoom::scaledFrame() const
{
    return QRectF(m_base.topLeft() * m_scale, m_base.size() * m_scale);
}

bool ScrollZoom::zoomed(const Viewport& viewport, qreal scale)
{
    // The phone sets the content size from the zoom view on every zoom; at scale 1 the size set holds.
    return viewport.hasZoomView && !qFuzzyCompare(scale, 1.0);
}

QSizeF ScrollZoom::unscaledContent(const Viewport& viewport, qreal scale) const
{
    // The content runs from the origin to the zoom view's far edges, e.g. a base frame (10, 20,
    // 100, 50) gives 110 by 70.
    if (zoomed(viewport, scale))
        return QSizeF(std::max(0.0, m_base.right()), std::max(0.0, m_base.bottom()));
    if (viewport.contentSize.width() > 0 || viewport.contentSize.height() > 0)
        return viewport.contentSize;
    if (viewport.hasZoomView)
        return m_base.size();
    return {};
}

QSizeF ScrollZoom::scaledContent(const Viewport& viewport, qreal scale) const
{
    return unscaledContent(viewport, scale) * scale;
}

QPointF ScrollZoom::centring(const Viewport& viewport, qreal scale) const
{
    if (!viewport.hasZoomView || scale >= 1.0)
        return {};
    const QSizeF s = scaledContent(viewport, scale);
    const QMarginsF& in = viewport.inset;
    // Example: a 320-wide view with no inset and content 200 wide after scaling shifts it by 60.
    return QPointF(std::max(0.0, (viewport.size.width() - in.left() - in.right() - s.width()) / 2),
                   std::max(0.0, (viewport.size.height() - in.top() - in.bottom() - s.height()) / 2));
}

QPointF ScrollZoom::anchoredOffset(const Viewport& viewport, qreal scale, const QPointF& anchor,
                                   const QPointF& offset) const
{
    // The anchor's point in unscaled content is moved back under the anchor at the new scale, e.g.
    // going from scale 1 to 2 with anchor x 100 and offset 0 gives offset 100.
    const QPointF contentPoint = (offset + anchor - centring(viewport, m_scale)) / m_scale;
    return contentPoint * scale - anchor + centring(viewport, scale);
}

ScrollZoom::Target ScrollZoom::rectTarget(const Viewport& viewport, const QRectF& rect) const
{
    const QRectF r = rect.normalized();
    const qreal hi = upperLimit();
    // A rect of no width or height asks for the largest scale there is.
    const qreal sx = r.width() > 0 ? viewport.size.width() / r.width() : hi;
    const qreal sy = r.height() > 0 ? viewport.size.height() / r.height() : hi;
    // Example: a 320 by 480 view and a 160 by 120 rect give 2 and 4, and the smaller, 2, keeps the
    // whole rect in sight.
    qreal scale = std::min(sx, sy);
    if (!std::isfinite(scale) || scale <= 0)
        scale = hi;
    scale = limited(scale);
    const QPointF centre = (m_base.topLeft() + r.center()) * scale;
    const QPointF viewCentre(viewport.size.width() / 2.0, viewport.size.height() / 2.0);
    return {scale, centre - viewCentre - centring(viewport, scale)};
}

void ScrollZoom::startAnimation(const Target& from, const Target& to, qint64 nowMs, bool bouncing)
{
    m_from = from;
    m_to = to;
    m_startMs = nowMs;
    m_animating = true;
    m_bouncing = bouncing;
}

ScrollZoom::Frame ScrollZoom::animationFrame(qint64 nowMs, bool toEnd) const
{
    const double t = double(nowMs - m_startMs) / 1000.0 / kAnimationSeconds;
    // At or past the duration, and for a t that is not a number, the frame is the end, so ended
    // turns true.
    const double k = toEnd || !(t < 1.0) ? 1.0 : Animator::progress(Animator::Easing::EaseInOut, t);
    Frame frame;
    frame.scale = m_from.scale + (m_to.scale - m_from.scale) * k;
    frame.offset = m_from.offset + (m_to.offset - m_from.offset) * k;
    frame.ended = k >= 1.0;
    return frame;
}

void ScrollZoom::stopAnimation()
{
    m_animating = false;
    m_bouncing = false;
}

void ScrollZoom::setPinching(bool pinching, const QPointF& center)
{
    m_pinching = pinching;
    // Ending a pinch keeps the last centre.
    if (pinching)
        m_pinchCenter = center;
}
