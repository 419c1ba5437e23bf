#pragma once

#include <QPointF>

// How one drag is shared between a scroll view nested in another on the same axis (a zoomed picture
// in a pager) and the view around it, free of widgets. The nested view pans first and hands on what
// passes its edge; moving back, it first takes back what it handed on. A nested view with nothing to
// pan hands on the whole drag. The scroll view makes the outer view's drag calls with the shares this
// answers.
class NestedScrollHandOver
{
public:
    // What to do with one axis of a drag step.
    struct Split
    {
        double kept = 0;     // the nested view's own part
        double handedOn = 0; // the outer view's part
    };

    // A new drag: `whole` when the nested view has nothing to pan and hands on all of it.
    void begin(bool whole);
    // Whether the whole drag goes to the outer view.
    bool handsOnWhole() const { return m_whole; }
    void endWhole() { m_whole = false; }
    // The offset change the outer view holds of this drag so far (positive towards larger offsets).
    QPointF outerShare() const { return m_share; }

    // Splits an offset change `delta` along `axis` (0 x, 1 y) for a nested view whose unconstrained
    // offset is `position` between its edges `low` and `high`, and books the outer view's part.
    Split split(int axis, double delta, double position, double low, double high);

private:
    bool m_whole = false;
    QPointF m_share;
};
