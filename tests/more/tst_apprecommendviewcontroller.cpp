// The recommendations screen against a loopback content server: what each kind of answer leaves in
// the list and says, the wait view and the time-out, the empty footer, and which addresses a row and
// its download button open, a reused row included.
#include "more/AppRecommendViewController.h"

#include "more/AppTableViewCell.h"
#include "platform/core/SystemOpener.h"
#include "platform/net/HttpRequest.h"
#include "platform/view/ImageButton.h"
#include "platform/view/ImageView.h"
#include "platform/view/Label.h"
#include "platform/view/NavigationController.h"
#include "platform/view/TableView.h"
#include "platform/view/View.h"
#include "platform/view/Window.h"
#include "settings/BuildSettings.h"
#include "ui/NavigationControllerPro.h"
#include "ui/PortraitViewController.h"
#include "ui/ToastView.h"
#include "ui/WaitView.h"

#include "ScreenTestFixture.h"
#include "TestContentServer.h"
#include "TestImages.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTest>

#include <memory>

namespace {

// Upper bound in milliseconds for every wait on the network or on polled conditions.
constexpr int kWait = 15000;
// The path of the list request. Each test serves its own answer here.
const QString kPath = QStringLiteral("/jiekou/recommend/ad1.html");

// One list entry with the fields a row reads, and an empty picture address. For example, app("3",
// u) has title "应用 3" and introduction "说明 3".
QJsonObject app(const QString& id, const QString& url)
{
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("adtitle"), QStringLiteral("应用 ") + id},
                       {QStringLiteral("adimg"), QString()},
                       {QStringLiteral("adurl1"), url},
                       {QStringLiteral("adintroduce"), QStringLiteral("说明 ") + id}};
}

// Builds a compact JSON body with page 1 and pagecount 1. An undefined total or ad is left out,
// and the padding goes in only when it is non-empty, which lets the rows test missing keys and
// oversized bodies.
QByteArray answer(const QJsonValue& total, const QJsonValue& ad, const QString& padding = {})
{
    QJsonObject object{{QStringLiteral("page"), 1}, {QStringLiteral("pagecount"), 1}};
    if (!total.isUndefined())
        object.insert(QStringLiteral("total"), total);
    if (!ad.isUndefined())
        object.insert(QStringLiteral("ad"), ad);
    if (!padding.isEmpty())
        object.insert(QStringLiteral("padding"), padding);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QJsonArray apps(int count)
{
    QJsonArray array;
    for (int i = 0; i < count; ++i)
        array.append(app(QString::number(i), QStringLiteral("https://apps.example/%1").arg(i)));
    return array;
}

} // namespace

class tst_AppRecommendViewController : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void answers_data();
    void answers();
    void waitViewShowsUntilTheTimeOut();
    void rowShowsItsApplication();
    void rowAndDownloadButtonOpenTheSameWebAddress_data();
    void rowAndDownloadButtonOpenTheSameWebAddress();
    void withoutBrowserRowAndDownloadSaySo();
    void reusedRowOpensOneAddressOnce();
    void screenGoneBeforeTheAnswer();
    void listShowsNoVerticalIndicator();

private:
    AppRecommendViewController* open();
    void waitForAnswer();

    // The fixture and server are rebuilt for each test. The QPointers become null when their
    // objects are deleted, which screenGoneBeforeTheAnswer relies on.
    std::unique_ptr<ScreenTestFixture> m_screen;
    std::unique_ptr<TestContentServer> m_server;
    QPointer<NavigationController> m_nav;
    QPointer<AppRecommendViewController> m_apps;
};

void tst_AppRecommendViewController::init()
{
    m_screen = std::make_unique<ScreenTestFixture>();
    m_server = std::make_unique<TestContentServer>();
    // The screen builds its request address from this setting, so it points at the loopback
    // server, with no trailing slash.
    BuildSettings::setServerUrl(m_server->baseUrl().toString(QUrl::StripTrailingSlash));
    m_nav = new NavigationControllerPro(new PortraitViewController);
    m_screen->window()->setRootViewController(m_nav);
    // A portrait root sits under the stack, so popping the screen returns to it.
    QVERIFY(m_screen->waitForWindow());
}

