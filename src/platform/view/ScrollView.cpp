#include "platform/view/ScrollView.h"

#include "platform/core/Clock.h"
#include "platform/view/ScrollViewDelegate.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <optional>
#include <vector>

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
// Motion ends once less than this is left to go (points).
constexpr double kRestDistance = 0.5;
constexpr double kRubberBandFactor = 0.55;
// Stiffness of the critically damped spring that brings the offset back to an edge or onto a page:
// a 100-point pull settles in about 0.35 s, a whole page in about 0.4 s, never past the target.
constexpr double kSpringOmega = 23.0;
constexpr double kSpringRestVelocity = 30.0;
constexpr double kSpringMaxSeconds = 3.0;
// Velocity comes from the pointer's movement in the last tenth of a second before release.
constexpr double kVelocityWindowMs = 100.0;
// A pinch may pass the zoom limits by this factor while it lasts.
constexpr double kPinchOvershoot = 2.0;
// Ctrl+wheel: one notch zooms by this factor.
constexpr double kWheelZoomPerNotch = 1.2;
// Key and wheel-page flings use this speed (points per second) to name their direction.
constexpr double kSyntheticFlingVelocity = 1000.0;

bool isFinite(double v)
{
    return std::isfinite(v);
}
bool isFinite(const QPointF& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

qint64 nowMs()
{
    return Clock::shared().now().toMSecsSinceEpoch();
}

double component(const QPointF& p, int axis)
{
    return axis == 0 ? p.x() : p.y();
}
void setComponent(QPointF& p, int axis, double v)
{
    if (axis == 0)
        p.setX(v);
    else
        p.setY(v);
}

// How far the content follows a pull of x points past an edge of a view D points long.
double rubberBand(double x, double dimension)
{
    if (dimension <= 0 || x <= 0)
        return 0;
    return (1.0 - 1.0 / (x * kRubberBandFactor / dimension + 1.0)) * dimension;
}

// The pull that shows b points past the edge (the inverse of rubberBand).
double rubberBandPull(double b, double dimension)
{
    if (dimension <= 0 || b <= 0)
        return 0;
    const double ratio = std::min(b / dimension, 0.99);
    return dimension / kRubberBandFactor * (1.0 / (1.0 - ratio) - 1.0);
}

// A drag from anywhere inside a scroll view goes to the innermost scroll view under the pointer
// that scrolls, even when a subview took the press. Spontaneous mouse events only: the first
// delivery of each, before Qt propagates it to the parents.
class ScrollInputRouter : public QObject
{
public:
    static void ensureInstalled()
    {
        static ScrollInputRouter* router = nullptr;
        if (!router && qApp) {
            router = new ScrollInputRouter(qApp);
            qApp->installEventFilter(router);
        }
    }

    explicit ScrollInputRouter(QObject* parent) : QObject(parent) {}

    bool eventFilter(QObject* watched, QEvent* event) override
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

private:
    struct Sample
    {
        qint64 ms;
        QPointF position;
    };

    static ScrollView* scrollViewFor(QWidget* widget)
    {
        for (QWidget* w = widget; w; w = w->parentWidget()) {
            if (auto* view = qobject_cast<ScrollView*>(w);
                view && view->isScrollEnabled() && view->isEnabled())
                return view;
            if (w->isWindow())
                break;
        }
        return nullptr;
    }

    void record(const QPointF& position)
    {
        m_samples.push_back({nowMs(), position});
        while (m_samples.size() > 32)
            m_samples.pop_front();
    }

    QPointF releaseVelocity() const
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

    QPointer<ScrollView> m_scrollView;
    QPointer<QWidget> m_receiver;
    QPointF m_press;
    QPointF m_last;
    bool m_dragging = false;
    std::deque<Sample> m_samples;
};

} // namespace

class ScrollView::Private
{
public:
    explicit Private(ScrollView* view) : q(view) {}

    // One axis of a motion after release: a deceleration, or a spring towards a target.
    struct AxisMotion
    {
        enum Phase { Idle, Decelerate, Spring } phase = Idle;
        double start = 0;
        double velocity = 0; // offset units per second at the start of the phase
        double target = 0;
        bool toEdge = false; // a spring back whose target follows the edge (an inset may change)
        qint64 startMs = 0;
        bool lowEdge = false;

        static AxisMotion spring(double from, double velocity, double target, qint64 now, int edge = 0)
        {
            return AxisMotion{Spring, from, velocity, target, edge != 0, now, edge < 0};
        }
    };

    ScrollView* q;
    QWidget* contentView = nullptr;
    View* indicators[2] = {nullptr, nullptr};
    struct Outside
    {
        QPointer<QWidget> view;
        QRectF frame;
    };
    std::vector<Outside> outside;
    ScrollViewDelegate* delegate = nullptr;

    QSizeF contentSize;
    QPointF offset;
    QMarginsF inset;
    bool paging = false;
    bool scrollEnabled = true;
    bool bounces = true;
    bool alwaysBounce[2] = {false, false};
    double rate = kDecelerationRateNormal;
    bool showsIndicator[2] = {true, true};

    bool tracking = false;
    bool dragging = false;
    bool decelerating = false;
    QPointF rawOffset; // where the drag would put the offset without edges
    QPointF dragStartOffset;

    // Nested in an outer scroll view: the outer one's part of this drag, per axis.
    bool nested = false;
    bool forwardAll = false;
    QPointer<ScrollView> outer;
    QPointF outerShare;

    AxisMotion motion[2];
    quint64 tickGeneration = 0;
    bool ticking = false;

