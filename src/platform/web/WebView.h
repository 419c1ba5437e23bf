#pragma once

#include <QRectF>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>

class QWebEngineLoadingInfo;
class QWebEngineNewWindowRequest;
class QWebEngineView;
class WebPage;
class WebViewDelegate;

// A web page inside a screen, over QtWebEngine on the shared locked-down profile (WebProfile).
//
// Before every load the delegate is asked, with the address and how the load came about: loads the
// caller starts, links, forms, history, reloads, redirects, frames, and requests for a new window
// (target=_blank, window.open), which load in this same view when allowed. Whatever the delegate
// answers, the view itself loads only http and https addresses, about:blank, and the HTML handed to
// loadHTMLString; every other scheme (file:, data:, javascript:, qrc:, blob:, store links, ...) is
// refused. A refused load produces no load events.
//
// Load events reach the delegate as queued calls on the UI thread, never from inside a call to the
// view, and only while that delegate is still the view's delegate. Only the page itself (main frame)
// reports start, finish and failure.
class WebView : public QWidget
{
    Q_OBJECT
public:
    // How a load came about, numbered as the platform numbers them (a clicked link is 0). Loads the
    // caller starts, redirects and frames are Other. The engine reports a navigation the page's own
    // script starts as a link, and a new window as a link when the user's gesture opened it; it does
    // not tell a resubmitted form from a reload, so FormResubmitted is never reported.
    enum NavigationType { LinkClicked = 0, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

    explicit WebView(QWidget* parent = nullptr);
    explicit WebView(const QRectF& frame, QWidget* parent = nullptr);
    ~WebView() override;

    WebViewDelegate* delegate() const { return m_delegate; }
    // Not owned. nullptr detaches: no event reaches the old delegate afterwards, not even one that was
    // already queued.
    void setDelegate(WebViewDelegate* delegate);

    // Loads `url`. An address the view does not load is still put to the delegate (queued), then
    // dropped.
    void loadRequest(const QUrl& url);
    // Shows `html`. Relative addresses in it resolve against `baseUrl`, which also becomes the page's
    // origin; it must be empty or http/https, or nothing loads.
    void loadHTMLString(const QString& html, const QUrl& baseUrl);
    void reload();
    // One step back in the history; nothing when there is none.
    void goBack();
    bool canGoBack() const;
    void stopLoading();
    bool isLoading() const { return m_loading; }
    // While the delegate is being asked about a load: whether the page itself asks for it (a frame's
    // own load answers false). A new-window request counts as the page's only when the user's gesture
    // opened it: one a script opened on its own may come from a hidden frame. True outside an ask.
    bool isMainFrameRequest() const { return m_askingMainFrame; }
    // The address of the page shown now (about:blank for HTML loaded without a base address).
    QUrl url() const;

    // Runs `script` against the page in a script world of its own (the page's scripts can neither see
    // nor change it; the document is shared) and hands the result to `callback` on the UI thread. The
    // answer is dropped when `context` (if given) or this view is gone by then.
    void evaluateJavaScript(const QString& script, QObject* context,
                            std::function<void(const QVariant&)> callback);

    // Whether the view loads `url` at all: http or https with a host, about:blank, and in frames also
    // about:srcdoc.
    static bool isLoadableUrl(const QUrl& url, bool mainFrame = true);
    // Empties the shared profile's HTTP cache (memory warnings).
    static void clearCache();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void init();
    void addThinScrollIndicators();
    bool decideNavigation(const QUrl& url, int engineType, bool isMainFrame);
    bool askDelegate(const QUrl& url, NavigationType type, bool isMainFrame = true);
    // The engine's data: address of the HTML that loadHTMLString handed over last.
    bool isOwnHtml(const QUrl& url) const;
    void onLoadingChanged(const QWebEngineLoadingInfo& info);
    void onNewWindowRequested(QWebEngineNewWindowRequest& request);
    // Queues `event` for the delegate attached now; it is dropped if the delegate changes meanwhile.
    void post(std::function<void(WebViewDelegate*)> event);

    QWebEngineView* m_view = nullptr;
    WebPage* m_page = nullptr;
    WebViewDelegate* m_delegate = nullptr;
    quint64 m_delegateGeneration = 0;
    // Expires with the view, so script answers and queued events that outlive it are dropped.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    bool m_loading = false;
    bool m_askingMainFrame = true;

    // A refused main-frame navigation still makes the engine report a start and a stop; these keep
    // those two reports from reaching the delegate.
    QUrl m_refusedStart;
    QUrl m_suppressedEnd;
    // A load begun while a refused navigation is still ending: the engine's cancellation of the
    // refused one can stop it too, and then it is begun again, once.
    QUrl m_loadDuringRefusal;
    // A new-window address the delegate has allowed, about to load here without asking again.
    QUrl m_preApproved;
    // The engine loads HTML through a data: address; only the one loadHTMLString starts is ours.
    bool m_expectingHtml = false;
    QUrl m_htmlUrl;
    QUrl m_htmlBaseUrl;
};
