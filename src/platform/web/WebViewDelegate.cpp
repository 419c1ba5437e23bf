#include "platform/web/WebViewDelegate.h"

WebViewDelegate::~WebViewDelegate()
{
    // Detach from every view still pointing here, so none of them calls into a destroyed object.
    const QList<QPointer<WebView>> views = m_webViews;
    for (const QPointer<WebView>& view : views) {
        if (view && view->delegate() == this)
            view->setDelegate(nullptr);
    }
}
