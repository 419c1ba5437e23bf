// Minimal stand-in until the scroll view lands: the delegate detaches itself from its scroll views.
#include "platform/view/ScrollViewDelegate.h"

#include "platform/view/ScrollView.h"

ScrollViewDelegate::~ScrollViewDelegate()
{
    for (const QPointer<QObject>& object : std::as_const(m_scrollViews)) {
        if (auto* scrollView = qobject_cast<ScrollView*>(object.data());
            scrollView && scrollView->delegate() == this)
            scrollView->setDelegate(nullptr);
    }
}
