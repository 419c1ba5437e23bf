// The in-app browser on a real navigation stack in a window, against pages on a loopback server.
#include "home/OpenUrlViewController.h"

#include "app/BuildSettings.h"
#include "platform/core/Bundle.h"
#include "platform/core/DeviceProfile.h"
#include "platform/kits/SystemOpener.h"
#include "platform/view/AlertController.h"
#include "platform/view/ImageButton.h"
#include "platform/view/Label.h"
#include "platform/view/Spinner.h"
#include "platform/view/View.h"
#include "platform/view/Window.h"
#include "platform/web/WebView.h"
#include "ui/NavigationControllerPro.h"
#include "ui/PortraitViewController.h"

#include "TestClock.h"
#include "TestContentServer.h"

#include <QTcpServer>
#include <QTest>
#include <QWebEngineView>

#include <memory>

namespace {

// Every QTRY wait against the web engine or the loopback server uses this limit, in milliseconds,
// so a slow engine start fails the wait instead of hanging the run.
constexpr int kLoadTimeout = 15000;
// This is the string-table key the browser looks up before any load is reported; tests without an
// override expect the lookup to return the key itself.
const QString kLoading = QStringLiteral("加载中...");
// The store link serves as a link target, a window.open target, a redirect Location and a direct
// address; storeLinksGoToTheSystem expects the opener to receive BuildSettings::storeUrl() on
// every route, not this text.
const QString kStoreLink = QStringLiteral("itms-appss://apps.example/app/id1");

// The style makes each link and button a 200 by 40 block, so click() always finds a non-empty
// rect. With the default body margin of 8, the first link spans 8..208 by 8..48, and its centre is
// (108, 28).
QByteArray page(const QByteArray& head, const QByteArray& body = {})
{
    return "<html><head>" + head +
           "<style>a,button{display:block;height:40px;width:200px}</style></head><body>" + body +
           "</body></html>";
}

// The OS picks a free loopback port for the listen; closing the server leaves nothing bound there,
// so the "refused port" row gets a refused connection. If listen failed, serverPort() would give
// 0.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// Sizes match the default profile, so only the system version changes; buildsItsScreen and
// menuEntries use it to choose the layout and menu branches.
DeviceProfile profileWithSystem(const QString& version)
{
    return DeviceProfile(QSize(375, 667), QSize(750, 1334), version);
}

} // namespace

// Each test function runs in a fresh window and navigation stack built by init(). cleanup() resets
// the static opener handler, string-table override and device profile so none of them leak into
// the next test.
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
    void failedLoadKeepsSpinnerAndAddress_data();
    void failedLoadKeepsSpinnerAndAddress();
    void menuEntries_data();
    void menuEntries();
    void menuReloadsAndCancels();
    void menuReloadsWhileLoading();
    void menuBackDoesNothingOnFirstPage();
    void menuGoesBackAfterLink();
    void menuOpensCurrentPageInSystemBrowser();
    void systemBrowserAnswerAfterPopIsDropped();
    void refusedAddressesLoadNothing_data();
    void refusedAddressesLoadNothing();
    void storeLinksGoToTheSystem_data();
    void storeLinksGoToTheSystem();
    void popsItselfWhenUncovered();
    void backButtonPopsAndDetaches();
    void staysPortrait();

private:
    OpenUrlViewController* open(const QString& address);
    void waitForTitle(const QString& title);
    void click(const QString& id);
    QVariant evaluate(const QString& script);
    void roundTrip();

    // The server lives for the whole run. initTestCase() sets its fixed pages once, and
    // titleAfterLoad replaces /titled.html for each row.
    TestContentServer m_server;
    std::unique_ptr<TestClock> m_clock;
    std::unique_ptr<Window> m_window;
    // These are guarded pointers, so the tests can see when a popped browser has been deleted:
    // m_browser then reads null.
    QPointer<NavigationControllerPro> m_nav;
    QPointer<ViewController> m_root;
    QPointer<OpenUrlViewController> m_browser;
    // This holds every URL handed to the system opener, in order; init() clears it, and tests
    // compare the whole list to catch duplicate opens.
    QList<QUrl> m_opened;
};

