#include "platform/web/WebProfile.h"
#include "platform/web/WebView.h"
#include "platform/web/WebViewDelegate.h"

#include "PageLoadLog.h"
#include "TestContentServer.h"
#include "WebTestHelpers.h"

#include <QAuthenticator>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <functional>
#include <memory>

namespace {

// Writes down what the view asks and tells, and answers the policy question as told.
class RecordingDelegate : public WebViewDelegate
{
public:
    struct Ask
    {
        QUrl url;
        WebView::NavigationType type;
        bool mainFrame;
    };
    QList<Ask> asked;
    QStringList events;
    std::function<bool(const QUrl&)> answer;

    bool webViewShouldStartLoadWithRequestNavigationType(WebView* view, const QUrl& url,
                                                         WebView::NavigationType type) override
    {
        asked.append({url, type, view->isMainFrameRequest()});
        return answer ? answer(url) : true;
    }
    void webViewDidStartLoad(WebView*) override { events << QStringLiteral("start"); }
    void webViewDidFinishLoad(WebView*) override { events << QStringLiteral("finish"); }
    void webViewDidFailLoadWithError(WebView*, const QString& error) override
    {
        events << QStringLiteral("fail");
        lastError = error;
    }

    int count(const QString& event) const { return int(events.count(event)); }
    bool wasAsked(const QUrl& url) const
    {
        return std::any_of(asked.begin(), asked.end(), [&](const Ask& a) { return a.url == url; });
    }
    WebView::NavigationType typeAsked(const QUrl& url) const
    {
        for (const Ask& a : asked) {
            if (a.url == url)
                return a.type;
        }
        return WebView::NavigationType(-1);
    }
    QString lastError;
};

using WebTest::kLoadTimeout;
using WebTest::page;

} // namespace

class tst_WebView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void loadReportsStartAndFinishAndAsksFirst();
    void failedLoadReportsFailure();
    void everyNavigationGoesThroughThePolicy_data();
    void everyNavigationGoesThroughThePolicy();
    void redirectsAreAskedAbout_data();
    void redirectsAreAskedAbout();
    void refusedRedirectThenAllowed();
    void loadRightAfterARefusalReportsStartAndFinish();
    void framesAreAskedAbout();
    void refusedAddressesLoadNothing_data();
    void refusedAddressesLoadNothing();
    void refusedLinksLoadNothing_data();
    void refusedLinksLoadNothing();
    void htmlStringLoadsWithItsBase();
    void htmlStringWithForeignBaseLoadsNothing();
    void historyBackAndReload();
    void scriptAnswers();
    void scriptAnswerDroppedWhenContextGone();
    void scriptAnswerDroppedWhenViewGone();
    void delegateChangedMidLoadHearsTheRest();
    void eventsQueuedForTheOldDelegateAreDropped();
    void delegateDetachedInItsOwnAnswerHearsNothing();
    void destroyedDelegateDetachesItself();
    void profileIsLockedDown();
    void pagesGetNoPermissionsNoDialogsNoLogInsNoDownloads();
    void picturesCannotBeDraggedOutOfAPage();
    void tallPagesShowNoScrollBar();

private:
    void loadAndWait(const QUrl& url);
    void click(const QString& id) { QVERIFY(WebTest::click(m_view.get(), id)); }
    QVariant evaluate(const QString& script) { return WebTest::evaluate(m_view.get(), script); }

    TestContentServer m_server;
    std::unique_ptr<WebView> m_view;
    std::unique_ptr<RecordingDelegate> m_delegate;
};

