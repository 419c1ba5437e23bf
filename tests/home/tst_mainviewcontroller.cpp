// The home list against a loopback content server: loads and their kinds, paging, the first-page
// cache, read marks, the online configuration, the end-page advertisements' daily counting, the
// rating prompt and the content server's broken answers.
#include "home/MainViewController.h"

#include "data/Database.h"
#include "data/Databasead.h"
#include "data/JsonText.h"
#include "data/UserDefaultsKeys.h"
#include "data/UserSetting.h"
#include "home/AlbumListAnswer.h"
#include "home/AlbumListLoader.h"
#include "home/EndPageAdLoader.h"
#include "home/OnlineConfiguration.h"
#include "home/OnlineConfigurationLoader.h"
#include "home/TujiCell.h"
#include "platform/core/Bundle.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/PropertyList.h"
#include "platform/core/UserDefaults.h"
#include "platform/view/AlertController.h"
#include "platform/view/Animator.h"
#include "platform/view/ImageButton.h"
#include "platform/view/ImageView.h"
#include "platform/view/Label.h"
#include "platform/view/PullToRefreshHeader.h"
#include "platform/view/TableView.h"
#include "platform/view/TapGestureRecognizer.h"
#include "platform/view/View.h"
#include "platform/view/Window.h"
#include "settings/BuildSettings.h"
#include "ui/NavigationControllerPro.h"
#include "ui/OpenUrlViewController.h"
#include "ui/ToastView.h"
#include "ui/WaitView.h"

#include "HomeScreenFixture.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineProfile>

#include <memory>

namespace {

// Upper bound in milliseconds for each signal wait, so a load that never ends fails its test
// rather than hanging the run.
constexpr int kWait = 15000;
// The fixture's server paths for the first and second list pages, the online configuration and the
// advertisements, used to set answers and to count requests.
const QString& kPage1 = HomeScreenFixture::kPage1;
const QString& kPage2 = HomeScreenFixture::kPage2;
const QString& kOnline = HomeScreenFixture::kOnline;
const QString& kAds = HomeScreenFixture::kAds;

// A thin wrapper over the fixture's album; the title defaults to an empty text.
QJsonObject album(const QString& id, const QString& title = {})
{
    return HomeScreenFixture::album(id, title);
}

// A page of albums with the ids given.
QByteArray pageJson(const QJsonValue& total, const QJsonValue& page, const QStringList& ids)
{
    return HomeScreenFixture::listPage(total, page, ids);
}

QStringList idsOf(const QList<TujiItem>& items)
{
    QStringList ids;
    for (const TujiItem& item : items)
        ids << item.ids().value_or(QStringLiteral("<none>"));
    return ids;
}

// The rows of the "piclist" table, which holds the cached first page, read back through the shared
// database.
QStringList cachedIds()
{
    return idsOf(Database::sharedDatabase()->selectPicListDataWithTable(QStringLiteral("piclist")));
}

// Replaces the cached page with albums of the given ids; tests call it before the controller
// starts, so launch shows these ids. A failed replace records a failure through QVERIFY.
void fillCache(const QStringList& ids)
{
    QList<QJsonObject> rows;
    for (const QString& id : ids)
        rows << album(id);
    QVERIFY(Database::sharedDatabase()->replacePicListWithValues(QStringLiteral("piclist"), rows));
}

// Counts queued toasts with the given text; tests take a count before an action and compare the
// difference, because toasts from earlier steps stay queued. Null entries are skipped.
int toastCount(const QString& text)
{
    int count = 0;
    for (ToastView* toast : ToastView::queuedToasts()) {
        if (toast && toast->textLabel()->text() == text)
            ++count;
    }
    return count;
}

// An end-page advertisement answer with the ids given, each with a picture and an address of its own.
QByteArray adsAnswer(const QStringList& ids)
{
    QJsonArray ads;
    for (const QString& id : ids)
        ads.append(QJsonObject{
            {QStringLiteral("id"), id},
            {QStringLiteral("adimg1"), QStringLiteral("http://127.0.0.1:1/") + id + QStringLiteral(".png")},
            {QStringLiteral("adurl"), QStringLiteral("http://ads.example/") + id}});
    // Each picture points at port 1 on loopback and each address is ads.example followed by the
    // id, so a test can tell the picks apart by their adurl.
    return QJsonDocument(QJsonObject{{QStringLiteral("ad"), ads}}).toJson();
}

// Waits until `spy` has recorded `count` signals (those recorded already count).
bool waitForCount(QSignalSpy& spy, int count)
{
    // Signals recorded before the call count toward `count`, so one that fired before the wait
    // began is not missed; each spy.wait allows up to kWait for one more.
    while (spy.count() < count) {
        if (!spy.wait(kWait))
            return false;
    }
    return true;
}

} // namespace

// Each test gets a fresh HomeScreenFixture; slots run in their declared order, which the
// web-engine test relies on to come before any browser opens.
class tst_MainViewController : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void answerReading_data();
    void answerReading();
    void pageCount_data();
    void pageCount();
    void rowHeightAndLayoutByPixelWidth_data();
    void rowHeightAndLayoutByPixelWidth();

    void cachedPageShownWhileServerHoldsTheAnswer();
    // Runs before any test opens a web view: the shared web profile lives until the process ends.
    void startLeavesTheWebEngineAlone();
    void loadKinds_data();
    void loadKinds();
    void loadRefusedWhileOneRunsChangesNoFlag_data();
    void loadRefusedWhileOneRunsChangesNoFlag();
    void nextPageRules_data();
    void nextPageRules();
    void dragBelowTheEndAsksForNothing();
    void listShowsNoVerticalIndicator();
    void cacheKeepsItsPageWhenTheRewriteFails();

    void cellsByPixelWidth_data();
    void cellsByPixelWidth();
    void pullToRefreshThroughTheHeader();
    void readMarksSurviveARestart();
    void unreadRowsWrittenOnceWhileScrolling();
    void rowTapMarksReadAndPicksTheAdvertisement();

    void onlineConfiguration_data();
    void onlineConfiguration();
    void onlineConfigurationAskedAgainAfterEightSeconds();

    void advertisementAnswers_data();
    void advertisementAnswers();
    void countingPass_data();
    void countingPass();
    void countingPassOnANewDay();
    void pickIsHeldByValue();
    void pickFromAnEmptyListClearsTheVisit();
    void overlayShowsAndCloses();
    void overlayInTheWindow_data();
    void overlayInTheWindow();
    void ratingPromptWaitsForTheOverlay_data();
    void ratingPromptWaitsForTheOverlay();

    void ratingPrompt_data();
    void ratingPrompt();
    void acceptedRatingOpensTheStorePageLater();
    void settingsFileCreatedOnlyWhenMissing();
    void splashAddressOpensTheBrowser();

    void badAnswers_data();
    void badAnswers();
    void tricklingAnswersEndAtTheirWholeLimit();

private:
    // The home list as the root of a navigation stack in the window; its view is built, so its first
    // requests are under way.
    MainViewController* start();
    // The home list's view built outside a window.
    MainViewController* startBare(std::function<quint32()> randomSource = {});
    // Waits for the launch answers of the list, the online configuration and the advertisements.
    bool waitForAnswers(MainViewController* main);
    // The home list in the window with one advertisement picked and its overlay faded in.
    MainViewController* startWithOverlayShown();
    // Waits for one further end of a list load; a failed wait returns from this helper only, but
    // the test is still marked failed.
    void waitListEnded(MainViewController* main);

    // Created in init and destroyed in cleanup, so no server, clock or cache outlives a test.
    std::unique_ptr<HomeScreenFixture> m_home;
    // The fixture's parts most tests use.
    TempCaches* m_caches = nullptr;
    // Points into m_home and are valid only between init and cleanup.
    TestClock* m_clock = nullptr;
    TestContentServer* m_server = nullptr;
    // A guarded pointer because start hands the controller to the window's navigation stack; it
    // turns null when that stack deletes it.
    QPointer<MainViewController> m_main;
    // Owns controllers made by startBare; tests that simulate a restart reset it themselves.
    std::unique_ptr<MainViewController> m_bare;
};

// The three pointers are taken once so tests can reach the fixture's parts without going through
// m_home each time.
void tst_MainViewController::init()
{
    m_home = std::make_unique<HomeScreenFixture>();
    m_caches = &m_home->caches();
    m_clock = &m_home->clock();
    m_server = &m_home->server();
}

void tst_MainViewController::cleanup()
{
    // An alert left open by a test is deleted here, so no prompt carries over into the next test.
    if (AlertController* alert = AlertController::current())
        delete alert;
    // The bare controller goes before the fixture it works against, and the raw pointers are
    // cleared before the fixture that owns their targets is destroyed.
    m_bare.reset();
    m_caches = nullptr;
    m_clock = nullptr;
    m_server = nullptr;
    m_home.reset();
}

// Ownership passes to the window's navigation stack through showInWindow; m_main only observes the
// controller.
MainViewController* tst_MainViewController::start()
{
    auto* main = new MainViewController;
    m_main = main;
    m_home->showInWindow(main);
    return main;
}

MainViewController* tst_MainViewController::startBare(std::function<quint32()> randomSource)
{
    // An empty randomSource leaves the controller's own draws in place; tests that need a known
    // advertisement pick pass fixed draws.
    m_bare = std::make_unique<MainViewController>(std::move(randomSource));
    // Asking for the view builds it, and building it starts the launch requests.
    m_bare->view();
    return m_bare.get();
}

// The spies only record signals emitted after they are created; the answers come back through the
// event loop after start has returned, so none is lost.
bool tst_MainViewController::waitForAnswers(MainViewController* main)
{
    QSignalSpy list(main, &MainViewController::tujiListLoadEnded);
    QSignalSpy online(main, &MainViewController::onlineLoadEnded);
    QSignalSpy ads(main, &MainViewController::iPageAdLoadEnded);
    // The waits run one after another, but each spy keeps recording during the others' waits, so
    // the order in which the three answers arrive does not matter.
    return waitForCount(list, 1) && waitForCount(online, 1) && waitForCount(ads, 1);
}

void tst_MainViewController::waitListEnded(MainViewController* main)
{
    QSignalSpy ended(main, &MainViewController::tujiListLoadEnded);
    QVERIFY(ended.wait(kWait));
}

// --- Reading the answers ---------------------------------------------------------------------------

