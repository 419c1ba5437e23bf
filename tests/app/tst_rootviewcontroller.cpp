// The splash screen in a real window against a loopback server: the launch pause, the launch
// defaults, the logo and advertisement geometry, every form of the advertisement answer, the tap and
// the single hand-over to the home list.
#include "app/RootViewController.h"
#include "platform/core/Application.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/HttpRequest.h"
#include "platform/view/ImageView.h"
#include "platform/view/NavigationController.h"
#include "platform/view/View.h"
#include "platform/view/Window.h"
#include "settings/BuildSettings.h"
#include "ui/NavigationControllerPro.h"

#include "ScreenTestFixture.h"
#include "TestContentServer.h"
#include "TestImages.h"

#include <QImage>
#include <QtTest>

#include <memory>

namespace {

// Drives the splash screen (RootViewController) inside a hidden window whose clock the test
// controls, with a loopback TestContentServer that answers the advertisement path and serves two
// small PNGs. Each case first sets the server's answer. It then calls launch() to install the
// splash screen with a home factory that records every hand-over address, and passLaunchPause() to
// move the clock past the pause until the request arrives. Finally it checks screens, stored
// defaults and timing. init builds a fresh application, fixture and server for every case and
// points BuildSettings at the server; cleanup destroys them and clears the address. Time moves
// only when a case advances the clock, so timeouts are checked to the millisecond without real
// waiting.
const QString kAdPath = QStringLiteral("/jiekou/ad/ad.html");
const QString kImage2 = QStringLiteral("/ad2.png");
const QString kImage3 = QStringLiteral("/ad3.png");
const QString kLanding = QStringLiteral("http://ads.example/landing");

// A valid 8x8 PNG, so once an advertisement image has loaded, the area's image is non-null.
QByteArray png()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    return encodedImage(image, "PNG");
}

} // namespace

// m_handOvers collects the address handed to homeFactory at each hand-over. Its length counts
// hand-overs, and its entries show whether a tap (the landing address) or a timeout or unusable
// answer (an empty string) caused each one.
class tst_RootViewController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void launchPauseComesBeforeEverything();
    void launchDefaultsAreWrittenOnlyWhenAbsent_data();
    void launchDefaultsAreWrittenOnlyWhenAbsent();
    void logoAndAreaFollowTheScreen_data();
    void logoAndAreaFollowTheScreen();
    void answersThatHandOverAtOnce_data();
    void answersThatHandOverAtOnce();
    void silentServerHandsOverAfterFiveSeconds_data();
    void silentServerHandsOverAfterFiveSeconds();
    void advertisementStaysForItsTime_data();
    void advertisementStaysForItsTime();
    void membersPastTheAnswersBoundAreNotRead();
    void tapDecides_data();
    void tapDecides();
    void onlyTheFirstHandOverCounts_data();
    void onlyTheFirstHandOverCounts();
    void handOverShowsTheStatusBarAndWritesTheVersion();

private:
    // The splash screen put in the window as its root, then the window shown; the home list is a plain
    // screen that records the address it was made with.
    void launch();
    // The text with $IMG2 and $IMG3 replaced by the two image addresses; ad() wraps members in braces.
    QByteArray fill(QString text) const;
    QByteArray ad(const QString& members) const { return fill(u'{' + members + u'}'); }
    // Past the launch pause: the request has been sent.
    void passLaunchPause();
    // Only direct children are returned, so images nested deeper in the splash view are not
    // counted.
    QList<ImageView*> imageViews() const;

    // Made before the window, so the window follows the application's status bar.
    std::unique_ptr<Application> m_app;
    std::unique_ptr<ScreenTestFixture> m_screen;
    TestClock* m_clock = nullptr; // the fixture's
    std::unique_ptr<TestContentServer> m_server;
    // These QPointers become null if the splash screen or home screen is destroyed, so checks
    // never touch a dangling object.
    QPointer<RootViewController> m_root;
    QStringList m_handOvers;
    QPointer<ViewController> m_home;
};

