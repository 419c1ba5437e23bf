#include "platform/web/WebView.h"

#include "platform/view/View.h"
#include "platform/web/WebPage.h"
#include "platform/web/WebProfile.h"
#include "platform/web/WebViewDelegate.h"

#include <QMetaObject>
#include <QPointer>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

namespace {
const QUrl& aboutBlank()
{
    static const QUrl url(QStringLiteral("about:blank"));
    return url;
}

bool isHttp(const QUrl& url)
{
    return url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https") && !url.host().isEmpty();
}

WebView::NavigationType fromEngine(int type)
{
    switch (type) {
    case QWebEnginePage::NavigationTypeLinkClicked:
        return WebView::LinkClicked;
    case QWebEnginePage::NavigationTypeFormSubmitted:
        return WebView::FormSubmitted;
    case QWebEnginePage::NavigationTypeBackForward:
        return WebView::BackForward;
    case QWebEnginePage::NavigationTypeReload:
        return WebView::Reload;
    default: // typed (loads the caller starts), redirects and anything else
        return WebView::Other;
    }
}
} // namespace

WebView::WebView(QWidget* parent) : QWidget(parent)
{
    init();
}

WebView::WebView(const QRectF& frame, QWidget* parent) : QWidget(parent)
{
    init();
    View::setFrame(this, frame);
}

void WebView::init()
{
    m_view = new QWebEngineView(this);
    // A phone's web view has no context menu; the engine's would offer saving and viewing source.
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    m_page = new WebPage(WebProfile::shared(), this);
    m_page->setNavigationPolicy(
        [this](const QUrl& url, QWebEnginePage::NavigationType type, bool isMainFrame) {
            return decideNavigation(url, type, isMainFrame);
        });
    m_view->setPage(m_page);
    addThinScrollIndicators();
    connect(m_page, &QWebEnginePage::loadingChanged, this, &WebView::onLoadingChanged);
    connect(m_page, &QWebEnginePage::newWindowRequested, this, &WebView::onNewWindowRequested);
}

void WebView::addThinScrollIndicators()
{
    // A phone's web view shows a thin dark indicator over the content while it scrolls, never a
    // desktop scroll bar with arrows and a track. The style goes in from a world of its own, so the
    // page's scripts neither see nor run it.
    QWebEngineScript style;
    style.setName(QStringLiteral("lumivista-scroll-indicators"));
    style.setInjectionPoint(QWebEngineScript::DocumentReady);
    style.setWorldId(QWebEngineScript::ApplicationWorld);
    style.setRunsOnSubFrames(true);
    style.setSourceCode(
        QStringLiteral("(function(){var s=document.createElement('style');"
                       "s.textContent='::-webkit-scrollbar{width:3px;height:3px;background:transparent}"
                       "::-webkit-scrollbar-track{background:transparent}"
                       "::-webkit-scrollbar-corner{background:transparent}"
                       "::-webkit-scrollbar-button{display:none}"
                       "::-webkit-scrollbar-thumb{background:rgba(128,128,128,0.75);border-radius:1.5px}';"
                       "(document.head||document.documentElement).appendChild(s);})();"));
    m_page->scripts().insert(style);
}

WebView::~WebView()
{
    m_alive.reset();
    setDelegate(nullptr);
    disconnect(m_page, nullptr, this, nullptr);
    m_page->setNavigationPolicy({});
    // The page goes first: destroying it answers its pending scripts (dropped, see evaluateJavaScript).
    delete m_page;
    delete m_view;
}

void WebView::setDelegate(WebViewDelegate* delegate)
{
    if (delegate == m_delegate)
        return;
    if (m_delegate)
        m_delegate->m_webViews.removeAll(this);
    m_delegate = delegate;
    ++m_delegateGeneration;
    if (m_delegate)
        m_delegate->m_webViews.append(this);
}

bool WebView::isLoadableUrl(const QUrl& url, bool mainFrame)
{
    if (isHttp(url))
        return true;
    if (!url.isValid() || url.scheme() != u"about")
        return false;
    const QString page = url.path();
    return page == u"blank" || (!mainFrame && page == u"srcdoc");
}