void tst_MainViewController::answerReading_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<qint64>("integer");
    QTest::addColumn<QString>("line");

    // The prefix sourceLine builds when laiyuanurl holds an accepted address; its target attribute
    // has no quotes.
    const QString link = QStringLiteral("<a href=\"http://src.example/\" target=_blank>");
    QTest::newRow("texts and a number")
        << QByteArray(R"({"v":"12","laiyuan":"L","laiyuanurl":"http://src.example/","laiyuanjieshao":"J"})")
        << qint64(12) << link + QStringLiteral("L</a>J");
    // With laiyuan and laiyuanjieshao both missing, each part shows as "(null)", giving
    // "(null)(null)".
    QTest::newRow("number") << QByteArray(R"({"v":7})") << qint64(7) << QStringLiteral("(null)(null)");
    // A text reads its leading integer, so "3.8" gives 3; a number is truncated toward zero, so
    // 3.8 gives 3 as well.
    QTest::newRow("text with a fraction reads its leading integer")
        << QByteArray(R"({"v":"3.8"})") << qint64(3) << QStringLiteral("(null)(null)");
    QTest::newRow("fraction") << QByteArray(R"({"v":3.8})") << qint64(3) << QStringLiteral("(null)(null)");
    QTest::newRow("negative") << QByteArray(R"({"v":-4})") << qint64(-4) << QStringLiteral("(null)(null)");
    // Values out of range saturate rather than wrap: 1e300 gives the largest qint64, and a minus
    // sign before twenty-three nines gives the smallest.
    QTest::newRow("huge number saturates")
        << QByteArray(R"({"v":1e300})") << std::numeric_limits<qint64>::max()
        << QStringLiteral("(null)(null)");
    QTest::newRow("huge text saturates")
        << QByteArray(R"({"v":"-99999999999999999999999"})") << std::numeric_limits<qint64>::min()
        << QStringLiteral("(null)(null)");
    // Members of other kinds read 0 as an integer and "(null)" as a part of the line.
    QTest::newRow("null, object, array read 0")
        << QByteArray(R"({"v":null,"laiyuan":{},"laiyuanjieshao":[1]})") << qint64(0)
        << QStringLiteral("(null)(null)");
    // The characters <, > and " are escaped in both parts, so the server's text cannot add tags or
    // attributes; the link tag around laiyuan is the only markup left.
    QTest::newRow("markup and quotes are escaped")
        << QByteArray(
               R"({"laiyuan":"<b onclick=\"x()\">L</b>","laiyuanurl":"http://src.example/","laiyuanjieshao":"<script>alert(1)</script>"})")
        << qint64(0)
        << link +
               QStringLiteral(
                   "&lt;b onclick=&quot;x()&quot;&gt;L&lt;/b&gt;</a>&lt;script&gt;alert(1)&lt;/script&gt;");
    // Format markers such as %@, %1, %ld and %% come through literally, with nothing substituted
    // into them.
    QTest::newRow("format markers stay as they are")
        << QByteArray(
               R"({"laiyuan":"%@ %1","laiyuanurl":"http://src.example/","laiyuanjieshao":"%2 %ld %%"})")
        << qint64(0) << link + QStringLiteral("%@ %1</a>%2 %ld %%");
    // An address that carries a quote, one with a javascript or file scheme, or no address at all
    // gives no link tag: the two parts are joined bare, "LJ".
    QTest::newRow("a malformed address gives no link")
        << QByteArray(
               R"J({"laiyuan":"L","laiyuanurl":"http://src.example/\" onmouseover=\"x()","laiyuanjieshao":"J"})J")
        << qint64(0) << QStringLiteral("LJ");
    QTest::newRow("script address gives no link")
        << QByteArray(R"J({"laiyuan":"L","laiyuanurl":"javascript:alert(1)","laiyuanjieshao":"J"})J")
        << qint64(0) << QStringLiteral("LJ");
    QTest::newRow("file address gives no link")
        << QByteArray(R"({"laiyuan":"L","laiyuanurl":"file:///etc/passwd","laiyuanjieshao":"J"})")
        << qint64(0) << QStringLiteral("LJ");
    QTest::newRow("missing address gives no link")
        << QByteArray(R"({"laiyuan":"L","laiyuanjieshao":"J"})") << qint64(0) << QStringLiteral("LJ");
    // Direction and zero-width characters are kept as they are, and an https address is accepted
    // for the link.
    QTest::newRow("right-to-left and zero-width texts stay")
        << QByteArray("{\"laiyuan\":\"\xE2\x80\xAE"
                      "abc\",\"laiyuanurl\":\"https://src.example/\",\"laiyuanjieshao\":\"a\xE2\x80\x8B"
                      "b\"}")
        << qint64(0)
        << QStringLiteral("<a href=\"https://src.example/\" target=_blank>\u202Eabc</a>a\u200Bb");
}

void tst_MainViewController::answerReading()
{
    QFETCH(QByteArray, json);
    QFETCH(qint64, integer);
    QFETCH(QString, line);
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    // Guards the rows themselves: JSON that failed to parse would give an empty object and test
    // nothing.
    QVERIFY(!object.isEmpty());
    QCOMPARE(JsonText::integer(object, QStringLiteral("v")), integer);
    QCOMPARE(OnlineConfiguration::sourceLine(object), line);
}

// Pages hold 15 albums and the count rounds up: 40 gives 15 + 15 + 10, three pages, and zero or
// negative totals give none. At the largest qint64 the expected count is max / 15 + 1, reached
// without overflowing.
void tst_MainViewController::pageCount_data()
{
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("pages");
    QTest::newRow("none") << qint64(0) << qint64(0);
    QTest::newRow("negative") << qint64(-15) << qint64(0);
    QTest::newRow("one") << qint64(1) << qint64(1);
    QTest::newRow("exactly one page") << qint64(15) << qint64(1);
    QTest::newRow("30 is two pages") << qint64(30) << qint64(2);
    QTest::newRow("40 is three pages") << qint64(40) << qint64(3);
    QTest::newRow("largest") << std::numeric_limits<qint64>::max()
                             << std::numeric_limits<qint64>::max() / 15 + 1;
}

void tst_MainViewController::pageCount()
{
    QFETCH(qint64, total);
    QFETCH(qint64, pages);
    QCOMPARE(AlbumListAnswer::pageCountForTotal(total), pages);
}

// 640 pixels give 270 and TujiCell, 750 give 298 and TujiCell6, 1125 and 1242 give 328 and
// TujiCell6p; 828, none of these, falls back to 270 and TujiCell.
void tst_MainViewController::rowHeightAndLayoutByPixelWidth_data()
{
    QTest::addColumn<int>("pixelWidth");
    QTest::addColumn<qint64>("height");
    QTest::addColumn<QString>("layout");
    QTest::newRow("640") << 640 << qint64(270) << QStringLiteral("TujiCell");
    QTest::newRow("750") << 750 << qint64(298) << QStringLiteral("TujiCell6");
    QTest::newRow("1125") << 1125 << qint64(328) << QStringLiteral("TujiCell6p");
    QTest::newRow("1242") << 1242 << qint64(328) << QStringLiteral("TujiCell6p");
    QTest::newRow("828") << 828 << qint64(270) << QStringLiteral("TujiCell");
}

void tst_MainViewController::rowHeightAndLayoutByPixelWidth()
{
    QFETCH(int, pixelWidth);
    QFETCH(qint64, height);
    QFETCH(QString, layout);
    QCOMPARE(MainViewController::rowHeightForPixelWidth(pixelWidth), height);
    QCOMPARE(MainViewController::cellLayoutForPixelWidth(pixelWidth), layout);
}

// --- Loads ----------------------------------------------------------------------------------------------

void tst_MainViewController::cachedPageShownWhileServerHoldsTheAnswer()
{
    // The cache is filled before start, so the cached page is what shows while the held answer is
    // outstanding.
    fillCache({QStringLiteral("c1"), QStringLiteral("c2")});
    TestContentServer::Response held;
    held.body = pageJson(2, 1, {QStringLiteral("n1"), QStringLiteral("n2")});
    // The server holds this answer until releaseStalled is called.
    held.stall = true;
    m_server->setResponse(kPage1, held);

    MainViewController* main = start();
    QSignalSpy ended(main, &MainViewController::tujiListLoadEnded);
    // Right after start the list already holds the cached ids and a request is running.
    QCOMPARE(idsOf(main->tujiListArray()), QStringList({QStringLiteral("c1"), QStringLiteral("c2")}));
    QVERIFY(main->requesting());
    // Waits until the request has reached the server, so the checks on the box below happen while
    // it is in flight.
    QTRY_COMPARE(m_server->stalledCount(), 1);
    // The box shows from the request's start until its answer, which the server holds.
    QTRY_VERIFY(main->waitA()->greenBack());
    // While shown, the box is a child of the controller's own view.
    QCOMPARE(main->waitA()->greenBack()->parentWidget(), main->view());
    QCOMPARE(main->waitA()->acticityLable()->text(), QStringLiteral("加载中"));
    QVERIFY(main->waitA()->activity()->isAnimating());
    QCOMPARE(idsOf(main->tujiListArray()), QStringList({QStringLiteral("c1"), QStringLiteral("c2")}));

    m_server->releaseStalled();
    QVERIFY(ended.wait(kWait));
    QCOMPARE(idsOf(main->tujiListArray()), QStringList({QStringLiteral("n1"), QStringLiteral("n2")}));
    QCOMPARE(cachedIds(), QStringList({QStringLiteral("n1"), QStringLiteral("n2")}));
    // Once the answer is in, the box is gone or detached from any parent, the list and the cache
    // both hold the new page, and requesting is cleared.
    QVERIFY(!main->waitA()->greenBack() || !main->waitA()->greenBack()->parentWidget());
    QVERIFY(!main->requesting());
}

// Every kind of list load against every kind of ending. The cache holds c1, c2 at launch; a later
// kind starts from the launch answer (total 40, page 1: a1 a2 a3).
void tst_MainViewController::loadKinds_data()
{
    // listAfter is the list shown afterwards, cacheAfter the cached page, retryShown whether the
    // retry view csView is fully opaque, fromRootAfter the requestFromRoot flag after the load,
    // and failureToast whether one "刷新失败" toast was added.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("ending");
    QTest::addColumn<QStringList>("listAfter");
    QTest::addColumn<QStringList>("cacheAfter");
    QTest::addColumn<bool>("retryShown");
    QTest::addColumn<bool>("fromRootAfter");
    QTest::addColumn<bool>("failureToast");

    const QStringList cache = {QStringLiteral("c1"), QStringLiteral("c2")};
    const QStringList first = {QStringLiteral("a1"), QStringLiteral("a2"), QStringLiteral("a3")};
    const QStringList fresh = {QStringLiteral("n1"), QStringLiteral("n2")};

    // At launch and on retry, JSON replaces both list and cache; HTML keeps the cache and shows
    // the retry view; a dropped connection keeps the cache and adds a toast without the retry
    // view. Both failures leave requestFromRoot set.
    QTest::newRow("launch, JSON") << "launch"
                                  << "json" << fresh << fresh << false << false << false;
    QTest::newRow("launch, not JSON") << "launch"
                                      << "html" << cache << cache << true << true << false;
    QTest::newRow("launch, failure") << "launch"
                                     << "drop" << cache << cache << false << true << true;
    QTest::newRow("retry, JSON") << "retry"
                                 << "json" << fresh << fresh << false << false << false;
    QTest::newRow("retry, not JSON") << "retry"
                                     << "html" << cache << cache << true << true << false;
    QTest::newRow("retry, failure") << "retry"
                                    << "drop" << cache << cache << false << true << true;
    // A pull that fails keeps the launch page a1 a2 a3 and clears requestFromRoot; only an HTML
    // answer brings up the retry view.
    QTest::newRow("pull, JSON") << "pull"
                                << "json" << fresh << fresh << false << false << false;
    QTest::newRow("pull, not JSON") << "pull"
                                    << "html" << first << first << true << false << false;
    QTest::newRow("pull, failure") << "pull"
                                   << "drop" << first << first << false << false << true;
    // A next page appends its albums to the list, while the cache keeps only the first page.
    QTest::newRow("next page, JSON") << "next"
                                     << "json" << first + fresh << first << false << false << false;
    QTest::newRow("next page, not JSON") << "next"
                                         << "html" << first << first << true << false << false;
    QTest::newRow("next page, failure") << "next"
                                        << "drop" << first << first << false << false << true;
}

void tst_MainViewController::loadKinds()
{
    QFETCH(QString, kind);
    QFETCH(QString, ending);
    QFETCH(QStringList, listAfter);
    QFETCH(QStringList, cacheAfter);
    QFETCH(bool, retryShown);
    QFETCH(bool, fromRootAfter);
    QFETCH(bool, failureToast);

    fillCache({QStringLiteral("c1"), QStringLiteral("c2")});
    TestContentServer::Response answer;
    // The JSON answer names page 2 for a next-page load and page 1 otherwise, since the list goes
    // by the page the answer names.
    if (ending == u"json")
        answer.body = pageJson(40, kind == u"next" ? 2 : 1, {QStringLiteral("n1"), QStringLiteral("n2")});
    else if (ending == u"html")
        answer.body = "<html><body>busy</body></html>";
    else
        answer.drop = true;
    // A next-page load asks for kPage2; every other kind asks for kPage1.
    const QString path = kind == u"next" ? kPage2 : kPage1;

    // Launch serves the tested ending at once; retry first needs a failed launch, so page 1
    // answers 503 with HTML to bring up the retry view; pull and next page start from a good
    // launch page with total 40.
    if (kind == u"launch")
        m_server->setResponse(kPage1, answer);
    else if (kind == u"retry")
        m_server->setBody(kPage1, "<html>down</html>", 503);
    else
        m_server->setBody(
            kPage1, pageJson(40, 1, {QStringLiteral("a1"), QStringLiteral("a2"), QStringLiteral("a3")}));

    MainViewController* main = start();
    waitListEnded(main);
    // Toasts already queued by the launch are counted here, so only a toast from the tested load
    // is compared at the end.
    const int toastsBefore = toastCount(QStringLiteral("刷新失败"));

    if (kind != u"launch") {
        // After the 503 launch the retry view is fully shown.
        if (kind == u"retry")
            QCOMPARE(View::alpha(main->csView()), 1.0);
        // The tested answer takes over the path the load will ask for, and asked keeps the count
        // so the test can see a new request reach the server.
        m_server->setResponse(path, answer);
        const int asked = m_server->requestCount(path);
        QSignalSpy ended(main, &MainViewController::tujiListLoadEnded);
        if (kind == u"retry") {
            // The retry button hides the retry view at once and marks the load as one from the
            // root.
            main->csButtonClick();
            QVERIFY(main->requestFromRoot());
            QCOMPARE(View::alpha(main->csView()), 0.0);
        } else if (kind == u"pull") {
            // refreshFromPull reports that a pull load started and sets requestFromPull without
            // setting requestFromRoot.
            QVERIFY(main->refreshFromPull());
            QVERIFY(main->requestFromPull());
            QVERIFY(!main->requestFromRoot());
        } else {
            // A drag ending at offset 1e6 with a 603-point view lies far beyond the end of the
            // list, so it asks for the next page.
            main->dragEndedAt(1e6, 603);
            QVERIFY(!main->requestFromRoot());
        }
        QVERIFY(main->requesting());
        QVERIFY(ended.wait(kWait));
        QVERIFY(m_server->requestCount(path) > asked);
    }

    QCOMPARE(idsOf(main->tujiListArray()), listAfter);
    QCOMPARE(cachedIds(), cacheAfter);
    QCOMPARE(View::alpha(main->csView()), retryShown ? 1.0 : 0.0);
    QCOMPARE(main->requestFromRoot(), fromRootAfter);
    // Whatever the kind and the ending, the pull flag and requesting are both cleared when the
    // load ends.
    QVERIFY(!main->requestFromPull());
    QVERIFY(!main->requesting());
    // The launch's own toasts are already in toastsBefore, so launch rows compare no difference
    // here.
    if (kind != u"launch")
        QCOMPARE(toastCount(QStringLiteral("刷新失败")) - toastsBefore, failureToast ? 1 : 0);
}

// A pull-to-refresh, retry or next page while a load runs starts nothing and changes no flag, so the
// running load keeps its kind: a next page's answer is appended and never replaces the cached page.
void tst_MainViewController::loadRefusedWhileOneRunsChangesNoFlag_data()
{
    QTest::addColumn<QString>("running");
    QTest::newRow("launch runs") << "launch";
    QTest::newRow("next page runs") << "next";
}

void tst_MainViewController::loadRefusedWhileOneRunsChangesNoFlag()
{
    QFETCH(QString, running);
    fillCache({QStringLiteral("c1")});
    TestContentServer::Response held;
    held.stall = true;
    // In the launch row the first page itself is held; in the next-page row the first page answers
    // and page 2, asked for by a drag, is held.
    if (running == u"launch") {
        held.body = pageJson(40, 1, {QStringLiteral("a1")});
        m_server->setResponse(kPage1, held);
    } else {
        m_server->setBody(kPage1, pageJson(40, 1, {QStringLiteral("a1")}));
        held.body = pageJson(40, 2, {QStringLiteral("b1")});
        m_server->setResponse(kPage2, held);
    }
    MainViewController* main = start();
    if (running == u"next") {
        waitListEnded(main);
        main->dragEndedAt(1e6, 603);
    }
    // Waits until the held request reaches the server, so the attempts below are made while it
    // runs.
    QTRY_COMPARE(m_server->stalledCount(), 1);
    // Spies on the loaders themselves: a refused attempt must start neither a list load nor an
    // advertisement load.
    QSignalSpy listStarts(&main->albumListLoader(), &AlbumListLoader::loadStarted);
    QSignalSpy adStarts(&main->adLoader(), &EndPageAdLoader::loadStarted);
    // Records the running load's flag, set for the launch and clear for a next page, to show the
    // refused attempts leave it alone.
    const bool fromRoot = main->requestFromRoot();

    // All four ways in are tried while the load runs: a pull, the retry button, a drag to the end,
    // and a direct request for page 1 with 15 entries, which returns false.
    QVERIFY(!main->refreshFromPull());
    main->csButtonClick();
    main->dragEndedAt(1e6, 603);
    QVERIFY(!main->requestTujiLIstWithPageAndPagecount(1, 15));
    QCOMPARE(listStarts.count(), 0);
    QCOMPARE(adStarts.count(), 0);
    QVERIFY(main->requesting());
    QCOMPARE(main->requestFromRoot(), fromRoot);
    QVERIFY(!main->requestFromPull());

    QSignalSpy ended(main, &MainViewController::tujiListLoadEnded);
    m_server->releaseStalled();
    QVERIFY(ended.wait(kWait));
    // The launch row ends with a1 in list and cache; the next-page row appends b1 but keeps only
    // a1 cached, so the running load kept its next-page kind.
    if (running == u"launch") {
        QCOMPARE(idsOf(main->tujiListArray()), QStringList({QStringLiteral("a1")}));
        QCOMPARE(cachedIds(), QStringList({QStringLiteral("a1")}));
    } else {
        QCOMPARE(idsOf(main->tujiListArray()), QStringList({QStringLiteral("a1"), QStringLiteral("b1")}));
        QCOMPARE(cachedIds(), QStringList({QStringLiteral("a1")}));
    }
    // kPage1 was asked for once in both rows: none of the refused attempts reached the server.
    QCOMPARE(m_server->requestCount(kPage1), 1);
}

// After an answer with "total" and "page", the end of a drag asks for the answer's page + 1 or, at the
// last page, says "暂无更多" when the list is pulled beyond its last row.
void tst_MainViewController::nextPageRules_data()
{
    // JSON values, so rows can give numbers, texts, or leave total out altogether.
    QTest::addColumn<QJsonValue>("total");
    QTest::addColumn<QJsonValue>("page");
    QTest::addColumn<QString>("nextPath");

    QTest::newRow("40, page 1") << QJsonValue(40) << QJsonValue(1) << QStringLiteral("/jiekou/mains/p2.html");
    QTest::newRow("40, page 2") << QJsonValue(40) << QJsonValue(2) << QStringLiteral("/jiekou/mains/p3.html");
    // At 15 albums a page, 40 makes three pages so page 3 is the last, 30 makes exactly two, and
    // 31 needs a third.
    QTest::newRow("40, page 3 is the last") << QJsonValue(40) << QJsonValue(3) << QString();
    QTest::newRow("30, page 2 is the last") << QJsonValue(30) << QJsonValue(2) << QString();
    QTest::newRow("31, page 2") << QJsonValue(31) << QJsonValue(2) << QStringLiteral("/jiekou/mains/p3.html");
    // The next page follows the answer's own page: an answer naming page 4 of 100 leads to p5
    // although page 1 was asked for.
    QTest::newRow("answer's page counts, not the one asked")
        << QJsonValue(100) << QJsonValue(4) << QStringLiteral("/jiekou/mains/p5.html");
    QTest::newRow("texts") << QJsonValue(QStringLiteral("40")) << QJsonValue(QStringLiteral("1"))
                           << QStringLiteral("/jiekou/mains/p2.html");
    // No total, or a negative one, gives no pages and so no next page; 1e300 saturates to a huge
    // total, so page 2 follows.
    QTest::newRow("no total") << QJsonValue() << QJsonValue(1) << QString();
    QTest::newRow("negative total") << QJsonValue(-40) << QJsonValue(1) << QString();
    QTest::newRow("huge total") << QJsonValue(1e300) << QJsonValue(1)
                                << QStringLiteral("/jiekou/mains/p2.html");
}

void tst_MainViewController::nextPageRules()
{
    QFETCH(QJsonValue, total);
    QFETCH(QJsonValue, page);
    QFETCH(QString, nextPath);

    // The first page holds one album and the row's page; total is added only when the row gives
    // one, a null value standing for none.
    QJsonObject answer{{QStringLiteral("album"), QJsonArray{album(QStringLiteral("a1"))}},
                       {QStringLiteral("page"), page}};
    if (!total.isNull())
        answer.insert(QStringLiteral("total"), total);
    m_server->setBody(kPage1, QJsonDocument(answer).toJson());
    // Rows without a next page serve the second body under an unused path; those rows check
    // instead that no request starts at all.
    m_server->setBody(nextPath.isEmpty() ? QStringLiteral("/none") : nextPath,
                      pageJson(total, 9, {QStringLiteral("b1")}));

    MainViewController* main = start();
    waitListEnded(main);
    const int before = toastCount(QStringLiteral("暂无更多"));
    // With a single row on screen an offset of 1e6 lies beyond the end, so each last-page row must
    // add exactly one toast.
    main->dragEndedAt(1e6, 603);
    if (nextPath.isEmpty()) {
        QVERIFY(!main->requesting());
        QCOMPARE(toastCount(QStringLiteral("暂无更多")), before + 1);
        return;
    }
    QVERIFY(main->requesting());
    waitListEnded(main);
    QCOMPARE(m_server->requestCount(nextPath), 1);
    // b1 is appended after a1; the page number 9 in the second answer plays no part in this check.
    QCOMPARE(idsOf(main->tujiListArray()), QStringList({QStringLiteral("a1"), QStringLiteral("b1")}));
    QCOMPARE(toastCount(QStringLiteral("暂无更多")), before);
}

void tst_MainViewController::dragBelowTheEndAsksForNothing()
{
    // 3 rows of 298 points on a 667-point screen: the threshold is 3 * 298 + 64 - 667 - 200 = 91.
    m_server->setBody(kPage1,
                      pageJson(40, 1, {QStringLiteral("a1"), QStringLiteral("a2"), QStringLiteral("a3")}));
    MainViewController* main = start();
    waitListEnded(main);
    // The row height the threshold above is worked from; 298 belongs to a 750-pixel-wide screen.
    QCOMPARE(main->hanggao(), 298);
    // 90 is one short of the threshold, so nothing starts; 91 reaches it and the next page is
    // asked for.
    main->dragEndedAt(90, 603);
    QVERIFY(!main->requesting());
    main->dragEndedAt(91, 603);
    QVERIFY(main->requesting());
    waitListEnded(main);

    // At the last page, "暂无更多" only once the list is pulled beyond its last row.
    m_server->setBody(kPage1,
                      pageJson(3, 1, {QStringLiteral("a1"), QStringLiteral("a2"), QStringLiteral("a3")}));
    // The refresh reloads page 1 with total 3, so page 1 is now the last and a drag can only add
    // the toast.
    QVERIFY(main->refreshFromPull());
    waitListEnded(main);
    const int before = toastCount(QStringLiteral("暂无更多"));
    main->dragEndedAt(291, 603); // 3 * 298 - 603 = 291: not beyond
    QCOMPARE(toastCount(QStringLiteral("暂无更多")), before);
    main->dragEndedAt(292, 603);
    QCOMPARE(toastCount(QStringLiteral("暂无更多")), before + 1);
    // The toast comes without any request being started.
    QVERIFY(!main->requesting());
}

void tst_MainViewController::cacheKeepsItsPageWhenTheRewriteFails()
{
    fillCache({QStringLiteral("c1"), QStringLiteral("c2")});
    {
        // A store that refuses one row half-way through the rewrite.
        SQLite::Database raw(m_caches->filePath(QStringLiteral("tavo12.rdb")).toStdString(),
                             SQLite::OPEN_READWRITE);
        // The trigger aborts the insert of the row with id 'bad', the second of three, so the
        // rewrite of the cache fails part-way; the raw connection closes at the end of this block,
        // before the controller opens the store.
        raw.exec("CREATE TRIGGER refuse BEFORE INSERT ON piclist WHEN NEW.id = 'bad' "
                 "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }
    m_server->setBody(kPage1,
                      pageJson(3, 1, {QStringLiteral("n1"), QStringLiteral("bad"), QStringLiteral("n3")}));
    MainViewController* main = start();
    waitListEnded(main);
    // The list shows the whole answer even though the cache could not be rewritten.
    QCOMPARE(idsOf(main->tujiListArray()),
             QStringList({QStringLiteral("n1"), QStringLiteral("bad"), QStringLiteral("n3")}));
    // The cache still holds c1 and c2 rather than n1 alone: the failed rewrite leaves the old page
    // whole.
    QCOMPARE(cachedIds(), QStringList({QStringLiteral("c1"), QStringLiteral("c2")}));
}

// --- Cells ------------------------------------------------------------------------------------------------

void tst_MainViewController::cellsByPixelWidth_data()
{
    // Each profile reads as point size @ pixel size; the row height follows the pixel width as
    // rowHeightForPixelWidth does, and the cell width follows the point width.
    QTest::addColumn<QString>("profile");
    QTest::addColumn<qreal>("rowHeight");
    QTest::addColumn<qreal>("cellWidth");
    QTest::newRow("640 wide") << "320x480@640x960" << 270.0 << 320.0;
    QTest::newRow("750 wide") << "375x667@750x1334" << 298.0 << 375.0;
    QTest::newRow("1242 wide") << "414x736@1242x2208" << 328.0 << 414.0;
}

void tst_MainViewController::cellsByPixelWidth()
{
    QFETCH(QString, profile);
    QFETCH(qreal, rowHeight);
    QFETCH(qreal, cellWidth);
    // The screen takes the row's device and the window is fitted to it before the controller
    // starts.
    m_home->screen().setDevice(*DeviceProfile::parse(profile), ScreenTestFixture::FitWindowToDevice);
    // Markup, a format marker and a right-to-left mark in one title, so the label can be checked
    // for plain text.
    const QString markup = QStringLiteral("<b>bold</b> %@ \u202Eabc");
    m_server->setBody(kPage1, QJsonDocument(QJsonObject{{QStringLiteral("total"), 2},
                                                        {QStringLiteral("page"), 1},
                                                        {QStringLiteral("album"),
                                                         QJsonArray{album(QStringLiteral("r1"), markup),
                                                                    album(QStringLiteral("r2"))}}})
                                  .toJson());
    MainViewController* main = start();
    waitListEnded(main);
    TableView* table = main->tujiLIstTable();
    QVERIFY(table);
    // The table spans the screen's width and its height less 64 points.
    QCOMPARE(View::frame(table), QRectF(0, 0, cellWidth, DeviceProfile::current().bounds().height() - 64));
    QCOMPARE(table->numberOfRowsInSection(0), 2);
    // Row 1's height is measured, so the check does not lean on the cell built for row 0.
    QCOMPARE(table->rectForRowAtIndexPath({0, 1}).height(), rowHeight);
    auto* cell = qobject_cast<TujiCell*>(table->cellForRowAtIndexPath({0, 0}));
    QVERIFY(cell);
    QCOMPARE(View::frame(cell).width(), cellWidth);
    QVERIFY(cell->tujiImageView && cell->tujiTitleLable && cell->yueduImageView);
    QCOMPARE(cell->tujiTitleLable->text(), markup);
    // The title label shows the markup literally, in plain-text format.
    QCOMPARE(cell->tujiTitleLable->textFormat(), Qt::PlainText);
    // The read marker is fully shown for an album that has not been read.
    QCOMPARE(View::alpha(cell->yueduImageView), 1.0);

    // A tap hides the marker at once and keeps the album read when the row is shown again.
    table->tapRowAtIndexPath({0, 0});
    QCOMPARE(View::alpha(cell->yueduImageView), 0.0);
    QVERIFY(main->readWithPicid(QStringLiteral("r1")));
    // reloadData builds the cells anew, so the hidden marker on row 0 comes from the stored read
    // mark and not from the tapped cell.
    table->reloadData();
    auto* again = qobject_cast<TujiCell*>(table->cellForRowAtIndexPath({0, 0}));
    QCOMPARE(View::alpha(again->yueduImageView), 0.0);
    auto* other = qobject_cast<TujiCell*>(table->cellForRowAtIndexPath({0, 1}));
    QCOMPARE(View::alpha(other->yueduImageView), 1.0);
}

void tst_MainViewController::pullToRefreshThroughTheHeader()
{
    fillCache({QStringLiteral("c1")});
    m_server->setBody(kPage1, pageJson(1, 1, {QStringLiteral("a1")}));
    MainViewController* main = start();
    waitListEnded(main);
    // The pull-to-refresh header exists once the list has loaded.
    QVERIFY(main->refreshView());
    // The new body is set only after the launch, so the pull's answer can be told apart from the
    // launch's.
    m_server->setBody(kPage1, pageJson(1, 1, {QStringLiteral("b1"), QStringLiteral("b2")}));

    QSignalSpy ended(main, &MainViewController::tujiListLoadEnded);
    TableView* table = main->tujiLIstTable();
    // The drag goes through the table's own drag calls, as a finger would, rather than through
    // refreshFromPull.
    table->beginDrag();
    table->dragBy(QPointF(0, 200));
    // The header shows in the gap the pull opened above the first row, and its status is readable.
    const QRect headerInTable(main->refreshView()->mapTo(table, QPoint(0, 0)), main->refreshView()->size());
    QVERIFY(main->refreshView()->isVisible());
    QVERIFY(headerInTable.intersects(table->rect()));
    QVERIFY(headerInTable.bottom() > 0);
    QVERIFY(!main->refreshView()->visibleRegion().isEmpty()); // not clipped away by a parent
    // Releasing after a 200-point pull starts a pull load; the header stays in Refreshing until
    // the answer and then returns to PullDown.
    table->endDrag();
    QVERIFY(main->requestFromPull());
    QCOMPARE(main->refreshView()->state(), PullToRefreshHeader::State::Refreshing);
    QVERIFY(ended.wait(kWait));
    QCOMPARE(idsOf(main->tujiListArray()), QStringList({QStringLiteral("b1"), QStringLiteral("b2")}));
    QCOMPARE(cachedIds(), QStringList({QStringLiteral("b1"), QStringLiteral("b2")}));
    QCOMPARE(main->refreshView()->state(), PullToRefreshHeader::State::PullDown);
    QCOMPARE(table->numberOfRowsInSection(0), 2);
}

// --- Read marks -------------------------------------------------------------------------------------------

void tst_MainViewController::startLeavesTheWebEngineAlone()
{
    m_server->setBody(kPage1, pageJson(2, 1, {QStringLiteral("7"), QStringLiteral("8")}));
    MainViewController* main = start();
    waitListEnded(main);
    QCOMPARE(main->tujiListArray().size(), 2);
    // After a launch that loaded the list, no web engine profile exists as a child of the
    // application object.
    QVERIFY(qApp->findChildren<QWebEngineProfile*>().isEmpty());
}

void tst_MainViewController::unreadRowsWrittenOnceWhileScrolling()
{
    m_server->setBody(kPage1, pageJson(2, 1, {QStringLiteral("7"), QStringLiteral("8")}));
    MainViewController* main = start();
    waitListEnded(main);
    // The rows are shown again and again (scrolling, reloads): each album keeps one unread row.
    for (int i = 0; i < 3; ++i) {
        main->tujiLIstTable()->reloadData();
        main->tujiLIstTable()->layoutIfNeeded();
        // Album 7 stays unread through three rounds of reloads and layouts.
        QVERIFY(!main->readWithPicid(QStringLiteral("7")));
    }
    main->updateReadDataWithPicid(QStringLiteral("8"));
    QVERIFY(main->readWithPicid(QStringLiteral("8")));
    // Resetting the shared database closes it, so the file can be opened directly and its rows
    // counted.
    Database::resetSharedDatabase();
    SQLite::Database file(m_caches->filePath(QStringLiteral("tavo12.rdb")).toStdString());
    // One row for album 7, shown three times, and one for album 8, shown and then marked read:
    // neither repeated showing nor marking adds a row.
    QCOMPARE(file.execAndGet(R"(SELECT COUNT(*) FROM "read" WHERE "picid" = '7')").getInt(), 1);
    QCOMPARE(file.execAndGet(R"(SELECT COUNT(*) FROM "read" WHERE "picid" = '8')").getInt(), 1);
}

void tst_MainViewController::readMarksSurviveARestart()
{
    m_server->setBody(kPage1, pageJson(1, 1, {QStringLiteral("7")}));
    // A bare controller is enough, since read marks go through the database rather than through
    // the table.
    MainViewController* main = startBare();
    // Asking twice about an unmarked id still answers false; asking creates no mark.
    QVERIFY(!main->readWithPicid(QStringLiteral("7")));
    QVERIFY(!main->readWithPicid(QStringLiteral("7")));
    QVERIFY(!main->readWithPicid(QStringLiteral("8")));
    main->updateReadDataWithPicid(QStringLiteral("7"));
    QVERIFY(main->readWithPicid(QStringLiteral("7")));
    QVERIFY(!main->readWithPicid(QStringLiteral("8")));

    // The next run opens the store afresh.
    m_bare.reset();
    // Resetting the shared database closes the store, so the next controller opens it afresh as
    // after a restart.
    Database::resetSharedDatabase();
    main = startBare();
    QVERIFY(main->readWithPicid(QStringLiteral("7")));
    QVERIFY(!main->readWithPicid(QStringLiteral("8")));
    // An album id with quotes is only a value.
    const QString odd = QStringLiteral("1' OR '1'='1");
    // The id with quotes is stored and found as an ordinary value, and marking it makes no other
    // album read.
    QVERIFY(!main->readWithPicid(odd));
    main->updateReadDataWithPicid(odd);
    QVERIFY(main->readWithPicid(odd));
    QVERIFY(!main->readWithPicid(QStringLiteral("8")));
}

void tst_MainViewController::rowTapMarksReadAndPicksTheAdvertisement()
{
    // Both albums carry id 5.
    m_server->setBody(kPage1, pageJson(2, 1, {QStringLiteral("5"), QStringLiteral("5")}));
    m_server->setBody(
        kAds,
        R"({"total":"1","ad":[{"id":"x","adimg1":"http://127.0.0.1:1/x.png","adurl":"http://ads.example/x"}]})");
    MainViewController* main = start();
    QSignalSpy adsEnded(main, &MainViewController::iPageAdLoadEnded);
    waitListEnded(main);
    // The advertisement answer may already have come during the list wait; the spy, created before
    // that wait, has recorded it either way.
    if (adsEnded.isEmpty())
        QVERIFY(adsEnded.wait(kWait));
    QCOMPARE(main->iPageAdArray().size(), 1);
    QVERIFY(!main->readWithPicid(QStringLiteral("5")));

    // Selecting row 0 marks album 5 read, picks x as the visit's advertisement, and counts one
    // showing of x in Databasead.
    main->didSelectRow(0);
    // Two albums with one id share one read mark.
    QVERIFY(main->readWithPicid(QStringLiteral("5")));
    QVERIFY(main->visitAde().has_value());
    QCOMPARE(main->visitAde()->ids(), std::optional<QString>(QStringLiteral("x")));
    QCOMPARE(Databasead::sharedDatabase()->selectAdCountWithAdid(QStringLiteral("x")), 1);
    // Nothing else is raised: the overlay stays hidden until the album viewer returns.
    QCOMPARE(View::alpha(main->adeOverlay().background), 0.0);
}

// --- Online configuration ---------------------------------------------------------------------------------

void tst_MainViewController::onlineConfiguration_data()
{
    // line is laiyuanOlineString after the load and limit is adeCount.
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("line");
    QTest::addColumn<qint64>("limit");

    const QByteArray full =
        R"({"laiyuan":"L","laiyuanurl":"http://src.example/","laiyuanjieshao":"J","adeshonum":"2"})";
    const QString fullLine = QStringLiteral("<a href=\"http://src.example/\" target=_blank>L</a>J");
    QTest::newRow("200") << 200 << full << fullLine << qint64(2);
    // The configuration is read whatever the status, as long as the body is a JSON object.
    QTest::newRow("500 with JSON is read") << 500 << full << fullLine << qint64(2);
    // A missing adeshonum sets the limit to 0, and a missing laiyuanjieshao shows as "(null)".
    QTest::newRow("no adeshonum sets 0")
        << 200 << QByteArray(R"({"laiyuan":"L","laiyuanurl":"http://src.example/"})")
        << QStringLiteral("<a href=\"http://src.example/\" target=_blank>L</a>(null)") << qint64(0);
    QTest::newRow("adeshonum as number")
        << 200 << QByteArray(R"({"adeshonum":5})") << QStringLiteral("(null)(null)") << qint64(5);
    // A body that is no object leaves the line empty and the limit at 1, as it stood before any
    // answer.
    QTest::newRow("HTML leaves the limit") << 200 << QByteArray("<html>x</html>") << QString() << qint64(1);
    QTest::newRow("404 HTML") << 404 << QByteArray("<html>not found</html>") << QString() << qint64(1);
    QTest::newRow("array") << 200 << QByteArray("[1,2]") << QString() << qint64(1);
    QTest::newRow("empty") << 200 << QByteArray() << QString() << qint64(1);
}

void tst_MainViewController::onlineConfiguration()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, line);
    QFETCH(qint64, limit);
    m_server->setBody(kOnline, body, status);
    // The view built by startBare starts the request, and the answer arrives later through the
    // event loop, so the spy made afterwards still sees it end.
    MainViewController* main = startBare();
    QSignalSpy ended(main, &MainViewController::onlineLoadEnded);
    QVERIFY(ended.wait(kWait));
    QCOMPARE(main->laiyuanOlineString(), line);
    QCOMPARE(main->adeCount(), limit);
}

void tst_MainViewController::onlineConfigurationAskedAgainAfterEightSeconds()
{
    // A 503 with HTML counts as no answer, which arms the repeat.
    m_server->setBody(kOnline, "<html>busy</html>", 503);
    MainViewController* main = startBare();
    QSignalSpy ended(main, &MainViewController::onlineLoadEnded);
    QSignalSpy asked(&main->onlineLoader(), &OnlineConfigurationLoader::loadStarted);
    QVERIFY(waitForCount(ended, 1));
    // On the test clock, 7.9 seconds after the end bring no request; the next 0.1 reaches 8
    // seconds and one request starts.
    m_clock->advance(7.9);
    QCOMPARE(asked.count(), 0);
    m_clock->advance(0.1);
    QCOMPARE(asked.count(), 1);

    // Still not 200: asked again 8 s later; once 200, never again.
    QVERIFY(waitForCount(ended, 2));
    QCOMPARE(m_server->requestCount(kOnline), 2);
    // A 200 JSON answer sets the limit from adeshonum "3" and ends the repeating: 60 more seconds
    // bring no further request.
    m_server->setBody(kOnline, R"({"laiyuan":"L","adeshonum":"3"})");
    m_clock->advance(8);
    QCOMPARE(asked.count(), 2);
    QVERIFY(waitForCount(ended, 3));
    QCOMPARE(main->adeCount(), 3);
    m_clock->advance(60);
    QCOMPARE(asked.count(), 2);
    QCOMPARE(m_server->requestCount(kOnline), 3);

    // A failure is not asked again either.
    TestContentServer::Response drop;
    drop.drop = true;
    m_server->setResponse(kOnline, drop);
    // An explicit requestOnline still starts a request; its dropped connection ends the load
    // without arming the repeat, and the limit stays at 3.
    main->requestOnline();
    QCOMPARE(asked.count(), 3);
    QVERIFY(waitForCount(ended, 4));
    m_clock->advance(60);
    QCOMPARE(asked.count(), 3);
    QCOMPARE(main->adeCount(), 3);
}

// --- End-page advertisements ----------------------------------------------------------------------------

void tst_MainViewController::advertisementAnswers_data()
{
    // overlay tells whether the overlay's background exists after the answer.
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<bool>("overlay");

    QTest::newRow("two") << QByteArray(R"({"total":"2","ad":[{"id":"x"},{"id":"y"}]})")
                         << QStringList({QStringLiteral("x"), QStringLiteral("y")}) << true;
    // total as the text "0" empties the list, while total as the number 0 is read like a missing
    // total and keeps the advertisements.
    QTest::newRow("total 0 is ignored")
        << QByteArray(R"({"total":"0","ad":[{"id":"x"}]})") << QStringList() << false;
    QTest::newRow("total number 0 is read")
        << QByteArray(R"({"total":0,"ad":[{"id":"x"}]})") << QStringList({QStringLiteral("x")}) << true;
    QTest::newRow("no total is read")
        << QByteArray(R"({"ad":[{"id":"x"}]})") << QStringList({QStringLiteral("x")}) << true;
    // No ad member, or an ad that is not an array, gives no advertisements and no overlay.
    QTest::newRow("no ad") << QByteArray(R"({"total":"3"})") << QStringList() << false;
    QTest::newRow("ad not an array") << QByteArray(R"({"total":"3","ad":{"id":"x"}})") << QStringList()
                                     << false;
    // Only object entries are kept.
    QTest::newRow("entries of other kinds are skipped")
        << QByteArray(R"({"ad":[1,null,"x",[],{"id":"z"}]})") << QStringList({QStringLiteral("z")}) << true;
    QTest::newRow("not JSON") << QByteArray("<html></html>") << QStringList() << false;
    QTest::newRow("array") << QByteArray(R"([{"id":"x"}])") << QStringList() << false;
}

void tst_MainViewController::advertisementAnswers()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, ids);
    QFETCH(bool, overlay);
    m_server->setBody(kAds, body);
    MainViewController* main = startBare();
    QSignalSpy ended(main, &MainViewController::iPageAdLoadEnded);
    QVERIFY(ended.wait(kWait));
    QStringList got;
    for (const AdeItem& item : main->iPageAdArray())
        got << item.ids().value_or(QString());
    QCOMPARE(got, ids);
    // The overlay is built only when the list has an entry.
    QCOMPARE(!main->adeOverlay().background.isNull(), overlay);
    if (overlay) {
        // Hidden, so it takes no touches.
        QCOMPARE(View::alpha(main->adeOverlay().background), 0.0);
        // Hidden from the view as well as transparent.
        QVERIFY(!main->adeOverlay().background->isVisibleTo(main->view()));
    }
}

// Row taps in a row with one advertisement in the list: which visits get it under each daily limit.
void tst_MainViewController::countingPass_data()
{
    // limit is adeshonum; visits holds one letter for each call of uploadAde.
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<QString>("visits"); // one letter a visit: x picked, - none

    // With one advertisement in the list, each visit picks x until its daily count reaches the
    // limit; a limit of 0 or below never picks it.
    QTest::newRow("limit 0") << qint64(0) << "---";
    QTest::newRow("limit 1") << qint64(1) << "x--";
    QTest::newRow("limit 2") << qint64(2) << "xx--";
    QTest::newRow("negative limit") << qint64(-1) << "--";
}

void tst_MainViewController::countingPass()
{
    QFETCH(qint64, limit);
    QFETCH(QString, visits);
    // The limit arrives as a number through the online configuration.
    m_server->setBody(kOnline, QStringLiteral(R"({"adeshonum":%1})").arg(limit).toUtf8());
    m_server->setBody(kAds, adsAnswer({QStringLiteral("x")}));
    MainViewController* main = startBare();
    QVERIFY(waitForAnswers(main));
    QCOMPARE(main->adeCount(), limit);
    // The pass of the answer that brought it: its counter row is created and it stays.
    QCOMPARE(Databasead::sharedDatabase()->selectCountWithAdid(QStringLiteral("x")), 1);
    QCOMPARE(main->iPageAdArray().size(), 1);

    QString got;
    for (int i = 0; i < visits.size(); ++i) {
        // Each call picks for one visit; visitAde is empty when nothing was picked.
        main->uploadAde();
        got += main->visitAde() ? main->visitAde()->ids().value_or(QString()) : QStringLiteral("-");
    }
    QCOMPARE(got, visits);
    // The count stored for x equals the limit, or 0 for a negative one: picking stops at the
    // limit.
    QCOMPARE(Databasead::sharedDatabase()->selectAdCountWithAdid(QStringLiteral("x")),
             qMax<qint64>(0, limit));
}

void tst_MainViewController::countingPassOnANewDay()
{
    m_server->setBody(kOnline, R"({"adeshonum":1})");
    // x appears twice in the answer; its two entries share one counter.
    m_server->setBody(kAds, adsAnswer({QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("x")}));
    // The draw is shared with the lambda, so the test can change later draws.
    const auto draw = std::make_shared<quint32>(0);
    // Draw 0 picks the first entry.
    MainViewController* main = startBare([draw] { return *draw; });
    QVERIFY(waitForAnswers(main));
    QCOMPARE(main->iPageAdArray().size(), 3);
    Databasead* store = Databasead::sharedDatabase();
    // The pass stores the test clock's current day as x's date, and x's counter row exists.
    QCOMPARE(store->selectDateWithAdid(QStringLiteral("x")),
             std::optional<QString>(QStringLiteral("2026-12-14")));
    QCOMPARE(store->selectCountWithAdid(QStringLiteral("x")), 1);

    // The pick counts x (the first entry); its two entries share the counter and both go at the next
    // pass.
    main->uploadAde();
    QCOMPARE(main->visitAde()->ids(), std::optional<QString>(QStringLiteral("x")));
    // adeAddData runs the next pass: x has reached its limit of 1, so both x entries leave and
    // only y remains.
    main->adeAddData();
    QCOMPARE(main->iPageAdArray().size(), 1);
    QCOMPARE(main->iPageAdArray().at(0).ids(), std::optional<QString>(QStringLiteral("y")));

    // The next day an answer that carries x again renews its counter; it can be picked again.
    m_clock->setNow(QDateTime(QDate(2026, 12, 15), QTime(0, 0, 1), Qt::LocalTime));
    // The clock has moved to just after midnight of the next day, and nowDate follows it.
    QCOMPARE(main->nowDate(), QStringLiteral("2026-12-15"));
    m_server->setBody(kAds, adsAnswer({QStringLiteral("x")}));
    QSignalSpy adsEnded(main, &MainViewController::iPageAdLoadEnded);
    QVERIFY(main->refreshFromPull()); // every list load asks for the advertisements again
    QVERIFY(waitForCount(adsEnded, 1));
    // The pull's answer adds x after y, giving two entries; x's date becomes the new day and its
    // count starts again at 0.
    QCOMPARE(main->iPageAdArray().size(), 2);
    QCOMPARE(store->selectDateWithAdid(QStringLiteral("x")),
             std::optional<QString>(QStringLiteral("2026-12-15")));
    QCOMPARE(store->selectAdCountWithAdid(QStringLiteral("x")), 0);
    *draw = 3; // 3 % 2 = 1: the entry that just arrived
    main->uploadAde();
    QCOMPARE(main->visitAde()->ids(), std::optional<QString>(QStringLiteral("x")));
    // The new pick counts x once more on the new day.
    QCOMPARE(store->selectAdCountWithAdid(QStringLiteral("x")), 1);
}

void tst_MainViewController::pickIsHeldByValue()
{
    m_server->setBody(kOnline, R"({"adeshonum":5})");
    m_server->setBody(kAds, adsAnswer({QStringLiteral("x"), QStringLiteral("y")}));
    // Draw 1 picks the second entry, y.
    MainViewController* main = startBare([] { return 1u; });
    QVERIFY(waitForAnswers(main));
    main->uploadAde();
    QCOMPARE(main->visitAde()->ids(), std::optional<QString>(QStringLiteral("y")));
    // The list changes while the album is open (a list load brings z); the visit keeps its
    // advertisement.
    m_server->setBody(kAds, adsAnswer({QStringLiteral("z")}));
    QSignalSpy adsEnded(main, &MainViewController::iPageAdLoadEnded);
    QVERIFY(main->refreshFromPull());
    QVERIFY(waitForCount(adsEnded, 1));
    // The pull's answer adds z, so the list holds three entries, yet the visit still reports y
    // with its own address.
    QCOMPARE(main->iPageAdArray().size(), 3);
    QCOMPARE(main->visitAde()->ids(), std::optional<QString>(QStringLiteral("y")));
    QCOMPARE(main->visitAde()->adurl(), std::optional<QString>(QStringLiteral("http://ads.example/y")));
}

// A tap while the list is empty leaves the visit without an advertisement, even after a visit that
// had one.
void tst_MainViewController::pickFromAnEmptyListClearsTheVisit()
{
    // A daily limit of 1 for the single advertisement x.
    m_server->setBody(kOnline, R"({"adeshonum":1})");
    m_server->setBody(kAds, adsAnswer({QStringLiteral("x")}));
    MainViewController* main = startBare();
    QVERIFY(waitForAnswers(main));
    main->uploadAde();
    QVERIFY(main->visitAde());
    main->uploadAde(); // x reached its limit: the list is empty now
    QVERIFY(main->iPageAdArray().isEmpty());
    // The second visit has no advertisement although the first one had x.
    QVERIFY(!main->visitAde());
}

void tst_MainViewController::overlayShowsAndCloses()
{
    // A screen of 320 by 480 points at 640 by 960 pixels.
    m_home->screen().setDevice(DeviceProfile(QSize(320, 480), QSize(640, 960), QStringLiteral("8.0")),
                               ScreenTestFixture::FitWindowToDevice);
    m_server->setBody(
        kAds,
        R"({"total":"1","ad":[{"id":"x","adimg1":"http://127.0.0.1:1/x.png","adurl":"http://ads.example/x"}]})");
    MainViewController* main = start();
    QSignalSpy ended(main, &MainViewController::iPageAdLoadEnded);
    QVERIFY(ended.wait(kWait));
    QVERIFY(main->adeOverlay().background);
    // The background covers the whole screen and sits 20 points above the view's origin.
    QCOMPARE(View::frame(main->adeOverlay().background), QRectF(0, -20, 320, 480));
    // 0.77 x 320 = 246.4 wide, 1.46 times as high, centred on (160, 220); frames lie on whole points.
    QCOMPARE(View::frame(main->adeOverlay().card), QRectF(36, 40, 247, 360));
    // The picture fills the card, and the link button lies exactly over the picture.
    QCOMPARE(View::frame(main->adeOverlay().image), QRectF(0, 0, 247, 360));
    QCOMPARE(View::frame(main->adeOverlay().link), View::frame(main->adeOverlay().image));
    // A 50-point square at the card's top right: 196 + 50 = 246 within the card's width of 247.
    QCOMPARE(View::frame(main->adeOverlay().close), QRectF(196, 0, 50, 50));
    // The close button lies above the link button.
    QCOMPARE(main->adeOverlay().card->childAt(220, 20), main->adeOverlay().close.data());

    // No visit yet: nothing shows.
    main->showAde();
    // Showing with no visit starts no animation and leaves the overlay transparent.
    QVERIFY(Animator::running().isEmpty());
    QCOMPARE(View::alpha(main->adeOverlay().background), 0.0);

    main->didSelectRow(-1); // no such row: nothing
    QVERIFY(!main->visitAde());
    // uploadAde picks x; showAde then sets the scale to 1.1 and starts one animation to 1.0
    // lasting 0.6 seconds.
    main->uploadAde();
    main->showAde();
    QCOMPARE(View::scale(main->adeOverlay().background), 1.1);
    const QList<AnimationInfo> showing = Animator::running();
    QCOMPARE(showing.size(), 1);
    QCOMPARE(showing.at(0).to.toReal(), 1.0);
    QCOMPARE(showing.at(0).duration, 0.6);
    // The test clock drives the animation: after 0.6 seconds the overlay is opaque and visible.
    m_clock->advance(0.6);
    QCOMPARE(View::alpha(main->adeOverlay().background), 1.0);
    QVERIFY(main->adeOverlay().background->isVisibleTo(main->view()));

    // Closing runs for 0.3 seconds; afterwards the background is transparent and back at scale
    // 1.1, ready for the next showing.
    main->closeButtonClick();
    QCOMPARE(Animator::running().at(0).duration, 0.3);
    m_clock->advance(0.3);
    QCOMPARE(View::alpha(main->adeOverlay().background), 0.0);
    QCOMPARE(View::scale(main->adeOverlay().background), 1.1);

    // The link closes the overlay and opens the visit's address in the in-app browser.
    main->showAde();
    m_clock->advance(0.6);
    emit main->adeOverlay().link->touchUpInside(); // a button's click alone (a drag's release) opens nothing
    QCOMPARE(main->navigationController()->topViewController(), main);
    emit main->adeOverlay().link->clicked();
    QCOMPARE(main->navigationController()->topViewController(), main);
    auto* tap = main->adeOverlay().link->findChild<TapGestureRecognizer*>();
    // Only the tap recognizer on the link opens the browser, pushing an OpenUrlViewController with
    // the visit's address.
    emit tap->triggered(tap);
    auto* browser = qobject_cast<OpenUrlViewController*>(main->navigationController()->topViewController());
    QVERIFY(browser);
    QCOMPARE(browser->requestUrl, QStringLiteral("http://ads.example/x"));
    // A second later the overlay has faded out.
    m_clock->advance(1);
    QCOMPARE(View::alpha(main->adeOverlay().background), 0.0);
}

// Returns null when the advertisement load never ends or builds no overlay; callers check the
// result with QVERIFY.
MainViewController* tst_MainViewController::startWithOverlayShown()
{
    m_server->setBody(
        kAds,
        R"({"total":"1","ad":[{"id":"x","adimg1":"http://127.0.0.1:1/x.png","adurl":"http://ads.example/x"}]})");
    MainViewController* main = start();
    QSignalSpy ended(main, &MainViewController::iPageAdLoadEnded);
    if (!ended.wait(kWait) || !main->adeOverlay().background)
        return nullptr;
    // Picks x, shows the overlay, and lets the 0.6-second fade-in run out.
    main->uploadAde();
    main->showAde();
    m_clock->advance(0.6);
    return main;
}

// Taps and a slight jitter both open and close; drags do neither; Escape and Alt+Left only close.
void tst_MainViewController::overlayInTheWindow_data()
{
    // What the user does on the shown overlay (window points), and whether it opens the advertisement
    // or closes the overlay.
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<bool>("closes");
    QTest::newRow("tap on the picture") << QStringLiteral("tap") << true << true;
    QTest::newRow("drag up over the picture") << QStringLiteral("drag up") << false << false;
    QTest::newRow("drag down over the picture") << QStringLiteral("drag down") << false << false;
    QTest::newRow("tap that moves a little") << QStringLiteral("jitter") << true << true;
    QTest::newRow("escape") << QStringLiteral("escape") << false << true;
    QTest::newRow("alt+left") << QStringLiteral("alt+left") << false << true;
}

void tst_MainViewController::overlayInTheWindow()
{
    QFETCH(QString, input);
    QFETCH(bool, opens);
    QFETCH(bool, closes);
    MainViewController* main = startWithOverlayShown();
    QVERIFY(main);
    Window* window = m_home->window();
    QWindow* handle = window->windowHandle();
    // The picture's link takes the touches where the user starts the drag.
    QCOMPARE(window->childAt(100, 250), main->adeOverlay().link.data());
    QCOMPARE(window->childAt(100, 150), main->adeOverlay().link.data());

    // Presses, moves in ten equal steps and releases through the window handle, as real mouse
    // events.
    const auto stroke = [&](QPoint from, QPoint to) {
        QTest::mousePress(handle, Qt::LeftButton, {}, from);
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(handle, from + (to - from) * step / 10);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, to);
    };
    // The jitter moves 3 points right and 4 up, 5 points in all, and still counts as a tap.
    if (input == u"tap")
        stroke(QPoint(100, 250), QPoint(100, 250));
    else if (input == u"drag up")
        stroke(QPoint(100, 250), QPoint(100, 150));
    else if (input == u"drag down")
        stroke(QPoint(100, 150), QPoint(100, 250));
    else if (input == u"jitter")
        stroke(QPoint(100, 250), QPoint(103, 246));
    else {
        // Key clicks reach the window only while it is active.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        if (input == u"escape")
            QTest::keyClick(window, Qt::Key_Escape);
        else
            QTest::keyClick(window, Qt::Key_Left, Qt::AltModifier);
    }
    // Waits past the double-tap interval, so a tap is taken as a single one, plus the 0.3-second
    // close animation.
    m_clock->advance(TapGestureRecognizer::doubleTapSeconds() + 0.3);

    auto* browser = qobject_cast<OpenUrlViewController*>(main->navigationController()->topViewController());
    QCOMPARE(browser != nullptr, opens);
    if (browser)
        QCOMPARE(browser->requestUrl, QStringLiteral("http://ads.example/x"));
    QCOMPARE(View::alpha(main->adeOverlay().background), closes ? 0.0 : 1.0);
    if (closes && !opens) {
        // Once hidden, the back keys reach nothing on the list.
        QVERIFY(!window->pressBackButton());
        QCOMPARE(View::alpha(main->adeOverlay().background), 0.0);
    }
}

void tst_MainViewController::ratingPromptWaitsForTheOverlay_data()
{
    QTest::addColumn<bool>("overlayFirst");
    // Leaving the album: the list appears (the prompt's test) and then the overlay fades in.
    QTest::newRow("list appears, then the overlay") << false;
    // The list appears again while the overlay is already up.
    QTest::newRow("overlay up, then the list appears") << true;
}

void tst_MainViewController::ratingPromptWaitsForTheOverlay()
{
    QFETCH(bool, overlayFirst);
    // pingfen is true while starting, so no prompt shows at launch; kantushu 5 with pingfen false,
    // set afterwards, makes the next appearance eligible.
    UserDefaults::standardUserDefaults()->setBoolForKey(true, UserDefaultsKeys::pingfen());
    MainViewController* main = startWithOverlayShown();
    QVERIFY(main);
    UserDefaults::standardUserDefaults()->setIntegerForKey(5, UserDefaultsKeys::kantushu());
    UserDefaults::standardUserDefaults()->setBoolForKey(false, UserDefaultsKeys::pingfen());
    if (!overlayFirst) {
        // First row: with the overlay closed, the list's disappearance and reappearance bring up
        // the prompt at once; the overlay is then faded in again.
        main->closeButtonClick();
        m_clock->advance(0.3);
        QVERIFY(!AlertController::current());
        main->beginAppearance(false, false);
        main->endAppearance(false, false);
        main->beginAppearance(true, false);
        QVERIFY(AlertController::current());
        main->showAde();
    } else {
        // Second row: the overlay is still up when the list appears again.
        main->beginAppearance(false, false);
        main->endAppearance(false, false);
        main->beginAppearance(true, false);
    }
    main->endAppearance(true, false);
    m_clock->advance(0.6);
    // In both rows no alert remains while the overlay is up; the prompt from the first row is
    // taken down.
    QVERIFY(!AlertController::current());
    // Nothing is drawn over the overlay.
    QCOMPARE(m_home->window()->childAt(100, 250), main->adeOverlay().link.data());

    main->closeButtonClick();
    // After closing, 0.29 seconds bring no alert; at 0.3 seconds, when the fade-out ends, the
    // prompt appears over the point the link covered.
    m_clock->advance(0.29);
    QVERIFY(!AlertController::current());
    m_clock->advance(0.01);
    AlertController* alert = AlertController::current();
    QVERIFY(alert);
    QCOMPARE(alert->title(), QStringLiteral("图好看吗"));
    QCOMPARE(m_home->window()->childAt(100, 250), alert);
}

// --- Bar, settings file, rating prompt ---------------------------------------------------------------

void tst_MainViewController::ratingPrompt_data()
{
    // The prompt shows at 5, 20 and 60 but not at 0, 4, 6 or 61, and never once pingfen is true.
    QTest::addColumn<qint64>("kantushu");
    QTest::addColumn<bool>("pingfen");
    QTest::addColumn<bool>("shown");
    QTest::newRow("0") << qint64(0) << false << false;
    QTest::newRow("4") << qint64(4) << false << false;
    QTest::newRow("5") << qint64(5) << false << true;
    QTest::newRow("6") << qint64(6) << false << false;
    QTest::newRow("20") << qint64(20) << false << true;
    QTest::newRow("60") << qint64(60) << false << true;
    QTest::newRow("61") << qint64(61) << false << false;
    QTest::newRow("5, already rated") << qint64(5) << true << false;
    QTest::newRow("20, already rated") << qint64(20) << true << false;
}

void tst_MainViewController::ratingPrompt()
{
    QFETCH(qint64, kantushu);
    QFETCH(bool, pingfen);
    QFETCH(bool, shown);
    UserDefaults::standardUserDefaults()->setIntegerForKey(kantushu, UserDefaultsKeys::kantushu());
    UserDefaults::standardUserDefaults()->setBoolForKey(pingfen, UserDefaultsKeys::pingfen());
    MainViewController* main = start();
    Q_UNUSED(main)
    AlertController* alert = AlertController::current();
    QCOMPARE(alert != nullptr, shown);
    if (!shown)
        return;
    QCOMPARE(alert->title(), QStringLiteral("图好看吗"));
    QCOMPARE(alert->message(), QString());
    QCOMPARE(alert->buttonTitles(), QStringList({QStringLiteral("关闭"), QStringLiteral("给五星好评")}));
    // Button 0 is the cancel button.
    QCOMPARE(alert->cancelButtonIndex(), 0);

    // Cancelling changes nothing: the prompt comes again at the next appearance.
    alert->clickButtonAtIndex(0);
    QVERIFY(!UserDefaults::standardUserDefaults()->boolForKey(UserDefaultsKeys::pingfen()));
    QVERIFY(!AlertController::current());
    main->beginAppearance(false, false);
    main->endAppearance(false, false);
    main->beginAppearance(true, false);
    QVERIFY(AlertController::current());
    // Five more seconds open nothing: cancelling never leads to the store page.
    m_clock->advance(5);
    QVERIFY(m_home->opened().isEmpty());
}

void tst_MainViewController::acceptedRatingOpensTheStorePageLater()
{
    UserDefaults::standardUserDefaults()->setIntegerForKey(20, UserDefaultsKeys::kantushu());
    MainViewController* main = start();
    AlertController* alert = AlertController::current();
    QVERIFY(alert);
    // Button 1 accepts, which sets pingfen at once.
    alert->clickButtonAtIndex(1);
    QVERIFY(UserDefaults::standardUserDefaults()->boolForKey(UserDefaultsKeys::pingfen()));
    // The store address opens only once a full 0.5 seconds have passed.
    m_clock->advance(0.49);
    QVERIFY(m_home->opened().isEmpty());
    m_clock->advance(0.01);
    QCOMPARE(m_home->opened(), QList<QUrl>({QUrl(BuildSettings::storeUrl())}));

    // Once accepted, never again.
    main->beginAppearance(false, false);
    main->endAppearance(false, false);
    main->beginAppearance(true, false);
    QVERIFY(!AlertController::current());
}

void tst_MainViewController::settingsFileCreatedOnlyWhenMissing()
{
    // The fixture starts without a settings file.
    QVERIFY(!UserSetting::exists());
    startBare();
    const QVariantMap created = UserSetting::read();
    // The file created holds picJianjieShow and lockScren as "NO".
    QCOMPARE(created.value(QStringLiteral("picJianjieShow")).toString(), QStringLiteral("NO"));
    QCOMPARE(created.value(QStringLiteral("lockScren")).toString(), QStringLiteral("NO"));

    // The changed value survives a second controller, so an existing file is not created again.
    QVERIFY(UserSetting::setValue(QStringLiteral("lockScren"), true));
    m_bare.reset();
    startBare();
    QCOMPARE(UserSetting::read().value(QStringLiteral("lockScren")).toString(), QStringLiteral("YES"));
}

// The list's scroll-indicator insets put its vertical indicator outside the table: none shows while
// the list is dragged or let go.
void tst_MainViewController::listShowsNoVerticalIndicator()
{
    MainViewController* main = startBare();
    waitListEnded(main);
    TableView* table = main->tujiLIstTable();
    // The fixture's list is taller than the table, so the table can scroll.
    QVERIFY(table->contentSize().height() > table->height());
    table->beginDrag();
    table->dragBy(QPointF(0, -100));
    QVERIFY(table->scrollIndicatorFrame(Qt::Vertical).isEmpty());
    // The release with a velocity of -800 starts a flick, and the indicator stays empty then too.
    table->endDrag(QPointF(0, -800));
    QVERIFY(table->scrollIndicatorFrame(Qt::Vertical).isEmpty());
    // The clock runs the flick out before cleanup.
    m_clock->advance(5);
}

void tst_MainViewController::splashAddressOpensTheBrowser()
{
    // The address is set before showInWindow, so showing the controller pushes the browser on top.
    auto* main = new MainViewController;
    main->setAdurl(QStringLiteral("http://ads.example/splash"));
    NavigationControllerPro* stack = m_home->showInWindow(main);
    auto* browser = qobject_cast<OpenUrlViewController*>(stack->topViewController());
    QVERIFY(browser);
    QCOMPARE(browser->requestUrl, QStringLiteral("http://ads.example/splash"));
    // The window shows the browser, not the list it was pushed from while the list was loading.
    m_clock->advance(1);
    QWidget* atCentre = m_home->window()->childAt(m_home->window()->rect().center());
    QVERIFY(atCentre);
    QVERIFY(atCentre == browser->view() || browser->view()->isAncestorOf(atCentre));
    // The list's view is hidden beneath the browser.
    QVERIFY(!main->view()->isVisible());

    // The bar: logo on the left, the settings button on the right, no title.
    QVERIFY(main->navigationItem().leftBarButtonItem());
    // The logo item is 100 by 32 points.
    QCOMPARE(View::frame(main->navigationItem().leftBarButtonItem()).size(), QSizeF(100, 32));
    QVERIFY(main->navigationItem().rightBarButtonItem());
    QCOMPARE(main->navigationItem().title(), QString());
}

// --- Broken answers ---------------------------------------------------------------------------------------

// Every broken form of an answer, served to the album list, the online configuration and the
// advertisements at once. Nothing crashes, the cached first page stays unless the answer is a readable
// page, and no server text becomes markup.
void tst_MainViewController::badAnswers_data()
{
    // timeOut marks rows whose connections are held, for which the test advances the clock 30
    // seconds.
    QTest::addColumn<TestContentServer::Response>("response");
    QTest::addColumn<bool>("timeOut");
    QTest::addColumn<QStringList>("listAfter"); // empty: the cached page stays

    // Builds a response with the given body and a status of 200 unless another is given.
    auto answer = [](const QByteArray& body, int status = 200) {
        TestContentServer::Response r;
        r.body = body;
        r.status = status;
        return r;
    };
    TestContentServer::Response drop;
    drop.drop = true;
    TestContentServer::Response stall;
    stall.stall = true;

    QTest::newRow("no answer") << drop << false << QStringList();
    QTest::newRow("time-out") << stall << true << QStringList();
    QTest::newRow("404 without body") << answer({}, 404) << false << QStringList();
    QTest::newRow("404 HTML") << answer("<html><body>Not Found</body></html>", 404) << false << QStringList();
    QTest::newRow("404 JSON error") << answer(R"({"error":"not found"})", 404) << false << QStringList();
    QTest::newRow("500 JSON error") << answer(R"({"error":"boom","total":40})", 500) << false
                                    << QStringList();
    QTest::newRow("500 text") << answer("Internal Server Error", 500) << false << QStringList();
    QTest::newRow("HTML") << answer("<!DOCTYPE html><html><script>alert(1)</script></html>") << false
                          << QStringList();
    QTest::newRow("empty body") << answer({}) << false << QStringList();
    QTest::newRow("JSON array") << answer(R"([{"id":"1"}])") << false << QStringList();
    QTest::newRow("JSON text") << answer(R"("page")") << false << QStringList();
    // An album member that is present but not an array makes the page unreadable, so the cache
    // stays.
    QTest::newRow("album a number") << answer(R"({"total":1,"page":1,"album":5})") << false << QStringList();
    QTest::newRow("album null") << answer(R"({"total":1,"page":1,"album":null})") << false << QStringList();
    QTest::newRow("album an object") << answer(R"({"total":1,"page":1,"album":{"id":"1"}})") << false
                                     << QStringList();
    QTest::newRow("album a text") << answer(R"({"total":1,"page":1,"album":"a"})") << false << QStringList();
    // An object without "album" is a page of no albums: the list and the cache are emptied.
    QTest::newRow("no album") << answer(R"({"total":1,"page":1})") << false << QStringList();
    QTest::newRow("JSON error object, status 200")
        << answer(R"({"error":"not found"})") << false << QStringList();
    QTest::newRow("cut off") << answer(R"({"total":1,"page":1,"album":[{"id":"n1")") << false
                             << QStringList();
    QTest::newRow("invalid UTF-8")
        << answer("{\"total\":1,\"page\":1,\"album\":[{\"id\":\"n1\",\"title\":\"\xff\xfe\xc3\"}]}") << false
        << QStringList();
    // Only object entries of album are kept; the id 7, a number, reads as "7", and members of
    // other kinds do not stop the page.
    QTest::newRow("members of other kinds")
        << answer(
               R"({"total":{},"page":[],"album":[1,null,"x",[],{"id":7,"title":null,"url":{},"adshow":[]},{"id":"n2","title":3.5}]})")
        << false << QStringList({QStringLiteral("7"), QStringLiteral("n2")});
    // The id -1e300 is read as text written out in full: "-1" followed by 300 zeros.
    QTest::newRow("huge and negative numbers")
        << answer(R"({"total":1e308,"page":-99999999999999999999,"album":[{"id":-1e300}]})") << false
        << QStringList({QStringLiteral("-1") + QString(300, u'0')});
    // Another status keeps the cached page, even under a readable body.
    QTest::newRow("readable page with a 404 status")
        << answer(pageJson(1, 1, {QStringLiteral("n1")}), 404) << false << QStringList();
    QTest::newRow("readable page with a 500 status")
        << answer(pageJson(1, 1, {QStringLiteral("n1")}), 500) << false << QStringList();
    // A readable page with no albums empties both the list and the cache.
    QTest::newRow("empty page") << answer(R"({"total":0,"page":1,"album":[]})") << false << QStringList({});

    QByteArray huge = R"({"total":1,"page":1,"album":[{"id":"n1","title":"big"}],"pad":")";
    // 10 MiB of padding still lies under the answer limit, so the page is read and n1 shows.
    huge += QByteArray(10 * 1024 * 1024, 'x');
    huge += R"("})";
    // Sent as it is: the test server would spend seconds compressing a text type of this size.
    TestContentServer::Response big = answer(huge);
    big.contentType = "application/octet-stream";
    QTest::newRow("10 MB of JSON") << big << false << QStringList({QStringLiteral("n1")});

    // Past the answer limit: a failure like a cut-short answer, and the cached page stays.
    QByteArray tooBig = R"({"total":1,"page":1,"album":[{"id":"n1","title":"big"}],"pad":")";
    // The padding brings the body to maxJsonBytes - 1 bytes, and the two closing bytes make it
    // maxJsonBytes + 1, one byte past the limit.
    tooBig += QByteArray(BuildSettings::maxJsonBytes() - tooBig.size() - 1, 'x');
    tooBig += R"("})";
    TestContentServer::Response past = answer(tooBig);
    past.contentType = "application/octet-stream";
    QTest::newRow("one byte past the answer limit") << past << false << QStringList();

    // The first two titles also serve as laiyuan and laiyuanjieshao, so the list and the
    // configuration are checked for escaping with the same answer.
    const QStringList titles = {QStringLiteral("<b>bold</b><img src=\"/beacon.png\">"),
                                QStringLiteral("\"quoted\" 'single' %@ %1 %ld"),
                                QStringLiteral("\u202Eright-to-left \u05D0\u05D1"),
                                QStringLiteral("zero\u200Bwidth\uFEFF")};
    QJsonArray albums;
    for (int i = 0; i < titles.size(); ++i)
        albums.append(album(QStringLiteral("t%1").arg(i), titles.at(i)));
    QTest::newRow("titles with markup, quotes, formats, RTL and zero-width")
        << answer(QJsonDocument(QJsonObject{{QStringLiteral("total"), 4},
                                            {QStringLiteral("page"), 1},
                                            {QStringLiteral("album"), albums},
                                            {QStringLiteral("laiyuan"), titles.at(0)},
                                            {QStringLiteral("laiyuanjieshao"), titles.at(1)}})
                      .toJson())
        << false
        << QStringList(
               {QStringLiteral("t0"), QStringLiteral("t1"), QStringLiteral("t2"), QStringLiteral("t3")});
}