void tst_OpenUrlViewController::initTestCase()
{
    // a.html holds every in-page target the tests click: a plain link to b.html, a link to the
    // stalling page, the store link in lower and upper case, and a button that opens the store
    // link in a new window.
    m_server.setBody(
        QStringLiteral("/a.html"),
        page("<title>A</title>", "<a id=link href=/b.html>b</a><a id=slow href=/slow.html>s</a>"
                                 "<a id=store href=" +
                                     kStoreLink.toUtf8() +
                                     ">store</a>"
                                     "<a id=storeupper href=ITMS-APPSS://apps.example/app/id2>S</a>"
                                     "<button id=storewindow onclick=\"window.open('" +
                                     kStoreLink.toUtf8() + "')\">w</button>"));
    m_server.setBody(QStringLiteral("/b.html"), page("<title>B</title>"));
    // A stalled response is held by the server until releaseStalled(), which lets tests inspect
    // the browser mid-load; stalledCount() reports how many requests are being held.
    TestContentServer::Response slow;
    slow.body = page("<title>Slow</title>", "<a id=again href=/slow.html?again>again</a>");
    slow.stall = true;
    m_server.setResponse(QStringLiteral("/slow.html"), slow);
    // A bare 302 to the store link checks that redirects are caught as well as direct navigations.
    TestContentServer::Response toStore;
    toStore.status = 302;
    toStore.headers = {{"Location", kStoreLink.toUtf8()}};
    m_server.setResponse(QStringLiteral("/to-store"), toStore);
    // A dropped connection ends with no response at all, so the load fails and does not finish.
    TestContentServer::Response drop;
    drop.drop = true;
    m_server.setResponse(QStringLiteral("/drop.html"), drop);
}

void tst_OpenUrlViewController::init()
{
    // The window takes its bounds from the current profile, so the default is restored first;
    // tests that need a system version set it later, before open().
    DeviceProfile::setCurrent(DeviceProfile());
    m_clock = std::make_unique<TestClock>();
    m_window = std::make_unique<Window>(DeviceProfile::current().bounds());
    m_root = new PortraitViewController;
    m_nav = new NavigationControllerPro(m_root);
    m_window->setRootViewController(m_nav);
    m_window->makeKeyAndVisible();
    // The window must be exposed so the web view has real geometry and the mouse events from
    // click() reach it.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_opened.clear();
    // The handler records the URL and reports success, so no address leaves the test process.
    SystemOpener::setHandler([this](const QUrl& url) {
        m_opened << url;
        return true;
    });
}

void tst_OpenUrlViewController::cleanup()
{
    // Held requests are released before the window goes, so no connection stays stuck into the
    // next test.
    m_server.releaseStalled();
    SystemOpener::setHandler({});
    Bundle::setStringTableOverride({});
    m_window.reset();
    m_clock.reset();
    DeviceProfile::setCurrent(DeviceProfile());
}

// The push is animated, so the test clock is advanced by one transition to finish it
// synchronously; afterwards the browser is the top controller. requestUrl is assigned before the
// push.
OpenUrlViewController* tst_OpenUrlViewController::open(const QString& address)
{
    m_browser = new OpenUrlViewController;
    m_browser->requestUrl = address;
    m_nav->pushViewControllerAnimated(m_browser, true);
    m_clock->advance(ViewController::kTransitionSeconds);
    return m_browser;
}

void tst_OpenUrlViewController::waitForTitle(const QString& title)
{
    QVERIFY(m_browser && m_browser->nTitle);
    // The label changes from the lookup text to the address to the page title, so this polls
    // instead of comparing once.
    QTRY_COMPARE_WITH_TIMEOUT(m_browser->nTitle->text(), title, kLoadTimeout);
}