void tst_AppRecommendViewController::cleanup()
{
    // Held requests are released, and the clock runs 60 seconds, past the 20-second time-out, so
    // nothing is left pending. The fixture goes before the server, and the address is cleared for
    // the next init.
    m_server->releaseStalled();
    m_screen->clock().advance(60);
    m_screen.reset();
    m_server.reset();
    BuildSettings::setServerUrl(QString());
}

// Pushes without animation and loads the view. The tests then expect _appListRequest to have been
// made by the load.
AppRecommendViewController* tst_AppRecommendViewController::open()
{
    m_apps = new AppRecommendViewController;
    m_nav->pushViewControllerAnimated(m_apps, false);
    m_apps->view();
    return m_apps;
}

void tst_AppRecommendViewController::waitForAnswer()
{
    // The request's end is the event: after it, the wait view has been stopped. The loop waits for
    // events instead of polling, so a large answer streams in at full speed.
    QElapsedTimer timer;
    timer.start();
    // Answered means the request exists and is done, and the wait view's green back is either
    // absent or hidden.
    const auto answered = [this] {
        return m_apps->_appListRequest && m_apps->_appListRequest->isDone() &&
               (!m_apps->waitA->greenBack() || !m_apps->waitA->greenBack()->isVisible());
    };
    // Blocks up to 50 ms at a time for events, giving up after kWait. The QVERIFY then fails the
    // test if there is still no answer.
    while (!answered() && timer.elapsed() < kWait)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    QVERIFY(answered());
}

void tst_AppRecommendViewController::answers_data()
{
    // Each row gives the HTTP status and body, the rows the list should end with, and the single
    // toast text expected (empty for none).
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("toast");

    const QJsonValue none(QJsonValue::Undefined);
    // Two apps with a string put in at index 1, the number 42 and an object with wrongly typed
    // fields appended. The expected 3 rows are the two apps and that last object; the string and
    // the number are skipped.
    QJsonArray mixed = apps(2);
    mixed.insert(1, QStringLiteral("not an object"));
    mixed.append(QJsonValue(42));
    mixed.append(QJsonObject{{QStringLiteral("adtitle"), 7}, {QStringLiteral("adurl1"), QJsonArray()}});

    QTest::newRow("three") << 200 << answer(QStringLiteral("3"), apps(3)) << 3 << QString();
    // A total given as the text "0" empties the list even though three entries came with it.
    QTest::newRow("total text 0") << 200 << answer(QStringLiteral("0"), apps(3)) << 0 << QString();
    // Only the text "0" means none.
    QTest::newRow("total number 0") << 200 << answer(0, apps(2)) << 2 << QString();
    QTest::newRow("total absent") << 200 << answer(none, apps(2)) << 2 << QString();
    // Without an ad array there are no rows, whatever the total says, and no toast.
    QTest::newRow("ad not an array") << 200 << answer(QStringLiteral("2"), QStringLiteral("x")) << 0
                                     << QString();
    QTest::newRow("ad absent") << 200 << answer(QStringLiteral("2"), none) << 0 << QString();
    QTest::newRow("entries not objects skipped")
        << 200 << answer(QStringLiteral("5"), mixed) << 3 << QString();
    // Bodies that are not a JSON object under status 200 leave the list empty with no toast.
    QTest::newRow("not JSON") << 200 << QByteArray("<html>busy</html>") << 0 << QString();
    QTest::newRow("JSON array") << 200 << QByteArray("[1,2]") << 0 << QString();
    QTest::newRow("empty body") << 200 << QByteArray() << 0 << QString();
    // A non-2xx status gives no rows and the toast "数据异常", even when the body is a valid list.
    QTest::newRow("404") << 404 << answer(QStringLiteral("3"), apps(3)) << 0 << QStringLiteral("数据异常");
    QTest::newRow("500 with HTML") << 500 << QByteArray("<html><body>Internal error</body></html>") << 0
                                   << QStringLiteral("数据异常");
    // Text that does not compress away, so the transport carries all 10 MB.
    QRandomGenerator random(14);
    QString padding(10 * 1024 * 1024, Qt::Uninitialized);
    for (QChar& c : padding)
        c = QChar(u'a' + char16_t(random.bounded(26)));
    QTest::newRow("10 MB") << 200 << answer(QStringLiteral("2"), apps(2), padding) << 2 << QString();
}