void WebView::clearCache()
{
    WebProfile::clearCache();
}

void WebView::loadRequest(const QUrl& url)
{
    if (!isLoadableUrl(url)) {
        // The delegate still hears of it, as it would of a link: a store address, for one, is the
        // delegate's to hand to the system. Nothing loads whatever it answers.
        post([this, url](WebViewDelegate* delegate) {
            delegate->webViewShouldStartLoadWithRequestNavigationType(this, url, Other);
        });
        return;
    }
    m_loadDuringRefusal = m_suppressedEnd.isEmpty() ? QUrl() : url;
    m_page->load(url);
}

void WebView::loadHTMLString(const QString& html, const QUrl& baseUrl)
{
    if (!baseUrl.isEmpty() && !isHttp(baseUrl))
        return;
    m_expectingHtml = true;
    m_htmlBaseUrl = baseUrl;
    m_page->setHtml(html, baseUrl);
}

void WebView::reload()
{
    m_page->triggerAction(QWebEnginePage::Reload);
}

void WebView::goBack()
{
    if (canGoBack())
        m_page->triggerAction(QWebEnginePage::Back);
}

bool WebView::canGoBack() const
{
    return m_page->history()->canGoBack();
}

void WebView::stopLoading()
{
    m_loadDuringRefusal.clear();
    m_page->triggerAction(QWebEnginePage::Stop);
}

QUrl WebView::url() const
{
    const QUrl current = m_page->url();
    if (!m_htmlUrl.isEmpty() && current == m_htmlUrl)
        return aboutBlank();
    return current;
}

void WebView::evaluateJavaScript(const QString& script, QObject* context,
                                 std::function<void(const QVariant&)> callback)
{
    const std::weak_ptr<int> alive = m_alive;
    const QPointer<QObject> guard(context);
    const bool hasContext = context != nullptr;
    // The engine also answers (with nothing) when the page is destroyed, from inside this view's
    // destructor: hence the liveness token rather than a pointer to the view.
    m_page->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                          [alive, guard, hasContext, callback = std::move(callback)](const QVariant& result) {
                              if (alive.expired() || (hasContext && !guard) || !callback)
                                  return;
                              callback(result);
                          });
}

void WebView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_view->setGeometry(rect());
}

bool WebView::isOwnHtml(const QUrl& url) const
{
    return url.scheme() == u"data" && url == m_htmlUrl;
}

bool WebView::askDelegate(const QUrl& url, NavigationType type, bool isMainFrame)
{
    if (!m_delegate)
        return true;
    const bool outer = m_askingMainFrame;
    m_askingMainFrame = isMainFrame;
    const QPointer<WebView> self(this);
    const bool allowed = m_delegate->webViewShouldStartLoadWithRequestNavigationType(this, url, type);
    if (self)
        m_askingMainFrame = outer;
    return allowed;
}

bool WebView::decideNavigation(const QUrl& url, int engineType, bool isMainFrame)
{
    bool allowed = false;
    if (isMainFrame && engineType == QWebEnginePage::NavigationTypeTyped && !m_preApproved.isEmpty() &&
        url == m_preApproved) {
        // A new-window address the delegate has already allowed.
        m_preApproved.clear();
        allowed = true;
    } else if (isMainFrame && url.scheme() == u"data" &&
               ((engineType == QWebEnginePage::NavigationTypeTyped && m_expectingHtml) ||
                (url == m_htmlUrl && (engineType == QWebEnginePage::NavigationTypeReload ||
                                      engineType == QWebEnginePage::NavigationTypeBackForward)))) {
        // Our own loadHTMLString (or its reload): the delegate sees the base address, as it would on
        // the phone, not the engine's data: address.
        if (engineType == QWebEnginePage::NavigationTypeTyped) {
            m_expectingHtml = false;
            m_htmlUrl = url;
        }
        allowed = askDelegate(m_htmlBaseUrl.isEmpty() ? aboutBlank() : m_htmlBaseUrl, fromEngine(engineType));
    } else {
        allowed = askDelegate(url, fromEngine(engineType), isMainFrame) && isLoadableUrl(url, isMainFrame);
    }
    // The engine reports the start of the page's navigation right after this answer.
    if (isMainFrame)
        m_refusedStart = allowed ? QUrl() : url;
    // Another page's navigation supersedes a load begun during a refusal: its stop is not retried.
    if (isMainFrame && url != m_loadDuringRefusal)
        m_loadDuringRefusal.clear();
    return allowed;
}

