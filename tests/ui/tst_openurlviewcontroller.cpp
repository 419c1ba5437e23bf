// The in-app browser on a real navigation stack in a window, against pages on a loopback server.
#include "ui/OpenUrlViewController.h"
#include "ui/ToastView.h"

#include "platform/core/DeviceProfile.h"
#include "platform/core/SystemOpener.h"
#include "platform/view/AlertController.h"
#include "platform/view/ImageButton.h"
#include "platform/view/Label.h"
#include "platform/view/Spinner.h"
#include "platform/view/View.h"
#include "platform/view/Window.h"
#include "platform/web/WebView.h"
#include "ui/NavigationControllerPro.h"
#include "ui/PortraitViewController.h"

#include "PageLoadLog.h"
#include "ScreenTestFixture.h"
#include "TestContentServer.h"
#include "WebTestHelpers.h"

#include <QTest>
#include <QWebEngineLoadingInfo>

#include <memory>

namespace {

using WebTest::kLoadTimeout;
using WebTest::pageWithHead;

// The untranslated loading text the browser looks up in the string table; tests that set no table
// entry for it expect the title label to show this text unchanged.
const QString kLoading = QStringLiteral("加载中...");
// A store-scheme address: the tests expect the browser to hand kStorePage, with the same host,
// path and query over https, to the system instead of loading this address itself.
const QString kStoreLink = QStringLiteral("itms-appss://apps.example/app/id1?mt=8");
// The store's own web page for kStoreLink.
const QUrl kStorePage(QStringLiteral("https://apps.example/app/id1?mt=8"));
// A mail address with a query part; the tests expect it to reach the system opener as
// QUrl(kMailLink), unchanged.
const QString kMailLink = QStringLiteral("mailto:someone@example.invalid?subject=Hello");

// Short alias so the server bodies below read as page(head, body); leaving out the body gives a
// page that has only the head.
QByteArray page(const QByteArray& head, const QByteArray& body = {})
{
    return pageWithHead(head, body);
}

// The same 375 by 667 point screen, at twice that in pixels, on every row, so only the system
// version differs; buildsItsScreen derives its expected web view heights from the 667.
DeviceProfile profileWithSystem(const QString& version)
{
    return DeviceProfile(QSize(375, 667), QSize(750, 1334), version);
}

// The browser, writing down what its web view tells and asks it, in order.
class RecordingBrowser : public OpenUrlViewController
{
public:
    // One entry per load callback, in arrival order: "start", "finish" or "fail". Tests compare
    // the whole list, which checks both the order and that no extra load was reported.
    QStringList heard;
    // Every URL the web view asked about, recorded before the base class decides, so addresses
    // that are refused are listed too.
    QList<QUrl> asked;

    // Records the URL and then defers to the base class, whose answer still decides whether the
    // load goes ahead.
    bool webViewShouldStartLoadWithRequestNavigationType(WebView* webView, const QUrl& url,
                                                         WebView::NavigationType type) override
    {
        asked.append(url);
        return OpenUrlViewController::webViewShouldStartLoadWithRequestNavigationType(webView, url, type);
    }
    void webViewDidStartLoad(WebView* webView) override
    {
        // Each callback is logged before it is forwarded, so the entry is in place by the time the
        // base class reacts.
        heard << QStringLiteral("start");
        OpenUrlViewController::webViewDidStartLoad(webView);
    }
    void webViewDidFinishLoad(WebView* webView) override
    {
        heard << QStringLiteral("finish");
        OpenUrlViewController::webViewDidFinishLoad(webView);
    }
    void webViewDidFailLoadWithError(WebView* webView, const QString& error) override
    {
        heard << QStringLiteral("fail");
        OpenUrlViewController::webViewDidFailLoadWithError(webView, error);
    }
    // Counts finished and failed loads together, so it rises by one for each load that ends either
    // way. Example: heard {"start", "finish", "start", "fail"} gives 2.
    int ends() const
    {
        return int(heard.count(QStringLiteral("finish")) + heard.count(QStringLiteral("fail")));
    }
};

} // namespace

// Each test gets a fresh window and navigation stack from init, while all tests share one content
// server set up once in initTestCase.
class tst_OpenUrlViewController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void buildsItsScreen_data();
    void buildsItsScreen();
    void titleFollowsTheLoads();
    void titleAfterLoad_data();
    void titleAfterLoad();
    void failedLoadStopsSpinnerKeepsAddress_data();
    void failedLoadStopsSpinnerKeepsAddress();
    void menuEntries_data();
    void menuEntries();
    void menuReloadsAndCancels();
    void menuReloadsWhileLoading();
    void menuBackDoesNothingOnFirstPage();
    void menuGoesBackAfterLink();
    void menuOpensCurrentPageInSystemBrowser();
    void menuSaysWhenThereIsNoBrowser();
    void systemBrowserAnswerAfterPopIsDropped();
    void refusedAddressesLoadNothing_data();
    void refusedAddressesLoadNothing();
    void storeAndMailLinksGoToTheSystem_data();
    void storeAndMailLinksGoToTheSystem();
    void firstAddressHandedOutStopsWaiting_data();
    void firstAddressHandedOutStopsWaiting();
    void framesCannotSendTheUserAway();
    void popsItselfWhenUncovered();
    void backButtonPopsAndDetaches();
    void staysPortrait();