void tst_RootViewController::initTestCase()
{
    // The version is set once for the whole run; handOverShowsTheStatusBarAndWritesTheVersion
    // expects to find it stored under "newVersion".
    QCoreApplication::setApplicationVersion(QStringLiteral("2.5.1"));
}

void tst_RootViewController::init()
{
    m_app = std::make_unique<Application>();
    // Every case starts on a 375x667-point screen at 750x1334 pixels; logoAndAreaFollowTheScreen
    // swaps in other devices before launch.
    m_screen = std::make_unique<ScreenTestFixture>(
        *DeviceProfile::parse(QStringLiteral("375x667@750x1334,8.0")), ScreenTestFixture::HiddenWindow);
    m_clock = &m_screen->clock();
    m_server = std::make_unique<TestContentServer>();
    // Both advertisement images are always served, so request counts show which one the splash
    // screen chose.
    m_server->setBody(kImage2, png(), 200, "image/png");
    m_server->setBody(kImage3, png(), 200, "image/png");
    BuildSettings::setServerUrl(m_server->baseUrl().toString());
    m_handOvers.clear();
}

void tst_RootViewController::cleanup()
{
    // The clock belongs to the fixture, so the pointer is cleared before the fixture is destroyed.
    m_clock = nullptr;
    m_screen.reset();
    m_server.reset();
    // The application is destroyed last, after the fixture whose window follows its status bar.
    m_app.reset();
    BuildSettings::setServerUrl({});
}

void tst_RootViewController::launch()
{
    auto* root = new RootViewController;
    // Each hand-over appends its address and makes a fresh plain home screen, which m_home then
    // tracks.
    root->homeFactory = [this](const QString& address) {
        m_handOvers << address;
        auto* home = new ViewController;
        m_home = home;
        return home;
    };
    m_root = root;
    m_screen->window()->setRootViewController(root);
    m_screen->window()->makeKeyAndVisible();
}

QByteArray tst_RootViewController::fill(QString text) const
{
    // Placeholders are filled at run time because the image addresses depend on the server, which
    // exists only once init has run.
    text.replace(QStringLiteral("$IMG2"), m_server->url(kImage2).toString());
    text.replace(QStringLiteral("$IMG3"), m_server->url(kImage3).toString());
    return text.toUtf8();
}

void tst_RootViewController::passLaunchPause()
{
    // Advancing by exactly the pause is enough: launchPauseComesBeforeEverything shows that
    // nothing starts before it and that everything starts the moment it is reached.
    m_clock->advance(RootViewController::kLaunchPauseSeconds);
    // At least once: the network layer sends a GET again once when the connection drops.
    QTRY_VERIFY(m_server->requestCount(kAdPath) >= 1);
}

QList<ImageView*> tst_RootViewController::imageViews() const
{
    return m_root->view()->findChildren<ImageView*>(QString(), Qt::FindDirectChildrenOnly);
}

void tst_RootViewController::launchPauseComesBeforeEverything()
{
    // A stalled answer keeps the request open, so the state right after the pause can be inspected
    // before any hand-over.
    TestContentServer::Response held;
    held.stall = true;
    m_server->setResponse(kAdPath, held);
    launch();
    auto* defaults = UserDefaults::standardUserDefaults();
    QCOMPARE(static_cast<View*>(m_root->view())->backgroundColor(), QColor(244, 244, 244));

    // One millisecond short of the pause: no defaults are written, no image views exist and no
    // request object exists yet.
    m_clock->advance(0.999);
    QVERIFY(!defaults->contains(QStringLiteral("kantushu")));
    QVERIFY(!defaults->contains(QStringLiteral("jianti")));
    QVERIFY(imageViews().isEmpty());
    QVERIFY(!m_root->adrequest);

    // This last millisecond brings the total to one second, and all the launch work happens in
    // that single step.
    m_clock->advance(0.001);
    QCOMPARE(defaults->integerForKey(QStringLiteral("kantushu")), 0);
    QVERIFY(defaults->contains(QStringLiteral("pingfen")));
    QVERIFY(!defaults->boolForKey(QStringLiteral("pingfen")));
    QVERIFY(defaults->boolForKey(QStringLiteral("jianti")));
    QCOMPARE(imageViews().size(), 2); // the logo, then the empty advertisement area
    QVERIFY(m_root->adView);
    QVERIFY(m_root->adView->image().isNull());
    // The request's own limit is five seconds, the same limit
    // silentServerHandsOverAfterFiveSeconds measures from the start of the request.
    QCOMPARE(m_root->adrequest->timeOutSeconds(), 5.0);
    QTRY_COMPARE(m_server->stalledCount(), 1);
    QVERIFY(m_handOvers.isEmpty());
    // Releasing the held answer lets the server finish before cleanup destroys it.
    m_server->releaseStalled();
}