    // Offset animation.
    bool animating = false;
    QPointF animFrom;
    QPointF animTo;
    qint64 animStartMs = 0;
    double animSeconds = 0;
    Animator::Easing animEasing = Animator::Easing::EaseInOut;
    std::function<void(bool)> animDone;

    // Zoom.
    qreal minZoom = 1;
    qreal maxZoom = 1;
    qreal zoom = 1;
    QPointer<QWidget> zoomView;
    QRectF zoomBase; // the zoom view's frame at scale 1
    bool pinching = false;
    QPointF pinchCenter;
    bool zoomBouncing = false;
    bool zoomAnimating = false;
    qreal zoomFrom = 1;
    qreal zoomTo = 1;
    QPointF zoomOffsetFrom;
    QPointF zoomOffsetTo;
    qint64 zoomStartMs = 0;

    // Wheel bursts.
    bool wheelDragging = false;
    bool wheelZooming = false;
    QPointF wheelNet;
    quint64 wheelGeneration = 0;

    // Calls the delegate; false when the scroll view did not survive the call.
    template <typename F> bool tell(F&& f)
    {
        QPointer<ScrollView> self(q);
        if (delegate)
            f(delegate);
        return !self.isNull();
    }

    double viewLength(int axis) const { return axis == 0 ? q->width() : q->height(); }

    QWidget* currentZoomView()
    {
        QWidget* view = delegate ? delegate->viewForZoomingInScrollView(q) : nullptr;
        if (view != zoomView) {
            zoomView = view;
            if (view)
                zoomBase = baseFrameOf(view);
        } else if (view && qFuzzyCompare(zoom, 1.0)) {
            // At scale 1 the screen may lay the view out again; take its frame as it is now.
            zoomBase = View::frame(view);
        }
        return view;
    }

    QRectF baseFrameOf(QWidget* view) const
    {
        const QRectF f = View::frame(view);
        if (zoom <= 0)
            return f;
        return QRectF(f.topLeft() / zoom, f.size() / zoom);
    }

    QSizeF unscaledContent() const
    {
        if (contentSize.width() > 0 || contentSize.height() > 0)
            return contentSize;
        if (zoomView)
            return zoomBase.size();
        return {};
    }

    QSizeF scaledContent(qreal scale) const { return unscaledContent() * scale; }

    // While zoomed out below scale 1 the content, smaller than the view, sits in its middle.
    QPointF centring(qreal scale) const
    {
        if (!zoomView || scale >= 1.0)
            return {};
        const QSizeF s = scaledContent(scale);
        return QPointF(std::max(0.0, (q->width() - inset.left() - inset.right() - s.width()) / 2),
                       std::max(0.0, (q->height() - inset.top() - inset.bottom() - s.height()) / 2));
    }

    QPointF minOffset() const { return QPointF(-inset.left(), -inset.top()); }

    QPointF maxOffset(qreal scale) const
    {
        const QSizeF s = scaledContent(scale);
        const QPointF lo = minOffset();
        return QPointF(std::max(lo.x(), s.width() + inset.right() - q->width()),
                       std::max(lo.y(), s.height() + inset.bottom() - q->height()));
    }

    double minOf(int axis) const { return component(minOffset(), axis); }
    double maxOf(int axis) const { return component(maxOffset(zoom), axis); }

    QPointF clamped(const QPointF& p, qreal scale) const
    {
        const QPointF lo = minOffset();
        const QPointF hi = maxOffset(scale);
        return QPointF(std::clamp(p.x(), lo.x(), hi.x()), std::clamp(p.y(), lo.y(), hi.y()));
    }

    bool canScroll(int axis) const
    {
        if (!scrollEnabled)
            return false;
        return maxOf(axis) - minOf(axis) > 0.001 || (alwaysBounce[axis] && bounces);
    }

    ScrollView* outerScrollView() const
    {
        for (QWidget* w = q->parentWidget(); w; w = w->parentWidget()) {
            if (auto* view = qobject_cast<ScrollView*>(w))
                return view;
        }
        return nullptr;
    }

    void layout()
    {
        const QSizeF s = scaledContent(zoom);
        const QPointF shift = centring(zoom);
        const double maxSize = QWIDGETSIZE_MAX;
        // Subviews past the content's end still show, as the content view covers the visible part.
        const double w = std::max(s.width(), offset.x() + q->width() - shift.x());
        const double h = std::max(s.height(), offset.y() + q->height() - shift.y());
        contentView->setGeometry(
            int(std::lround(-offset.x() + shift.x())), int(std::lround(-offset.y() + shift.y())),
            int(std::ceil(std::clamp(w, 0.0, maxSize))), int(std::ceil(std::clamp(h, 0.0, maxSize))));
        std::erase_if(outside, [](const Outside& o) { return o.view.isNull(); });
        for (const Outside& o : outside) {
            if (o.view->parentWidget() == q)
                View::setFrame(o.view, o.frame.translated(-offset + shift));
        }
        if (zoomView)
            View::setFrame(zoomView, QRectF(zoomBase.topLeft() * zoom, zoomBase.size() * zoom));
        layoutIndicators();
    }