void tst_AppRecommendViewController::answers()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, rows);
    QFETCH(QString, toast);

    // Large answers go out as they are: the test server would spend long seconds compressing text.
    m_server->setBody(kPath, body, status,
                      body.size() > 1024 * 1024 ? "application/octet-stream" : "text/html; charset=utf-8");
    AppRecommendViewController* screen = open();
    TableView* table = screen->_appTableview;
    // Before the answer the list is empty and keeps an 80-point footer.
    QCOMPARE(table->numberOfRowsInSection(0), 0);
    QCOMPARE(screen->tableViewHeightForFooterInSection(table, 0), 80.0);
    waitForAnswer();

    QCOMPARE(screen->_appArray.size(), rows);
    QCOMPARE(table->numberOfRowsInSection(0), rows);
    // The footer is 80 points while the list is empty and 0 once any row arrives.
    QCOMPARE(screen->tableViewHeightForFooterInSection(table, 0), rows ? 0.0 : 80.0);
    if (!rows) {
        // The test owns the returned footer. It spans the screen's width, is 80 points high and
        // says "暂无推荐".
        std::unique_ptr<QWidget> footer(screen->tableViewViewForFooterInSection(table, 0));
        QVERIFY(footer);
        QCOMPARE(View::frame(footer.get()).size(), QSizeF(View::frame(screen->view()).width(), 80));
        auto* label = footer->findChild<Label*>();
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("暂无推荐"));
    }
    QStringList toasts;
    for (ToastView* t : ToastView::queuedToasts())
        toasts << t->textLabel()->text();
    QCOMPARE(toasts, toast.isEmpty() ? QStringList() : QStringList{toast});
    // Each opening sends exactly one list request, whatever the answer was.
    QCOMPARE(m_server->requestCount(kPath), 1);
}

void tst_AppRecommendViewController::waitViewShowsUntilTheTimeOut()
{
    // A stalled response is held unanswered by the server until releaseStalled.
    TestContentServer::Response held;
    held.stall = true;
    m_server->setResponse(kPath, held);
    AppRecommendViewController* screen = open();
    // Waits until the server is holding the request before looking at the wait view.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->stalledCount(), 1, kWait);
    QTRY_VERIFY_WITH_TIMEOUT(screen->waitA->greenBack() && screen->waitA->greenBack()->isVisible(), kWait);
    QCOMPARE(screen->waitA->acticityLable()->text(), QStringLiteral("加载中"));
    // The request's time-out is 20 seconds.
    QCOMPARE(screen->_appListRequest->timeOutSeconds(), 20.0);

    // At 19.9 seconds of the test clock no toast has appeared yet. The extra 0.1 second reaches
    // 20, the time-out ends the request, and it leaves the single toast "获取失败" with no rows.
    m_screen->clock().advance(19.9);
    QVERIFY(ToastView::queuedToasts().isEmpty());
    m_screen->clock().advance(0.1);
    waitForAnswer();
    QCOMPARE(ToastView::queuedToasts().size(), 1);
    QCOMPARE(ToastView::queuedToasts().first()->textLabel()->text(), QStringLiteral("获取失败"));
    QCOMPARE(screen->_appArray.size(), 0);
}