void tst_RootViewController::launchDefaultsAreWrittenOnlyWhenAbsent_data()
{
    QTest::addColumn<bool>("stored");
    QTest::newRow("first launch") << false;
    QTest::newRow("later launch") << true;
}

void tst_RootViewController::launchDefaultsAreWrittenOnlyWhenAbsent()
{
    QFETCH(bool, stored);
    auto* defaults = UserDefaults::standardUserDefaults();
    // The stored values all differ from the launch defaults, so any overwrite would show up in the
    // comparisons below.
    if (stored) {
        defaults->setIntegerForKey(7, QStringLiteral("kantushu"));
        defaults->setBoolForKey(true, QStringLiteral("pingfen"));
        defaults->setBoolForKey(false, QStringLiteral("jianti"));
    }
    m_server->setBody(kAdPath, "{\"adimg2\":\"\"}");
    launch();
    passLaunchPause();
    // With nothing stored, the defaults read 0, false and true; stored values survive unchanged.
    QCOMPARE(defaults->integerForKey(QStringLiteral("kantushu")), stored ? 7 : 0);
    QCOMPARE(defaults->boolForKey(QStringLiteral("pingfen")), stored);
    QCOMPARE(defaults->boolForKey(QStringLiteral("jianti")), !stored);
}

void tst_RootViewController::logoAndAreaFollowTheScreen_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QRectF>("logo");
    QTest::addColumn<QRectF>("area");
    QTest::addColumn<QString>("image");
    // On each device the area takes the top of the screen and the logo fills the rest: 384 + 96 =
    // 480, 525 + 142 = 667 and 448 + 120 = 568. Only the 640x960 screen is expected to load
    // adimg2; the two taller ones load adimg3.
    QTest::newRow("640x960") << "320x480@640x960" << QRectF(0, 384, 320, 96) << QRectF(0, 0, 320, 384)
                             << kImage2;
    QTest::newRow("750x1334") << "375x667@750x1334" << QRectF(0, 525, 375, 142) << QRectF(0, 0, 375, 525)
                              << kImage3;
    QTest::newRow("640x1136") << "320x568@640x1136" << QRectF(0, 448, 320, 120) << QRectF(0, 0, 320, 448)
                              << kImage3;
}

void tst_RootViewController::logoAndAreaFollowTheScreen()
{
    QFETCH(QString, profile);
    QFETCH(QRectF, logo);
    QFETCH(QRectF, area);
    QFETCH(QString, image);
    // The device is replaced before launch so the splash screen lays itself out for it, and
    // FitWindowToDevice resizes the window to match.
    m_screen->setDevice(*DeviceProfile::parse(profile), ScreenTestFixture::FitWindowToDevice);
    m_server->setBody(kAdPath, ad(QStringLiteral(R"("adimg2":"$IMG2","adimg3":"$IMG3","TimeOut":3)")));
    launch();
    passLaunchPause();
    const auto views = imageViews();
    QCOMPARE(views.size(), 2);
    ImageView* logoView = views.first();
    QCOMPARE(View::frame(logoView), logo);
    QCOMPARE(logoView->contentMode(), ImageView::ContentMode::ScaleAspectFit);
    QVERIFY(!logoView->image().isNull());
    QCOMPARE(View::frame(m_root->adView), area);
    QVERIFY(m_root->adView->isUserInteractionEnabled());

    // Only the image made for this screen loads, and it shows in the area.
    QTRY_VERIFY(!m_root->adView->image().isNull());
    QCOMPARE(m_server->requestCount(image), 1);
    QCOMPARE(m_server->requestCount(image == kImage2 ? kImage3 : kImage2), 0);
}