private:
    // Pushes a new RecordingBrowser for the address and advances the test clock by one transition,
    // so the push has finished on return; it does not wait for any load.
    RecordingBrowser* open(const QString& address);
    // Polls the title label until it matches or kLoadTimeout runs out; fails at once if the
    // browser is gone or has no title label.
    void waitForTitle(const QString& title);
    // Waits until the browser has heard `count` loads end (finish or fail) in all.
    void waitForEnds(int count);
    // Loads `url` in the browser's web view and waits for its end: a barrier for everything the page
    // could have started before.
    void loadAndWait(const QUrl& url);
    // Both helpers act on the current browser's webview1, so they are only usable after open.
    void click(const QString& id) { QVERIFY(WebTest::click(m_browser->webview1, id)); }
    QVariant evaluate(const QString& script) { return WebTest::evaluate(m_browser->webview1, script); }
    void roundTrip();

    // Shared by every test; the bodies are set once in initTestCase, except titled.html, which
    // titleAfterLoad replaces for each row.
    TestContentServer m_server;
    // Recreated in init and destroyed in cleanup, taking the window and everything on it with it.
    std::unique_ptr<ScreenTestFixture> m_screen;
    QPointer<NavigationControllerPro> m_nav;
    QPointer<ViewController> m_root;
    // Guarded pointers, so a test can wait for the browser to be deleted after it pops:
    // QTRY_VERIFY(!m_browser) turns true only once the object is gone.
    QPointer<RecordingBrowser> m_browser;
};

void tst_OpenUrlViewController::initTestCase()
{
    // The menu and link tests start from a.html. They pick an element by id: a plain link to b, a
    // stalling link, the store link in lower and upper case, a button that opens the store link in
    // a new window, and a mail link.
    m_server.setBody(
        QStringLiteral("/a.html"),
        page("<title>A</title>", "<a id=link href=/b.html>b</a><a id=slow href=/slow.html>s</a>"
                                 "<a id=store href=" +
                                     kStoreLink.toUtf8() +
                                     ">store</a>"
                                     "<a id=storeupper href=ITMS-APPSS://apps.example/app/id2>S</a>"
                                     "<button id=storewindow onclick=\"window.open('" +
                                     kStoreLink.toUtf8() +
                                     "')\">w</button>"
                                     "<a id=mail href=\"" +
                                     kMailLink.toUtf8() + "\">m</a>"));
    m_server.setBody(QStringLiteral("/b.html"), page("<title>B</title>"));
    // Hidden frames that point at the store and at a mail address, follow a redirect to the store, or
    // open windows for both from their script.
    m_server.setBody(QStringLiteral("/frames.html"),
                     page("<title>Frames</title>", "<iframe hidden src=\"" + kStoreLink.toUtf8() +
                                                       "\"></iframe><iframe hidden src=\"" +
                                                       kMailLink.toUtf8() +
                                                       "\"></iframe><iframe hidden src=/to-store></iframe>"
                                                       "<iframe hidden src=/popups.html></iframe>"));
    // Opens two windows from script as soon as it runs; frames.html loads it only as a hidden
    // frame.
    m_server.setBody(QStringLiteral("/popups.html"),
                     page("<title>Popups</title>", "<script>window.open('" + kStoreLink.toUtf8() +
                                                       "'); window.open('" + kMailLink.toUtf8() +
                                                       "');</script>"));
    // slow.html is held by the server until releaseStalled, so tests can check the browser in the
    // middle of a load. Its "again" link goes to the same path with a query and is held as well.
    TestContentServer::Response slow;
    slow.body = page("<title>Slow</title>", "<a id=again href=/slow.html?again>again</a>");
    slow.stall = true;
    m_server.setResponse(QStringLiteral("/slow.html"), slow);
    // Answers with a 302 to the store link, so the store address arrives through a redirect rather
    // than a navigation the page starts.
    TestContentServer::Response toStore;
    toStore.status = 302;
    toStore.headers = {{"Location", kStoreLink.toUtf8()}};
    m_server.setResponse(QStringLiteral("/to-store"), toStore);
    // The connection is dropped instead of answered, which the browser reports as a failed load
    // rather than a finished one.
    TestContentServer::Response drop;
    drop.drop = true;
    m_server.setResponse(QStringLiteral("/drop.html"), drop);
}

void tst_OpenUrlViewController::init()
{
    // A fresh fixture each time; the portrait root sits at the bottom of the stack, and the wait
    // makes sure the window is shown before a test pushes a browser.
    m_screen = std::make_unique<ScreenTestFixture>();
    m_root = new PortraitViewController;
    m_nav = new NavigationControllerPro(m_root);
    m_screen->window()->setRootViewController(m_nav);
    QVERIFY(m_screen->waitForWindow());
}

void tst_OpenUrlViewController::cleanup()
{
    // Lets any held slow.html response finish before the window and its browser are destroyed, so
    // no request is still held when the next test starts.
    m_server.releaseStalled();
    m_screen.reset();
}

