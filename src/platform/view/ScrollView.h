#pragma once

#include "platform/view/View.h"

#include "platform/view/Animator.h"
#include "platform/view/ScrollPhysics.h"

#include <QMarginsF>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <memory>

class ScrollViewDelegate;

// A scroll view as the phone platform has it: a content view moved by a content offset, with paging,
// deceleration, rubber band and spring back at the edges, and zoom of one view the delegate names.
// The motion rules are ScrollPhysics's, the zoom rules ScrollZoom's, the sharing of a drag between a
// nested view and the one around it NestedScrollHandOver's; desktop input comes through
// ScrollInputRouter, which asks for what it needs beyond these calls through ScrollInputTarget.
// All motion (deceleration, spring back, animated offsets and zooms) runs on the shared Clock, so
// tests advance it instead of sleeping. Mouse drag, wheel and touchpad scroll, arrow/page/Home/End
// keys, Ctrl+wheel and pinch map onto the same calls a test can make directly (beginDrag, dragBy,
// endDrag, ...). Geometry is in points; subviews are added to contentView().
//
// Feel (public measurements of the phone platform): after a drag ends with speed v0 the speed decays
// by the rate d each millisecond (0.998 normal, 0.99 fast; as on the phone, a rate set outside that
// range moves the content at the nearer of the two, so a list set to 0.5 still glides after a
// flick, as far as at the fast rate), resting once less than half a point is
// left; past an edge while dragging the content moves (1 - 1/(x * 0.55 / D + 1)) * D for x points of
// pull (D = the view's width or height); released past an edge it springs back in about 0.4 s without
// overshoot. A pager rests on the nearest page, or the next one in the direction of a fling, at most
// one page per drag; its page is its own width (a pager wider than the screen pages by that width).
//
// Desktop input: a mouse drag starts once the pointer has moved a few points from the press, also
// when the press landed on a subview (which then gets its release outside itself, so a button under
// the finger does not click); presses and double clicks themselves always reach the subviews. The
// drag is let go with the pointer's speed over the last tenth of a second, timed by the input events'
// own timestamps (ScrollInputRouter), so a flick glides on however late its events are handled. A
// wheel notch moves a list by the desktop's lines per notch (three by default) of kKeyLineStep. A
// wheel burst is one drag that ends once the wheel has been idle for kWheelIdleSeconds on the Clock; on a
// pager (or on a nested view that hands the burst to one) a burst of at least kWheelPageDistance ends
// as a fling and turns exactly one page, and moves the content no further than a page meanwhile;
// Shift turns the wheel sideways. Keys: Left/Right (a page on a pager, a line otherwise), Up/Down (a
// line), Page Up/Page Down (a page, or a screen less a line), Home/End (start, end). On a list a key
// is a drag that ends at once and moves to its target like a deceleration; on a pager it is an
// animated offset (did scroll, did end scrolling animation), counted from the page a running turn
// heads for, and a key that pushes past an edge is a drag released past that edge. A held key's
// repeats on a pager turn a page each at once, only once the last turn has come to rest (the others
// are dropped, however many the window queued), and stop at the edge. Keys and wheel on
// an axis the view cannot scroll go on to the parent widget. A pager resized while it turns (a
// rotation) keeps heading for the same page, measured in its new size.
//
// Zoomed (a scale other than 1), the content is the zoom view as drawn, whatever content size was
// set: nothing beyond the zoomed view can be scrolled into sight.
class ScrollView : public View
{
    Q_OBJECT
public:
    static constexpr double kDecelerationRateNormal = 0.998;
    static constexpr double kDecelerationRateFast = 0.99;
    // Animated offsets and zooms.
    static constexpr double kAnimationSeconds = 0.3;
    // A release with at least this speed (points per second) is a fling for paging.
    static constexpr double kPagingFlingVelocity = ScrollPhysics::kPagingFlingVelocity;
    static constexpr double kWheelIdleSeconds = 0.15;
    // A wheel burst that moves a pager this far turns its page.
    static constexpr double kWheelPageDistance = 30.0;
    static constexpr double kKeyLineStep = 40.0;
    // A key pushing a pager past its edge pulls it this fraction of the view's length.
    static constexpr double kKeyEdgePull = 0.25;
    // Pointer movement before a mouse press becomes a drag.
    static constexpr double kDragStartDistance = 4.0;

    explicit ScrollView(QWidget* parent = nullptr);
    ScrollView(const QRectF& frame, QWidget* parent = nullptr);
    ~ScrollView() override;

    // Not owned; see ScrollViewDelegate.
    void setDelegate(ScrollViewDelegate* delegate);
    ScrollViewDelegate* delegate() const;

    // The view that holds the scrolled subviews; its size is the content size times the zoom scale,
    // grown to cover whatever part of the view shows past the content's end. Its rectangle starts at
    // the content's origin, so it cannot show subviews at negative coordinates: those go to
    // addSubviewOutsideContent.
    QWidget* contentView() const;
    // Puts `view` at `contentFrame` (content coordinates, e.g. (0, -h, w, h) above the content for a
    // pull-to-refresh header) and keeps it there as the content moves. The view becomes a child of
    // the scroll view, drawn over the content view.
    void addSubviewOutsideContent(QWidget* view, const QRectF& contentFrame);

