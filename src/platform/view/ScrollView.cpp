// Minimal stand-in until the scroll view lands: offset, size, inset and a content view; a drag moves
// the offset one to one and ends at rest. No deceleration, bounce, paging or zoom.
#include "platform/view/ScrollView.h"

#include "platform/view/ScrollViewDelegate.h"

#include <QMouseEvent>

#include <cmath>

class ScrollView::Private
{
public:
    ScrollViewDelegate* delegate = nullptr;
    QWidget* content = nullptr;
    QSizeF contentSize;
    QPointF offset;
    QMarginsF inset;
    bool paging = false, scrollEnabled = true, bounces = true, hIndicator = true, vIndicator = true;
    double rate = kDecelerationRateNormal;
    bool dragging = false;
    std::optional<QPointF> mouseLast;
    qreal minScale = 1, maxScale = 1, scale = 1;
};

ScrollView::ScrollView(QWidget* parent) : View(parent), d(std::make_unique<Private>())
{
    d->content = new QWidget(this);
    setFocusPolicy(Qt::StrongFocus);
}

ScrollView::ScrollView(const QRectF& frame, QWidget* parent) : ScrollView(parent)
{
    setFrame(this, frame);
}

ScrollView::~ScrollView() = default;

void ScrollView::setDelegate(ScrollViewDelegate* delegate)
{
    d->delegate = delegate;
    if (delegate)
        delegate->m_scrollViews.append(this);
}

ScrollViewDelegate* ScrollView::delegate() const
{
    return d->delegate;
}

QWidget* ScrollView::contentView() const
{
    return d->content;
}

QSizeF ScrollView::contentSize() const
{
    return d->contentSize;
}

void ScrollView::setContentSize(const QSizeF& size)
{
    d->contentSize = size;
    d->content->resize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

QPointF ScrollView::contentOffset() const
{
    return d->offset;
}

void ScrollView::setContentOffset(const QPointF& offset)
{
    if (!std::isfinite(offset.x()) || !std::isfinite(offset.y()) || offset == d->offset)
        return;
    d->offset = offset;
    d->content->move(-int(std::lround(offset.x())), -int(std::lround(offset.y())));
    emit contentOffsetChanged(offset);
    if (d->delegate)
        d->delegate->scrollViewDidScroll(this);
}

void ScrollView::setContentOffsetAnimated(const QPointF& offset, bool animated)
{
    setContentOffset(offset);
    if (animated && d->delegate)
        d->delegate->scrollViewDidEndScrollingAnimation(this);
}

void ScrollView::scrollRectToVisible(const QRectF& rect, bool animated)
{
    QPointF o = d->offset;
    if (rect.bottom() > o.y() + height())
        o.setY(rect.bottom() - height());
    if (rect.top() < o.y())
        o.setY(rect.top());
    setContentOffsetAnimated(o, animated);
}

QMarginsF ScrollView::contentInset() const
{
    return d->inset;
}

void ScrollView::setContentInset(const QMarginsF& inset)
{
    d->inset = inset;
}

bool ScrollView::isPagingEnabled() const
{
    return d->paging;
}

void ScrollView::setPagingEnabled(bool enabled)
{
    d->paging = enabled;
}

bool ScrollView::isScrollEnabled() const
{
    return d->scrollEnabled;
}

void ScrollView::setScrollEnabled(bool enabled)
{
    d->scrollEnabled = enabled;
}

bool ScrollView::bounces() const
{
    return d->bounces;
}

void ScrollView::setBounces(bool bounces)
{
    d->bounces = bounces;
}

void ScrollView::setAlwaysBounceVertical(bool) {}

void ScrollView::setAlwaysBounceHorizontal(bool) {}

double ScrollView::decelerationRate() const
{
    return d->rate;
}

void ScrollView::setDecelerationRate(double rate)
{
    d->rate = rate;
}

bool ScrollView::showsHorizontalScrollIndicator() const
{
    return d->hIndicator;
}

void ScrollView::setShowsHorizontalScrollIndicator(bool shows)
{
    d->hIndicator = shows;
}

bool ScrollView::showsVerticalScrollIndicator() const
{
    return d->vIndicator;
}

void ScrollView::setShowsVerticalScrollIndicator(bool shows)
{
    d->vIndicator = shows;
}

bool ScrollView::isDragging() const
{
    return d->dragging;
}

bool ScrollView::isDecelerating() const
{
    return false;
}

bool ScrollView::isTracking() const
{
    return d->dragging;
}

qreal ScrollView::minimumZoomScale() const
{
    return d->minScale;
}

void ScrollView::setMinimumZoomScale(qreal scale)
{
    d->minScale = scale;
}

qreal ScrollView::maximumZoomScale() const
{
    return d->maxScale;
}

void ScrollView::setMaximumZoomScale(qreal scale)
{
    d->maxScale = scale;
}

qreal ScrollView::zoomScale() const
{
    return d->scale;
}

void ScrollView::setZoomScale(qreal) {}

void ScrollView::setZoomScaleAnimated(qreal, bool) {}

void ScrollView::zoomToRect(const QRectF&, bool) {}

bool ScrollView::isZooming() const
{
    return false;
}

bool ScrollView::isZoomBouncing() const
{
    return false;
}

void ScrollView::beginDrag()
{
    d->dragging = true;
    if (d->delegate)
        d->delegate->scrollViewWillBeginDragging(this);
}

void ScrollView::dragBy(const QPointF& fingerDelta)
{
    setContentOffset(d->offset - fingerDelta);
}

void ScrollView::endDrag(const QPointF& fingerVelocity)
{
    d->dragging = false;
    if (d->delegate) {
        d->delegate->scrollViewWillEndDraggingWithVelocity(this, -fingerVelocity);
        d->delegate->scrollViewDidEndDraggingWillDecelerate(this, false);
    }
}

void ScrollView::finishScrolling() {}

void ScrollView::beginPinch() {}

void ScrollView::pinchBy(qreal, const QPointF&) {}

void ScrollView::endPinch() {}

void ScrollView::setNestedInOuterScrollView(bool) {}

void ScrollView::mousePressEvent(QMouseEvent* event)
{
    d->mouseLast = event->position();
    event->accept();
}

void ScrollView::mouseMoveEvent(QMouseEvent* event)
{
    if (!d->mouseLast)
        return;
    const QPointF delta = event->position() - *d->mouseLast;
    if (!d->dragging) {
        if (delta.manhattanLength() < 4)
            return;
        beginDrag();
    }
    d->mouseLast = event->position();
    dragBy(delta);
}

void ScrollView::mouseReleaseEvent(QMouseEvent*)
{
    d->mouseLast.reset();
    if (d->dragging)
        endDrag();
}

void ScrollView::mouseDoubleClickEvent(QMouseEvent* event)
{
    View::mouseDoubleClickEvent(event);
}

void ScrollView::wheelEvent(QWheelEvent* event)
{
    View::wheelEvent(event);
}

void ScrollView::keyPressEvent(QKeyEvent* event)
{
    View::keyPressEvent(event);
}

bool ScrollView::event(QEvent* event)
{
    return View::event(event);
}

void ScrollView::resizeEvent(QResizeEvent* event)
{
    View::resizeEvent(event);
}