void tst_AppRecommendViewController::rowShowsItsApplication()
{
    QJsonObject one = app(QStringLiteral("9"), QStringLiteral("https://apps.example/9"));
    // A title holding markup and a "%1" must show verbatim, as plain text.
    one.insert(QStringLiteral("adtitle"), QStringLiteral("<b>%1 name</b>"));
    one.insert(QStringLiteral("adimg"), m_server->url(QStringLiteral("/icon.png")).toString());
    QImage icon(64, 64, QImage::Format_RGB32);
    icon.fill(Qt::red);
    // The icon is a red 64 × 64 PNG served by the same loopback server.
    m_server->setBody(QStringLiteral("/icon.png"), encodedImage(icon, "PNG"), 200, "image/png");
    m_server->setBody(kPath, answer(QStringLiteral("1"), QJsonArray{one}));
    AppRecommendViewController* screen = open();
    waitForAnswer();

    TableView* table = screen->_appTableview;
    // Each row is 90 points high.
    QCOMPARE(table->rectForRowAtIndexPath({0, 0}).height(), 90.0);
    auto* cell = qobject_cast<AppTableViewCell*>(table->cellForRowAtIndexPath({0, 0}));
    QVERIFY(cell);
    QCOMPARE(cell->appNameLab->text(), QStringLiteral("<b>%1 name</b>"));
    QCOMPARE(cell->appNameLab->textFormat(), Qt::PlainText);
    QCOMPARE(cell->appJieshaoLab->text(), QStringLiteral("说明 9"));
    // The icon arrives after the list, so it is polled for until kWait.
    QTRY_VERIFY_WITH_TIMEOUT(!cell->appIconImg->image().isNull(), kWait);
    // The button keeps to the right edge of a row wider than the layout.
    QCOMPARE(View::frame(cell->donBtn).right(), cell->width() - 12.0);
}

void tst_AppRecommendViewController::rowAndDownloadButtonOpenTheSameWebAddress_data()
{
    // Only http and https addresses are expected to open. Every other scheme, and an empty
    // address, opens nothing.
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opens");
    QTest::newRow("https") << QStringLiteral("https://apps.example/x?id=1") << true;
    QTest::newRow("http") << QStringLiteral("http://apps.example/x") << true;
    QTest::newRow("mailto") << QStringLiteral("mailto:someone@example.com") << false;
    QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << false;
    QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)") << false;
    QTest::newRow("custom scheme") << QStringLiteral("itms-apps://itunes.example/app") << false;
    QTest::newRow("empty") << QString() << false;
}

void tst_AppRecommendViewController::rowAndDownloadButtonOpenTheSameWebAddress()
{
    QFETCH(QString, address);
    QFETCH(bool, opens);
    m_server->setBody(kPath, answer(QStringLiteral("1"), QJsonArray{app(QStringLiteral("1"), address)}));
    AppRecommendViewController* screen = open();
    waitForAnswer();
    TableView* table = screen->_appTableview;

    // The tap leaves no row selected. The row tap and the button click each open the address, so
    // an address that opens is recorded twice.
    table->tapRowAtIndexPath({0, 0});
    QVERIFY(!table->indexPathForSelectedRow());
    auto* cell = qobject_cast<AppTableViewCell*>(table->cellForRowAtIndexPath({0, 0}));
    QVERIFY(cell && cell->donBtn);
    QTest::mouseClick(cell->donBtn, Qt::LeftButton);
    const QList<QUrl> expected = opens ? QList<QUrl>{QUrl(address), QUrl(address)} : QList<QUrl>();
    QCOMPARE(m_screen->opened, expected);
}

