#include "platform/view/ScrollViewDelegate.h"

#include "platform/view/ScrollView.h"

ScrollViewDelegate::~ScrollViewDelegate()
{
    // Copied first: setDelegate(nullptr) takes each view off the list.
    const QList<QPointer<QObject>> views = m_scrollViews;
    for (const QPointer<QObject>& object : views) {
        if (auto* view = qobject_cast<ScrollView*>(object.data()); view && view->delegate() == this)
            view->setDelegate(nullptr);
    }
}