RecordingBrowser* tst_OpenUrlViewController::open(const QString& address)
{
    m_browser = new RecordingBrowser;
    // Set before the push, so the address is in place when the browser goes on screen and starts
    // its first load.
    m_browser->requestUrl = address;
    m_nav->pushViewControllerAnimated(m_browser, true);
    // One transition's worth of time finishes the animated push, so the browser is the top
    // controller when open returns.
    m_screen->clock().advance(ViewController::kTransitionSeconds);
    return m_browser;
}

void tst_OpenUrlViewController::waitForTitle(const QString& title)
{
    QVERIFY(m_browser && m_browser->nTitle);
    QTRY_COMPARE_WITH_TIMEOUT(m_browser->nTitle->text(), title, kLoadTimeout);
}

void tst_OpenUrlViewController::waitForEnds(int count)
{
    QVERIFY(m_browser);
    QTRY_COMPARE_WITH_TIMEOUT(m_browser->ends(), count, kLoadTimeout);
}

void tst_OpenUrlViewController::loadAndWait(const QUrl& url)
{
    // Counts from the current total, so earlier loads don't matter: with 1 end so far it waits for
    // 2.
    const int before = m_browser->ends();
    m_browser->webview1->loadRequest(url);
    waitForEnds(before + 1);
}

// Script answers come in order: once this answer is in, the answers to every script sent before it
// have been handled.
void tst_OpenUrlViewController::roundTrip()
{
    // Any valid answer to "0" will do; processEvents then lets the handlers queued for earlier
    // answers run before the caller checks their effects.
    QVERIFY(evaluate(QStringLiteral("0")).isValid());
    QCoreApplication::processEvents();
}

void tst_OpenUrlViewController::buildsItsScreen_data()
{
    QTest::addColumn<QString>("system");
    QTest::addColumn<qreal>("webHeight");
    // Expected web view height per system version: 667 - 44 = 623 on 6.1, and 667 - 64 = 603 on
    // 7.0 and 8.0.
    QTest::newRow("6.1: bars above the view") << "6.1" << qreal(667 - 44);
    QTest::newRow("7.0: view under the bars") << "7.0" << qreal(667 - 64);
    QTest::newRow("8.0") << "8.0" << qreal(667 - 64);
}

void tst_OpenUrlViewController::buildsItsScreen()
{
    QFETCH(QString, system);
    QFETCH(qreal, webHeight);
    m_screen->setDevice(profileWithSystem(system));
    // Maps the loading text to "Loading", so the title check below proves the text is looked up
    // rather than shown raw.
    m_screen->setStringTable({{kLoading, QStringLiteral("Loading")}});
    // slow.html keeps the load open, so the screen is checked before any finish can change the
    // title or the spinner.
    OpenUrlViewController* browser = open(m_server.url(QStringLiteral("/slow.html")).toString());

    // The tests expect inc to be 1 after the first push; popsItselfWhenUncovered expects 2 once
    // the browser is uncovered.
    QCOMPARE(browser->inc, 1);
    QCOMPARE(m_nav->topViewController(), browser);
    // Title from the string table, kept with tag 10 in the bar.
    QVERIFY(browser->nTitle);
    QCOMPARE(browser->navigationItem().titleView(), browser->nTitle.data());
    QCOMPARE(View::tag(browser->nTitle), 10);
    QCOMPARE(browser->nTitle->text(), QStringLiteral("Loading"));
    QCOMPARE(browser->nTitle->textFormat(), Qt::PlainText);

    // The web view spans the full width from the top, with the height taken from the data row.
    QCOMPARE(View::frame(browser->webview1), QRectF(0, 0, 375, webHeight));
    QVERIFY(browser->dd);
    QCOMPARE(browser->dd->style(), Spinner::Gray);
    QCOMPARE(View::frame(browser->dd).size(), QSizeF(50, 50));
    // Allows up to half a point of difference on each axis; for example, a 623-high view has its
    // centre at y = 311.5.
    const QPointF offset = View::center(browser->dd) - View::center(browser->webview1);
    QVERIFY(qAbs(offset.x()) <= 0.5 && qAbs(offset.y()) <= 0.5); // centred to the nearest pixel
    // A later index among the parent's children means it is drawn above the web view.
    QVERIFY(browser->dd->parentWidget()->children().indexOf(browser->dd) >
            browser->dd->parentWidget()->children().indexOf(browser->webview1)); // above the page

    auto* back = qobject_cast<ImageButton*>(browser->navigationItem().leftBarButtonItem());
    auto* menu = qobject_cast<ImageButton*>(browser->navigationItem().rightBarButtonItem());
    QVERIFY(back && menu);
    QCOMPARE(View::frame(menu).size(), QSizeF(24, 24));
    QVERIFY(!menu->backgroundImage(ImageButton::Normal).isNull());
    QVERIFY(!menu->backgroundImage(ImageButton::Highlighted).isNull());
    // Emitting the signal stands in for a tap; the menu is cancelled again so no alert stays
    // current.
    emit menu->touchUpInside();
    QVERIFY(AlertController::current());
    AlertController::current()->cancel();
}