void WebView::onNewWindowRequested(QWebEngineNewWindowRequest& request)
{
    // Not opening the request (openIn) drops the new window; an allowed address loads here instead.
    const QUrl url = request.requestedUrl();
    if (url.isEmpty() || url == aboutBlank())
        return; // nothing to show in this view
    const NavigationType type = request.isUserInitiated() ? LinkClicked : Other;
    // The request does not say which frame made it. One the user's gesture opened came from what the
    // user sees; one a script opened on its own may come from any frame, so it is not the page's.
    if (!askDelegate(url, type, request.isUserInitiated()) || !isLoadableUrl(url))
        return;
    m_preApproved = url;
    m_page->load(url);
}

void WebView::onLoadingChanged(const QWebEngineLoadingInfo& info)
{
    const QUrl url = info.url();
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
        const bool refused = !m_refusedStart.isEmpty() && url == m_refusedStart;
        m_refusedStart.clear();
        if (refused) {
            m_suppressedEnd = url;
            return;
        }
        if (!isLoadableUrl(url) && !isOwnHtml(url)) {
            // Addresses of schemes the engine does not know skip the navigation policy and go
            // straight to its external-protocol handling, which refuses them. Put them to the
            // delegate all the same, then keep their start and stop quiet.
            m_suppressedEnd = url;
            askDelegate(url, Other);
            return;
        }
        m_loading = true;
        post([this](WebViewDelegate* delegate) { delegate->webViewDidStartLoad(this); });
        return;
    }
    if (!m_suppressedEnd.isEmpty() && url == m_suppressedEnd) {
        m_suppressedEnd.clear();
        return;
    }
    if (!m_loadDuringRefusal.isEmpty() && url == m_loadDuringRefusal) {
        m_loadDuringRefusal.clear();
        if (info.status() == QWebEngineLoadingInfo::LoadStoppedStatus) {
            // Stopped by the engine as it cancelled the refused navigation, not by anyone here.
            m_page->load(url);
            return;
        }
    }
    const bool startReported = m_loading;
    m_loading = false;
    if (!startReported) {
        // The engine reports no start for a load that begins while another one is still ending (a
        // refused navigation being cancelled, for one). The delegate hears the start all the same,
        // before the end.
        post([this](WebViewDelegate* delegate) { delegate->webViewDidStartLoad(this); });
    }
    if (!isLoadableUrl(url) && !isOwnHtml(url)) {
        // A redirect to a scheme the engine does not know ends the load at that address without
        // passing the navigation policy: the delegate hears of the address here.
        askDelegate(url, Other);
    }
    if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus) {
        post([this](WebViewDelegate* delegate) { delegate->webViewDidFinishLoad(this); });
    } else {
        const QString error =
            info.errorString().isEmpty() ? QStringLiteral("load stopped") : info.errorString();
        post(
            [this, error](WebViewDelegate* delegate) { delegate->webViewDidFailLoadWithError(this, error); });
    }
}

void WebView::post(std::function<void(WebViewDelegate*)> event)
{
    if (!m_delegate)
        return;
    const quint64 generation = m_delegateGeneration;
    QMetaObject::invokeMethod(
        this,
        [this, generation, event = std::move(event)] {
            if (m_delegate && generation == m_delegateGeneration)
                event(m_delegate);
        },
        Qt::QueuedConnection);
}