void tst_WebView::initTestCase()
{
    m_server.setBody(QStringLiteral("/a.html"),
                     page("A", "<a id=link href=/b.html>b</a><a id=blank target=_blank href=/c.html>c</a>"
                               "<button id=open onclick=\"window.open('/c.html')\">o</button>"
                               "<a id=file href=file:///etc/passwd>f</a>"
                               "<a id=data href=\"data:text/html,<title>D</title>\">d</a>"
                               "<a id=qrc href=qrc:/images/x.png>q</a>"
                               "<a id=js href=\"javascript:document.title='J'\">j</a>"
                               "<a id=store href=itms-appss://apps.example/app/id1>s</a>"
                               "<a id=blankfile target=_blank href=file:///etc/passwd>bf</a>"));
    m_server.setBody(QStringLiteral("/b.html"), page("B", "<a id=link href=/c.html>c</a>"));
    m_server.setBody(QStringLiteral("/c.html"), page("C"));
    m_server.setBody(QStringLiteral("/frame.html"), page("F", "<iframe src=/inner.html></iframe>"));
    m_server.setBody(QStringLiteral("/inner.html"), page("I"));
    TestContentServer::Response held;
    held.body = page("Held");
    held.stall = true;
    m_server.setResponse(QStringLiteral("/held.html"), held);
    for (const auto& [path, target] :
         {std::pair{"/to-b", "/b.html"}, std::pair{"/to-file", "file:///etc/passwd"},
          std::pair{"/to-data", "data:text/html,<title>D</title>"},
          std::pair{"/to-store", "itms-appss://apps.example/app/id1"}}) {
        TestContentServer::Response redirect;
        redirect.status = 302;
        redirect.headers = {{"Location", target}};
        m_server.setResponse(QString::fromLatin1(path), redirect);
    }
}

void tst_WebView::init()
{
    m_delegate = std::make_unique<RecordingDelegate>();
    m_view = std::make_unique<WebView>(QRectF(0, 0, 375, 600));
    m_view->setDelegate(m_delegate.get());
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
}

void tst_WebView::cleanup()
{
    m_server.releaseStalled();
    m_view.reset();
    m_delegate.reset();
}

void tst_WebView::loadAndWait(const QUrl& url)
{
    const int before =
        m_delegate->count(QStringLiteral("finish")) + m_delegate->count(QStringLiteral("fail"));
    m_view->loadRequest(url);
    QTRY_COMPARE_WITH_TIMEOUT(m_delegate->count(QStringLiteral("finish")) +
                                  m_delegate->count(QStringLiteral("fail")),
                              before + 1, kLoadTimeout);
}

void tst_WebView::loadReportsStartAndFinishAndAsksFirst()
{
    const QUrl a = m_server.url(QStringLiteral("/a.html"));
    m_view->loadRequest(a);
    QVERIFY(m_delegate->events.isEmpty()); // never from inside the call
    QTRY_COMPARE_WITH_TIMEOUT(m_delegate->events, QStringList({"start", "finish"}), kLoadTimeout);
    QCOMPARE(m_delegate->asked.size(), 1);
    QCOMPARE(m_delegate->asked[0].url, a);
    QCOMPARE(m_delegate->asked[0].type, WebView::Other);
    QCOMPARE(m_view->url(), a);
    QVERIFY(!m_view->isLoading());
    QCOMPARE(evaluate(QStringLiteral("document.title")), QVariant(QStringLiteral("A")));
}

void tst_WebView::failedLoadReportsFailure()
{
    TestContentServer::Response drop;
    drop.drop = true;
    m_server.setResponse(QStringLiteral("/drop.html"), drop);
    for (const QUrl& url :
         {m_server.url(QStringLiteral("/drop.html")),
          QUrl(QStringLiteral("http://127.0.0.1:%1/x.html").arg(TestContentServer::closedPort()))}) {
        m_delegate->events.clear();
        loadAndWait(url);
        QCOMPARE(m_delegate->events, QStringList({"start", "fail"}));
        QVERIFY(!m_delegate->lastError.isEmpty());
        QVERIFY(!m_view->isLoading());
    }
}

void tst_WebView::everyNavigationGoesThroughThePolicy_data()
{
    QTest::addColumn<QString>("action"); // "click:<id>" or a script run in the page
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("allow");

    QTest::newRow("link") << "click:link"
                          << "/b.html" << int(WebView::LinkClicked) << true;
    QTest::newRow("link refused") << "click:link"
                                  << "/b.html" << int(WebView::LinkClicked) << false;
    QTest::newRow("target=_blank") << "click:blank"
                                   << "/c.html" << int(WebView::LinkClicked) << true;
    QTest::newRow("target=_blank refused") << "click:blank"
                                           << "/c.html" << int(WebView::LinkClicked) << false;
    QTest::newRow("window.open on click") << "click:open"
                                          << "/c.html" << int(WebView::LinkClicked) << true;
    QTest::newRow("window.open from script") << "window.open('/c.html')"
                                             << "/c.html" << int(WebView::Other) << true;
    QTest::newRow("window.open refused") << "window.open('/c.html')"
                                         << "/c.html" << int(WebView::Other) << false;
    // The engine reports every navigation a page starts itself as a link.
    QTest::newRow("location set by script") << "location.href='/b.html'"
                                            << "/b.html" << int(WebView::LinkClicked) << true;
}