void tst_OpenUrlViewController::titleFollowsTheLoads()
{
    const QString address = m_server.url(QStringLiteral("/slow.html")).toString();
    RecordingBrowser* browser = open(address);
    // Nothing has been reported yet: the looked-up loading text, no spinner.
    QCOMPARE(browser->nTitle->text(), kLoading);
    QVERIFY(!browser->dd->isAnimating());

    // While the page is held: the address the browser was opened with, spinner turning.
    QTRY_COMPARE_WITH_TIMEOUT(m_server.stalledCount(), 1, kLoadTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(browser->heard, QStringList({"start"}), kLoadTimeout);
    QCOMPARE(browser->nTitle->text(), address);
    QVERIFY(browser->dd->isAnimating());
    QVERIFY(browser->dd->isVisible());
    m_server.releaseStalled();
    waitForEnds(1);
    waitForTitle(QStringLiteral("Slow"));
    QVERIFY(!browser->dd->isAnimating());
    QVERIFY(!browser->dd->isVisible());

    // A link followed inside the page shows the opened address again while it loads, not its own.
    click(QStringLiteral("again"));
    QTRY_COMPARE_WITH_TIMEOUT(m_server.stalledCount(), 1, kLoadTimeout);
    // heard keeps growing across loads, so the link's load appears as a second "start" after the
    // first finish.
    QTRY_COMPARE_WITH_TIMEOUT(browser->heard, QStringList({"start", "finish", "start"}), kLoadTimeout);
    QVERIFY(browser->dd->isAnimating());
    QCOMPARE(browser->nTitle->text(), address);
    m_server.releaseStalled();
    waitForEnds(2);
    waitForTitle(QStringLiteral("Slow"));
    // The URL gained "?again", which shows the link's load finished, although the title showed the
    // opened address while it ran.
    QCOMPARE(browser->webview1->url(), QUrl(address + QStringLiteral("?again")));
}

void tst_OpenUrlViewController::titleAfterLoad_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QString>("title");
    QTest::newRow("title") << QByteArray("<title>Page title</title>") << "Page title";
    // Both a blank title and a missing title give an empty label, not the loading text or the
    // address.
    QTest::newRow("empty title") << QByteArray("<title></title>") << "";
    QTest::newRow("no title") << QByteArray("<meta charset=utf-8>") << "";
    // The page decodes the entities, and the label shows the result as plain text, matching the
    // PlainText format checked in buildsItsScreen.
    QTest::newRow("markup stays text")
        << QByteArray("<title>&lt;b&gt;bold&lt;/b&gt;</title>") << "<b>bold</b>";
    // The bytes are the UTF-8 form of the expected string; the charset meta makes the page decode
    // them that way.
    QTest::newRow("chinese") << QByteArray("<meta charset=utf-8><title>\xe5\x9b\xbe\xe9\x9b\x86</title>")
                             << QStringLiteral("图集");
}

void tst_OpenUrlViewController::titleAfterLoad()
{
    QFETCH(QByteArray, head);
    QFETCH(QString, title);
    // The same path is reused with this row's head, so each row loads fresh content.
    m_server.setBody(QStringLiteral("/titled.html"), page(head, "text"));
    RecordingBrowser* browser = open(m_server.url(QStringLiteral("/titled.html")).toString());
    waitForEnds(1);
    QCOMPARE(browser->heard, QStringList({"start", "finish"}));
    // The spinner stops with the finish; the title comes with the page's answer to a script after it.
    QVERIFY(!browser->dd->isAnimating());
    // The title arrives as a script answer, so without this round trip the comparison could run
    // before that answer is handled.
    roundTrip();
    QCOMPARE(browser->nTitle->text(), title);
}

void tst_OpenUrlViewController::failedLoadStopsSpinnerKeepsAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("dropped connection") << m_server.url(QStringLiteral("/drop.html")).toString();
    // closedPort gives a port with nothing listening, so the connection is refused and no response
    // ever arrives.
    QTest::newRow("refused port")
        << QStringLiteral("http://127.0.0.1:%1/x.html").arg(TestContentServer::closedPort());
}

void tst_OpenUrlViewController::failedLoadStopsSpinnerKeepsAddress()
{
    QFETCH(QString, address);
    RecordingBrowser* browser = open(address);
    waitForEnds(1);
    QCOMPARE(browser->heard, QStringList({"start", "fail"}));
    // After a failure the title keeps the opened address instead of going back to the loading
    // text.
    QCOMPARE(browser->nTitle->text(), address);
    QVERIFY(!browser->dd->isAnimating());
    QVERIFY(!browser->dd->isVisible());
}

void tst_OpenUrlViewController::menuEntries_data()
{
    QTest::addColumn<QString>("system");
    // Both system versions are expected to show the same action-sheet menu with the same entries.
    QTest::newRow("action sheet (7.1)") << "7.1";
    QTest::newRow("alert controller (8.0)") << "8.0";
}