void tst_MainViewController::tricklingAnswersEndAtTheirWholeLimit()
{
    // The list and the online configuration get 30 s, the end-page advertisements 10 s, from the start
    // of the request: part of each answer arrives at t = 5, the rest is held.
    const QStringList cache = {QStringLiteral("c1")};
    fillCache(cache);
    for (const QString& path : {kPage1, kOnline, kAds}) {
        TestContentServer::Response trickle;
        trickle.body = pageJson(1, 1, {QStringLiteral("n1")});
        trickle.contentType = "application/octet-stream";
        trickle.stall = true;
        // The server sends the first five bytes and holds the rest, so bytes arrive but the answer
        // never completes.
        trickle.stallAfterBytes = 5;
        m_server->setResponse(path, trickle);
    }
    MainViewController* main = startBare();
    QSignalSpy listEnded(main, &MainViewController::tujiListLoadEnded);
    QSignalSpy onlineEnded(main, &MainViewController::onlineLoadEnded);
    QSignalSpy adsEnded(main, &MainViewController::iPageAdLoadEnded);
    // All three requests have reached the server before the clock moves.
    QTRY_COMPARE(m_server->stalledCount(), 3);
    m_clock->advance(5);
    m_server->releaseStalled();

    // The limits count from the request's start and not from the last bytes received: the
    // advertisements end between 9.9 and 10.1 seconds although bytes came at 5.
    m_clock->advance(4.9); // t = 9.9
    QCoreApplication::processEvents();
    QCOMPARE(adsEnded.count(), 0);
    m_clock->advance(0.2); // t = 10.1
    // The end may be delivered through the event loop after the clock moves, hence the fallback
    // wait.
    QVERIFY(adsEnded.count() == 1 || adsEnded.wait(kWait));
    m_clock->advance(19.8); // t = 29.9
    QCoreApplication::processEvents();
    QCOMPARE(listEnded.count(), 0);
    QCOMPARE(onlineEnded.count(), 0);
    m_clock->advance(0.2); // t = 30.1
    QVERIFY(listEnded.count() == 1 || listEnded.wait(kWait));
    QVERIFY(onlineEnded.count() == 1 || onlineEnded.wait(kWait));
    // A timed-out list keeps the cached page in the list and in the store.
    QCOMPARE(idsOf(main->tujiListArray()), cache);
    QCOMPARE(cachedIds(), cache);
}

