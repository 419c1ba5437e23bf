#pragma once

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QtGlobal>

class QWidget;
class ScrollView;

// What a screen hears from a scroll view, in the phone platform's order. A drag that ends with speed:
// willBeginDragging, didScroll..., didEndDragging(decelerate = true), willBeginDecelerating,
// didScroll..., didEndDecelerating. A drag that ends at rest: didEndDragging(decelerate = false)
// (and no decelerating calls; a spring-back past an edge still counts as decelerating). An animated
// setContentOffset or scrollRectToVisible, and a key that turns a pager's page: didScroll...,
// didEndScrollingAnimation. A scroll view holds
// its delegate without owning it; a delegate that goes away first detaches itself.
class ScrollViewDelegate
{
public:
    ScrollViewDelegate() = default;
    ScrollViewDelegate(const ScrollViewDelegate&) = delete;
    ScrollViewDelegate& operator=(const ScrollViewDelegate&) = delete;

    virtual void scrollViewDidScroll(ScrollView* scrollView) { Q_UNUSED(scrollView) }
    virtual void scrollViewWillBeginDragging(ScrollView* scrollView) { Q_UNUSED(scrollView) }
    // `velocity` in points per second, positive when the content moves towards larger offsets.
    virtual void scrollViewWillEndDraggingWithVelocity(ScrollView* scrollView, QPointF velocity)
    {
        Q_UNUSED(scrollView)
        Q_UNUSED(velocity)
    }
    virtual void scrollViewDidEndDraggingWillDecelerate(ScrollView* scrollView, bool decelerate)
    {
        Q_UNUSED(scrollView)
        Q_UNUSED(decelerate)
    }
    virtual void scrollViewWillBeginDecelerating(ScrollView* scrollView) { Q_UNUSED(scrollView) }
    virtual void scrollViewDidEndDecelerating(ScrollView* scrollView) { Q_UNUSED(scrollView) }
    virtual void scrollViewDidEndScrollingAnimation(ScrollView* scrollView) { Q_UNUSED(scrollView) }
    // The view the scroll view scales when zooming; nullptr (the default) means no zooming.
    virtual QWidget* viewForZoomingInScrollView(ScrollView* scrollView)
    {
        Q_UNUSED(scrollView)
        return nullptr;
    }
    virtual void scrollViewDidZoom(ScrollView* scrollView) { Q_UNUSED(scrollView) }
    virtual void scrollViewDidEndZoomingWithViewAtScale(ScrollView* scrollView, QWidget* view, qreal scale)
    {
        Q_UNUSED(scrollView)
        Q_UNUSED(view)
        Q_UNUSED(scale)
    }

protected:
    virtual ~ScrollViewDelegate();

private:
    friend class ScrollView;
    // The scroll views that hold this delegate, told to forget it when it is destroyed.
    QList<QPointer<QObject>> m_scrollViews;
};
