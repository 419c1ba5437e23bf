#include "platform/view/ScrollView.h"

#include "platform/core/Clock.h"
#include "platform/view/NestedScrollHandOver.h"
#include "platform/view/ScrollInputRouter.h"
#include "platform/view/ScrollInputTarget.h"
#include "platform/view/ScrollPhysics.h"
#include "platform/view/ScrollViewDelegate.h"
#include "platform/view/ScrollZoom.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr double kRestDistance = ScrollPhysics::kRestDistance;
static_assert(ScrollZoom::kAnimationSeconds == ScrollView::kAnimationSeconds,
              "animated zooms and offsets take the same time");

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
    return Clock::shared().nowMs();
}

constexpr auto component = &ScrollPhysics::component;
constexpr auto setComponent = &ScrollPhysics::setComponent;

} // namespace

// The scroll view's state and motion; also what desktop input may ask of it (ScrollInputTarget).
class ScrollView::Private : public ScrollInputTarget
{
public:
    explicit Private(ScrollView* view) : q(view) {}

    using AxisMotion = ScrollPhysics::Motion;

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
    QSize knownSize;
    QMarginsF indicatorInsets;

    bool tracking = false;
    bool dragging = false;
    bool decelerating = false;
    QPointF rawOffset; // where the drag would put the offset without edges
    QPointF dragStartOffset;

    // Nested in an outer scroll view: how this drag is shared with the outer one.
    bool nested = false;
    NestedScrollHandOver handOver;
    // This view's drag is the rest of a nested view's pan that passed that view's edge.
    bool carriesNestedPan = false;
    QPointer<ScrollView> outer;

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

    // Zoom of the delegate's view for zooming.
    ScrollZoom zoom;
    QPointer<QWidget> zoomView;

    ScrollInputRouter::WheelBurst wheel;

    // Calls the delegate; false when the scroll view did not survive the call.
    template <typename F> bool tell(F&& f)
    {
        QPointer<ScrollView> self(q);
        if (delegate)
            f(delegate);
        return !self.isNull();
    }

    double viewLength(int axis) const { return axis == 0 ? q->width() : q->height(); }

    // The rate the content decelerates at: the phone holds a rate set outside its fast and normal
    // rates to the nearer one (a screen asking for 0.5 gets the fast rate, not a dead stop).
    double motionRate() const { return std::clamp(rate, kDecelerationRateFast, kDecelerationRateNormal); }

    QWidget* currentZoomView()
    {
        QWidget* view = delegate ? delegate->viewForZoomingInScrollView(q) : nullptr;
        if (view != zoomView) {
            zoomView = view;
            if (view)
                zoom.setBaseFrame(zoom.unscaledFrame(View::frame(view)));
        } else if (view && qFuzzyCompare(zoom.scale(), 1.0)) {
            // At scale 1 the screen may lay the view out again; take its frame as it is now.
            zoom.setBaseFrame(View::frame(view));
        }
        return view;
    }

    ScrollZoom::Viewport viewport() const
    {
        return {QSizeF(q->size()), inset, contentSize, !zoomView.isNull()};
    }

    QSizeF scaledContent(qreal scale) const { return zoom.scaledContent(viewport(), scale); }
    QPointF centring(qreal scale) const { return zoom.centring(viewport(), scale); }

    QPointF minOffset() const { return QPointF(-inset.left(), -inset.top()); }

    QPointF maxOffset(qreal scale) const
    {
        const QSizeF s = scaledContent(scale);
        const QPointF lo = minOffset();
        return QPointF(std::max(lo.x(), s.width() + inset.right() - q->width()),
                       std::max(lo.y(), s.height() + inset.bottom() - q->height()));
    }

    double minOf(int axis) const { return component(minOffset(), axis); }
    double maxOf(int axis) const { return component(maxOffset(zoom.scale()), axis); }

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
        const QSizeF s = scaledContent(zoom.scale());
        const QPointF shift = centring(zoom.scale());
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
            View::setFrame(zoomView, zoom.scaledFrame());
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

    bool indicatorsWanted() const { return tracking || decelerating || animating || zoom.isAnimating(); }