QVariant tst_OpenUrlViewController::evaluate(const QString& script)
{
    QVariant result;
    bool answered = false;
    // The callback writes to locals by reference; the wait below keeps them alive until it has run
    // or the timeout passes.
    m_browser->webview1->evaluateJavaScript(script, this, [&](const QVariant& value) {
        result = value;
        answered = true;
    });
    // QTRY macros expand to a bare return on failure, which cannot compile in a function returning
    // QVariant, so the wait sits in a void lambda.
    [&] { QTRY_VERIFY_WITH_TIMEOUT(answered, kLoadTimeout); }();
    return result;
}

// Script answers and load events come in order: once this answer is in, what was queued before ran.
void tst_OpenUrlViewController::roundTrip()
{
    // Any trivial script works; only the answer's arrival matters. processEvents() then delivers
    // whatever the engine posted alongside it.
    evaluate(QStringLiteral("0"));
    QCoreApplication::processEvents();
}

void tst_OpenUrlViewController::click(const QString& id)
{
    // The rect is in viewport coordinates and is used directly as a widget position, which holds
    // while the page is unscrolled. An unknown id makes getElementById return null, the script
    // throws, and the size check fails.
    const QVariantList centre =
        evaluate(QStringLiteral("(function(){var r=document.getElementById('%1').getBoundingClientRect();"
                                "return [r.x + r.width / 2, r.y + r.height / 2];})()")
                     .arg(id))
            .toList();
    QCOMPARE(centre.size(), 2);
    // Mouse input has to go to the engine's focus proxy, the widget that actually takes input, not
    // to the QWebEngineView itself.
    auto* engineView = m_browser->webview1->findChild<QWebEngineView*>();
    QVERIFY(engineView && engineView->focusProxy());
    QTest::mouseClick(engineView->focusProxy(), Qt::LeftButton, {},
                      QPoint(qRound(centre[0].toDouble()), qRound(centre[1].toDouble())));
}

void tst_OpenUrlViewController::buildsItsScreen_data()
{
    QTest::addColumn<QString>("system");
    QTest::addColumn<qreal>("webHeight");
    // The two layouts differ by 20 points of web view height: 623 on 6.1, and 603 on 7.0 and
    // later.
    QTest::newRow("6.1: bars above the view") << "6.1" << qreal(667 - 44);
    QTest::newRow("7.0: view under the bars") << "7.0" << qreal(667 - 64);
    QTest::newRow("8.0") << "8.0" << qreal(667 - 64);
}