void tst_WebView::everyNavigationGoesThroughThePolicy()
{
    QFETCH(QString, action);
    QFETCH(QString, target);
    QFETCH(int, type);
    QFETCH(bool, allow);
    const QUrl a = m_server.url(QStringLiteral("/a.html"));
    const QUrl targetUrl = m_server.url(target);
    loadAndWait(a);
    const int targetRequests = m_server.requestCount(target);
    m_delegate->events.clear();
    m_delegate->asked.clear();
    m_delegate->answer = [&](const QUrl& url) { return url != targetUrl || allow; };

    if (action.startsWith(QStringLiteral("click:")))
        click(action.mid(6));
    else
        m_view->evaluateJavaScript(action, this, {});
    QTRY_VERIFY_WITH_TIMEOUT(m_delegate->wasAsked(targetUrl), kLoadTimeout);
    QCOMPARE(int(m_delegate->typeAsked(targetUrl)), type);
    // A window a script opens on its own may come from any frame: it is not the page's own request.
    QCOMPARE(m_delegate->asked.constFirst().mainFrame, !action.startsWith(QStringLiteral("window.open")));

    if (allow) {
        QTRY_COMPARE_WITH_TIMEOUT(m_delegate->events, QStringList({"start", "finish"}), kLoadTimeout);
        QCOMPARE(m_view->url(), targetUrl); // a new window loads in this same view
        // Asked once: the new-window load that follows the answer is not put to the delegate again.
        QCOMPARE(m_delegate->asked.size(), 1);
    } else {
        // A refusal is final at once; a page that loads afterwards shows nothing of it came through.
        loadAndWait(a);
        QCOMPARE(m_delegate->events, QStringList({"start", "finish"}));
        QCOMPARE(m_server.requestCount(target), targetRequests);
    }
}

void tst_WebView::redirectsAreAskedAbout_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QUrl>("target");
    QTest::addColumn<bool>("loads");

    QTest::newRow("http") << "/to-b" << QUrl() << true;
    QTest::newRow("file") << "/to-file" << QUrl(QStringLiteral("file:///etc/passwd")) << false;
    QTest::newRow("data") << "/to-data" << QUrl(QStringLiteral("data:text/html,<title>D</title>")) << false;
    QTest::newRow("store") << "/to-store" << QUrl(QStringLiteral("itms-appss://apps.example/app/id1"))
                           << false;
}

void tst_WebView::redirectsAreAskedAbout()
{
    QFETCH(QString, path);
    QFETCH(QUrl, target);
    QFETCH(bool, loads);
    if (target.isEmpty())
        target = m_server.url(QStringLiteral("/b.html"));
    loadAndWait(m_server.url(path));
    QVERIFY(m_delegate->wasAsked(m_server.url(path)));
    if (loads) {
        QCOMPARE(m_delegate->typeAsked(target), WebView::Other);
        QCOMPARE(m_delegate->events, QStringList({"start", "finish"}));
        QCOMPARE(m_view->url(), target);
    } else {
        QCOMPARE(m_delegate->events, QStringList({"start", "fail"}));
        QVERIFY(m_view->url().scheme() != target.scheme());
        // The engine stops unsafe redirects (file:, data:) itself; one to a scheme it does not know
        // still reaches the delegate, once.
        if (target.scheme() == u"itms-appss")
            QCOMPARE(std::count_if(m_delegate->asked.begin(), m_delegate->asked.end(),
                                   [&](const RecordingDelegate::Ask& a) { return a.url == target; }),
                     1);
        QCOMPARE(evaluate(QStringLiteral("document.title")).toString() == u"D", false);
    }
}

void tst_WebView::refusedRedirectThenAllowed()
{
    // Refusing where a redirect leads fails that load; the same address allowed later loads normally.
    const QUrl b = m_server.url(QStringLiteral("/b.html"));
    bool allowB = false;
    m_delegate->answer = [&](const QUrl& url) { return url != b || allowB; };
    const int requests = m_server.requestCount(QStringLiteral("/b.html"));
    loadAndWait(m_server.url(QStringLiteral("/to-b")));
    QVERIFY(m_delegate->wasAsked(b));
    QCOMPARE(m_delegate->events, QStringList({"start", "fail"}));
    QCOMPARE(m_server.requestCount(QStringLiteral("/b.html")), requests);

    allowB = true;
    m_delegate->events.clear();
    loadAndWait(b);
    QCOMPARE(m_delegate->events, QStringList({"start", "finish"}));
    QCOMPARE(m_view->url(), b);
}