void tst_RootViewController::answersThatHandOverAtOnce_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("drop");
    // Each row must hand over with an empty address and fetch no image. The rows cover a dropped
    // connection, error statuses even with a full advertisement body, bodies that are not a JSON
    // object, and an object whose adimg2 is empty.
    const QString full = QStringLiteral(R"({"adimg2":"$IMG2","adimg3":"$IMG3","adurl":"x","TimeOut":3})");
    QTest::newRow("dropped connection") << 200 << QString() << true;
    QTest::newRow("404 with an advertisement") << 404 << full << false;
    QTest::newRow("500 with an advertisement") << 500 << full << false;
    QTest::newRow("HTML error page") << 200 << "<html><body>error</body></html>" << false;
    QTest::newRow("empty body") << 200 << QString() << false;
    QTest::newRow("JSON array") << 200 << "[{\"adimg2\":\"x\"}]" << false;
    QTest::newRow("JSON text") << 200 << "\"adimg2\"" << false;
    QTest::newRow("adimg2 empty") << 200 << R"({"adimg2":"","adimg3":"$IMG3","TimeOut":3})" << false;
}

void tst_RootViewController::answersThatHandOverAtOnce()
{
    QFETCH(int, status);
    QFETCH(QString, body);
    QFETCH(bool, drop);
    TestContentServer::Response response;
    response.status = status;
    response.drop = drop;
    response.body = fill(body);
    m_server->setResponse(kAdPath, response);
    launch();
    passLaunchPause();
    // An empty address marks a hand-over not caused by a tap, and there must be exactly one.
    QTRY_COMPARE(m_handOvers, QStringList{QString()});
    // The home screen is presented as the only screen of a NavigationControllerPro, and it has
    // appeared.
    auto* stack = qobject_cast<NavigationControllerPro*>(m_root->presentedViewController());
    QVERIFY(stack);
    QCOMPARE(stack->viewControllers(), QList<ViewController*>{m_home.data()});
    QVERIFY(m_home->isAppeared());
    // No advertisement image was asked for.
    QCOMPARE(m_server->requestCount(kImage2) + m_server->requestCount(kImage3), 0);
}

void tst_RootViewController::silentServerHandsOverAfterFiveSeconds_data()
{
    QTest::addColumn<bool>("trickles"); // part of the answer arrives at t = 2, the rest is held
    QTest::newRow("silent") << false;
    QTest::newRow("trickling") << true;
}

void tst_RootViewController::silentServerHandsOverAfterFiveSeconds()
{
    // Five seconds from the start of the request, however the answer comes.
    QFETCH(bool, trickles);
    TestContentServer::Response held;
    held.stall = true;
    if (trickles) {
        held.body = R"({"ad":[{"adimg":"/x.jpg"}], "padding":"...........................")";
        held.contentType = "application/octet-stream"; // a text type would be compressed and held back
        held.stallAfterBytes = 5;
    }
    m_server->setResponse(kAdPath, held);
    launch();
    passLaunchPause();
    QTRY_COMPARE(m_server->stalledCount(), 1);
    // Either way 4.9 seconds have passed since the request started, showing that bytes arriving
    // partway through do not restart the five-second limit.
    if (trickles) {
        m_clock->advance(2);
        m_server->releaseStalled();
        m_clock->advance(2.9);
    } else {
        m_clock->advance(4.9);
    }
    // One turn of the event loop lets any pending hand-over run before checking that none
    // happened.
    QCoreApplication::processEvents();
    QVERIFY(m_handOvers.isEmpty());
    // The final 0.1 s reaches exactly five seconds, and the hand-over follows with no answer.
    m_clock->advance(0.1);
    QTRY_COMPARE(m_handOvers, QStringList{QString()});
    QVERIFY(m_root->presentedViewController());
    // Frees the held connection so the server can shut down in cleanup.
    m_server->releaseStalled();
}