void tst_OpenUrlViewController::buildsItsScreen()
{
    QFETCH(QString, system);
    QFETCH(qreal, webHeight);
    DeviceProfile::setCurrent(profileWithSystem(system));
    // The override proves the title comes from the string table: the key must come back as
    // "Loading".
    Bundle::setStringTableOverride({{kLoading, QStringLiteral("Loading")}});
    // The stalling page keeps the load from finishing, so nothing replaces the lookup text before
    // the checks run.
    OpenUrlViewController* browser = open(m_server.url(QStringLiteral("/slow.html")).toString());

    QCOMPARE(browser->inc, 1);
    QCOMPARE(m_nav->topViewController(), browser);
    // Title from the string table, kept with tag 10 in the bar.
    QVERIFY(browser->nTitle);
    QCOMPARE(browser->navigationItem().titleView(), browser->nTitle.data());
    QCOMPARE(View::tag(browser->nTitle), 10);
    QCOMPARE(browser->nTitle->text(), QStringLiteral("Loading"));
    QCOMPARE(browser->nTitle->textFormat(), Qt::PlainText);

    QCOMPARE(View::frame(browser->webview1), QRectF(0, 0, 375, webHeight));
    QVERIFY(browser->dd);
    QCOMPARE(browser->dd->style(), Spinner::Gray);
    QCOMPARE(View::frame(browser->dd).size(), QSizeF(50, 50));
    // An odd height puts a centre on a half point: 623 / 2 = 311.5, so a 50-point frame placed on
    // whole points can sit 0.5 off.
    const QPointF offset = View::center(browser->dd) - View::center(browser->webview1);
    QVERIFY(qAbs(offset.x()) <= 0.5 && qAbs(offset.y()) <= 0.5); // centred to the nearest pixel
    // A later sibling is painted above an earlier one, so the index order is what keeps it over
    // the page.
    QVERIFY(browser->dd->parentWidget()->children().indexOf(browser->dd) >
            browser->dd->parentWidget()->children().indexOf(browser->webview1)); // above the page

    auto* back = qobject_cast<ImageButton*>(browser->navigationItem().leftBarButtonItem());
    auto* menu = qobject_cast<ImageButton*>(browser->navigationItem().rightBarButtonItem());
    QVERIFY(back && menu);
    QCOMPARE(View::frame(menu).size(), QSizeF(24, 24));
    QVERIFY(!menu->backgroundImage(ImageButton::Normal).isNull());
    QVERIFY(!menu->backgroundImage(ImageButton::Highlighted).isNull());
    // Emitting the signal runs the same path as a tap; the alert is cancelled so it does not
    // outlive the test.
    emit menu->touchUpInside();
    QVERIFY(AlertController::current());
    AlertController::current()->cancel();
}

void tst_OpenUrlViewController::titleFollowsTheLoads()
{
    const QString address = m_server.url(QStringLiteral("/slow.html")).toString();
    OpenUrlViewController* browser = open(address);
    // Nothing has been reported yet: the looked-up loading text, no spinner.
    QCOMPARE(browser->nTitle->text(), kLoading);
    QVERIFY(!browser->dd->isAnimating());

    // While the page loads: the address the browser was opened with, spinner turning.
    QTRY_VERIFY_WITH_TIMEOUT(browser->dd->isAnimating(), kLoadTimeout);
    QCOMPARE(browser->nTitle->text(), address);
    QVERIFY(browser->dd->isVisible());
    // Releasing before the request has arrived would release nothing, and the page would then
    // stall until cleanup.
    QTRY_COMPARE_WITH_TIMEOUT(m_server.stalledCount(), 1, kLoadTimeout);
    m_server.releaseStalled();
    waitForTitle(QStringLiteral("Slow"));
    QVERIFY(!browser->dd->isAnimating());
    QVERIFY(!browser->dd->isVisible());

    // A link followed inside the page shows the opened address again while it loads, not its own.
    click(QStringLiteral("again"));
    QTRY_VERIFY_WITH_TIMEOUT(browser->dd->isAnimating(), kLoadTimeout);
    QCOMPARE(browser->nTitle->text(), address);
    QTRY_COMPARE_WITH_TIMEOUT(m_server.stalledCount(), 1, kLoadTimeout);
    m_server.releaseStalled();
    waitForTitle(QStringLiteral("Slow"));
    // The final URL proves the second load really reached the new address, and that the "Slow"
    // title is not left over from the first page.
    QCOMPARE(browser->webview1->url(), QUrl(address + QStringLiteral("?again")));
}

void tst_OpenUrlViewController::titleAfterLoad_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QString>("title");
    QTest::newRow("title") << QByteArray("<title>Page title</title>") << "Page title";
    // Empty and missing titles both must give an empty label, not the address or the lookup text.
    QTest::newRow("empty title") << QByteArray("<title></title>") << "";
    QTest::newRow("no title") << QByteArray("<meta charset=utf-8>") << "";
    // The page decodes the entities into literal markup; the label's plain-text format from
    // buildsItsScreen shows it as characters.
    QTest::newRow("markup stays text")
        << QByteArray("<title>&lt;b&gt;bold&lt;/b&gt;</title>") << "<b>bold</b>";
    // The title is sent as raw UTF-8 bytes, with the charset declared, and must come back as the
    // given QString.
    QTest::newRow("chinese") << QByteArray("<meta charset=utf-8><title>\xe5\x9b\xbe\xe9\x9b\x86</title>")
                             << QStringLiteral("图集");
}