void tst_OpenUrlViewController::menuEntries()
{
    QFETCH(QString, system);
    m_screen->setDevice(profileWithSystem(system));
    OpenUrlViewController* browser = open(m_server.url(QStringLiteral("/a.html")).toString());
    waitForTitle(QStringLiteral("A"));
    // Calls the menu button's handler directly, which buildsItsScreen shows opens the menu.
    browser->funButtonClick();
    AlertController* menu = AlertController::current();
    QVERIFY(menu);
    QCOMPARE(menu->style(), AlertController::Style::ActionSheet);
    QVERIFY(menu->title().isEmpty());
    // The third entry names no browser: the desktop's own one opens.
    QCOMPARE(menu->buttonTitles(), QStringList({"刷新", "后退", "用浏览器打开", "取消"}));
    QCOMPARE(menu->cancelButtonIndex(), 3);
    menu->cancel();

    // Every entry is looked up in the string table.
    m_screen->setStringTable({{QStringLiteral("刷新"), QStringLiteral("Reload")},
                              {QStringLiteral("后退"), QStringLiteral("Back")},
                              {QStringLiteral("用浏览器打开"), QStringLiteral("Open")},
                              {QStringLiteral("取消"), QStringLiteral("Cancel")}});
    browser->funButtonClick();
    QCOMPARE(AlertController::current()->buttonTitles(), QStringList({"Reload", "Back", "Open", "Cancel"}));
    // Either form runs the chosen entry.
    AlertController::current()->clickButtonAtIndex(2);
    // opened lists the URLs handed to the system; entry 2 hands over the current page.
    QTRY_COMPARE_WITH_TIMEOUT(m_screen->opened, QList<QUrl>({m_server.url(QStringLiteral("/a.html"))}),
                              kLoadTimeout);
}

void tst_OpenUrlViewController::menuReloadsAndCancels()
{
    RecordingBrowser* browser = open(m_server.url(QStringLiteral("/a.html")).toString());
    waitForEnds(1);
    roundTrip(); // the title's script has been answered
    const int requests = m_server.requestCount(QStringLiteral("/a.html"));

    browser->funButtonClick();
    // Cancelling the menu and then calling the handler directly with index 7, past the last entry,
    // both leave the page and title as they were.
    AlertController::current()->clickButtonAtIndex(3); // cancel
    browser->actionSheetClickedButtonAtIndex(nullptr, 7);
    QCOMPARE(browser->nTitle->text(), QStringLiteral("A"));

    // Reload: the one load it starts ends after anything the two answers before could have started.
    browser->funButtonClick();
    AlertController::current()->clickButtonAtIndex(0);
    waitForEnds(2);
    QCOMPARE(browser->heard, QStringList({"start", "finish", "start", "finish"}));
    // Exactly one more request for a.html, so the reload is the only load started.
    QCOMPARE(m_server.requestCount(QStringLiteral("/a.html")), requests + 1);
    roundTrip();
    QCOMPARE(browser->nTitle->text(), QStringLiteral("A"));
    // Reloading hands nothing to the system.
    QVERIFY(m_screen->opened.isEmpty());
}

void tst_OpenUrlViewController::menuReloadsWhileLoading()
{
    // Reload while the page loads starts it again.
    OpenUrlViewController* browser = open(m_server.url(QStringLiteral("/slow.html")).toString());
    QTRY_COMPARE_WITH_TIMEOUT(m_server.stalledCount(), 1, kLoadTimeout);
    const int requests = m_server.requestCount(QStringLiteral("/slow.html"));
    // Index 0 is reload; calling it during the held load must reach the server a second time while
    // the first request is still held.
    browser->actionSheetClickedButtonAtIndex(nullptr, 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_server.requestCount(QStringLiteral("/slow.html")), requests + 1,
                              kLoadTimeout);
    // Releases both held requests; the title check then shows the page still arrives.
    m_server.releaseStalled();
    waitForTitle(QStringLiteral("Slow"));
}

void tst_OpenUrlViewController::menuBackDoesNothingOnFirstPage()
{
    const QUrl a = m_server.url(QStringLiteral("/a.html"));
    RecordingBrowser* browser = open(a.toString());
    waitForEnds(1);
    roundTrip();
    const int requests = m_server.requestCount(QStringLiteral("/a.html"));
    browser->funButtonClick();
    // Entry 1 is back; with no earlier page, the spinner does not start.
    AlertController::current()->clickButtonAtIndex(1);
    QVERIFY(!browser->dd->isAnimating());

    // A reload afterwards is the only load: going back started none before it.
    browser->actionSheetClickedButtonAtIndex(nullptr, 0);
    waitForEnds(2);
    QCOMPARE(browser->heard, QStringList({"start", "finish", "start", "finish"}));
    // a is asked about only twice, for the first load and the reload, so going back asked for
    // nothing.
    QCOMPARE(browser->asked, QList<QUrl>({a, a}));
    QCOMPARE(browser->webview1->url(), a);
    QCOMPARE(m_server.requestCount(QStringLiteral("/a.html")), requests + 1);
}

void tst_OpenUrlViewController::menuGoesBackAfterLink()
{
    const QUrl a = m_server.url(QStringLiteral("/a.html"));
    RecordingBrowser* browser = open(a.toString());
    waitForEnds(1);
    click(QStringLiteral("link"));
    waitForEnds(2);
    waitForTitle(QStringLiteral("B"));
    browser->funButtonClick();
    // With a.html behind b.html, back makes a third load and ends on a.
    AlertController::current()->clickButtonAtIndex(1);
    waitForEnds(3);
    waitForTitle(QStringLiteral("A"));
    QCOMPARE(browser->webview1->url(), a);
}

void tst_OpenUrlViewController::menuOpensCurrentPageInSystemBrowser()
{
    OpenUrlViewController* browser = open(m_server.url(QStringLiteral("/a.html")).toString());
    waitForEnds(1);
    click(QStringLiteral("link"));
    waitForEnds(2);
    browser->funButtonClick();
    // The page handed over is the current one, b.html, not the address the browser was opened
    // with.
    AlertController::current()->clickButtonAtIndex(2);
    QTRY_COMPARE_WITH_TIMEOUT(m_screen->opened, QList<QUrl>({m_server.url(QStringLiteral("/b.html"))}),
                              kLoadTimeout);
}