void tst_RootViewController::advertisementStaysForItsTime_data()
{
    QTest::addColumn<QString>("timeOut"); // the member's JSON, or empty for no member
    QTest::addColumn<double>("seconds");
    // The rows trace how TimeOut becomes seconds. A number drops its fraction (3.8 gives 3). Text
    // reads its leading integer ("3.8" gives 3, "5s" gives 5). Anything past the cap becomes
    // kMaxTimeOut while 59 stays. Negative values, text without digits, a missing member and any
    // other JSON kind all give 0.
    QTest::newRow("number 3") << "3" << 3.0;
    QTest::newRow("text 3") << "\"3\"" << 3.0;
    QTest::newRow("number 3.8 drops the fraction") << "3.8" << 3.0;
    QTest::newRow("text 3.8 reads its leading integer") << "\"3.8\"" << 3.0;
    QTest::newRow("text with a unit") << "\"5s\"" << 5.0;
    QTest::newRow("huge number is capped") << "1e12" << RootViewController::kMaxTimeOut;
    QTest::newRow("huge text is capped") << "\"99999999999999999999999\"" << RootViewController::kMaxTimeOut;
    QTest::newRow("just below the cap") << "59" << 59.0;
    QTest::newRow("negative number") << "-5" << 0.0;
    QTest::newRow("negative text") << "\"-2\"" << 0.0;
    QTest::newRow("text without digits") << "\"soon\"" << 0.0;
    QTest::newRow("missing") << "" << 0.0;
    QTest::newRow("null") << "null" << 0.0;
    QTest::newRow("object") << "{\"s\":3}" << 0.0;
    QTest::newRow("boolean") << "true" << 0.0;
}

void tst_RootViewController::advertisementStaysForItsTime()
{
    QFETCH(QString, timeOut);
    QFETCH(double, seconds);
    // No "adimg2" at all still counts as an advertisement.
    QString members = QStringLiteral(R"("adimg3":"$IMG3","adurl":"")");
    if (!timeOut.isEmpty())
        members += QStringLiteral(",\"TimeOut\":") + timeOut;
    m_server->setBody(kAdPath, ad(members));
    launch();
    passLaunchPause();
    // A request for adimg3 shows the answer was taken as an advertisement, even with no adimg2
    // member.
    QTRY_COMPARE(m_server->requestCount(kImage3), 1); // the answer has been read
    QCOMPARE(m_root->TimeOut, seconds);
    if (seconds > 0) {
        // For 3 seconds: no hand-over at 2.999, then exactly one with an empty address at 3.000.
        m_clock->advance(seconds - 0.001);
        QVERIFY(m_handOvers.isEmpty());
        m_clock->advance(0.001);
    } else {
        // 0 or less: at the next turn of the event loop, not inside the answer's handling.
        QVERIFY(m_handOvers.isEmpty());
        // Advancing by zero runs the queued hand-over without moving time.
        m_clock->advance(0);
    }
    QCOMPARE(m_handOvers, QStringList{QString()});
}

void tst_RootViewController::membersPastTheAnswersBoundAreNotRead()
{
    // Only the first entries of the answer are read, so an answer of millions of members costs a
    // scan: a "TimeOut" after them is not there at all.
    QString members = QStringLiteral(R"("adimg3":"$IMG3","adurl":"")");
    // The two members above plus pads numbered 2 to kMaxAnswerEntries - 1 make exactly
    // kMaxAnswerEntries entries, so TimeOut is the first entry past the bound.
    for (qsizetype i = 2; i < RootViewController::kMaxAnswerEntries; ++i)
        members += QStringLiteral(",\"pad%1\":%1").arg(i);
    members += QStringLiteral(",\"TimeOut\":3");
    m_server->setBody(kAdPath, ad(members));
    launch();
    passLaunchPause();
    QTRY_COMPARE(m_server->requestCount(kImage3), 1); // the answer has been read
    // The unread TimeOut leaves 0, so the hand-over comes on the next turn of the event loop.
    QCOMPARE(m_root->TimeOut, 0.0);
    m_clock->advance(0);
    QCOMPARE(m_handOvers, QStringList{QString()});
}