void tst_OpenUrlViewController::titleAfterLoad()
{
    QFETCH(QByteArray, head);
    QFETCH(QString, title);
    m_server.setBody(QStringLiteral("/titled.html"), page(head, "text"));
    OpenUrlViewController* browser = open(m_server.url(QStringLiteral("/titled.html")).toString());
    // Waiting for the load to end first stops an empty expected title from being compared against
    // a passing state.
    QTRY_VERIFY_WITH_TIMEOUT(!browser->webview1->isLoading() && browser->webview1->url().isValid() &&
                                 !browser->webview1->url().isEmpty(),
                             kLoadTimeout);
    waitForTitle(title);
    QTRY_VERIFY_WITH_TIMEOUT(!browser->dd->isAnimating(), kLoadTimeout);
}

void tst_OpenUrlViewController::failedLoadKeepsSpinnerAndAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("dropped connection") << m_server.url(QStringLiteral("/drop.html")).toString();
    // No server listens on this port, so the connection is refused and no response comes back.
    QTest::newRow("refused port") << QStringLiteral("http://127.0.0.1:%1/x.html").arg(closedPort());
}

void tst_OpenUrlViewController::failedLoadKeepsSpinnerAndAddress()
{
    QFETCH(QString, address);
    OpenUrlViewController* browser = open(address);
    QTRY_VERIFY_WITH_TIMEOUT(browser->dd->isAnimating(), kLoadTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(!browser->webview1->isLoading(), kLoadTimeout);
    // A late failure report would be delivered by this point, so the checks below see the final
    // state.
    roundTrip();
    QCOMPARE(browser->nTitle->text(), address);
    QVERIFY(browser->dd->isAnimating());
}

void tst_OpenUrlViewController::menuEntries_data()
{
    QTest::addColumn<QString>("system");
    QTest::newRow("action sheet (7.1)") << "7.1";
    QTest::newRow("alert controller (8.0)") << "8.0";
}

void tst_OpenUrlViewController::menuEntries()
{
    QFETCH(QString, system);
    DeviceProfile::setCurrent(profileWithSystem(system));
    OpenUrlViewController* browser = open(m_server.url(QStringLiteral("/a.html")).toString());
    waitForTitle(QStringLiteral("A"));
    browser->funButtonClick();
    AlertController* menu = AlertController::current();
    QVERIFY(menu);
    // Both system rows must give the same action-sheet style, entries and cancel index, even
    // though the row names differ.
    QCOMPARE(menu->style(), AlertController::Style::ActionSheet);
    QVERIFY(menu->title().isEmpty());
    QCOMPARE(menu->buttonTitles(), QStringList({"刷新", "后退", "用Safari打开", "取消"}));
    QCOMPARE(menu->cancelButtonIndex(), 3);
    menu->cancel();

    // Every entry is looked up in the string table.
    Bundle::setStringTableOverride({{QStringLiteral("刷新"), QStringLiteral("Reload")},
                                    {QStringLiteral("后退"), QStringLiteral("Back")},
                                    {QStringLiteral("用Safari打开"), QStringLiteral("Open")},
                                    {QStringLiteral("取消"), QStringLiteral("Cancel")}});
    browser->funButtonClick();
    QCOMPARE(AlertController::current()->buttonTitles(), QStringList({"Reload", "Back", "Open", "Cancel"}));
    // Either form runs the chosen entry.
    AlertController::current()->clickButtonAtIndex(2);
    QTRY_COMPARE_WITH_TIMEOUT(m_opened, QList<QUrl>({m_server.url(QStringLiteral("/a.html"))}), kLoadTimeout);
}

void tst_OpenUrlViewController::menuReloadsAndCancels()
{
    OpenUrlViewController* browser = open(m_server.url(QStringLiteral("/a.html")).toString());
    waitForTitle(QStringLiteral("A"));
    const int requests = m_server.requestCount(QStringLiteral("/a.html"));

    browser->funButtonClick();
    AlertController::current()->clickButtonAtIndex(3); // cancel
    // The delegate is also called directly with a null sheet and an index past the four entries;
    // neither that nor cancel may reload, retitle or open.
    browser->actionSheetClickedButtonAtIndex(nullptr, 7);
    roundTrip();
    QCOMPARE(m_server.requestCount(QStringLiteral("/a.html")), requests);
    QCOMPARE(browser->nTitle->text(), QStringLiteral("A"));
    QVERIFY(m_opened.isEmpty());

    browser->funButtonClick();
    AlertController::current()->clickButtonAtIndex(0);
    // Entry 0 reloads: exactly one more request for the page.
    QTRY_COMPARE_WITH_TIMEOUT(m_server.requestCount(QStringLiteral("/a.html")), requests + 1, kLoadTimeout);
    waitForTitle(QStringLiteral("A"));
}

void tst_OpenUrlViewController::menuReloadsWhileLoading()
{
    // Reload while the page loads starts it again.
    OpenUrlViewController* browser = open(m_server.url(QStringLiteral("/slow.html")).toString());
    QTRY_COMPARE_WITH_TIMEOUT(m_server.stalledCount(), 1, kLoadTimeout);
    const int requests = m_server.requestCount(QStringLiteral("/slow.html"));
    // Reload is invoked through the delegate while the first request is still held; a second
    // request must arrive, and releaseStalled() then lets them all go.
    browser->actionSheetClickedButtonAtIndex(nullptr, 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_server.requestCount(QStringLiteral("/slow.html")), requests + 1,
                              kLoadTimeout);
    m_server.releaseStalled();
    waitForTitle(QStringLiteral("Slow"));
}

void tst_OpenUrlViewController::menuBackDoesNothingOnFirstPage()
{
    const QUrl a = m_server.url(QStringLiteral("/a.html"));
    OpenUrlViewController* browser = open(a.toString());
    waitForTitle(QStringLiteral("A"));
    const int requests = m_server.requestCount(QStringLiteral("/a.html"));
    browser->funButtonClick();
    // Entry 1 with no history leaves the URL, the title and the request count unchanged.
    AlertController::current()->clickButtonAtIndex(1);
    roundTrip();
    QCOMPARE(browser->webview1->url(), a);
    QCOMPARE(browser->nTitle->text(), QStringLiteral("A"));
    QVERIFY(!browser->dd->isAnimating());
    QCOMPARE(m_server.requestCount(QStringLiteral("/a.html")), requests);
}

void tst_OpenUrlViewController::menuGoesBackAfterLink()
{
    const QUrl a = m_server.url(QStringLiteral("/a.html"));
    OpenUrlViewController* browser = open(a.toString());
    waitForTitle(QStringLiteral("A"));
    click(QStringLiteral("link"));
    waitForTitle(QStringLiteral("B"));
    browser->funButtonClick();
    AlertController::current()->clickButtonAtIndex(1);
    waitForTitle(QStringLiteral("A"));
    QCOMPARE(browser->webview1->url(), a);
}

void tst_OpenUrlViewController::menuOpensCurrentPageInSystemBrowser()
{
    OpenUrlViewController* browser = open(m_server.url(QStringLiteral("/a.html")).toString());
    waitForTitle(QStringLiteral("A"));
    click(QStringLiteral("link"));
    waitForTitle(QStringLiteral("B"));
    browser->funButtonClick();
    AlertController::current()->clickButtonAtIndex(2);
    // The opener gets the page currently shown, b.html, not the address the browser was opened
    // with.
    QTRY_COMPARE_WITH_TIMEOUT(m_opened, QList<QUrl>({m_server.url(QStringLiteral("/b.html"))}), kLoadTimeout);
}

void tst_OpenUrlViewController::systemBrowserAnswerAfterPopIsDropped()
{
    OpenUrlViewController* browser = open(m_server.url(QStringLiteral("/a.html")).toString());
    waitForTitle(QStringLiteral("A"));
    browser->actionSheetClickedButtonAtIndex(nullptr, 2);
    browser->returnButtonClick(); // before the page has answered
    roundTrip();
    // The return leaves nothing for the system opener, even once the round trip has delivered any
    // pending answers.
    QVERIFY(m_opened.isEmpty());
}

void tst_OpenUrlViewController::refusedAddressesLoadNothing_data()
{
    QTest::addColumn<QString>("address");
    // Every row is a non-http address or empty; none may load a page, change the title, turn the
    // loading indicator or reach the system opener.
    QTest::newRow("file") << "file:///etc/passwd";
    QTest::newRow("javascript") << "javascript:alert(1)";
    QTest::newRow("data") << "data:text/html,<title>x</title>";
    QTest::newRow("qrc") << "qrc:/images/back-norx.png";
    QTest::newRow("about page") << "about:version";
    QTest::newRow("ftp") << "ftp://127.0.0.1/x";
    QTest::newRow("mailto") << "mailto:someone@example.invalid";
    QTest::newRow("empty") << "";
}

void tst_OpenUrlViewController::refusedAddressesLoadNothing()
{
    QFETCH(QString, address);
    OpenUrlViewController* browser = open(address);
    roundTrip();
    // A fresh engine view can report either an empty URL or about:blank.
    QVERIFY(browser->webview1->url().isEmpty() ||
            browser->webview1->url() == QUrl(QStringLiteral("about:blank")));
    // An empty document title confirms no data: or other page ran.
    QCOMPARE(evaluate(QStringLiteral("document.title")), QVariant(QString()));
    QCOMPARE(browser->nTitle->text(), kLoading);
    QVERIFY(!browser->dd->isAnimating());
    QVERIFY(m_opened.isEmpty());
}

void tst_OpenUrlViewController::storeLinksGoToTheSystem_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("opened with") << "open";
    QTest::newRow("link") << "click:store";
    QTest::newRow("link in capitals") << "click:storeupper";
    QTest::newRow("new window") << "click:storewindow";
    QTest::newRow("redirect") << "redirect";
}

