#include "platform/view/ScrollInputRouter.h"

#include "platform/core/Clock.h"
#include "platform/view/ScrollInputTarget.h"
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
        m_eventTimes = mouse->timestamp() != 0;
        m_samples.clear();
        record(inputTime(mouse), global);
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
        record(inputTime(mouse), global);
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
        record(inputTime(mouse), global);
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

qint64 ScrollInputRouter::inputTime(const QInputEvent* event) const
{
    return m_eventTimes ? qint64(event->timestamp()) : nowMs();
}

void ScrollInputRouter::record(qint64 ms, const QPointF& position)
{
    // A timestamp never runs backwards within a drag (a window system's clock that wrapped, or one
    // event without a time among timed ones).
    if (!m_samples.empty())
        ms = std::max(ms, m_samples.back().ms);
    m_samples.push_back({ms, position});
    // Kept: the samples of the last window and the one before it (where the window starts).
    while (m_samples.size() > 2 && double(ms - m_samples[1].ms) > kVelocityWindowMs)
        m_samples.pop_front();
    while (m_samples.size() > 1024)
        m_samples.pop_front();
}

QPointF ScrollInputRouter::releaseVelocity() const
{
    if (m_samples.size() < 2)
        return {};
    // The mean speed over the window that ends at the release: where the pointer was at the window's
    // start (between the two samples around it) to where it was let go. Moves handled in a burst
    // keep their own times; a pause before the release slows the result down, to nothing once the
    // pointer rested for the whole window.
    const Sample& last = m_samples.back();
    const double start = double(last.ms) - kVelocityWindowMs;
    const Sample& first = m_samples.front();
    if (double(first.ms) >= start) {
        // The whole drag fits in the window.
        const double seconds = double(last.ms - first.ms) / 1000.0;
        return seconds > 0 ? (last.position - first.position) / seconds : QPointF();
    }
    for (std::size_t i = 1; i < m_samples.size(); ++i) {
        const Sample& b = m_samples[i];
        if (double(b.ms) < start)
            continue;
        const Sample& a = m_samples[i - 1];
        const double k = (start - double(a.ms)) / double(b.ms - a.ms);
        const QPointF atStart = a.position + (b.position - a.position) * k;
        return (last.position - atStart) / (kVelocityWindowMs / 1000.0);
    }
    return {};
}

double ScrollInputRouter::wheelNotchDistance()
{
    return std::max(1, QApplication::wheelScrollLines()) * ScrollView::kKeyLineStep;
}

bool ScrollInputRouter::wheel(ScrollView* view, ScrollInputTarget& target, QWheelEvent* event)
{
    WheelBurst& burst = target.wheelBurst();
    if (!view->isScrollEnabled() || (view->isTracking() && !burst.dragging))
        return false;
    const QPointF position = event->position();
    if (event->modifiers() & Qt::ControlModifier) {
        if (!target.hasViewForZooming())
            return false;
        const double notches = event->angleDelta().y() / 120.0;
        if (!view->isZooming()) {
            view->beginPinch();
            burst.zooming = true;
        }
        view->pinchBy(std::pow(kWheelZoomPerNotch, notches), position);
        restartWheelIdle(view, target);
        return true;
    }
    QPointF finger = !event->pixelDelta().isNull()
                         ? QPointF(event->pixelDelta())
                         : QPointF(event->angleDelta()) / 120.0 * wheelNotchDistance();
    if (event->inverted())
        finger = -finger;
    const bool nested = view->isNestedInOuterScrollView();
    // Shift turns a wheel sideways, where the view or the pager around it scrolls sideways.
    if ((event->modifiers() & Qt::ShiftModifier) && finger.x() == 0 && (target.canScrollAlong(0) || nested))
        finger = QPointF(finger.y(), 0);
    // A plain wheel on a view that only scrolls sideways moves it sideways.
    if (finger.x() == 0 && !target.canScrollAlong(1) && (target.canScrollAlong(0) || nested))
        finger = QPointF(finger.y(), 0);
    const bool nestedForward = nested && target.enclosingScrollView();
    if (!nestedForward &&
        !((finger.x() != 0 && target.canScrollAlong(0)) || (finger.y() != 0 && target.canScrollAlong(1))))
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
                        : target.isForwardingDrag() && target.enclosingScrollView() &&
                                target.enclosingScrollView()->isPagingEnabled()
                            ? target.enclosingScrollView()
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
        restartWheelIdle(view, target);
    return true;
}