    // Made the first time it shows: most scroll views (a page of a pager) never show one.
    View* indicator(int axis)
    {
        View*& bar = indicators[axis];
        if (!bar) {
            bar = new View(q);
            bar->setBackgroundColor(QColor(0, 0, 0, 90));
            bar->setCornerRadius(1.25);
            bar->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        return bar;
    }

    bool indicatorsWanted() const { return tracking || decelerating || animating || zoomAnimating; }

    void layoutIndicators()
    {
        const QSizeF s = scaledContent(zoom);
        for (int axis = 0; axis < 2; ++axis) {
            const double length = viewLength(axis);
            const double extent = component(QPointF(s.width(), s.height()), axis);
            const bool show = showsIndicator[axis] && indicatorsWanted() && extent > length && length > 0;
            if (!show) {
                if (indicators[axis])
                    indicators[axis]->hide();
                continue;
            }
            View* bar = indicator(axis);
            const double fraction = std::clamp(length / extent, 0.05, 1.0);
            const double barLength = std::max(7.0, (length - 6) * fraction);
            const double range = std::max(1e-9, extent - length);
            const double position = std::clamp(component(offset, axis) / range, 0.0, 1.0);
            const double along = 3 + (length - 6 - barLength) * position;
            if (axis == 0)
                View::setFrame(bar, QRectF(along, q->height() - 5.5, barLength, 2.5));
            else
                View::setFrame(bar, QRectF(q->width() - 5.5, along, 2.5, barLength));
            bar->show();
            bar->raise();
        }
    }

    // Moves the content; didScroll when the offset changed. False when the view is gone.
    bool setOffset(const QPointF& to)
    {
        if (!isFinite(to))
            return true;
        if (to == offset)
            return true;
        offset = to;
        layout();
        QPointer<ScrollView> self(q);
        emit q->contentOffsetChanged(offset);
        if (!self)
            return false;
        return tell([this](ScrollViewDelegate* d) { d->scrollViewDidScroll(q); });
    }

    // Offset during a drag for an unconstrained offset: rubber band past the edges, or the edge.
    double constrain(int axis, double raw) const
    {
        const double lo = minOf(axis);
        const double hi = maxOf(axis);
        const double length = viewLength(axis);
        if (raw < lo)
            return bounces ? lo - rubberBand(lo - raw, length) : lo;
        if (raw > hi)
            return bounces ? hi + rubberBand(raw - hi, length) : hi;
        return raw;
    }

    double unconstrain(int axis, double shown) const
    {
        const double lo = minOf(axis);
        const double hi = maxOf(axis);
        const double length = viewLength(axis);
        if (shown < lo)
            return lo - rubberBandPull(lo - shown, length);
        if (shown > hi)
            return hi + rubberBandPull(shown - hi, length);
        return shown;
    }

    bool motionRunning() const
    {
        return motion[0].phase != AxisMotion::Idle || motion[1].phase != AxisMotion::Idle || animating ||
               zoomAnimating;
    }

    // Stops every motion where it is, without end events; an interrupted offset animation reports
    // finished = false.
    void stopMotion()
    {
        motion[0] = motion[1] = AxisMotion{};
        decelerating = false;
        zoomAnimating = false;
        zoomBouncing = false;
        ++tickGeneration;
        ticking = false;
        if (animating) {
            animating = false;
            if (auto done = std::move(animDone))
                done(false);
        }
    }

    void startTicking()
    {
        if (ticking)
            return;
        ticking = true;
        scheduleTick();
    }

    void scheduleTick()
    {
        const quint64 generation = tickGeneration;
        Clock::shared().after(kFrameSeconds, q, [this, generation] {
            if (generation != tickGeneration)
                return;
            tick(false);
        });
    }

    // The axis's offset now; switches phases and ends the motion when it comes to rest.
    double stepAxis(int axis, qint64 now, bool toEnd)
    {
        AxisMotion& m = motion[axis];
        const double current = component(offset, axis);
        if (m.phase == AxisMotion::Decelerate) {
            const double elapsedMs = double(now - m.startMs);
            const double total = m.velocity / 1000.0 * rate / (1.0 - rate);
            double pos = m.start + total * (1.0 - std::pow(rate, elapsedMs));
            const double left = total * std::pow(rate, elapsedMs);
            const double velocity = m.velocity * std::pow(rate, elapsedMs);
            if (toEnd || std::abs(left) < kRestDistance)
                pos = m.start + total;
            const double lo = minOf(axis);
            const double hi = maxOf(axis);
            if (pos < lo || pos > hi) {
                const double edge = pos < lo ? lo : hi;
                if (!bounces || toEnd) {
                    m.phase = AxisMotion::Idle;
                    return edge;
                }
                // Past the edge: the speed left carries it out a little, then it comes back.
                m = AxisMotion::spring(pos, velocity, edge, now, pos < lo ? -1 : 1);
                return pos;
            }
            if (toEnd || std::abs(left) < kRestDistance)
                m.phase = AxisMotion::Idle;
            return pos;
        }
        if (m.phase == AxisMotion::Spring) {
            if (m.toEdge) {
                // The edge may move while springing back. Content added beyond the offset (a list's
                // next page) takes the offset in: it stays, and so do the rows in view. An edge that
                // still leaves the offset outside (an inset a pull-to-refresh header sets, content
                // taken away) is followed.
                const double lo = minOf(axis);
                const double hi = maxOf(axis);
                const double edge = m.lowEdge ? lo : hi;
                if (std::abs(edge - m.target) > 0.001 && current >= lo && current <= hi) {
                    m.phase = AxisMotion::Idle;
                    return current;
                }
                if (std::abs(edge - m.target) > 0.001) {
                    const double velocity = springVelocity(m, now);
                    m = AxisMotion::spring(current, velocity, edge, now, m.lowEdge ? -1 : 1);
                }
            }
            if (toEnd) {
                m.phase = AxisMotion::Idle;
                return m.target;
            }
            const double t = double(now - m.startMs) / 1000.0;
            const double x0 = m.start - m.target;
            const double e = std::exp(-kSpringOmega * t);
            const double displacement = (x0 + (m.velocity + kSpringOmega * x0) * t) * e;
            const double velocity = springVelocity(m, now);
            if ((std::abs(displacement) < kRestDistance && std::abs(velocity) < kSpringRestVelocity) ||
                t > kSpringMaxSeconds) {
                m.phase = AxisMotion::Idle;
                return m.target;
            }
            return m.target + displacement;
        }
        return current;
    }

    static double springVelocity(const AxisMotion& m, qint64 now)
    {
        const double t = double(now - m.startMs) / 1000.0;
        const double x0 = m.start - m.target;
        return std::exp(-kSpringOmega * t) *
               (m.velocity - kSpringOmega * (m.velocity + kSpringOmega * x0) * t);
    }

    // One frame of every running motion (or its end at once with toEnd), then the end events.
    void tick(bool toEnd)
    {
        QPointer<ScrollView> self(q);
        const qint64 now = nowMs();
        bool zoomEnded = false;
        if (zoomAnimating) {
            const double t = animSecondsSince(zoomStartMs, now) / kAnimationSeconds;
            const double k = toEnd || t >= 1.0 ? 1.0 : Animator::progress(Animator::Easing::EaseInOut, t);
            applyZoom(zoomFrom + (zoomTo - zoomFrom) * k);
            if (!setOffset(zoomOffsetFrom + (zoomOffsetTo - zoomOffsetFrom) * k))
                return;
            if (!tell([this](ScrollViewDelegate* d) { d->scrollViewDidZoom(q); }))
                return;
            if (k >= 1.0) {
                zoomAnimating = false;
                zoomBouncing = false;
                zoomEnded = true;
            }
        }
        bool animationEnded = false;
        if (animating) {
            const double t = animSeconds > 0 ? animSecondsSince(animStartMs, now) / animSeconds : 1.0;
            const double k = toEnd || t >= 1.0 ? 1.0 : Animator::progress(animEasing, t);
            if (!setOffset(animFrom + (animTo - animFrom) * k))
                return;
            if (k >= 1.0) {
                animating = false;
                animationEnded = true;
            }
        }
        if (motion[0].phase != AxisMotion::Idle || motion[1].phase != AxisMotion::Idle) {
            QPointF to = offset;
            for (int axis = 0; axis < 2; ++axis) {
                if (motion[axis].phase != AxisMotion::Idle)
                    setComponent(to, axis, stepAxis(axis, now, toEnd));
            }
            if (!setOffset(to))
                return;
        }
        if (motionRunning()) {
            scheduleTick();
            return;
        }
        ticking = false;
        ++tickGeneration;
        layoutIndicators();
        if (decelerating) {
            decelerating = false;
            if (!tell([this](ScrollViewDelegate* d) { d->scrollViewDidEndDecelerating(q); }))
                return;
        }
        if (animationEnded) {
            if (auto done = std::move(animDone))
                done(true);
            if (!self)
                return;
        }
        if (zoomEnded && zoomView) {
            QWidget* view = zoomView;
            tell([this, view](ScrollViewDelegate* d) {
                d->scrollViewDidEndZoomingWithViewAtScale(q, view, zoom);
            });
        }
    }

    static double animSecondsSince(qint64 startMs, qint64 now) { return double(now - startMs) / 1000.0; }

    // Sets the scale (no limits here) and lays the zoom view out; no delegate call.
    void applyZoom(qreal scale)
    {
        zoom = scale;
        layout();
    }

    // Offset that keeps the content point under `anchor` (view coordinates) there at `scale`.
    QPointF anchoredOffset(qreal scale, const QPointF& anchor) const
    {
        const QPointF contentPoint = (offset + anchor - centring(zoom)) / zoom;
        return contentPoint * scale - anchor + centring(scale);
    }

    // Zooms at once about `anchor`, keeping the offset within the edges; didZoom.
    bool zoomAbout(qreal scale, const QPointF& anchor, bool clampToEdges)
    {
        const QPointF to = anchoredOffset(scale, anchor);
        applyZoom(scale);
        if (!setOffset(clampToEdges ? clamped(to, scale) : to))
            return false;
        return tell([this](ScrollViewDelegate* d) { d->scrollViewDidZoom(q); });
    }

    void startZoomAnimation(qreal scale, const QPointF& to)
    {
        stopMotion();
        zoomFrom = zoom;
        zoomTo = scale;
        zoomOffsetFrom = offset;
        zoomOffsetTo = to;
        zoomStartMs = nowMs();
        zoomAnimating = true;
        startTicking();
    }

    QPointF viewCenter() const { return QPointF(q->width() / 2.0, q->height() / 2.0); }

    // Release: where each axis goes, and whether anything moves (decelerates) from here.
    bool planRelease(const QPointF& velocity, const std::optional<QPointF>& explicitTarget)
    {
        bool moves = false;
        const qint64 now = nowMs();
        for (int axis = 0; axis < 2; ++axis) {
            AxisMotion& m = motion[axis];
            m = AxisMotion{};
            const double pos = component(offset, axis);
            const double lo = minOf(axis);
            const double hi = maxOf(axis);
            const double v = component(velocity, axis);
            double target = pos;
            bool spring = false;
            int edge = 0;
            if (explicitTarget) {
                target = std::clamp(component(*explicitTarget, axis), lo, hi);
                spring = true;
            } else if (paging && viewLength(axis) > 0 && canScroll(axis)) {
                target = pageTarget(axis, pos, v);
                spring = true;
            } else if (pos < lo || pos > hi) {
                target = pos < lo ? lo : hi;
                spring = true;
                edge = pos < lo ? -1 : 1;
            } else if (canScroll(axis) && rate > 0 && rate < 1) {
                const double total = v / 1000.0 * rate / (1.0 - rate);
                if (std::abs(total) >= kRestDistance) {
                    m = AxisMotion{AxisMotion::Decelerate, pos, v, 0, false, now, false};
                    moves = true;
                }
                continue;
            }
            if (spring && std::abs(target - pos) >= kRestDistance) {
                // Outward speed carries on into the spring; speed towards the target is dropped so it
                // never passes the target.
                const double outward = (pos - target) * v > 0 ? v : 0.0;
                m = AxisMotion::spring(pos, explicitTarget ? 0.0 : outward, target, now, edge);
                moves = true;
            } else if (spring && target != pos) {
                // Within half a point: it lands there at once.
                QPointF to = offset;
                setComponent(to, axis, target);
                if (!setOffset(to))
                    return false;
            }
        }
        return moves;
    }

    double pageTarget(int axis, double pos, double velocity) const
    {
        const double page = viewLength(axis);
        const double lo = minOf(axis);
        const double hi = maxOf(axis);
        if (!(page > 0) || !isFinite(pos))
            return std::clamp(pos, lo, hi);
        const double startPage = std::round(component(dragStartOffset, axis) / page);
        double target;
        if (velocity >= kPagingFlingVelocity)
            target = std::floor(pos / page + 1e-9) + 1;
        else if (velocity <= -kPagingFlingVelocity)
            target = std::ceil(pos / page - 1e-9) - 1;
        else
            target = std::round(pos / page);
        target = std::clamp(target, startPage - 1, startPage + 1);
        return std::clamp(target * page, lo, hi);
    }

    // A drag that ends now: the delegate calls in the platform's order, then the motion.
    void finishDrag(const QPointF& velocity, const std::optional<QPointF>& explicitTarget)
    {
        tracking = false;
        dragging = false;
        if (!tell([&](ScrollViewDelegate* d) { d->scrollViewWillEndDraggingWithVelocity(q, velocity); }))
            return;
        QPointer<ScrollView> self(q);
        const bool moves = planRelease(velocity, explicitTarget);
        if (!self)
            return;
        if (!moves)
            layoutIndicators();
        if (!tell([&](ScrollViewDelegate* d) { d->scrollViewDidEndDraggingWillDecelerate(q, moves); }))
            return;
        if (!moves)
            return;
        decelerating = true;
        if (!tell([this](ScrollViewDelegate* d) { d->scrollViewWillBeginDecelerating(q); }))
            return;
        startTicking();
    }

    // The part of an offset change that the outer scroll view takes: first back what it took,
    // then whatever passes this view's edge.
    double splitForOuter(int axis, double delta)
    {
        double share = component(outerShare, axis);
        double toOuter = 0;
        if (share != 0 && delta * share < 0) {
            const double back = std::copysign(std::min(std::abs(delta), std::abs(share)), delta);
            toOuter += back;
            share += back;
            delta -= back;
        }
        const double pos = component(rawOffset, axis);
        const double room = delta > 0 ? std::max(0.0, maxOf(axis) - pos) : std::min(0.0, minOf(axis) - pos);
        if (share != 0 && delta * share > 0) {
            toOuter += delta;
            share += delta;
            delta = 0;
        } else if (std::abs(delta) > std::abs(room)) {
            toOuter += delta - room;
            share += delta - room;
            delta = room;
        }
        setComponent(outerShare, axis, share);
        if (toOuter != 0) {
            if (!outer->isTracking())
                outer->beginDrag();
            QPointF finger;
            setComponent(finger, axis, -toOuter);
            outer->dragBy(finger);
        }
        return delta;
    }

    void endWheelBurst()
    {
        if (wheelZooming) {
            wheelZooming = false;
            q->endPinch();
            return;
        }
        if (!wheelDragging)
            return;
        wheelDragging = false;
        QPointF velocity;
        if (paging) {
            for (int axis = 0; axis < 2; ++axis) {
                const double net = component(wheelNet, axis);
                if (std::abs(net) >= kWheelPageDistance)
                    setComponent(velocity, axis, -std::copysign(kSyntheticFlingVelocity, net));
            }
        }
        q->endDrag(velocity);
    }

    void restartWheelIdle()
    {
        const quint64 generation = ++wheelGeneration;
        Clock::shared().after(kWheelIdleSeconds, q, [this, generation] {
            if (generation == wheelGeneration)
                endWheelBurst();
        });
    }
};

ScrollView::ScrollView(QWidget* parent) : View(parent), d(std::make_unique<Private>(this))
{
    setFocusPolicy(Qt::StrongFocus);
    d->contentView = new QWidget(this);
    d->contentView->setObjectName(QStringLiteral("contentView"));
    d->layout();
    ScrollInputRouter::ensureInstalled();
}

ScrollView::ScrollView(const QRectF& frame, QWidget* parent) : ScrollView(parent)
{
    setFrame(this, frame);
}

ScrollView::~ScrollView()
{
    d->stopMotion();
    if (d->delegate)
        d->delegate->m_scrollViews.removeAll(QPointer<QObject>(this));
}

void ScrollView::setDelegate(ScrollViewDelegate* delegate)
{
    if (d->delegate == delegate)
        return;
    if (d->delegate)
        d->delegate->m_scrollViews.removeAll(QPointer<QObject>(this));
    d->delegate = delegate;
    if (delegate)
        delegate->m_scrollViews.append(QPointer<QObject>(this));
    d->zoomView = nullptr;
}

ScrollViewDelegate* ScrollView::delegate() const
{
    return d->delegate;
}

QWidget* ScrollView::contentView() const
{
    return d->contentView;
}

void ScrollView::addSubviewOutsideContent(QWidget* view, const QRectF& contentFrame)
{
    if (!view || !isFinite(contentFrame.topLeft()) ||
        !isFinite(QPointF(contentFrame.width(), contentFrame.height())))
        return;
    std::erase_if(d->outside, [view](const Private::Outside& o) { return o.view == view; });
    d->outside.push_back({view, contentFrame});
    View::addSubview(this, view);
    d->layout();
}

QSizeF ScrollView::contentSize() const
{
    return d->contentSize;
}

void ScrollView::setContentSize(const QSizeF& size)
{
    if (!isFinite(size.width()) || !isFinite(size.height()))
        return;
    d->contentSize = QSizeF(std::max(0.0, size.width()), std::max(0.0, size.height()));
    d->layout();
}

QPointF ScrollView::contentOffset() const
{
    return d->offset;
}

void ScrollView::setContentOffset(const QPointF& offset)
{
    d->setOffset(offset);
}

void ScrollView::setContentOffsetAnimated(const QPointF& offset, bool animated)
{
    if (!isFinite(offset))
        return;
    if (!animated) {
        setContentOffset(offset);
        return;
    }
    QPointer<ScrollView> self(this);
    animateContentOffset(offset, kAnimationSeconds, Animator::Easing::EaseInOut, [self](bool finished) {
        if (finished && self)
            self->d->tell(
                [&](ScrollViewDelegate* delegate) { delegate->scrollViewDidEndScrollingAnimation(self); });
    });
}

void ScrollView::animateContentOffset(const QPointF& offset, double seconds, Animator::Easing easing,
                                      std::function<void(bool finished)> completion)
{
    if (!isFinite(offset) || !isFinite(seconds)) {
        if (completion)
            completion(false);
        return;
    }
    d->stopMotion();
    d->animFrom = d->offset;
    d->animTo = offset;
    d->animStartMs = nowMs();
    d->animSeconds = std::max(0.0, seconds);
    d->animEasing = easing;
    d->animDone = std::move(completion);
    d->animating = true;
    if (d->animSeconds <= 0) {
        // Zero seconds: the offset now, the completion from the Clock like any animation.
        if (!d->setOffset(offset))
            return;
    }
    d->startTicking();
}

bool ScrollView::isScrollAnimating() const
{
    return d->animating;
}

QPointF ScrollView::scrollAnimationTarget() const
{
    return d->animating ? d->animTo : d->offset;
}

QPointF ScrollView::minimumContentOffset() const
{
    return d->minOffset();
}

QPointF ScrollView::maximumContentOffset() const
{
    return d->maxOffset(d->zoom);
}

void ScrollView::scrollRectToVisible(const QRectF& rect, bool animated)
{
    if (!isFinite(rect.topLeft()) || !isFinite(QPointF(rect.width(), rect.height())))
        return;
    const QRectF r = rect.normalized();
    QPointF to = d->offset;
    for (int axis = 0; axis < 2; ++axis) {
        const double start = axis == 0 ? r.left() : r.top();
        const double end = axis == 0 ? r.right() : r.bottom();
        const double length = d->viewLength(axis);
        double pos = component(to, axis);
        if (end - start >= length || start < pos)
            pos = start;
        else if (end > pos + length)
            pos = end - length;
        setComponent(to, axis, pos);
    }
    to = d->clamped(to, d->zoom);
    if (to == d->offset)
        return;
    setContentOffsetAnimated(to, animated);
}

QMarginsF ScrollView::contentInset() const
{
    return d->inset;
}

void ScrollView::setContentInset(const QMarginsF& inset)
{
    if (!isFinite(inset.left()) || !isFinite(inset.top()) || !isFinite(inset.right()) ||
        !isFinite(inset.bottom()))
        return;
    d->inset = inset;
    d->layout();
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

void ScrollView::setAlwaysBounceVertical(bool bounce)
{
    d->alwaysBounce[1] = bounce;
}

void ScrollView::setAlwaysBounceHorizontal(bool bounce)
{
    d->alwaysBounce[0] = bounce;
}

double ScrollView::decelerationRate() const
{
    return d->rate;
}

void ScrollView::setDecelerationRate(double rate)
{
    // A rate is a factor per millisecond: only 0 < rate < 1 means anything.
    if (rate > 0 && rate < 1)
        d->rate = rate;
}

bool ScrollView::showsHorizontalScrollIndicator() const
{
    return d->showsIndicator[0];
}

void ScrollView::setShowsHorizontalScrollIndicator(bool shows)
{
    d->showsIndicator[0] = shows;
    d->layoutIndicators();
}

bool ScrollView::showsVerticalScrollIndicator() const
{
    return d->showsIndicator[1];
}

void ScrollView::setShowsVerticalScrollIndicator(bool shows)
{
    d->showsIndicator[1] = shows;
    d->layoutIndicators();
}

bool ScrollView::isDragging() const
{
    return d->dragging;
}

bool ScrollView::isDecelerating() const
{
    return d->decelerating;
}

bool ScrollView::isTracking() const
{
    return d->tracking;
}

qreal ScrollView::minimumZoomScale() const
{
    return d->minZoom;
}

void ScrollView::setMinimumZoomScale(qreal scale)
{
    if (isFinite(scale) && scale > 0)
        d->minZoom = scale;
}

qreal ScrollView::maximumZoomScale() const
{
    return d->maxZoom;
}

void ScrollView::setMaximumZoomScale(qreal scale)
{
    if (isFinite(scale) && scale > 0)
        d->maxZoom = scale;
}

qreal ScrollView::zoomScale() const
{
    return d->zoom;
}

void ScrollView::setZoomScale(qreal scale)
{
    setZoomScaleAnimated(scale, false);
}

void ScrollView::setZoomScaleAnimated(qreal scale, bool animated)
{
    if (!isFinite(scale) || !d->currentZoomView())
        return;
    const qreal to = std::clamp(scale, d->minZoom, std::max(d->minZoom, d->maxZoom));
    if (!animated) {
        d->stopMotion();
        if (!qFuzzyCompare(to, d->zoom))
            d->zoomAbout(to, d->viewCenter(), true);
        return;
    }
    d->startZoomAnimation(to, d->clamped(d->anchoredOffset(to, d->viewCenter()), to));
}

void ScrollView::zoomToRect(const QRectF& rect, bool animated)
{
    if (!isFinite(rect.topLeft()) || !isFinite(QPointF(rect.width(), rect.height())) || !d->currentZoomView())
        return;
    const QRectF r = rect.normalized();
    const qreal hi = std::max(d->minZoom, d->maxZoom);
    // A rect of no width or height asks for the largest scale there is.
    const qreal sx = r.width() > 0 ? width() / r.width() : hi;
    const qreal sy = r.height() > 0 ? height() / r.height() : hi;
    qreal scale = std::min(sx, sy);
    if (!isFinite(scale) || scale <= 0)
        scale = hi;
    scale = std::clamp(scale, d->minZoom, hi);
    const QPointF centre = (d->zoomBase.topLeft() + r.center()) * scale;
    const QPointF to = d->clamped(centre - d->viewCenter() - d->centring(scale), scale);
    if (!animated) {
        d->stopMotion();
        d->applyZoom(scale);
        if (!d->setOffset(to))
            return;
        d->tell([this](ScrollViewDelegate* delegate) { delegate->scrollViewDidZoom(this); });
        return;
    }
    d->startZoomAnimation(scale, to);
}

bool ScrollView::isZooming() const
{
    return d->pinching;
}

bool ScrollView::isZoomBouncing() const
{
    return d->zoomBouncing;
}

void ScrollView::beginDrag()
{
    if (!d->scrollEnabled || d->tracking)
        return;
    d->stopMotion();
    d->outer = d->nested ? d->outerScrollView() : nullptr;
    d->outerShare = {};
    if (d->outer && !d->canScroll(0) && !d->canScroll(1)) {
        // Nothing to pan here (a picture at scale 1): the drag belongs to the outer view.
        d->forwardAll = true;
        d->tracking = true;
        d->outer->beginDrag();
        return;
    }
    d->forwardAll = false;
    d->tracking = true;
    d->dragging = true;
    d->dragStartOffset = d->offset;
    d->rawOffset = QPointF(d->unconstrain(0, d->offset.x()), d->unconstrain(1, d->offset.y()));
    d->layoutIndicators();
    d->tell([this](ScrollViewDelegate* delegate) { delegate->scrollViewWillBeginDragging(this); });
}

void ScrollView::dragBy(const QPointF& fingerDelta)
{
    if (!d->tracking || !isFinite(fingerDelta))
        return;
    if (d->forwardAll) {
        if (d->outer)
            d->outer->dragBy(fingerDelta);
        return;
    }
    QPointF delta = -fingerDelta;
    QPointer<ScrollView> self(this);
    for (int axis = 0; axis < 2; ++axis) {
        double change = component(delta, axis);
        if (d->outer && d->outer->d->canScroll(axis))
            change = d->splitForOuter(axis, change);
        if (!self)
            return;
        if (!d->canScroll(axis))
            change = 0;
        setComponent(d->rawOffset, axis, component(d->rawOffset, axis) + change);
    }
    const QPointF to(d->constrain(0, d->rawOffset.x()), d->constrain(1, d->rawOffset.y()));
    d->setOffset(to);
}

void ScrollView::endDrag(const QPointF& fingerVelocity)
{
    if (!d->tracking)
        return;
    const QPointF finger = isFinite(fingerVelocity) ? fingerVelocity : QPointF();
    QPointer<ScrollView> outer = d->outer;
    if (d->forwardAll) {
        d->forwardAll = false;
        d->tracking = false;
        if (outer)
            outer->endDrag(finger);
        return;
    }
    QPointF velocity = -finger;
    const bool outerTook = outer && outer->isTracking();
    for (int axis = 0; axis < 2; ++axis) {
        if (!d->canScroll(axis) || (outerTook && component(d->outerShare, axis) != 0))
            setComponent(velocity, axis, 0);
    }
    d->finishDrag(velocity, std::nullopt);
    if (outerTook && outer)
        outer->endDrag(finger);
}

void ScrollView::finishScrolling()
{
    if (d->motionRunning())
        d->tick(true);
}

void ScrollView::beginPinch()
{
    if (d->pinching || !d->currentZoomView())
        return;
    d->stopMotion();
    d->pinching = true;
}

void ScrollView::pinchBy(qreal factor, const QPointF& center)
{
    if (!d->pinching || !isFinite(factor) || factor <= 0 || !isFinite(center))
        return;
    const qreal lo = d->minZoom / kPinchOvershoot;
    const qreal hi = std::max(d->minZoom, d->maxZoom) * kPinchOvershoot;
    d->pinchCenter = center;
    d->zoomAbout(std::clamp(d->zoom * factor, lo, hi), center, true);
}

void ScrollView::endPinch()
{
    if (!d->pinching)
        return;
    d->pinching = false;
    const qreal to = std::clamp(d->zoom, d->minZoom, std::max(d->minZoom, d->maxZoom));
    if (!qFuzzyCompare(to, d->zoom)) {
        // Past a limit: it settles back, animated, about the pinch's centre.
        d->startZoomAnimation(to, d->clamped(d->anchoredOffset(to, d->pinchCenter), to));
        d->zoomBouncing = true;
        return;
    }
    if (QWidget* view = d->zoomView)
        d->tell([&](ScrollViewDelegate* delegate) {
            delegate->scrollViewDidEndZoomingWithViewAtScale(this, view, d->zoom);
        });
}

void ScrollView::setNestedInOuterScrollView(bool nested)
{
    d->nested = nested;
}

bool ScrollView::isNestedInOuterScrollView() const
{
    return d->nested;
}

void ScrollView::mousePressEvent(QMouseEvent* event)
{
    // Drags are routed from the application's event filter; the press itself is taken here so it
    // does not travel on to the parents.
    event->accept();
}

void ScrollView::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
}

void ScrollView::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void ScrollView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click is a double tap for the subviews and their recognisers, never the scroll view's.
    event->ignore();
}