void tst_AppRecommendViewController::withoutBrowserRowAndDownloadSaySo()
{
    // An opener that always fails. Both the row tap and the button click then queue the toast
    // "没有可用的浏览器", giving two in all.
    SystemOpener::setHandler([](const QUrl&) { return false; });
    m_server->setBody(kPath,
                      answer(QStringLiteral("1"),
                             QJsonArray{app(QStringLiteral("1"), QStringLiteral("https://apps.example/1"))}));
    AppRecommendViewController* screen = open();
    waitForAnswer();
    TableView* table = screen->_appTableview;
    table->tapRowAtIndexPath({0, 0});
    auto* cell = qobject_cast<AppTableViewCell*>(table->cellForRowAtIndexPath({0, 0}));
    QVERIFY(cell && cell->donBtn);
    QTest::mouseClick(cell->donBtn, Qt::LeftButton);
    const QList<ToastView*> toasts = ToastView::queuedToasts();
    QCOMPARE(toasts.size(), 2);
    for (ToastView* toast : toasts)
        QCOMPARE(toast->textLabel()->text(), QStringLiteral("没有可用的浏览器"));
    // The first one is on the screen, over the list.
    m_screen->clock().advance(0.5);
    const QPoint middle = toasts.first()->mapTo(m_screen->window(), toasts.first()->rect().center());
    QWidget* hit = m_screen->window()->childAt(middle);
    QVERIFY(hit == toasts.first() || toasts.first()->isAncestorOf(hit));
}

void tst_AppRecommendViewController::reusedRowOpensOneAddressOnce()
{
    // Thirty rows, scrolled so that row 25 is at the top without animation. Fewer than 30 cells
    // created shows that rows are reused.
    m_server->setBody(kPath, answer(QStringLiteral("30"), apps(30)));
    AppRecommendViewController* screen = open();
    waitForAnswer();
    TableView* table = screen->_appTableview;
    table->scrollToRowAtIndexPath({0, 25}, TableView::ScrollPosition::Top, false);
    QVERIFY(table->cellsCreated() < 30);

    auto* cell = qobject_cast<AppTableViewCell*>(table->cellForRowAtIndexPath({0, 25}));
    QVERIFY(cell && cell->donBtn);
    QTest::mouseClick(cell->donBtn, Qt::LeftButton);
    // A click on reused row 25 opens only entry 25's address, once.
    QCOMPARE(m_screen->opened, QList<QUrl>{QUrl(QStringLiteral("https://apps.example/25"))});
}

void tst_AppRecommendViewController::screenGoneBeforeTheAnswer()
{
    TestContentServer::Response held;
    held.stall = true;
    m_server->setResponse(kPath, held);
    open();
    QTRY_COMPARE_WITH_TIMEOUT(m_server->stalledCount(), 1, kWait);
    // Holds the request beyond the screen's life. The pop and the deferred deletes destroy the
    // screen, after which m_apps is null and the request has no delegate.
    std::shared_ptr<HttpRequest> request = m_apps->_appListRequest;
    m_nav->popViewControllerAnimated(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!m_apps);
    QVERIFY(!request->delegate());
    m_server->releaseStalled();
    // Releasing the request and running past the 20-second time-out must then leave no toast.
    m_screen->clock().advance(30);
    QVERIFY(ToastView::queuedToasts().isEmpty());
}

// The table's scroll-indicator insets put its vertical indicator outside it: none shows while a list
// longer than the screen is dragged or let go.
void tst_AppRecommendViewController::listShowsNoVerticalIndicator()
{
    // Twelve rows of 90 points each, 1080 in all. The next check confirms the list is taller than
    // the table.
    QJsonArray apps;
    for (int i = 0; i < 12; ++i)
        apps.append(app(QString::number(i), QStringLiteral("https://apps.example/%1").arg(i)));
    m_server->setBody(kPath, answer(QStringLiteral("12"), apps));
    AppRecommendViewController* screen = open();
    waitForAnswer();
    TableView* table = screen->_appTableview;
    QVERIFY(table->contentSize().height() > table->height());
    table->beginDrag();
    table->dragBy(QPointF(0, -100));
    QVERIFY(table->scrollIndicatorFrame(Qt::Vertical).isEmpty());
    // Letting go at −800 starts the deceleration. The clock then runs 5 seconds so it ends before
    // cleanup.
    table->endDrag(QPointF(0, -800));
    QVERIFY(table->scrollIndicatorFrame(Qt::Vertical).isEmpty());
    m_screen->clock().advance(5);
}

QTEST_MAIN(tst_AppRecommendViewController)
#include "tst_apprecommendviewcontroller.moc"