void tst_WebView::loadRightAfterARefusalReportsStartAndFinish()
{
    // A load begun while the engine is still ending a refused navigation: the engine itself reports
    // no start for it. Begun from inside the engine's report of the refused start, it always is.
    const QUrl a = m_server.url(QStringLiteral("/a.html"));
    const QUrl b = m_server.url(QStringLiteral("/b.html"));
    const QUrl c = m_server.url(QStringLiteral("/c.html"));
    loadAndWait(a);
    m_delegate->events.clear();
    const int requestsForB = m_server.requestCount(QStringLiteral("/b.html"));
    m_delegate->answer = [&](const QUrl& url) { return url != b; };
    PageLoadLog log(m_view.get());
    log.onEvent = [&](const PageLoadLog::Entry& entry) {
        if (entry.status == QWebEngineLoadingInfo::LoadStartedStatus && entry.url == b)
            m_view->loadRequest(c);
    };
    click(QStringLiteral("link"));
    QTRY_COMPARE_WITH_TIMEOUT(m_delegate->count(QStringLiteral("finish")), 1, kLoadTimeout);
    QCOMPARE(m_delegate->events, QStringList({"start", "finish"}));
    QCOMPARE(m_view->url(), c);
    QCOMPARE(m_server.requestCount(QStringLiteral("/b.html")), requestsForB);
}

void tst_WebView::framesAreAskedAbout()
{
    const QUrl frame = m_server.url(QStringLiteral("/frame.html"));
    const QUrl inner = m_server.url(QStringLiteral("/inner.html"));
    m_delegate->answer = [&](const QUrl& url) { return url != inner; };
    // The page's load ends after its frames have been asked about and refused.
    loadAndWait(frame);
    QVERIFY(m_delegate->wasAsked(inner));
    QCOMPARE(m_delegate->typeAsked(inner), WebView::Other);
    QCOMPARE(m_server.requestCount(QStringLiteral("/inner.html")), 0);
    // The delegate can tell the page's own loads from a frame's.
    for (const RecordingDelegate::Ask& ask : std::as_const(m_delegate->asked))
        QCOMPARE(ask.mainFrame, ask.url == frame);
    QVERIFY(m_view->isMainFrameRequest()); // outside an ask
    // Only the page itself reports loads.
    QCOMPARE(m_delegate->events, QStringList({"start", "finish"}));
}

void tst_WebView::refusedAddressesLoadNothing_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::newRow("file") << QUrl(QStringLiteral("file:///etc/passwd"));
    QTest::newRow("data") << QUrl(QStringLiteral("data:text/html,<title>D</title>"));
    QTest::newRow("javascript") << QUrl(QStringLiteral("javascript:document.title='J'"));
    QTest::newRow("javascript upper case") << QUrl(QStringLiteral("JavaScript:document.title='J'"));
    QTest::newRow("qrc") << QUrl(QStringLiteral("qrc:/images/back-norx.png"));
    QTest::newRow("about page") << QUrl(QStringLiteral("about:version"));
    QTest::newRow("chrome page") << QUrl(QStringLiteral("chrome://version"));
    QTest::newRow("view-source") << QUrl(QStringLiteral("view-source:http://127.0.0.1/"));
    QTest::newRow("store") << QUrl(QStringLiteral("itms-appss://apps.example/app/id1"));
    QTest::newRow("http without host") << QUrl(QStringLiteral("http:///a.html"));
}

void tst_WebView::refusedAddressesLoadNothing()
{
    QFETCH(QUrl, url);
    const QUrl a = m_server.url(QStringLiteral("/a.html"));
    loadAndWait(a);
    m_delegate->events.clear();
    m_view->loadRequest(url);
    // The delegate is told (it may want to hand the address elsewhere), as the page's own load, but
    // nothing loads.
    QTRY_VERIFY_WITH_TIMEOUT(m_delegate->wasAsked(url), kLoadTimeout);
    QVERIFY(m_delegate->asked.constLast().mainFrame);
    QCOMPARE(evaluate(QStringLiteral("document.title")), QVariant(QStringLiteral("A")));
    QCOMPARE(m_view->url(), a);
    QVERIFY(!m_view->isLoading());
    // A later load's end covers anything the refused address could have started.
    loadAndWait(m_server.url(QStringLiteral("/b.html")));
    QCOMPARE(m_delegate->events, QStringList({"start", "finish"}));
}

