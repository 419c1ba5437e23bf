#include "platform/view/ScrollInputRouter.h"

#include "platform/core/Clock.h"
#include "platform/view/ScrollPhysics.h"
#include "platform/view/ScrollView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// Velocity comes from the pointer's movement in the last tenth of a second before release.
constexpr double kVelocityWindowMs = 100.0;
// Ctrl+wheel: one notch zooms by this factor.
constexpr double kWheelZoomPerNotch = 1.2;
// Wheel-page flings use this speed (points per second) to name their direction.
constexpr double kSyntheticFlingVelocity = 1000.0;

qint64 nowMs()
{
    return Clock::shared().nowMs();
}

constexpr auto component = &ScrollPhysics::component;
constexpr auto setComponent = &ScrollPhysics::setComponent;

} // namespace

ScrollInputRouter::ScrollInputRouter(QObject* parent) : QObject(parent) {}

void ScrollInputRouter::ensureInstalled()
{
    static ScrollInputRouter* router = nullptr;
    if (!router && qApp) {
        router = new ScrollInputRouter(qApp);
        qApp->installEventFilter(router);
    }
}

// Spontaneous mouse events only: the first delivery of each, before Qt propagates it to the parents.
bool ScrollInputRouter::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        break;
    default:
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !event->spontaneous())
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPointF global = mouse->globalPosition();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        if (mouse->button() != Qt::LeftButton)
            return false;
        m_scrollView = scrollViewFor(widget);
        m_receiver = widget;
        m_press = m_last = global;
        m_dragging = false;
        m_samples.clear();
        m_samples.push_back({nowMs(), global});
        return false;
    }
    case QEvent::MouseMove: {
        if (!m_scrollView || !(mouse->buttons() & Qt::LeftButton))
            return false;
        if (!m_dragging) {
            const QPointF moved = global - m_press;
            if (std::hypot(moved.x(), moved.y()) < ScrollView::kDragStartDistance)
                return false;
            m_dragging = true;
            m_scrollView->beginDrag();
        }
        record(global);
        const QPointF delta = global - m_last;
        m_last = global;
        if (m_scrollView)
            m_scrollView->dragBy(delta);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (mouse->button() != Qt::LeftButton)
            return false;
        QPointer<ScrollView> view = m_scrollView;
        m_scrollView = nullptr;
        if (!m_dragging)
            return false;
        m_dragging = false;
        record(global);
        const QPointF velocity = releaseVelocity();
        if (view && global != m_last)
            view->dragBy(global - m_last);
        if (view)
            view->endDrag(velocity);
        // The subview that took the press hears its release outside itself, so it un-presses
        // without acting on it.
        if (m_receiver) {
            const QPointF outside(-1e6, -1e6);
            QMouseEvent release(QEvent::MouseButtonRelease, outside, outside, outside, Qt::LeftButton,
                                Qt::NoButton, mouse->modifiers(), mouse->pointingDevice());
            QCoreApplication::sendEvent(m_receiver, &release);
        }
        m_receiver = nullptr;
        return true;
    }
    default:
        return false;
    }
}

ScrollView* ScrollInputRouter::scrollViewFor(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* view = qobject_cast<ScrollView*>(w); view && view->isScrollEnabled() && view->isEnabled())
            return view;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

void ScrollInputRouter::record(const QPointF& position)
{
    m_samples.push_back({nowMs(), position});
    while (m_samples.size() > 32)
        m_samples.pop_front();
}

QPointF ScrollInputRouter::releaseVelocity() const
{
    if (m_samples.empty())
        return {};
    const Sample& last = m_samples.back();
    const Sample* first = &last;
    for (auto it = m_samples.rbegin(); it != m_samples.rend(); ++it) {
        if (double(last.ms - it->ms) > kVelocityWindowMs)
            break;
        first = &*it;
    }
    const double seconds = double(last.ms - first->ms) / 1000.0;
    if (seconds <= 0)
        return {};
    return (last.position - first->position) / seconds;
}

bool ScrollInputRouter::wheel(ScrollView* view, QWheelEvent* event)
{
    WheelBurst& burst = view->wheelBurst();
    if (!view->isScrollEnabled() || (view->isTracking() && !burst.dragging))
        return false;
    const QPointF position = event->position();
    if (event->modifiers() & Qt::ControlModifier) {
        if (!view->hasViewForZooming())
            return false;
        const double notches = event->angleDelta().y() / 120.0;
        if (!view->isZooming()) {
            view->beginPinch();
            burst.zooming = true;
        }
        view->pinchBy(std::pow(kWheelZoomPerNotch, notches), position);
        restartWheelIdle(view);
        return true;
    }
    QPointF finger = !event->pixelDelta().isNull()
                         ? QPointF(event->pixelDelta())
                         : QPointF(event->angleDelta()) / 120.0 * ScrollView::kWheelStep;
    if (event->inverted())
        finger = -finger;
    const bool nested = view->isNestedInOuterScrollView();
    // Shift turns a wheel sideways, where the view or the pager around it scrolls sideways.
    if ((event->modifiers() & Qt::ShiftModifier) && finger.x() == 0 && (view->canScrollAlong(0) || nested))
        finger = QPointF(finger.y(), 0);
    // A plain wheel on a view that only scrolls sideways moves it sideways.
    if (finger.x() == 0 && !view->canScrollAlong(1) && (view->canScrollAlong(0) || nested))
        finger = QPointF(finger.y(), 0);
    const bool nestedForward = nested && view->enclosingScrollView();
    if (!nestedForward &&
        !((finger.x() != 0 && view->canScrollAlong(0)) || (finger.y() != 0 && view->canScrollAlong(1))))
        return false;
    if (!burst.dragging) {
        view->beginDrag();
        if (!view->isTracking())
            return true;
        burst.dragging = true;
        burst.net = {};
    }
    // On a pager a burst turns one page at most, however long it runs: it moves the content no
    // further than a page from where it began.
    ScrollView* pager = view->isPagingEnabled() ? view
                        : view->isForwardingDrag() && view->enclosingScrollView() &&
                                view->enclosingScrollView()->isPagingEnabled()
                            ? view->enclosingScrollView()
                            : nullptr;
    if (pager) {
        const double page[2] = {double(pager->width()), double(pager->height())};
        for (int axis = 0; axis < 2; ++axis) {
            const double net = component(burst.net, axis);
            const double wanted = net - component(finger, axis);
            setComponent(finger, axis, net - std::clamp(wanted, -page[axis], page[axis]));
        }
    }
    burst.net -= finger;
    QPointer<ScrollView> self(view);
    if (!finger.isNull())
        view->dragBy(finger);
    if (self)
        restartWheelIdle(view);
    return true;
}