void tst_OpenUrlViewController::storeLinksGoToTheSystem()
{
    QFETCH(QString, how);
    // Every route must give exactly this one URL, taken from build settings rather than
    // kStoreLink.
    const QList<QUrl> store = {QUrl(BuildSettings::storeUrl())};
    if (how == u"open") {
        open(kStoreLink);
    } else if (how == u"redirect") {
        open(m_server.url(QStringLiteral("/to-store")).toString());
    } else {
        open(m_server.url(QStringLiteral("/a.html")).toString());
        waitForTitle(QStringLiteral("A"));
        // The prefix "click:" is six characters, so "click:storeupper" leaves "storeupper".
        click(how.mid(6));
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_opened, store, kLoadTimeout);
    // Once per link, and the page stays where it was.
    QTRY_VERIFY_WITH_TIMEOUT(!m_browser->webview1->isLoading(), kLoadTimeout);
    // After the load settles, a second comparison catches any duplicate open that arrived late.
    roundTrip();
    QCOMPARE(m_opened, store);
    QVERIFY(m_browser->webview1->url().scheme() != u"itms-appss");
    // Clicked rows must stay on A, with its title intact.
    if (how.startsWith(u"click"))
        QCOMPARE(m_browser->nTitle->text(), QStringLiteral("A"));
}

