/*
 * Detaches a delegate being destroyed from each live header that still names it, so no header
 * keeps a dangling pointer.
 */
#include "platform/view/PullToRefreshHeaderDelegate.h"

#include "platform/view/PullToRefreshHeader.h"

PullToRefreshHeaderDelegate::~PullToRefreshHeaderDelegate()
{
    // Loops over a copy, since setDelegate may change the list.
    const QList<QPointer<QObject>> headers = m_headers;
    for (const QPointer<QObject>& object : headers) {
        if (auto* header = qobject_cast<PullToRefreshHeader*>(object.data());
            header && header->delegate() == this)
            header->setDelegate(nullptr);
    }
}
