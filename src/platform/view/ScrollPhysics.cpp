/*
 * One-axis scroll math, free of widgets and shared state: rubber-band mapping and its inverse, the
 * clamp applied while dragging, geometric deceleration, where a pager rests, and a critically
 * damped spring. A caller builds a Motion with deceleration or spring, then calls step with each
 * new time; step turns a deceleration into a spring when it leaves the edges, and sets Idle once
 * at rest.
 */
#include "platform/view/ScrollPhysics.h"

#include <algorithm>
#include <cmath>

double ScrollPhysics::rubberBand(double pull, double dimension)
{
    // The negated comparisons also reject NaN, so a zero, negative or NaN size or pull shows no
    // stretch.
    if (!(dimension > 0) || !(pull > 0))
        return 0;
    // The result grows with the pull but never reaches dimension: a 500-point pull on a 500-point
    // view shows 500 × (1 − 1/1.55) ≈ 177 points.
    return (1.0 - 1.0 / (pull * kRubberBandFactor / dimension + 1.0)) * dimension;
}

double ScrollPhysics::rubberBandPull(double shown, double dimension)
{
    if (!(dimension > 0) || !(shown > 0))
        return 0;
    // The band never reaches the view's whole length; a shown distance at or past it is a long pull.
    const double ratio = std::min(shown / dimension, 0.99);
    // This solves the band formula for the pull; at the 0.99 cap it gives 180 times the dimension.
    return dimension / kRubberBandFactor * (1.0 / (1.0 - ratio) - 1.0);
}

double ScrollPhysics::constrain(double raw, Edges edges, double dimension, bool bounces)
{
    // With edges 0..1000 on a 500-point view, a raw offset of −500 shows as about −177, or sticks
    // at 0 without bounce.
    if (raw < edges.low)
        return bounces ? edges.low - rubberBand(edges.low - raw, dimension) : edges.low;
    if (raw > edges.high)
        return bounces ? edges.high + rubberBand(raw - edges.high, dimension) : edges.high;
    return raw;
}

double ScrollPhysics::unconstrain(double shown, Edges edges, double dimension)
{
    if (shown < edges.low)
        return edges.low - rubberBandPull(edges.low - shown, dimension);
    if (shown > edges.high)
        return edges.high + rubberBandPull(shown - edges.high, dimension);
    return shown;
}

double ScrollPhysics::decelerationDistance(double velocity, double rate)
{
    // Rates outside (0, 1) and non-finite speeds travel nothing.
    if (!(rate > 0 && rate < 1) || !std::isfinite(velocity))
        return 0;
    // The speed per millisecond shrinks by `rate` each millisecond, and that geometric series sums
    // to v·rate/(1−rate): 1000 points/s at 0.998 travels 499 points.
    return velocity / 1000.0 * rate / (1.0 - rate);
}

double ScrollPhysics::pageTarget(double position, double velocity, double dragStart, double page, Edges edges)
{
    // With no usable page size, only the edges hold; a NaN position falls back to the low edge.
    if (!(page > 0) || !std::isfinite(position))
        return std::clamp(std::isfinite(position) ? position : edges.low, edges.low, edges.high);
    const double startPage = std::round(dragStart / page);
    double target;
    // The 1e-9 lets a position a rounding error short of a page boundary count as on it, so the
    // fling still goes one page beyond it.
    if (velocity >= kPagingFlingVelocity)
        target = std::floor(position / page + 1e-9) + 1;
    else if (velocity <= -kPagingFlingVelocity)
        target = std::ceil(position / page - 1e-9) - 1;
    else
        target = std::round(position / page);
    // A drag begun at 400 (page 400) and let go at 820 at 300 points/s asks for page 3, but is
    // held to page 2, offset 800.
    target = std::clamp(target, startPage - 1, startPage + 1);
    return std::clamp(target * page, edges.low, edges.high);
}

ScrollPhysics::Motion ScrollPhysics::deceleration(double from, double velocity, qint64 nowMs)
{
    Motion m;
    m.phase = Motion::Decelerate;
    m.start = from;
    m.velocity = velocity;
    m.startMs = nowMs;
    return m;
}

ScrollPhysics::Motion ScrollPhysics::spring(double from, double velocity, double target, qint64 nowMs,
                                            int edge)
{
    Motion m;
    m.phase = Motion::Spring;
    m.start = from;
    m.velocity = velocity;
    m.target = target;
    m.toEdge = edge != 0;
    m.lowEdge = edge < 0;
    m.startMs = nowMs;
    return m;
}

double ScrollPhysics::springVelocity(const Motion& m, qint64 nowMs)
{
    const double t = double(nowMs - m.startMs) / 1000.0;
    const double x0 = m.start - m.target;
    return std::exp(-kSpringOmega * t) * (m.velocity - kSpringOmega * (m.velocity + kSpringOmega * x0) * t);
}

double ScrollPhysics::step(Motion& m, qint64 nowMs, bool toEnd, double current, Edges edges, double rate,
                           bool bounces)
{
    if (m.phase == Motion::Decelerate) {
        const double elapsedMs = double(nowMs - m.startMs);
        // The closed form makes the position independent of how often step is called.
        const double total = decelerationDistance(m.velocity, rate);
        const double decay = std::pow(rate, elapsedMs);
        double pos = m.start + total * (1.0 - decay);
        const double left = total * decay;
        const double velocity = m.velocity * decay;
        if (toEnd || std::abs(left) < kRestDistance)
            pos = m.start + total;
        if (pos < edges.low || pos > edges.high) {
            const double edge = pos < edges.low ? edges.low : edges.high;
            if (!bounces || toEnd) {
                m.phase = Motion::Idle;
                return edge;
            }
            // Past the edge: the speed left carries it out a little, then it comes back.
            m = spring(pos, velocity, edge, nowMs, pos < edges.low ? -1 : 1);
            return pos;
        }
        if (toEnd || std::abs(left) < kRestDistance)
            m.phase = Motion::Idle;
        return pos;
    }
    if (m.phase == Motion::Spring) {
        if (m.toEdge) {
            // The edge may move while springing back. Content added beyond the offset (a list's next
            // page) takes the offset in: it stays, and so do the rows in view. An edge that still
            // leaves the offset outside (an inset a pull-to-refresh header sets, content taken away)
            // is followed.
            const double edge = m.lowEdge ? edges.low : edges.high;
            if (std::abs(edge - m.target) > 0.001 && current >= edges.low && current <= edges.high) {
                m.phase = Motion::Idle;
                return current;
            }
            // The spring restarts from the current offset at its present speed, so the motion
            // towards the moved edge stays smooth.
            if (std::abs(edge - m.target) > 0.001)
                m = spring(current, springVelocity(m, nowMs), edge, nowMs, m.lowEdge ? -1 : 1);
        }
        if (toEnd) {
            m.phase = Motion::Idle;
            return m.target;
        }
        const double t = double(nowMs - m.startMs) / 1000.0;
        const double x0 = m.start - m.target;
        // For a 100-point pull released at rest, after 0.35 s this is under half a point and the
        // speed about 6 points/s, so it rests.
        const double displacement = (x0 + (m.velocity + kSpringOmega * x0) * t) * std::exp(-kSpringOmega * t);
        const double velocity = springVelocity(m, nowMs);
        if ((std::abs(displacement) < kRestDistance && std::abs(velocity) < kSpringRestVelocity) ||
            t > kSpringMaxSeconds) {
            m.phase = Motion::Idle;
            return m.target;
        }
        return m.target + displacement;
    }
    // An Idle motion leaves the offset as the caller has it.
    return current;
}