    QSizeF contentSize() const;
    void setContentSize(const QSizeF& size);
    QPointF contentOffset() const;
    // Sets the offset at once (didScroll when it changes). Values past the edges are kept as given.
    void setContentOffset(const QPointF& offset);
    // Animated: moves over 0.3 s on the Clock, then didEndScrollingAnimation. Not animated: as above.
    void setContentOffsetAnimated(const QPointF& offset, bool animated);
    // Moves the offset over `seconds` with `easing` on the Clock (no delegate end event of its own);
    // `completion` gets finished = false when a drag, another offset animation or the view's end
    // interrupts it. Used by animation groups.
    void animateContentOffset(const QPointF& offset, double seconds, Animator::Easing easing,
                              std::function<void(bool finished)> completion = {});
    // Whether an offset animation runs, and where it goes (test hook).
    bool isScrollAnimating() const;
    QPointF scrollAnimationTarget() const;
    // The smallest and largest offsets at rest (the content's edges with the inset).
    QPointF minimumContentOffset() const;
    QPointF maximumContentOffset() const;
    // Scrolls the least that makes `rect` (content coordinates) visible.
    void scrollRectToVisible(const QRectF& rect, bool animated);
    // Extra scrollable space around the content (top, left, bottom, right), as the pull-to-refresh
    // header uses to hold a table open.
    QMarginsF contentInset() const;
    void setContentInset(const QMarginsF& inset);

    bool isPagingEnabled() const;
    void setPagingEnabled(bool enabled);
    bool isScrollEnabled() const;
    void setScrollEnabled(bool enabled);
    bool bounces() const;
    void setBounces(bool bounces);
    // Whether a content no larger than the view can still be dragged (and bounce) on that axis.
    void setAlwaysBounceVertical(bool bounce);
    void setAlwaysBounceHorizontal(bool bounce);
    // The rate as set (any 0 < rate < 1); the motion uses it held between the fast and normal rates.
    double decelerationRate() const;
    void setDecelerationRate(double rate);
    bool showsHorizontalScrollIndicator() const;
    void setShowsHorizontalScrollIndicator(bool shows);
    bool showsVerticalScrollIndicator() const;
    void setShowsVerticalScrollIndicator(bool shows);
    // Space kept between the indicators and the view's edges (top, left, bottom, right): the
    // vertical bar sits `right` in from the right edge and runs between `top` and `bottom`. A bar the
    // insets put outside the view (a right inset as wide as the view) never shows.
    QMarginsF scrollIndicatorInsets() const;
    void setScrollIndicatorInsets(const QMarginsF& insets);
    // Where an indicator shows now, in the view's coordinates; empty while it is hidden. Indicators
    // show while the content is dragged, decelerates or animates, where it is longer than the view.
    QRectF scrollIndicatorFrame(Qt::Orientation orientation) const;

    bool isDragging() const;
    bool isDecelerating() const;
    // A drag has begun (it may have stopped moving without ending yet).
    bool isTracking() const;

    // Zoom of the delegate's view for zooming. Scales below the minimum or above the maximum are
    // clamped (a pinch may pass them while it lasts and settles back on release). While the zoomed
    // content is smaller than the view it is centred.
    qreal minimumZoomScale() const;
    void setMinimumZoomScale(qreal scale);
    qreal maximumZoomScale() const;
    void setMaximumZoomScale(qreal scale);
    qreal zoomScale() const;
    void setZoomScale(qreal scale);
    void setZoomScaleAnimated(qreal scale, bool animated);
    // Zooms so that `rect` (in the zoomed view's unscaled coordinates) fills the view, animated on the
    // Clock; didZoom on each step and didEndZoomingWithViewAtScale at the end.
    void zoomToRect(const QRectF& rect, bool animated);
    bool isZooming() const;
    bool isZoomBouncing() const;

    // Direct input, the same path the mouse, wheel and keys take. Offsets are in points of finger
    // movement (positive dx drags the content right, i.e. towards smaller offsets).
    void beginDrag();
    void dragBy(const QPointF& fingerDelta);
    // Ends the drag with the finger's velocity in points per second (same sign convention).
    void endDrag(const QPointF& fingerVelocity = {});
    // Puts a running deceleration, spring back or animation at its end at once (with its events).
    void finishScrolling();
    // Pinch about `center` (view coordinates) by a factor; begin/end bracket one gesture.
    void beginPinch();
    void pinchBy(qreal factor, const QPointF& center);
    void endPinch();

    // A scroll view nested in this one with the same axis gets the drag first and hands it on once it
    // is at its edge (a zoomed picture in a pager). Set on the inner view.
    void setNestedInOuterScrollView(bool nested);
    bool isNestedInOuterScrollView() const;
    // On the outer view: whether the drag in progress (up to and with its end-of-drag events) is the
    // rest of a nested view's pan that passed that view's edge, rather than a drag of this view
    // itself (a nested view with nothing to pan hands its whole drag on, and that one is this
    // view's own). A screen that acts on a drag released past its end leaves such a pan alone.
    bool carriesNestedPan() const;

signals:
    void contentOffsetChanged(QPointF offset);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};
