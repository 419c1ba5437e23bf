#pragma once

#include <QPointF>
#include <QtGlobal>

// The motion rules of a scroll view along one axis, free of widgets: rubber band while dragging past
// an edge, deceleration after a release, the spring that brings the offset back to an edge or onto a
// page, and where a pager comes to rest. Times are the Clock's milliseconds, handed in by the caller,
// so the same numbers come out whatever drives them.
class ScrollPhysics
{
public:
    // Motion ends once less than this is left to go (points).
    static constexpr double kRestDistance = 0.5;
    static constexpr double kRubberBandFactor = 0.55;
    // Stiffness of the critically damped spring that brings the offset back to an edge or onto a
    // page: a 100-point pull settles in about 0.35 s, a whole page in about 0.4 s, never past the
    // target.
    static constexpr double kSpringOmega = 23.0;
    static constexpr double kSpringRestVelocity = 30.0;
    static constexpr double kSpringMaxSeconds = 3.0;
    // A release with at least this speed (points per second) is a fling for paging.
    static constexpr double kPagingFlingVelocity = 250.0;

    // The edges of the offset at rest along the axis.
    struct Edges
    {
        double low = 0;
        double high = 0;
    };

    // One axis of a motion after release: a deceleration, or a spring towards a target.
    struct Motion
    {
        enum Phase { Idle, Decelerate, Spring } phase = Idle;
        double start = 0;
        double velocity = 0; // offset units per second at the start of the phase
        double target = 0;
        bool toEdge = false; // a spring back whose target follows the edge (an inset may change)
        bool lowEdge = false;
        qint64 startMs = 0;

        bool running() const { return phase != Idle; }
    };

    // How far the content follows a pull of `pull` points past an edge of a view `dimension` long.
    static double rubberBand(double pull, double dimension);
    // The pull that shows `shown` points past the edge (the inverse of rubberBand).
    static double rubberBandPull(double shown, double dimension);
    // Offset shown while dragging for the offset the finger asks (`raw`): the rubber band past the
    // edges, or the edge itself without bounce.
    static double constrain(double raw, Edges edges, double dimension, bool bounces);
    // The finger's offset that shows `shown` (the inverse of constrain with bounce).
    static double unconstrain(double shown, Edges edges, double dimension);

    // Distance a release at `velocity` (points per second) travels at the rate per millisecond.
    static double decelerationDistance(double velocity, double rate);

    // Where a pager of pages `page` long rests after a drag that began at `dragStart` and was let go
    // at `position` with `velocity`: the nearest page, or the next one in a fling's direction, never
    // more than one page from where the drag began, within the edges.
    static double pageTarget(double position, double velocity, double dragStart, double page, Edges edges);

    static Motion deceleration(double from, double velocity, qint64 nowMs);
    // `edge` -1 or 1 for a spring back to the low or high edge that follows the edge if it moves.
    static Motion spring(double from, double velocity, double target, qint64 nowMs, int edge = 0);
    static double springVelocity(const Motion& motion, qint64 nowMs);

    // The axis's position at `nowMs` (or at the motion's end with `toEnd`); switches phases (a
    // deceleration that passes an edge springs back) and goes Idle once at rest.
    static double step(Motion& motion, qint64 nowMs, bool toEnd, double current, Edges edges, double rate,
                       bool bounces);

    // One coordinate of a point: axis 0 is x, axis 1 is y.
    static double component(const QPointF& p, int axis) { return axis == 0 ? p.x() : p.y(); }
    static void setComponent(QPointF& p, int axis, double v)
    {
        if (axis == 0)
            p.setX(v);
        else
            p.setY(v);
    }
};