void tst_WebView::refusedLinksLoadNothing_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QUrl>("asked"); // an address the delegate hears of and refuses
    QTest::newRow("file") << "file" << QUrl();
    QTest::newRow("data") << "data" << QUrl();
    QTest::newRow("qrc") << "qrc" << QUrl(QStringLiteral("qrc:/images/x.png"));
    QTest::newRow("store") << "store" << QUrl(QStringLiteral("itms-appss://apps.example/app/id1"));
    QTest::newRow("file in new window") << "blankfile" << QUrl();
}

void tst_WebView::refusedLinksLoadNothing()
{
    QFETCH(QString, id);
    QFETCH(QUrl, asked);
    const QUrl a = m_server.url(QStringLiteral("/a.html"));
    const QUrl b = m_server.url(QStringLiteral("/b.html"));
    loadAndWait(a);
    m_delegate->events.clear();
    m_delegate->asked.clear();
    click(id);
    if (!asked.isEmpty())
        QTRY_VERIFY_WITH_TIMEOUT(m_delegate->wasAsked(asked), kLoadTimeout);
    // The engine handles the clicks in order: once the next link's page has loaded, whatever the first
    // click could have started has started before it.
    click(QStringLiteral("link"));
    QTRY_COMPARE_WITH_TIMEOUT(m_delegate->count(QStringLiteral("finish")), 1, kLoadTimeout);
    QCOMPARE(m_delegate->events, QStringList({"start", "finish"}));
    QCOMPARE(m_view->url(), b);
    for (const RecordingDelegate::Ask& ask : std::as_const(m_delegate->asked))
        QVERIFY2(ask.url == b || ask.url == asked, qPrintable(ask.url.toString()));
}

void tst_WebView::htmlStringLoadsWithItsBase()
{
    m_view->loadHTMLString(QStringLiteral("<title>H</title><a id=link href=b.html>b</a>"), QUrl());
    QTRY_COMPARE_WITH_TIMEOUT(m_delegate->events, QStringList({"start", "finish"}), kLoadTimeout);
    QCOMPARE(m_delegate->asked.size(), 1);
    QCOMPARE(m_delegate->asked[0].url, QUrl(QStringLiteral("about:blank")));
    QCOMPARE(m_delegate->asked[0].type, WebView::Other);
    QCOMPARE(m_view->url(), QUrl(QStringLiteral("about:blank")));
    QCOMPARE(evaluate(QStringLiteral("document.title")), QVariant(QStringLiteral("H")));

    // With a base address, relative links resolve against it.
    m_delegate->events.clear();
    m_delegate->asked.clear();
    const QUrl base = m_server.url(QStringLiteral("/"));
    m_view->loadHTMLString(QStringLiteral("<title>H2</title><a id=link href=b.html>b</a>"), base);
    QTRY_COMPARE_WITH_TIMEOUT(m_delegate->events, QStringList({"start", "finish"}), kLoadTimeout);
    QCOMPARE(m_delegate->asked[0].url, base);
    QCOMPARE(m_view->url(), base);
    m_delegate->events.clear();
    click(QStringLiteral("link"));
    QTRY_COMPARE_WITH_TIMEOUT(m_delegate->events, QStringList({"start", "finish"}), kLoadTimeout);
    QCOMPARE(m_view->url(), m_server.url(QStringLiteral("/b.html")));
}

void tst_WebView::htmlStringWithForeignBaseLoadsNothing()
{
    loadAndWait(m_server.url(QStringLiteral("/a.html")));
    m_delegate->events.clear();
    m_view->loadHTMLString(QStringLiteral("<title>X</title>"), QUrl(QStringLiteral("file:///etc/")));
    m_view->loadHTMLString(QStringLiteral("<title>X</title>"), QUrl(QStringLiteral("qrc:/")));
    QCOMPARE(evaluate(QStringLiteral("document.title")), QVariant(QStringLiteral("A")));
    loadAndWait(m_server.url(QStringLiteral("/b.html")));
    QCOMPARE(m_delegate->events, QStringList({"start", "finish"}));
}