void tst_OpenUrlViewController::popsItselfWhenUncovered()
{
    OpenUrlViewController* browser = open(m_server.url(QStringLiteral("/slow.html")).toString());
    // The web view is watched on its own because the browser lets go of it when covered.
    QPointer<WebView> web = browser->webview1.data();
    QTRY_VERIFY_WITH_TIMEOUT(web->isLoading(), kLoadTimeout);
    QCOMPARE(browser->inc, 1);

    // A full-screen screen covers the browser: its page stops and it lets go of the web view.
    auto* cover = new ViewController;
    browser->presentViewControllerAnimated(cover, true);
    m_clock->advance(ViewController::kTransitionSeconds);
    // After one transition the cover is fully shown: the web view has no delegate and its load
    // stops, while the browser stays on the stack.
    QVERIFY(!web->delegate());
    QTRY_VERIFY_WITH_TIMEOUT(!web->isLoading(), kLoadTimeout);
    QCOMPARE(m_nav->topViewController(), browser);

    // Closing it brings the browser back into view, which closes the browser.
    cover->dismissViewControllerAnimated(true);
    m_clock->advance(ViewController::kTransitionSeconds);
    // Dismissal brings the browser back into view; inc reads 2 after that second appearance, and
    // the next transition completes the self-pop.
    QCOMPARE(browser->inc, 2);
    m_clock->advance(ViewController::kTransitionSeconds);
    QCOMPARE(m_nav->viewControllers(), QList<ViewController*>({m_root.data()}));
    // Deletion is not immediate, so it is polled.
    QTRY_VERIFY(!m_browser);
}