void tst_MainViewController::badAnswers()
{
    QFETCH(TestContentServer::Response, response);
    QFETCH(bool, timeOut);
    QFETCH(QStringList, listAfter);

    const QStringList cache = {QStringLiteral("c1"), QStringLiteral("c2")};
    fillCache(cache);
    // The same response is served to all three paths.
    for (const QString& path : {kPage1, kOnline, kAds})
        m_server->setResponse(path, response);

    MainViewController* main = startBare();
    QSignalSpy listEnded(main, &MainViewController::tujiListLoadEnded);
    QSignalSpy onlineEnded(main, &MainViewController::onlineLoadEnded);
    QSignalSpy adsEnded(main, &MainViewController::iPageAdLoadEnded);
    if (timeOut) {
        QTRY_COMPARE(m_server->stalledCount(), 3);
        // Thirty seconds reach the list and configuration limit, and pass the advertisements'
        // 10-second limit as well.
        m_clock->advance(30);
    }
    QVERIFY(listEnded.count() == 1 || listEnded.wait(kWait));
    QVERIFY(onlineEnded.count() == 1 || onlineEnded.wait(kWait));
    QVERIFY(adsEnded.count() == 1 || adsEnded.wait(kWait));

    // Readable pages without albums empty the list; the other empty expectations keep the cache.
    const QByteArray tag = QTest::currentDataTag();
    // Readable rows are those with expected albums plus three tags whose expectation is an empty
    // list; every other row expects the cache to stay.
    const bool readable = !listAfter.isEmpty() || tag == "empty page" || tag == "no album" ||
                          tag == "JSON error object, status 200";
    const QStringList expected = readable ? listAfter : cache;
    QCOMPARE(idsOf(main->tujiListArray()), expected);
    QCOMPARE(cachedIds(), expected);
    QVERIFY(!main->requesting());

    // Titles are kept exactly as received, for plain-text display.
    if (QTest::currentDataTag() ==
        QByteArrayLiteral("titles with markup, quotes, formats, RTL and zero-width")) {
        QCOMPARE(main->tujiListArray().at(0).picTitle(),
                 std::optional<QString>(QStringLiteral("<b>bold</b><img src=\"/beacon.png\">")));
        QCOMPARE(main->tujiListArray().at(1).picTitle(),
                 std::optional<QString>(QStringLiteral("\"quoted\" 'single' %@ %1 %ld")));
        QCOMPARE(main->laiyuanOlineString(),
                 QStringLiteral("&lt;b&gt;bold&lt;/b&gt;&lt;img src=&quot;/beacon.png&quot;&gt;"
                                "&quot;quoted&quot; 'single' %@ %1 %ld"));
    }
    // Server text never becomes markup in the source line; only its own link tag can be there.
    QVERIFY(!main->laiyuanOlineString().contains(u"<b") && !main->laiyuanOlineString().contains(u"<img") &&
            !main->laiyuanOlineString().contains(u"<script"));
    // No request for the beacon picture: the img tag in the title was never loaded as markup.
    QCOMPARE(m_server->requestCount(QStringLiteral("/beacon.png")), 0);
}

QTEST_MAIN(tst_MainViewController)
#include "tst_mainviewcontroller.moc"