void tst_WebView::historyBackAndReload()
{
    const QUrl a = m_server.url(QStringLiteral("/a.html"));
    loadAndWait(a);
    QVERIFY(!m_view->canGoBack());
    m_delegate->events.clear();
    m_view->goBack(); // nothing to go back to
    QCOMPARE(evaluate(QStringLiteral("document.title")), QVariant(QStringLiteral("A")));
    QVERIFY(m_delegate->events.isEmpty());

    click(QStringLiteral("link"));
    QTRY_COMPARE_WITH_TIMEOUT(m_delegate->count(QStringLiteral("finish")), 1, kLoadTimeout);
    QVERIFY(m_view->canGoBack());
    m_delegate->asked.clear();
    m_view->goBack();
    QTRY_COMPARE_WITH_TIMEOUT(m_delegate->count(QStringLiteral("finish")), 2, kLoadTimeout);
    QCOMPARE(m_view->url(), a);
    QCOMPARE(m_delegate->typeAsked(a), WebView::BackForward);

    const int requests = m_server.requestCount(QStringLiteral("/a.html"));
    m_delegate->asked.clear();
    m_view->reload();
    QTRY_COMPARE_WITH_TIMEOUT(m_delegate->count(QStringLiteral("finish")), 3, kLoadTimeout);
    QCOMPARE(m_delegate->typeAsked(a), WebView::Reload);
    QCOMPARE(m_server.requestCount(QStringLiteral("/a.html")), requests + 1);
}

void tst_WebView::scriptAnswers()
{
    loadAndWait(m_server.url(QStringLiteral("/a.html")));
    QCOMPARE(evaluate(QStringLiteral("document.title")), QVariant(QStringLiteral("A")));
    QCOMPARE(evaluate(QStringLiteral("window.location.href")),
             QVariant(m_server.url(QStringLiteral("/a.html")).toString()));
    // Without a context the answer comes as long as the view lives.
    bool answered = false;
    m_view->evaluateJavaScript(QStringLiteral("1 + 1"), nullptr,
                               [&](const QVariant& v) { answered = v.toInt() == 2; });
    QTRY_VERIFY_WITH_TIMEOUT(answered, kLoadTimeout);
}

void tst_WebView::scriptAnswerDroppedWhenContextGone()
{
    loadAndWait(m_server.url(QStringLiteral("/a.html")));
    auto context = std::make_unique<QObject>();
    bool called = false;
    m_view->evaluateJavaScript(QStringLiteral("document.title"), context.get(),
                               [&](const QVariant&) { called = true; });
    context.reset();
    // Answers come in order: once a later one is in, the first one has been handled (dropped).
    QCOMPARE(evaluate(QStringLiteral("document.title")), QVariant(QStringLiteral("A")));
    QVERIFY(!called);
}

void tst_WebView::scriptAnswerDroppedWhenViewGone()
{
    loadAndWait(m_server.url(QStringLiteral("/a.html")));
    bool called = false;
    m_view->evaluateJavaScript(QStringLiteral("document.title"), this,
                               [&](const QVariant&) { called = true; });
    m_view->evaluateJavaScript(QStringLiteral("document.title"), nullptr,
                               [&](const QVariant&) { called = true; });
    m_view.reset();
    QVERIFY(!called);
    // Let the engine deliver whatever it still had; a fresh view's answer shows it has run.
    init();
    loadAndWait(m_server.url(QStringLiteral("/b.html")));
    QCOMPARE(evaluate(QStringLiteral("document.title")), QVariant(QStringLiteral("B")));
    QVERIFY(!called);
}