void ScrollInputRouter::endWheelBurst(ScrollView* view)
{
    WheelBurst& burst = view->wheelBurst();
    if (burst.zooming) {
        burst.zooming = false;
        view->endPinch();
        return;
    }
    if (!burst.dragging)
        return;
    burst.dragging = false;
    // A burst that moved a pager far enough ends as a fling, which turns exactly one page; the pager
    // may be the view itself or the one a nested picture handed the burst to.
    QPointF velocity;
    const QPointF share = view->pagerShareOfDrag(burst.net);
    for (int axis = 0; axis < 2; ++axis) {
        const double net = component(share, axis);
        if (std::abs(net) >= ScrollView::kWheelPageDistance)
            setComponent(velocity, axis, -std::copysign(kSyntheticFlingVelocity, net));
    }
    view->endDrag(velocity);
}

void ScrollInputRouter::restartWheelIdle(ScrollView* view)
{
    const quint64 generation = ++view->wheelBurst().generation;
    QPointer<ScrollView> guarded(view);
    Clock::shared().after(ScrollView::kWheelIdleSeconds, view, [guarded, generation] {
        if (guarded && generation == guarded->wheelBurst().generation)
            endWheelBurst(guarded);
    });
}

bool ScrollInputRouter::key(ScrollView* view, QKeyEvent* event)
{
    if (!view->isScrollEnabled() || view->isTracking())
        return false;
    const QPointF lo = view->minimumContentOffset();
    const QPointF hi = view->maximumContentOffset();
    const bool paging = view->isPagingEnabled();
    const double length[2] = {double(view->width()), double(view->height())};
    QPointF to = view->contentOffset();
    int axis = -1;
    double step = 0;
    const bool horizontalPager = paging && view->canScrollAlong(0);
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        axis = 0;
        step = (paging ? length[0] : ScrollView::kKeyLineStep) * (event->key() == Qt::Key_Left ? -1 : 1);
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
        axis = 1;
        step = (paging ? length[1] : ScrollView::kKeyLineStep) * (event->key() == Qt::Key_Up ? -1 : 1);
        break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        axis = horizontalPager || !view->canScrollAlong(1) ? 0 : 1;
        step = paging ? length[axis] : std::max(0.0, length[axis] - ScrollView::kKeyLineStep);
        if (event->key() == Qt::Key_PageUp)
            step = -step;
        break;
    case Qt::Key_Home:
    case Qt::Key_End:
        axis = horizontalPager || !view->canScrollAlong(1) ? 0 : 1;
        setComponent(to, axis, component(event->key() == Qt::Key_Home ? lo : hi, axis));
        break;
    default:
        break;
    }
    if (axis < 0 || !view->canScrollAlong(axis))
        return false;
    if (!paging) {
        if (step != 0)
            setComponent(to, axis, component(view->contentOffset(), axis) + step);
        // A list's key is a drag that ends at once and travels to its target like a deceleration.
        view->moveByKey(to);
        return true;
    }
    // On a pager a key turns pages by an animation (did scroll, then did end scrolling animation),
    // never a drag: a screen that acts on a drag released on or past the last page must not mistake
    // a key for one. A key pressed while the pager moves counts from the page it is heading for.
    const QPointF resting = view->restingOffset();
    if (step != 0) {
        double from = component(resting, axis);
        if (length[axis] > 0)
            from = std::round(from / length[axis]) * length[axis];
        setComponent(to, axis, from + step);
    }
    const double target = std::clamp(component(to, axis), component(lo, axis), component(hi, axis));
    const int direction = (step != 0 ? step < 0 : event->key() == Qt::Key_Home) ? -1 : 1;
    if (std::abs(target - component(resting, axis)) < 0.5) {
        // Nowhere to go that way: the key pushes past the edge, as a drag let go there would.
        view->pullPastEdgeByKey(axis, direction);
        return true;
    }
    setComponent(to, axis, target);
    view->setContentOffsetAnimated(to, true);
    return true;
}

bool ScrollInputRouter::nativeGesture(ScrollView* view, QNativeGestureEvent* gesture)
{
    switch (gesture->gestureType()) {
    case Qt::BeginNativeGesture:
        view->beginPinch();
        return true;
    case Qt::ZoomNativeGesture:
        view->pinchBy(1.0 + gesture->value(), gesture->position());
        return true;
    case Qt::EndNativeGesture:
        view->endPinch();
        return true;
    default:
        return false;
    }
}