// Without a browser on the desktop the menu's entry says so, on the browser's screen.
void tst_OpenUrlViewController::menuSaysWhenThereIsNoBrowser()
{
    QList<QUrl> handed;
    // A handler that returns false stands for a system where nothing takes the URL; handed still
    // records each attempt.
    SystemOpener::setHandler([&](const QUrl& url) {
        handed.append(url);
        return false;
    });
    OpenUrlViewController* browser = open(m_server.url(QStringLiteral("/a.html")).toString());
    waitForEnds(1);
    browser->funButtonClick();
    AlertController::current()->clickButtonAtIndex(2);
    QTRY_COMPARE_WITH_TIMEOUT(handed.size(), 1, kLoadTimeout);
    // Exactly one toast is queued, and it belongs to the browser's view rather than to the window.
    const QList<ToastView*> toasts = ToastView::queuedToasts();
    QCOMPARE(toasts.size(), 1);
    QCOMPARE(toasts.first()->textLabel()->text(), QStringLiteral("没有可用的浏览器"));
    QCOMPARE(toasts.first()->parentWidget(), browser->view());
    // Half a second lets the toast appear; hit-testing its middle then shows that no other view
    // covers it.
    m_screen->clock().advance(0.5);
    const QPoint middle = toasts.first()->mapTo(m_screen->window(), toasts.first()->rect().center());
    QVERIFY(toasts.first()->isAncestorOf(m_screen->window()->childAt(middle)) ||
            m_screen->window()->childAt(middle) == toasts.first());
}

void tst_OpenUrlViewController::systemBrowserAnswerAfterPopIsDropped()
{
    OpenUrlViewController* browser = open(m_server.url(QStringLiteral("/a.html")).toString());
    waitForEnds(1);
    // Asks for the system browser directly and then pops at once; the round trip ensures the
    // earlier answer has arrived, so an empty opened list means the answer was dropped.
    browser->actionSheetClickedButtonAtIndex(nullptr, 2);
    browser->returnButtonClick(); // before the page has answered
    roundTrip();                  // the browser's script was answered before this one
    QVERIFY(m_screen->opened.isEmpty());
}

void tst_OpenUrlViewController::refusedAddressesLoadNothing_data()
{
    QTest::addColumn<QString>("address");
    // Every row is an address whose scheme is not http or https, plus an empty one; all are
    // expected to be refused.
    QTest::newRow("file") << "file:///etc/passwd";
    QTest::newRow("javascript") << "javascript:alert(1)";
    QTest::newRow("data") << "data:text/html,<title>x</title>";
    QTest::newRow("qrc") << "qrc:/images/back-norx.png";
    QTest::newRow("about page") << "about:version";
    QTest::newRow("ftp") << "ftp://127.0.0.1/x";
    QTest::newRow("empty") << "";
}

void tst_OpenUrlViewController::refusedAddressesLoadNothing()
{
    QFETCH(QString, address);
    RecordingBrowser* browser = open(address);
    // The browser is asked about the address, and refuses it.
    QTRY_COMPARE_WITH_TIMEOUT(browser->asked.size(), 1, kLoadTimeout);
    QCOMPARE(browser->asked.constFirst(), QUrl(address));
    // Refusing leaves the web view with no URL or with about:blank.
    QVERIFY(browser->webview1->url().isEmpty() ||
            browser->webview1->url() == QUrl(QStringLiteral("about:blank")));
    // No document is loaded, so the page has no title.
    QCOMPARE(evaluate(QStringLiteral("document.title")), QVariant(QString()));
    QCOMPARE(browser->nTitle->text(), kLoading);
    QVERIFY(!browser->dd->isAnimating());
    // Nothing will ever show: the blank browser leaves, and it heard of no load.
    m_screen->clock().advance(ViewController::kTransitionSeconds);
    QCOMPARE(m_nav->viewControllers(), QList<ViewController*>({m_root.data()}));
    // Waits for the deferred deletion of the popped browser.
    QTRY_VERIFY(!m_browser);
    QVERIFY(m_screen->opened.isEmpty());
}

void tst_OpenUrlViewController::storeAndMailLinksGoToTheSystem_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QUrl>("opened");
    const QUrl mail(kMailLink);
    // how is either "open:<address>", which opens the browser with that address, or "click:<id>",
    // which opens a.html and clicks that element; opened is the single URL expected to reach the
    // system.
    QTest::newRow("store: opened with") << "open:" + kStoreLink << kStorePage;
    QTest::newRow("store: link") << "click:store" << kStorePage;
    // The upper-case scheme is recognised as well and maps to the https page with the same path.
    QTest::newRow("store: link in capitals")
        << "click:storeupper" << QUrl(QStringLiteral("https://apps.example/app/id2"));
    QTest::newRow("store: new window") << "click:storewindow" << kStorePage;
    // A target starting with '/' is a server path, so the redirect arrives through a real request.
    QTest::newRow("store: redirect") << "open:/to-store" << kStorePage;
    QTest::newRow("mail: opened with") << "open:" + kMailLink << mail;
    QTest::newRow("mail: link") << "click:mail" << mail;
}