void ScrollView::wheelEvent(QWheelEvent* event)
{
    if (!d->scrollEnabled || (d->tracking && !d->wheelDragging)) {
        event->ignore();
        return;
    }
    const QPointF position = event->position();
    if (event->modifiers() & Qt::ControlModifier) {
        if (!d->currentZoomView()) {
            event->ignore();
            return;
        }
        const double notches = event->angleDelta().y() / 120.0;
        if (!d->pinching) {
            beginPinch();
            d->wheelZooming = true;
        }
        pinchBy(std::pow(kWheelZoomPerNotch, notches), position);
        d->restartWheelIdle();
        event->accept();
        return;
    }
    QPointF finger = !event->pixelDelta().isNull() ? QPointF(event->pixelDelta())
                                                   : QPointF(event->angleDelta()) / 120.0 * kWheelStep;
    if (event->inverted())
        finger = -finger;
    // A plain wheel on a view that only scrolls sideways moves it sideways.
    if (finger.x() == 0 && !d->canScroll(1) && (d->canScroll(0) || d->nested))
        finger = QPointF(finger.y(), 0);
    const bool nestedForward = d->nested && d->outerScrollView();
    if (!nestedForward && !((finger.x() != 0 && d->canScroll(0)) || (finger.y() != 0 && d->canScroll(1)))) {
        event->ignore();
        return;
    }
    event->accept();
    if (!d->wheelDragging) {
        beginDrag();
        if (!d->tracking)
            return;
        d->wheelDragging = true;
        d->wheelNet = {};
    }
    d->wheelNet -= finger;
    QPointer<ScrollView> self(this);
    dragBy(finger);
    if (self)
        d->restartWheelIdle();
}