void tst_WebView::delegateChangedMidLoadHearsTheRest()
{
    // The page is held by the server: its load has started and cannot finish until released.
    RecordingDelegate second;
    m_view->loadRequest(m_server.url(QStringLiteral("/held.html")));
    QTRY_COMPARE_WITH_TIMEOUT(m_server.stalledCount(), 1, kLoadTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(m_delegate->events, QStringList({"start"}), kLoadTimeout);
    m_view->setDelegate(nullptr);
    QVERIFY(!m_view->delegate());
    m_view->setDelegate(&second);
    m_server.releaseStalled();
    // The finish is the load's last event: once the new delegate has it, the old one has heard all it
    // ever will.
    QTRY_COMPARE_WITH_TIMEOUT(second.count(QStringLiteral("finish")), 1, kLoadTimeout);
    QCOMPARE(second.events, QStringList({"finish"}));
    QCOMPARE(m_delegate->events, QStringList({"start"}));
    m_view->setDelegate(nullptr);
}

void tst_WebView::eventsQueuedForTheOldDelegateAreDropped()
{
    // Connected after the view's own connection to the engine page: when it runs, the view has queued
    // "start" for the first delegate, and that call has not run yet.
    RecordingDelegate second;
    PageLoadLog log(m_view.get());
    log.onEvent = [&](const PageLoadLog::Entry& entry) {
        if (entry.status == QWebEngineLoadingInfo::LoadStartedStatus &&
            m_view->delegate() == m_delegate.get())
            m_view->setDelegate(&second);
    };
    m_view->loadRequest(m_server.url(QStringLiteral("/a.html")));
    QTRY_COMPARE_WITH_TIMEOUT(second.count(QStringLiteral("finish")), 1, kLoadTimeout);
    QCOMPARE(log.summary(), QStringList({"start /a.html", "finish /a.html"}));
    // The queued start was meant for the first delegate: neither it nor the new one hears it.
    QCOMPARE(second.events, QStringList({"finish"}));
    QVERIFY(m_delegate->events.isEmpty());
    m_view->setDelegate(nullptr);
}

void tst_WebView::delegateDetachedInItsOwnAnswerHearsNothing()
{
    loadAndWait(m_server.url(QStringLiteral("/a.html")));
    m_delegate->events.clear();
    RecordingDelegate second;
    PageLoadLog log(m_view.get());
    m_delegate->answer = [this](const QUrl&) {
        m_view->setDelegate(nullptr); // allowed, then gone before the load starts
        return true;
    };
    click(QStringLiteral("link"));
    // The link's load ended, as the engine reports it; no delegate was attached to hear it.
    QVERIFY(log.waitForEnds(1));
    QCOMPARE(log.summary(), QStringList({"start /b.html", "finish /b.html"}));
    QCOMPARE(m_view->url(), m_server.url(QStringLiteral("/b.html")));

    // A delegate attached afterwards hears only its own load.
    m_view->setDelegate(&second);
    m_view->loadRequest(m_server.url(QStringLiteral("/c.html")));
    QTRY_COMPARE_WITH_TIMEOUT(second.count(QStringLiteral("finish")), 1, kLoadTimeout);
    QCOMPARE(second.events, QStringList({"start", "finish"}));
    QCOMPARE(second.asked.size(), 1);
    QCOMPARE(second.asked[0].url, m_server.url(QStringLiteral("/c.html")));
    QVERIFY(m_delegate->events.isEmpty());
    m_view->setDelegate(nullptr);
}

void tst_WebView::destroyedDelegateDetachesItself()
{
    // Destroyed while the load's start is queued for it, and the page held so the rest of the load
    // comes after: nothing may reach the destroyed delegate (the sanitizer build would see it).
    auto gone = std::make_unique<RecordingDelegate>();
    m_view->setDelegate(gone.get());
    PageLoadLog log(m_view.get());
    log.onEvent = [&](const PageLoadLog::Entry& entry) {
        if (entry.status == QWebEngineLoadingInfo::LoadStartedStatus)
            gone.reset();
    };
    const QUrl held = m_server.url(QStringLiteral("/held.html"));
    m_view->loadRequest(held);
    QTRY_COMPARE_WITH_TIMEOUT(m_server.stalledCount(), 1, kLoadTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(!gone, kLoadTimeout);
    QVERIFY(!m_view->delegate());
    m_server.releaseStalled();
    QVERIFY(log.waitForEnds(1));
    QCOMPARE(log.summary(), QStringList({"start /held.html", "finish /held.html"}));
    // The view's own queued calls for the load have run by the time a script answer arrives.
    QCOMPARE(evaluate(QStringLiteral("document.title")), QVariant(QStringLiteral("Held")));
    QCOMPARE(m_view->url(), held);
    QVERIFY(!m_view->isLoading());
}

void tst_WebView::profileIsLockedDown()
{
    QWebEngineProfile* profile = WebProfile::shared();
    QCOMPARE(m_view->findChild<QWebEngineView*>()->page()->profile(), profile);
    QVERIFY(profile->isOffTheRecord());
    QWebEngineSettings* settings = profile->settings();
    QVERIFY(!settings->testAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls));
    QVERIFY(!settings->testAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls));
    QCOMPARE(settings->unknownUrlSchemePolicy(), QWebEngineSettings::DisallowUnknownUrlSchemes);
}

