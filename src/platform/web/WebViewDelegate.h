#pragma once

#include "platform/web/WebView.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>

// What a screen hears from its web view: asked before every load, told when a page starts, finishes
// or fails. A web view holds its delegate without owning it; a delegate that goes away first detaches
// itself, so no event ever reaches a destroyed delegate.
class WebViewDelegate
{
public:
    WebViewDelegate() = default;
    WebViewDelegate(const WebViewDelegate&) = delete;
    WebViewDelegate& operator=(const WebViewDelegate&) = delete;

    // Asked before the view loads `url` (also for frames and new-window requests). Answer false to
    // keep the view from loading it. The view may still refuse an address the delegate allowed.
    virtual bool webViewShouldStartLoadWithRequestNavigationType(WebView* webView, const QUrl& url,
                                                                 WebView::NavigationType type)
    {
        Q_UNUSED(webView)
        Q_UNUSED(url)
        Q_UNUSED(type)
        return true;
    }
    virtual void webViewDidStartLoad(WebView* webView) { Q_UNUSED(webView) }
    virtual void webViewDidFinishLoad(WebView* webView) { Q_UNUSED(webView) }
    virtual void webViewDidFailLoadWithError(WebView* webView, const QString& error)
    {
        Q_UNUSED(webView)
        Q_UNUSED(error)
    }

protected:
    virtual ~WebViewDelegate();

private:
    friend class WebView;
    QList<QPointer<WebView>> m_webViews;
};