void ScrollView::keyPressEvent(QKeyEvent* event)
{
    if (!d->scrollEnabled || d->tracking) {
        View::keyPressEvent(event);
        return;
    }
    const QPointF lo = d->minOffset();
    const QPointF hi = d->maxOffset(d->zoom);
    QPointF to = d->offset;
    int axis = -1;
    double step = 0;
    const bool horizontalPager = d->paging && d->canScroll(0);
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        axis = 0;
        step = (d->paging ? width() : kKeyLineStep) * (event->key() == Qt::Key_Left ? -1 : 1);
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
        axis = 1;
        step = (d->paging ? height() : kKeyLineStep) * (event->key() == Qt::Key_Up ? -1 : 1);
        break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        axis = horizontalPager || !d->canScroll(1) ? 0 : 1;
        step = d->paging ? d->viewLength(axis) : std::max(0.0, d->viewLength(axis) - kKeyLineStep);
        if (event->key() == Qt::Key_PageUp)
            step = -step;
        break;
    case Qt::Key_Home:
    case Qt::Key_End:
        axis = horizontalPager || !d->canScroll(1) ? 0 : 1;
        setComponent(to, axis, component(event->key() == Qt::Key_Home ? lo : hi, axis));
        break;
    default:
        break;
    }
    if (axis < 0 || !d->canScroll(axis)) {
        View::keyPressEvent(event);
        return;
    }
    event->accept();
    if (step != 0) {
        double from = component(d->offset, axis);
        if (d->paging && d->viewLength(axis) > 0)
            from = std::round(from / d->viewLength(axis)) * d->viewLength(axis);
        setComponent(to, axis, from + step);
    }
    // A key is a drag that ends at once and travels to its target like a deceleration.
    beginDrag();
    if (!d->tracking || d->forwardAll)
        return;
    d->finishDrag(QPointF(), d->clamped(to, d->zoom));
}

bool ScrollView::event(QEvent* event)
{
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        switch (gesture->gestureType()) {
        case Qt::BeginNativeGesture:
            beginPinch();
            break;
        case Qt::ZoomNativeGesture:
            pinchBy(1.0 + gesture->value(), gesture->position());
            break;
        case Qt::EndNativeGesture:
            endPinch();
            break;
        default:
            return View::event(event);
        }
        event->accept();
        return true;
    }
    return View::event(event);
}

void ScrollView::resizeEvent(QResizeEvent* event)
{
    View::resizeEvent(event);
    d->layout();
}