    void layoutIndicators()
    {
        const QSizeF s = scaledContent(zoom.scale());
        for (int axis = 0; axis < 2; ++axis) {
            const double length = viewLength(axis);
            const double extent = component(QPointF(s.width(), s.height()), axis);
            const bool show = showsIndicator[axis] && indicatorsWanted() && extent > length && length > 0;
            if (!show) {
                if (indicators[axis])
                    indicators[axis]->hide();
                continue;
            }
            // The insets narrow the bar's track and move it in from the edge it runs along; a bar
            // moved out of the view (insets as wide as the view) is not shown at all.
            const QMarginsF& in = indicatorInsets;
            const double trackStart = axis == 0 ? in.left() : in.top();
            const double track = length - trackStart - (axis == 0 ? in.right() : in.bottom());
            const double fraction = std::clamp(length / extent, 0.05, 1.0);
            const double barLength = std::max(7.0, (track - 6) * fraction);
            const double range = std::max(1e-9, extent - length);
            const double position = std::clamp(component(offset, axis) / range, 0.0, 1.0);
            const double along = trackStart + 3 + (track - 6 - barLength) * position;
            const QRectF frame = axis == 0 ? QRectF(along, q->height() - in.bottom() - 5.5, barLength, 2.5)
                                           : QRectF(q->width() - in.right() - 5.5, along, 2.5, barLength);
            if (track < barLength + 6 || !QRectF(q->rect()).contains(frame)) {
                if (indicators[axis])
                    indicators[axis]->hide();
                continue;
            }
            View* bar = indicator(axis);
            View::setFrame(bar, frame);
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

    ScrollPhysics::Edges edges(int axis) const { return {minOf(axis), maxOf(axis)}; }

    // Offset during a drag for an unconstrained offset: rubber band past the edges, or the edge.
    double constrain(int axis, double raw) const
    {
        return ScrollPhysics::constrain(raw, edges(axis), viewLength(axis), bounces);
    }

    double unconstrain(int axis, double shown) const
    {
        return ScrollPhysics::unconstrain(shown, edges(axis), viewLength(axis));
    }

    // Where the running motion leaves the offset (its target), or the offset at rest.
    QPointF restingOffset() const override
    {
        QPointF to = animating ? animTo : offset;
        for (int axis = 0; axis < 2; ++axis) {
            if (motion[axis].phase == AxisMotion::Spring)
                setComponent(to, axis, motion[axis].target);
        }
        return to;
    }

    // A pager that changes size while it moves (a rotation) keeps heading for the same page, now
    // measured in the new page length, so it comes to rest on a whole page.
    // (A hidden view hears of its new size only when shown: every frame looks for a change too.)
    void keepPageTargets()
    {
        const QSize old = std::exchange(knownSize, q->size());
        if (!paging || old == knownSize)
            return;
        for (int axis = 0; axis < 2; ++axis) {
            const double before = axis == 0 ? old.width() : old.height();
            const double after = viewLength(axis);
            if (!(before > 0) || !(after > 0) || before == after)
                continue;
            const double k = after / before;
            AxisMotion& m = motion[axis];
            if (m.phase == AxisMotion::Spring && !m.toEdge) {
                m.target = std::round(m.target / before) * after;
                m.start *= k;
                m.velocity *= k;
            }
            if (animating) {
                setComponent(animTo, axis, std::round(component(animTo, axis) / before) * after);
                setComponent(animFrom, axis, component(animFrom, axis) * k);
            }
        }
    }

    bool motionRunning() const
    {
        return motion[0].running() || motion[1].running() || animating || zoom.isAnimating();
    }

    // Stops every motion where it is, without end events; an interrupted offset animation reports
    // finished = false.
    void stopMotion()
    {
        motion[0] = motion[1] = AxisMotion{};
        decelerating = false;
        zoom.stopAnimation();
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
        return ScrollPhysics::step(motion[axis], now, toEnd, component(offset, axis), edges(axis),
                                   motionRate(), bounces);
    }

    // One frame of every running motion (or its end at once with toEnd), then the end events.
    void tick(bool toEnd)
    {
        QPointer<ScrollView> self(q);
        const qint64 now = nowMs();
        keepPageTargets();
        bool zoomEnded = false;
        if (zoom.isAnimating()) {
            const ScrollZoom::Frame frame = zoom.animationFrame(now, toEnd);
            applyZoom(frame.scale);
            if (!setOffset(frame.offset))
                return;
            if (!tell([this](ScrollViewDelegate* d) { d->scrollViewDidZoom(q); }))
                return;
            if (frame.ended) {
                zoom.stopAnimation();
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
        if (motion[0].running() || motion[1].running()) {
            QPointF to = offset;
            for (int axis = 0; axis < 2; ++axis) {
                if (motion[axis].running())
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
        // The motion is over before the indicators are laid out, so they hide now, not at the next move.
        const bool wasDecelerating = std::exchange(decelerating, false);
        layoutIndicators();
        if (wasDecelerating) {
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
                d->scrollViewDidEndZoomingWithViewAtScale(q, view, zoom.scale());
            });
        }
    }

    static double animSecondsSince(qint64 startMs, qint64 now) { return double(now - startMs) / 1000.0; }

    // Sets the scale (no limits here) and lays the zoom view out; no delegate call.
    void applyZoom(qreal scale)
    {
        zoom.setScale(scale);
        layout();
    }

    // Offset that keeps the content point under `anchor` (view coordinates) there at `scale`.
    QPointF anchoredOffset(qreal scale, const QPointF& anchor) const
    {
        return zoom.anchoredOffset(viewport(), scale, anchor, offset);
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

    void startZoomAnimation(qreal scale, const QPointF& to, bool bouncing = false)
    {
        stopMotion();
        zoom.startAnimation({zoom.scale(), offset}, {scale, to}, nowMs(), bouncing);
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
            } else if (canScroll(axis)) {
                if (std::abs(ScrollPhysics::decelerationDistance(v, motionRate())) >= kRestDistance) {
                    m = ScrollPhysics::deceleration(pos, v, now);
                    moves = true;
                }
                continue;
            }
            if (spring && std::abs(target - pos) >= kRestDistance) {
                // Outward speed carries on into the spring; speed towards the target is dropped so it
                // never passes the target.
                const double outward = (pos - target) * v > 0 ? v : 0.0;
                m = ScrollPhysics::spring(pos, explicitTarget ? 0.0 : outward, target, now, edge);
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
        return ScrollPhysics::pageTarget(pos, velocity, component(dragStartOffset, axis), viewLength(axis),
                                         edges(axis));
    }

    // A drag that ends now: the delegate calls in the platform's order, then the motion.
    void finishDrag(const QPointF& velocity, const std::optional<QPointF>& explicitTarget)
    {
        QPointer<ScrollView> self(q);
        finishDragEvents(velocity, explicitTarget);
        if (self)
            carriesNestedPan = false;
    }

    void finishDragEvents(const QPointF& velocity, const std::optional<QPointF>& explicitTarget)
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

    // The part of an offset change that this view keeps; the outer view's part goes to its drag.
    double splitForOuter(int axis, double delta)
    {
        const NestedScrollHandOver::Split split =
            handOver.split(axis, delta, component(rawOffset, axis), minOf(axis), maxOf(axis));
        if (split.handedOn != 0) {
            if (!outer->isTracking()) {
                outer->beginDrag();
                if (!outer)
                    return 0;
                outer->d->carriesNestedPan = outer->isTracking();
            }
            QPointF finger;
            setComponent(finger, axis, -split.handedOn);
            outer->dragBy(finger);
        }
        return split.kept;
    }

    // ScrollInputTarget
    ScrollInputRouter::WheelBurst& wheelBurst() override { return wheel; }
    bool hasViewForZooming() override { return currentZoomView() != nullptr; }
    bool canScrollAlong(int axis) const override { return canScroll(axis); }
    ScrollView* enclosingScrollView() const override { return outerScrollView(); }
    bool isForwardingDrag() const override { return handOver.handsOnWhole(); }
    QPointF pagerShareOfDrag(const QPointF& net) const override;
    void moveByKey(const QPointF& target) override;
    void pullPastEdgeByKey(int axis, int direction) override;
    bool isMoving() const override { return motionRunning(); }
    void turnPageByHeldKey(const QPointF& target) override { animateOffsetTo(target, 0); }

    // An offset animation over `seconds` that tells the delegate when it has ended.
    void animateOffsetTo(const QPointF& target, double seconds)
    {
        QPointer<ScrollView> self(q);
        q->animateContentOffset(target, seconds, Animator::Easing::EaseInOut, [self](bool finished) {
            if (finished && self)
                self->d->tell([&](ScrollViewDelegate* delegate) {
                    delegate->scrollViewDidEndScrollingAnimation(self);
                });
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
    if (ScrollZoom::zoomed(d->viewport(), d->zoom.scale()))
        return d->scaledContent(d->zoom.scale());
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
    d->animateOffsetTo(offset, kAnimationSeconds);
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
    return d->maxOffset(d->zoom.scale());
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
    to = d->clamped(to, d->zoom.scale());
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

QMarginsF ScrollView::scrollIndicatorInsets() const
{
    return d->indicatorInsets;
}

void ScrollView::setScrollIndicatorInsets(const QMarginsF& insets)
{
    if (!isFinite(insets.left()) || !isFinite(insets.top()) || !isFinite(insets.right()) ||
        !isFinite(insets.bottom()))
        return;
    d->indicatorInsets = insets;
    d->layoutIndicators();
}

QRectF ScrollView::scrollIndicatorFrame(Qt::Orientation orientation) const
{
    const View* bar = d->indicators[orientation == Qt::Horizontal ? 0 : 1];
    return bar && !bar->QWidget::isHidden() ? View::frame(bar) : QRectF();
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
    return d->zoom.minimum();
}

void ScrollView::setMinimumZoomScale(qreal scale)
{
    d->zoom.setMinimum(scale);
}

qreal ScrollView::maximumZoomScale() const
{
    return d->zoom.maximum();
}

void ScrollView::setMaximumZoomScale(qreal scale)
{
    d->zoom.setMaximum(scale);
}

qreal ScrollView::zoomScale() const
{
    return d->zoom.scale();
}

void ScrollView::setZoomScale(qreal scale)
{
    setZoomScaleAnimated(scale, false);
}

void ScrollView::setZoomScaleAnimated(qreal scale, bool animated)
{
    if (!isFinite(scale) || !d->currentZoomView())
        return;
    const qreal to = d->zoom.limited(scale);
    if (!animated) {
        d->stopMotion();
        if (!qFuzzyCompare(to, d->zoom.scale()))
            d->zoomAbout(to, d->viewCenter(), true);
        return;
    }
    d->startZoomAnimation(to, d->clamped(d->anchoredOffset(to, d->viewCenter()), to));
}

void ScrollView::zoomToRect(const QRectF& rect, bool animated)
{
    if (!isFinite(rect.topLeft()) || !isFinite(QPointF(rect.width(), rect.height())) || !d->currentZoomView())
        return;
    const ScrollZoom::Target target = d->zoom.rectTarget(d->viewport(), rect);
    const QPointF to = d->clamped(target.offset, target.scale);
    if (!animated) {
        d->stopMotion();
        d->applyZoom(target.scale);
        if (!d->setOffset(to))
            return;
        d->tell([this](ScrollViewDelegate* delegate) { delegate->scrollViewDidZoom(this); });
        return;
    }
    d->startZoomAnimation(target.scale, to);
}

bool ScrollView::isZooming() const
{
    return d->zoom.isPinching();
}

bool ScrollView::isZoomBouncing() const
{
    return d->zoom.isBouncing();
}

void ScrollView::beginDrag()
{
    if (!d->scrollEnabled || d->tracking)
        return;
    d->carriesNestedPan = false;
    d->stopMotion();
    d->outer = d->nested ? d->outerScrollView() : nullptr;
    // Nothing to pan here (a picture at scale 1): the drag belongs to the outer view.
    d->handOver.begin(d->outer && !d->canScroll(0) && !d->canScroll(1));
    if (d->handOver.handsOnWhole()) {
        d->tracking = true;
        d->outer->beginDrag();
        return;
    }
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
    if (d->handOver.handsOnWhole()) {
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
    if (d->handOver.handsOnWhole()) {
        d->handOver.endWhole();
        d->tracking = false;
        if (outer)
            outer->endDrag(finger);
        return;
    }
    QPointF velocity = -finger;
    const bool outerTook = outer && outer->isTracking();
    for (int axis = 0; axis < 2; ++axis) {
        if (!d->canScroll(axis) || (outerTook && component(d->handOver.outerShare(), axis) != 0))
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
    if (d->zoom.isPinching() || !d->currentZoomView())
        return;
    d->stopMotion();
    d->zoom.setPinching(true);
}

void ScrollView::pinchBy(qreal factor, const QPointF& center)
{
    if (!d->zoom.isPinching() || !isFinite(factor) || factor <= 0 || !isFinite(center))
        return;
    d->zoom.setPinchCenter(center);
    d->zoomAbout(d->zoom.pinchLimited(d->zoom.scale() * factor), center, true);
}

void ScrollView::endPinch()
{
    if (!d->zoom.isPinching())
        return;
    d->zoom.setPinching(false);
    const qreal scale = d->zoom.scale();
    const qreal to = d->zoom.limited(scale);
    if (!qFuzzyCompare(to, scale)) {
        // Past a limit: it settles back, animated, about the pinch's centre.
        d->startZoomAnimation(to, d->clamped(d->anchoredOffset(to, d->zoom.pinchCenter()), to), true);
        return;
    }
    if (QWidget* view = d->zoomView)
        d->tell([&](ScrollViewDelegate* delegate) {
            delegate->scrollViewDidEndZoomingWithViewAtScale(this, view, scale);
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

bool ScrollView::carriesNestedPan() const
{
    return d->carriesNestedPan;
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
    event->setAccepted(ScrollInputRouter::wheel(this, *d, event));
}

void ScrollView::keyPressEvent(QKeyEvent* event)
{
    if (ScrollInputRouter::key(this, *d, event)) {
        event->accept();
        return;
    }
    View::keyPressEvent(event);
}

bool ScrollView::event(QEvent* event)
{
    if (event->type() == QEvent::NativeGesture &&
        ScrollInputRouter::nativeGesture(this, static_cast<QNativeGestureEvent*>(event))) {
        event->accept();
        return true;
    }
    return View::event(event);
}

QPointF ScrollView::Private::pagerShareOfDrag(const QPointF& net) const
{
    if (paging)
        return net;
    if (!outer || !outer->isPagingEnabled() || !outer->isTracking())
        return {};
    return handOver.handsOnWhole() ? net : handOver.outerShare();
}

void ScrollView::Private::pullPastEdgeByKey(int axis, int direction)
{
    // As a finger would: pulled a quarter of the view past the edge and let go, so the screen hears
    // the drag released past the edge and the rubber band springs back.
    QPointer<ScrollView> self(q);
    q->finishScrolling();
    if (!self)
        return;
    q->beginDrag();
    if (!self || !tracking || handOver.handsOnWhole())
        return;
    QPointF finger;
    setComponent(finger, axis, -direction * viewLength(axis) * kKeyEdgePull);
    q->dragBy(finger);
    if (self)
        q->endDrag();
}

void ScrollView::Private::moveByKey(const QPointF& target)
{
    // A key is a drag that ends at once and travels to its target like a deceleration.
    q->beginDrag();
    if (!tracking || handOver.handsOnWhole())
        return;
    finishDrag(QPointF(), clamped(target, zoom.scale()));
}

void ScrollView::resizeEvent(QResizeEvent* event)
{
    View::resizeEvent(event);
    d->keepPageTargets();
    // A hidden scroll view hears of its new size only when it shows again, after its screen may have
    // laid the zoomed view out anew at scale 1: that frame stays, not the one from before.
    d->currentZoomView();
    d->layout();
}
