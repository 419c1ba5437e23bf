#pragma once

#include "platform/view/ScrollInputRouter.h"

#include <QPointF>

class ScrollView;

// What desktop input needs of a scroll view beyond its public calls. A scroll view hands this to
// ScrollInputRouter with each wheel, key or pinch event; nothing else sees it.
class ScrollInputTarget
{
public:
    // The wheel burst in progress on this view.
    virtual ScrollInputRouter::WheelBurst& wheelBurst() = 0;
    virtual bool hasViewForZooming() = 0;
    // 0 horizontal, 1 vertical.
    virtual bool canScrollAlong(int axis) const = 0;
    // The nearest scroll view around this one, if any.
    virtual ScrollView* enclosingScrollView() const = 0;
    // Where the running motion leaves the offset (its target), or the offset at rest.
    virtual QPointF restingOffset() const = 0;
    // The drag in progress is wholly a nested view's hand-over to the view around it.
    virtual bool isForwardingDrag() const = 0;
    // The part of a drag's offset change `net` that a pager took: all of it on a pager, a nested
    // view's hand-over or whole forward into a paging outer view, nothing otherwise.
    virtual QPointF pagerShareOfDrag(const QPointF& net) const = 0;
    // A list's key: a drag that ends at once and travels to `target` like a deceleration.
    virtual void moveByKey(const QPointF& target) = 0;
    // A key that pushes past the edge (direction -1 the low edge, 1 the high one) on a pager.
    virtual void pullPastEdgeByKey(int axis, int direction) = 0;
    // Whether the content still moves (an animation, a deceleration, a spring back or a zoom).
    virtual bool isMoving() const = 0;
    // A held key's page turn on a pager: the offset goes to `target` now, and the turn ends (did end
    // scrolling animation) on the next frame of the Clock.
    virtual void turnPageByHeldKey(const QPointF& target) = 0;

protected:
    ScrollInputTarget() = default;
    virtual ~ScrollInputTarget();
    ScrollInputTarget(const ScrollInputTarget&) = default;
    ScrollInputTarget& operator=(const ScrollInputTarget&) = default;
};