void tst_WebView::pagesGetNoPermissionsNoDialogsNoLogInsNoDownloads()
{
    // Dialogs would stop the page (and the test) in a nested loop; the page runs on with "no".
    m_server.setBody(QStringLiteral("/dialogs.html"),
                     page("before", "<script>alert('x'); var c = confirm('y'); var p = prompt('z', 'd');"
                                    "document.title = 'after ' + c + ' ' + p;</script>"));
    loadAndWait(m_server.url(QStringLiteral("/dialogs.html")));
    QCOMPARE(evaluate(QStringLiteral("document.title")), QVariant(QStringLiteral("after false null")));

    m_server.setBody(QStringLiteral("/ask.html"),
                     page("ask", "<script>navigator.geolocation.getCurrentPosition("
                                 "function(){ document.title = 'granted'; },"
                                 "function(e){ document.title = 'denied ' + e.code; });</script>"));
    loadAndWait(m_server.url(QStringLiteral("/ask.html")));
    QTRY_COMPARE_WITH_TIMEOUT(evaluate(QStringLiteral("document.title")),
                              QVariant(QStringLiteral("denied 1")), kLoadTimeout);

    // An HTTP log-in is refused without asking anyone: the page shows the server's refusal.
    TestContentServer::Response login;
    login.status = 401;
    login.body = page("refused");
    login.headers = {{"WWW-Authenticate", "Basic realm=\"x\""}};
    m_server.setResponse(QStringLiteral("/login.html"), login);
    int credentialsAsked = 0;
    auto asking = connect(m_view->findChild<QWebEngineView*>()->page(),
                          &QWebEnginePage::authenticationRequired, this, [&] { ++credentialsAsked; });
    loadAndWait(m_server.url(QStringLiteral("/login.html")));
    disconnect(asking);
    QCOMPARE(credentialsAsked, 1);
    QCOMPARE(evaluate(QStringLiteral("document.title")), QVariant(QStringLiteral("refused")));

    TestContentServer::Response file;
    file.body = "secret";
    file.contentType = "application/octet-stream";
    file.headers = {{"Content-Disposition", "attachment; filename=x.bin"}};
    m_server.setResponse(QStringLiteral("/x.bin"), file);
    QPointer<QWebEngineDownloadRequest> download;
    auto connection = connect(WebProfile::shared(), &QWebEngineProfile::downloadRequested, this,
                              [&](QWebEngineDownloadRequest* request) { download = request; });
    m_view->loadRequest(m_server.url(QStringLiteral("/x.bin")));
    QTRY_VERIFY_WITH_TIMEOUT(download, kLoadTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(download->state(), QWebEngineDownloadRequest::DownloadCancelled, kLoadTimeout);
    disconnect(connection);
}

void tst_WebView::picturesCannotBeDraggedOutOfAPage()
{
    // The page's own drag handler still hears the drag; only the drag itself is refused.
    m_server.setBody(QStringLiteral("/drag.html"),
                     page("drag", "<img src='data:image/gif;base64,R0lGODlhAQABAAAAACw='>"
                                  "<script>document.addEventListener('dragstart',"
                                  " function () { document.title = 'heard'; });</script>"));
    loadAndWait(m_server.url(QStringLiteral("/drag.html")));
    const QString drag =
        QStringLiteral("(function () { var e = new DragEvent('dragstart', {cancelable: true, bubbles: true});"
                       " document.querySelector('img').dispatchEvent(e); return e.defaultPrevented + ' ' + "
                       "document.title; })()");
    QCOMPARE(evaluate(drag), QVariant(QStringLiteral("true heard")));
}

// A page taller than the view scrolls without a desktop scroll bar: the page has the view's whole
// width, and the view's right edge shows the page, not a bar.
void tst_WebView::tallPagesShowNoScrollBar()
{
    m_server.setBody(QStringLiteral("/tall.html"),
                     page("tall", "<style>html, body { margin: 0; background: rgb(255, 255, 255); }</style>"
                                  "<div style='height: 5000px'></div>"));
    loadAndWait(m_server.url(QStringLiteral("/tall.html")));
    QCOMPARE(evaluate(QStringLiteral("document.documentElement.scrollHeight > window.innerHeight")),
             QVariant(true));
    const QVariant barWidth =
        evaluate(QStringLiteral("window.innerWidth - document.documentElement.clientWidth"));
    QVERIFY(barWidth.isValid());
    QCOMPARE(barWidth.toInt(), 0);
}

QTEST_MAIN(tst_WebView)
#include "tst_webview.moc"