void tst_OpenUrlViewController::storeAndMailLinksGoToTheSystem()
{
    QFETCH(QString, how);
    QFETCH(QUrl, opened);
    // Everything after the first colon: "open:mailto:someone..." gives "mailto:someone...",
    // because indexOf stops at the first colon.
    const QString target = how.mid(how.indexOf(u':') + 1);
    if (how.startsWith(u"open:")) {
        open(target.startsWith(u'/') ? m_server.url(target).toString() : target);
    } else {
        open(m_server.url(QStringLiteral("/a.html")).toString());
        waitForEnds(1);
        waitForTitle(QStringLiteral("A"));
        click(target);
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_screen->opened, QList<QUrl>({opened}), kLoadTimeout);
    // Only addresses opened directly, not server paths, make the browser leave.
    if (how.startsWith(u"open:") && !target.startsWith(u'/')) {
        // The browser's own address went to the system: it heard of no load, and it leaves.
        QVERIFY(m_browser->heard.isEmpty());
        m_screen->clock().advance(ViewController::kTransitionSeconds);
        QCOMPARE(m_nav->viewControllers(), QList<ViewController*>({m_root.data()}));
        QCOMPARE(m_screen->opened, QList<QUrl>({opened}));
        return;
    }
    // Captured before loading b.html, which works as a barrier: anything the link could still
    // trigger would show up before that load ends.
    const QStringList heardBefore = m_browser->heard;
    // Once per link, and nothing loads: a later load is the only one the browser hears of.
    loadAndWait(m_server.url(QStringLiteral("/b.html")));
    QCOMPARE(m_browser->heard, heardBefore + QStringList({"start", "finish"}));
    QCOMPARE(m_screen->opened, QList<QUrl>({opened}));
    // For clicks, only a.html's own load was heard, so the link itself started no load.
    if (how.startsWith(u"click"))
        QCOMPARE(heardBefore, QStringList({"start", "finish"}));
}

// A browser opened with a store or mail address loads nothing itself: once the address has gone to
// the system it no longer says it is loading, and it leaves (a blank page titled with the address
// would stay behind otherwise). Without a mail program or a browser, a toast says so, and stays in
// sight after the browser has gone.
void tst_OpenUrlViewController::firstAddressHandedOutStopsWaiting_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("systemTakesIt");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<bool>("leaves");
    const QString noMail = QStringLiteral("没有可用的邮件程序");
    const QString noBrowser = QStringLiteral("没有可用的浏览器");
    // Columns, in order: how to start, whether the system opener takes the URL, the expected
    // title, the expected toast text (empty for none), and whether the browser leaves.
    QTest::newRow("mail address") << "open:" + kMailLink << true << kMailLink << QString() << true;
    QTest::newRow("mail address, no mail program")
        << "open:" + kMailLink << false << kMailLink << noMail << true;
    QTest::newRow("store address") << "open:" + kStoreLink << true << kStoreLink << QString() << true;
    QTest::newRow("store address, no browser")
        << "open:" + kStoreLink << false << kStoreLink << noBrowser << true;
    // A link on a page leaves the page, its title and the browser as they are.
    QTest::newRow("mail link, no mail program") << "click:mail" << false << "A" << noMail << false;
    QTest::newRow("store link, no browser") << "click:store" << false << "A" << noBrowser << false;
}

void tst_OpenUrlViewController::firstAddressHandedOutStopsWaiting()
{
    QFETCH(QString, how);
    QFETCH(bool, systemTakesIt);
    QFETCH(QString, title);
    QFETCH(QString, toast);
    QFETCH(bool, leaves);
    QList<QUrl> handed;
    // The handler's result comes from the row, so both the accepted case and the refused case are
    // checked through the same path.
    SystemOpener::setHandler([&](const QUrl& url) {
        handed.append(url);
        return systemTakesIt;
    });
    const QString target = how.mid(how.indexOf(u':') + 1);
    RecordingBrowser* browser = nullptr;
    if (how.startsWith(u"open:")) {
        browser = open(target);
    } else {
        browser = open(m_server.url(QStringLiteral("/a.html")).toString());
        waitForEnds(1);
        waitForTitle(QStringLiteral("A"));
        click(target);
    }
    QTRY_COMPARE_WITH_TIMEOUT(handed.size(), 1, kLoadTimeout);
    QCOMPARE(browser->nTitle->text(), title);
    QVERIFY(!browser->dd->isAnimating());
    // One transition is long enough for a browser that leaves to finish popping.
    m_screen->clock().advance(ViewController::kTransitionSeconds);
    QCOMPARE(m_nav->topViewController(), leaves ? m_root.data() : browser);
    // Waits out the toast's fade-in before checking that the toast is in sight.
    m_screen->clock().advance(ToastView::kFadeInSeconds);
    if (leaves)
        QTRY_VERIFY(!m_browser);
    const QList<ToastView*> toasts = ToastView::queuedToasts();
    // Exactly one toast when the row expects one, and none otherwise.
    QCOMPARE(toasts.size(), toast.isEmpty() ? 0 : 1);
    if (toast.isEmpty())
        return;
    ToastView* shown = toasts.first();
    QCOMPARE(shown->textLabel()->text(), toast);
    // In sight over the screen on top: inside the window, not under another view.
    QVERIFY(shown->isVisible());
    QVERIFY(View::alpha(shown) > 0);
    const QPoint middle = shown->mapTo(m_screen->window(), shown->rect().center());
    QVERIFY(m_screen->window()->rect().contains(middle));
    QWidget* top = m_screen->window()->childAt(middle);
    QVERIFY(top == shown || shown->isAncestorOf(top));
}