void ScrollInputRouter::endWheelBurst(ScrollView* view, ScrollInputTarget& target)
{
    WheelBurst& burst = target.wheelBurst();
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
    const QPointF share = target.pagerShareOfDrag(burst.net);
    for (int axis = 0; axis < 2; ++axis) {
        const double net = component(share, axis);
        if (std::abs(net) >= ScrollView::kWheelPageDistance)
            setComponent(velocity, axis, -std::copysign(kSyntheticFlingVelocity, net));
    }
    view->endDrag(velocity);
}

void ScrollInputRouter::restartWheelIdle(ScrollView* view, ScrollInputTarget& target)
{
    const quint64 generation = ++target.wheelBurst().generation;
    // The target lives as long as its view, and the Clock drops the call once the view is gone.
    QPointer<ScrollView> guarded(view);
    ScrollInputTarget* input = &target;
    Clock::shared().after(ScrollView::kWheelIdleSeconds, view, [guarded, input, generation] {
        if (guarded && generation == input->wheelBurst().generation)
            endWheelBurst(guarded, *input);
    });
}

bool ScrollInputRouter::key(ScrollView* view, ScrollInputTarget& target, QKeyEvent* event)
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
    const bool horizontalPager = paging && target.canScrollAlong(0);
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
        axis = horizontalPager || !target.canScrollAlong(1) ? 0 : 1;
        step = paging ? length[axis] : std::max(0.0, length[axis] - ScrollView::kKeyLineStep);
        if (event->key() == Qt::Key_PageUp)
            step = -step;
        break;
    case Qt::Key_Home:
    case Qt::Key_End:
        axis = horizontalPager || !target.canScrollAlong(1) ? 0 : 1;
        setComponent(to, axis, component(event->key() == Qt::Key_Home ? lo : hi, axis));
        break;
    default:
        break;
    }
    if (axis < 0 || !target.canScrollAlong(axis))
        return false;
    if (!paging) {
        if (step != 0)
            setComponent(to, axis, component(view->contentOffset(), axis) + step);
        // A view inside a pager (a zoomed picture) that is already at its edge that way leaves the
        // key to the pager, as a finger's drag there goes on to turn the page.
        const double along = component(view->contentOffset(), axis);
        const double clamped = std::clamp(component(to, axis), component(lo, axis), component(hi, axis));
        if (std::abs(clamped - along) < 0.5 && view->isNestedInOuterScrollView())
            return false;
        // A list's key is a drag that ends at once and travels to its target like a deceleration.
        target.moveByKey(to);
        return true;
    }
    // A held key's repeats come faster than a turn takes, and faster than a busy window handles them:
    // each one that arrives while the pager still moves is dropped, so the pages turn one at a time,
    // each coming to rest (and its screen settling it) before the next, as fast as that goes.
    const bool held = event->isAutoRepeat();
    if (held && target.isMoving())
        return true;
    // On a pager a key turns pages by an animation (did scroll, then did end scrolling animation),
    // never a drag: a screen that acts on a drag released on or past the last page must not mistake
    // a key for one. A key pressed while the pager moves counts from the page it is heading for.
    const QPointF resting = target.restingOffset();
    if (step != 0) {
        double from = component(resting, axis);
        if (length[axis] > 0)
            from = std::round(from / length[axis]) * length[axis];
        setComponent(to, axis, from + step);
    }
    const double goal = std::clamp(component(to, axis), component(lo, axis), component(hi, axis));
    const int direction = (step != 0 ? step < 0 : event->key() == Qt::Key_Home) ? -1 : 1;
    if (std::abs(goal - component(resting, axis)) < 0.5) {
        // Nowhere to go that way: the key pushes past the edge, as a drag let go there would. A held
        // key stops there: only a new press goes past.
        if (!held)
            target.pullPastEdgeByKey(axis, direction);
        return true;
    }
    setComponent(to, axis, goal);
    // A held key turns at once: the next page is already there to be seen, its neighbours come as it
    // settles.
    if (held)
        target.turnPageByHeldKey(to);
    else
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
