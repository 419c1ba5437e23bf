#include "platform/view/NestedScrollHandOver.h"

#include "platform/view/ScrollPhysics.h"

#include <algorithm>
#include <cmath>

void NestedScrollHandOver::begin(bool whole)
{
    m_whole = whole;
    m_share = {};
}

NestedScrollHandOver::Split NestedScrollHandOver::split(int axis, double delta, double position, double low,
                                                        double high)
{
    double share = ScrollPhysics::component(m_share, axis);
    double toOuter = 0;
    // Back towards where the drag began: the outer view gives back what it took first.
    if (share != 0 && delta * share < 0) {
        const double back = std::copysign(std::min(std::abs(delta), std::abs(share)), delta);
        toOuter += back;
        share += back;
        delta -= back;
    }
    const double room = delta > 0 ? std::max(0.0, high - position) : std::min(0.0, low - position);
    if (share != 0 && delta * share > 0) {
        // The outer view moves on with this drag; the nested view stays at its edge.
        toOuter += delta;
        share += delta;
        delta = 0;
    } else if (std::abs(delta) > std::abs(room)) {
        toOuter += delta - room;
        share += delta - room;
        delta = room;
    }
    ScrollPhysics::setComponent(m_share, axis, share);
    return {delta, toOuter};
}