void tst_OpenUrlViewController::backButtonPopsAndDetaches()
{
    OpenUrlViewController* browser = open(m_server.url(QStringLiteral("/slow.html")).toString());
    QPointer<WebView> web = browser->webview1.data();
    QTRY_VERIFY_WITH_TIMEOUT(browser->dd->isAnimating(), kLoadTimeout);
    auto* back = qobject_cast<ImageButton*>(browser->navigationItem().leftBarButtonItem());
    QVERIFY(back);
    emit back->touchUpInside();
    // The back button detaches the web view at once, before the pop transition ends.
    QVERIFY(!web->delegate());
    QTRY_VERIFY_WITH_TIMEOUT(!web->isLoading(), kLoadTimeout);
    // The held request is released only after loading has stopped, so the reply arrives at a
    // detached view.
    m_server.releaseStalled();
    m_clock->advance(ViewController::kTransitionSeconds);
    QCOMPARE(m_nav->viewControllers(), QList<ViewController*>({m_root.data()}));
    QTRY_VERIFY(!m_browser);
}

void tst_OpenUrlViewController::staysPortrait()
{
    OpenUrlViewController* browser = open(m_server.url(QStringLiteral("/a.html")).toString());
    QVERIFY(!browser->shouldAutorotate());
    // Only portrait is allowed: every other orientation is refused, and the window's rotation
    // attempt fails with the profile still portrait.
    QCOMPARE(browser->supportedInterfaceOrientations(), int(DeviceProfile::MaskPortrait));
    QVERIFY(browser->shouldAutorotateToInterfaceOrientation(DeviceProfile::Portrait));
    for (auto o :
         {DeviceProfile::PortraitUpsideDown, DeviceProfile::LandscapeLeft, DeviceProfile::LandscapeRight})
        QVERIFY(!browser->shouldAutorotateToInterfaceOrientation(o));
    QVERIFY(!m_window->rotateTo(DeviceProfile::LandscapeRight));
    QCOMPARE(DeviceProfile::current().orientation(), DeviceProfile::Portrait);
}

// QTEST_MAIN supplies the application and main(); the moc include is needed because the Q_OBJECT
// class is defined in this file.
QTEST_MAIN(tst_OpenUrlViewController)
#include "tst_openurlviewcontroller.moc"