void tst_OpenUrlViewController::framesCannotSendTheUserAway()
{
    RecordingBrowser* browser = open(m_server.url(QStringLiteral("/frames.html")).toString());
    waitForEnds(1);
    // The frames' windows were asked for (and refused) before the page's load ended.
    QVERIFY(browser->asked.contains(QUrl(kStoreLink)));
    QVERIFY(browser->asked.contains(QUrl(kMailLink)));
    // Loading b.html works as a barrier; the two starts and two finishes show the frames started
    // no load of their own.
    loadAndWait(m_server.url(QStringLiteral("/b.html")));
    QCOMPARE(browser->heard, QStringList({"start", "finish", "start", "finish"}));
    QVERIFY(m_screen->opened.isEmpty());
}

void tst_OpenUrlViewController::popsItselfWhenUncovered()
{
    RecordingBrowser* browser = open(m_server.url(QStringLiteral("/slow.html")).toString());
    // The guarded pointer lets the test keep checking the web view after the browser lets go of
    // it.
    QPointer<WebView> web = browser->webview1.data();
    QTRY_COMPARE_WITH_TIMEOUT(m_server.stalledCount(), 1, kLoadTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(browser->heard, QStringList({"start"}), kLoadTimeout);
    QCOMPARE(browser->inc, 1);
    // Records the web view's own load ends, which still arrive after the browser stops listening.
    PageLoadLog log(web);

    // A full-screen screen covers the browser: its page stops and it lets go of the web view.
    auto* cover = new ViewController;
    browser->presentViewControllerAnimated(cover, true);
    m_screen->clock().advance(ViewController::kTransitionSeconds);
    QVERIFY(!web->delegate());
    QVERIFY(log.waitForEnds(1));
    // The last recorded end is not a success, so the held load was stopped rather than allowed to
    // finish.
    QVERIFY(log.entries.constLast().status != QWebEngineLoadingInfo::LoadSucceededStatus);
    QVERIFY(!web->isLoading());
    QCOMPARE(m_nav->topViewController(), browser);

    // Closing it brings the browser back into view, which closes the browser.
    cover->dismissViewControllerAnimated(true);
    m_screen->clock().advance(ViewController::kTransitionSeconds);
    // Uncovering counts as a second appearance; the next transition completes the pop.
    QCOMPARE(browser->inc, 2);
    m_screen->clock().advance(ViewController::kTransitionSeconds);
    QCOMPARE(m_nav->viewControllers(), QList<ViewController*>({m_root.data()}));
    QTRY_VERIFY(!m_browser);
}

void tst_OpenUrlViewController::backButtonPopsAndDetaches()
{
    RecordingBrowser* browser = open(m_server.url(QStringLiteral("/slow.html")).toString());
    QPointer<WebView> web = browser->webview1.data();
    QTRY_COMPARE_WITH_TIMEOUT(m_server.stalledCount(), 1, kLoadTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(browser->heard, QStringList({"start"}), kLoadTimeout);
    PageLoadLog log(web);
    auto* back = qobject_cast<ImageButton*>(browser->navigationItem().leftBarButtonItem());
    QVERIFY(back);
    // The detach happens synchronously on the tap, since it is checked before the clock moves.
    emit back->touchUpInside();
    QVERIFY(!web->delegate());
    QVERIFY(log.waitForEnds(1));
    QVERIFY(!web->isLoading());
    // The held response is released only after the load was stopped, so its late arrival must not
    // revive the page.
    m_server.releaseStalled();
    m_screen->clock().advance(ViewController::kTransitionSeconds);
    QCOMPARE(m_nav->viewControllers(), QList<ViewController*>({m_root.data()}));
    QTRY_VERIFY(!m_browser);
}

void tst_OpenUrlViewController::staysPortrait()
{
    OpenUrlViewController* browser = open(m_server.url(QStringLiteral("/a.html")).toString());
    QVERIFY(!browser->shouldAutorotate());
    QCOMPARE(browser->supportedInterfaceOrientations(), int(DeviceProfile::MaskPortrait));
    QVERIFY(browser->shouldAutorotateToInterfaceOrientation(DeviceProfile::Portrait));
    for (auto o :
         {DeviceProfile::PortraitUpsideDown, DeviceProfile::LandscapeLeft, DeviceProfile::LandscapeRight})
        QVERIFY(!browser->shouldAutorotateToInterfaceOrientation(o));
    // The window refuses to rotate, and the device orientation stays portrait.
    QVERIFY(!m_screen->window()->rotateTo(DeviceProfile::LandscapeRight));
    QCOMPARE(DeviceProfile::current().orientation(), DeviceProfile::Portrait);
}

QTEST_MAIN(tst_OpenUrlViewController)
#include "tst_openurlviewcontroller.moc"