void tst_RootViewController::tapDecides_data()
{
    QTest::addColumn<QString>("adurl"); // the member's JSON, or empty for no member
    QTest::addColumn<bool>("handsOver");
    QTest::addColumn<QString>("address");
    // A string address hands over with that address at once. An empty string makes the tap do
    // nothing. A missing member or a number hands over at once with an empty address.
    QTest::newRow("address") << "\"" + kLanding + "\"" << true << kLanding;
    QTest::newRow("empty address does nothing") << "\"\"" << false << QString();
    QTest::newRow("no address member") << "" << true << QString();
    QTest::newRow("address of another kind") << "42" << true << QString();
}

void tst_RootViewController::tapDecides()
{
    QFETCH(QString, adurl);
    QFETCH(bool, handsOver);
    QFETCH(QString, address);
    QString members = QStringLiteral(R"("adimg2":"$IMG2","adimg3":"$IMG3","TimeOut":3)");
    if (!adurl.isEmpty())
        members += QStringLiteral(",\"adurl\":") + adurl;
    m_server->setBody(kAdPath, ad(members));
    launch();
    passLaunchPause();
    QTRY_COMPARE(m_server->requestCount(kImage3), 1);

    // The click goes to the advertisement area itself, which accepts input as
    // logoAndAreaFollowTheScreen checks.
    QTest::mouseClick(m_root->adView, Qt::LeftButton);
    if (handsOver) {
        QCOMPARE(m_handOvers, QStringList{address});
    } else {
        QVERIFY(m_handOvers.isEmpty());
        QVERIFY(!m_root->presentedViewController());
        // The advertisement stays for its whole time.
        m_clock->advance(3);
        QCOMPARE(m_handOvers, QStringList{QString()});
    }
    QVERIFY(m_root->presentedViewController());
}

void tst_RootViewController::onlyTheFirstHandOverCounts_data()
{
    QTest::addColumn<bool>("tapFirst");
    QTest::newRow("tap, then the time is up") << true;
    QTest::newRow("time is up, then a tap") << false;
}

void tst_RootViewController::onlyTheFirstHandOverCounts()
{
    QFETCH(bool, tapFirst);
    // Both TimeOut and a landing address are present, so either a tap or the end of the time could
    // trigger a hand-over.
    m_server->setBody(kAdPath,
                      ad(QStringLiteral(R"("adimg2":"$IMG2","adimg3":"$IMG3","TimeOut":3,"adurl":")") +
                         kLanding + QStringLiteral("\"")));
    launch();
    passLaunchPause();
    QTRY_COMPARE(m_server->requestCount(kImage3), 1);
    if (tapFirst) {
        // clickImg is called directly as the tap handler, with no mouse event.
        m_root->clickImg();
        m_clock->advance(3);
    } else {
        m_clock->advance(3);
        m_root->clickImg();
    }
    // Advancing by zero lets any second hand-over queued by the later event run, so its absence is
    // actually proven.
    m_clock->advance(0);
    QCOMPARE(m_handOvers, QStringList{tapFirst ? kLanding : QString()});
    auto* stack = qobject_cast<NavigationController*>(m_root->presentedViewController());
    QVERIFY(stack);
    QCOMPARE(stack->viewControllers(), QList<ViewController*>{m_home.data()});
    // The window's top screen is that one stack, so no second stack was presented over it.
    QCOMPARE(m_screen->window()->topViewController(), stack);
}

void tst_RootViewController::handOverShowsTheStatusBarAndWritesTheVersion()
{
    // The status bar is hidden before launch; the splash screen keeps it hidden, and the hand-over
    // shows it again.
    m_app->setStatusBarHidden(true);
    m_server->setBody(kAdPath, "{\"adimg2\":\"\"}");
    launch();
    QVERIFY(m_app->isStatusBarHidden());
    passLaunchPause();
    QTRY_COMPARE(m_handOvers.size(), 1);
    QVERIFY(!m_app->isStatusBarHidden());
    // The version set in initTestCase is stored when the hand-over happens.
    QCOMPARE(UserDefaults::standardUserDefaults()->stringForKey(QStringLiteral("newVersion")),
             std::optional<QString>(QStringLiteral("2.5.1")));
}

QTEST_MAIN(tst_RootViewController)
#include "tst_rootviewcontroller.moc"
