/*
 * Drives AppDelegate's launch and its hand-offs through a ScreenTestFixture that supplies
 * temporary caches, recording kits and a test clock. Each test builds an Application and an
 * AppDelegate and calls applicationDidFinishLaunchingWithOptions before checking anything. The
 * recording kits' log is the main witness, and tests that look at later calls clear it first.
 * Together the tests check the order of the launch calls, the launch image across the pause,
 * copying of the packaged databases, and how push options, opened URLs, tokens and notifications
 * are forwarded.
 */
#include "ScreenTestFixture.h"

#include "app/AppDelegate.h"
#include "app/RootViewController.h"
#include "data/Database.h"
#include "platform/core/Application.h"
#include "platform/view/ImageView.h"
#include "platform/view/Window.h"

#include <QFile>
#include <QFileInfo>
#include <QtTest>

class tst_AppDelegate : public QObject
{
    Q_OBJECT

private slots:
    void startUpRunsInOrder();
    void launchImageCoversTheLaunchPause();
    void firstRunWithoutCachesFolderCopiesBothDatabases();
    void existingCopyIsLeftUntouched();
    void launchOptionsReachThePushClient();
    void urlHandBackAnswersWithTheKitsAnswer_data();
    void urlHandBackAnswersWithTheKitsAnswer();
    void notificationsAndTokensGoToThePushClient();
};

void tst_AppDelegate::startUpRunsInOrder()
{
    ScreenTestFixture fixture({}, ScreenTestFixture::NoWindow, TempCaches::NoFolder);
    TempCaches& caches = fixture.caches();
    RecordingKits& kits = fixture.kits();
    Application app;
    AppDelegate delegate;
    // The probe's snapshot is appended in brackets to each log entry. This lets every kit call
    // show the database copies, the root controller, the status bar style and the window's
    // visibility at the moment it ran.
    kits.probe = [&] {
        const bool copies = QFile::exists(caches.filePath(QStringLiteral("tavo12.rdb"))) &&
                            QFile::exists(caches.filePath(QStringLiteral("ad.rdb")));
        Window* w = delegate.window();
        const bool root = w && qobject_cast<RootViewController*>(w->rootViewController());
        return QStringLiteral("copies=%1 root=%2 style=%3 visible=%4")
            .arg(copies)
            .arg(root)
            .arg(app.statusBarStyle())
            .arg(w && w->isVisible());
    };
    // Badge changes go into the same log, so their place among the kit calls is checked too: 1,
    // then 0, between push.start and share.register.
    connect(&app, &Application::badgeChanged, this,
            [&](int badge) { kits.record(QStringLiteral("badge %1").arg(badge)); });

    QVERIFY(delegate.applicationDidFinishLaunchingWithOptions(&app, {}));

    // Every entry expects the same snapshot. Both copies and the root controller exist before the
    // first kit call, and the window is still hidden during all of them; it is visible only once
    // launching returns.
    const QString ready = QStringLiteral(" [copies=1 root=1 style=2 visible=0]");
    const QStringList expected = {
        QStringLiteral("usage.start 000000000000000000000000") + ready,
        QStringLiteral("feedback.key 000000000000000000000000") + ready,
        QStringLiteral("feedback.audio on") + ready,
        QStringLiteral("push.register 7") + ready,
        QStringLiteral("push.start ") + ready,
        QStringLiteral("badge 1") + ready,
        QStringLiteral("badge 0") + ready,
        QStringLiteral("share.register 000000000000") + ready,
        QStringLiteral("share.sso on") + ready,
        QStringLiteral("share.connect sina") + ready,
        QStringLiteral("share.connect wechat-timeline") + ready,
        QStringLiteral("share.connect wechat-session") + ready,
        QStringLiteral("share.connect qzone") + ready,
        QStringLiteral("share.connect qq") + ready,
        QStringLiteral("share.connect tencent") + ready,
        QStringLiteral("share.connect renren") + ready,
        QStringLiteral("share.connect mail") + ready,
    };
    QCOMPARE(kits.log, expected);
    QVERIFY(delegate.window()->isVisible());
    QCOMPARE(Window::keyWindow(), delegate.window());
    QCOMPARE(delegate.window()->palette().color(QPalette::Window), QColor(Qt::white));
    QCOMPARE(app.applicationIconBadgeNumber(), 0);
    QVERIFY(delegate.window()->rootViewController()->isAppeared());
}

namespace {
// Pixels of the window below the status bar that are not the splash screen's plain grey.
int pixelsOtherThanTheSplashGrey(QWidget* window)
{
    // RGB32 makes each scanline a run of packed QRgb values, so they compare directly with the
    // grey.
    const QImage shot = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb grey = qRgb(244, 244, 244);
    int count = 0;
    // The scan starts 40 points down, scaled to device pixels, so the status bar is never counted.
    for (int y = int(40 * shot.devicePixelRatio()); y < shot.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
        for (int x = 0; x < shot.width(); ++x)
            count += line[x] != grey;
    }
    return count;
}
} // namespace

void tst_AppDelegate::launchImageCoversTheLaunchPause()
{
    ScreenTestFixture fixture({}, ScreenTestFixture::NoWindow);
    TestClock& clock = fixture.clock();
    Application app;
    AppDelegate delegate;
    QVERIFY(delegate.applicationDidFinishLaunchingWithOptions(&app, {}));
    Window* window = delegate.window();
    QVERIFY(QTest::qWaitForWindowExposed(window));

    // The first frame is the launch image, not a blank grey screen, and it stays for the whole pause.
    QVERIFY(window->launchImage());
    QVERIFY(window->launchImage()->isVisible());
    // Over a thousand pixels that are not the grey means the launch image is drawn, not a blank
    // splash.
    QVERIFY(pixelsOtherThanTheSplashGrey(window) > 1000);
    // The clock stops one millisecond short of the pause, so the launch image must still be there.
    // The next advance crosses the pause exactly.
    clock.advance(RootViewController::kLaunchPauseSeconds - 0.001);
    QVERIFY(window->launchImage());
    QVERIFY(pixelsOtherThanTheSplashGrey(window) > 1000);

    // Once the splash has laid out its logo, its own look takes over.
    clock.advance(0.001);
    QVERIFY(!window->launchImage());
    auto* splash = qobject_cast<RootViewController*>(window->rootViewController());
    QVERIFY(splash);
    QVERIFY(splash->view()->findChild<ImageView*>());
}

void tst_AppDelegate::firstRunWithoutCachesFolderCopiesBothDatabases()
{
    ScreenTestFixture fixture({}, ScreenTestFixture::NoWindow, TempCaches::NoFolder);
    TempCaches& caches = fixture.caches();
    // The caches folder is absent at the start, so launching must create it as well as copy into
    // it.
    QVERIFY(!QFileInfo::exists(caches.path()));
    Application app;
    AppDelegate delegate;
    delegate.applicationDidFinishLaunchingWithOptions(&app, {});

    for (const QString& name : {QStringLiteral("tavo12.rdb"), QStringLiteral("ad.rdb")}) {
        const QFileInfo copy(caches.filePath(name));
        QVERIFY2(copy.exists(), qPrintable(name));
        QVERIFY2(copy.isWritable(), qPrintable(name));
        QVERIFY(copy.size() > 0);
    }
    Database* db = Database::sharedDatabase();
    // The copied favourites database starts without p1, accepts an insert, and reads the title
    // back. This shows the copy is a working, writable database and not only a file of the right
    // name.
    QVERIFY(!db->selectShoucangWithPicid(QStringLiteral("p1")));
    db->insertintoShoucangWithValues(
        {{QStringLiteral("id"), QStringLiteral("p1")}, {QStringLiteral("title"), QStringLiteral("湖")}});
    QVERIFY(db->selectShoucangWithPicid(QStringLiteral("p1")));
    const auto favourites = db->selectShouCangData();
    QCOMPARE(favourites.size(), 1);
    QCOMPARE(favourites.first().title(), std::optional<QString>(QStringLiteral("湖")));
}

void tst_AppDelegate::existingCopyIsLeftUntouched()
{
    ScreenTestFixture fixture({}, ScreenTestFixture::NoWindow);
    TempCaches& caches = fixture.caches();
    // The bytes are not a database, so the check passes only if launching skips a copy that
    // already exists. ad.rdb is still copied because it was absent.
    const QByteArray userData("not the packaged database");
    QFile existing(caches.filePath(QStringLiteral("tavo12.rdb")));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write(userData);
    existing.close();

    Application app;
    AppDelegate delegate;
    delegate.applicationDidFinishLaunchingWithOptions(&app, {});

    QVERIFY(existing.open(QIODevice::ReadOnly));
    QCOMPARE(existing.readAll(), userData);
    QVERIFY(QFileInfo::exists(caches.filePath(QStringLiteral("ad.rdb"))));
}

void tst_AppDelegate::launchOptionsReachThePushClient()
{
    ScreenTestFixture fixture({}, ScreenTestFixture::NoWindow);
    RecordingKits& kits = fixture.kits();
    Application app;
    AppDelegate delegate;
    const QVariantMap notification{
        {QStringLiteral("aps"), QVariantMap{{QStringLiteral("alert"), QStringLiteral("新图集")}}}};
    delegate.applicationDidFinishLaunchingWithOptions(
        &app, {{QStringLiteral("UIApplicationLaunchOptionsRemoteNotificationKey"), notification}});
    // The push.start entry carries the launch options' key, and the push client keeps the whole
    // notification under it.
    QVERIFY(kits.log.contains(QStringLiteral("push.start UIApplicationLaunchOptionsRemoteNotificationKey")));
    QCOMPARE(PushClient::shared().launchOptions().value(
                 QStringLiteral("UIApplicationLaunchOptionsRemoteNotificationKey")),
             QVariant(notification));
}

void tst_AppDelegate::urlHandBackAnswersWithTheKitsAnswer_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<bool>("kitTakesAnything");
    QTest::addColumn<bool>("expected");
    // The two return schemes answer true even when urlAnswer is false. Another scheme answers true
    // only when urlAnswer makes the kit accept anything.
    QTest::newRow("wechat return scheme")
        << QUrl(QStringLiteral("wx0000000000000000://oauth?code=1")) << false << true;
    QTest::newRow("qq return scheme") << QUrl(QStringLiteral("tencent000000000://qzapp")) << false << true;
    QTest::newRow("unknown scheme") << QUrl(QStringLiteral("other://x")) << false << false;
    QTest::newRow("kit says yes") << QUrl(QStringLiteral("other://x")) << true << true;
}

void tst_AppDelegate::urlHandBackAnswersWithTheKitsAnswer()
{
    QFETCH(QUrl, url);
    QFETCH(bool, kitTakesAnything);
    QFETCH(bool, expected);
    ScreenTestFixture fixture({}, ScreenTestFixture::NoWindow);
    RecordingKits& kits = fixture.kits();
    kits.urlAnswer = kitTakesAnything;
    Application app;
    AppDelegate delegate;
    delegate.applicationDidFinishLaunchingWithOptions(&app, {});
    // Clearing the log leaves only the two URL calls to compare.
    kits.log.clear();

    QCOMPARE(delegate.applicationHandleOpenURL(&app, url), expected);
    QCOMPARE(delegate.applicationOpenURLSourceApplicationAnnotation(
                 &app, url, QStringLiteral("com.example.source"), QStringLiteral("note")),
             expected);
    // Both URL entry points reach the sharing kit, and the second also passes the source
    // application and the annotation.
    QCOMPARE(kits.log, QStringList({QStringLiteral("share.url ") + url.toString(),
                                    QStringLiteral("share.url-source ") + url.toString() +
                                        QStringLiteral(" com.example.source note")}));
}

void tst_AppDelegate::notificationsAndTokensGoToThePushClient()
{
    ScreenTestFixture fixture({}, ScreenTestFixture::NoWindow);
    RecordingKits& kits = fixture.kits();
    Application app;
    AppDelegate delegate;
    delegate.applicationDidFinishLaunchingWithOptions(&app, {});
    kits.log.clear();

    // The two token bytes 0x01 and 0xab are expected in the log as the lowercase hex "01ab".
    delegate.applicationDidRegisterForRemoteNotificationsWithDeviceToken(&app, QByteArray("\x01\xab", 2));
    delegate.applicationDidReceiveRemoteNotification(&app, {{QStringLiteral("a"), 1}});
    int answers = 0;
    // The result starts at Failed, so the check below fails if the handler is never called.
    ApplicationDelegate::BackgroundFetchResult result = ApplicationDelegate::BackgroundFetchResultFailed;
    delegate.applicationDidReceiveRemoteNotificationFetchCompletionHandler(
        &app, {{QStringLiteral("b"), 2}}, [&](ApplicationDelegate::BackgroundFetchResult r) {
            ++answers;
            result = r;
        });
    QCOMPARE(kits.log, QStringList({QStringLiteral("push.token 01ab"), QStringLiteral("push.notification a"),
                                    QStringLiteral("push.notification b")}));
    // The completion handler must be called exactly once, and with NewData.
    QCOMPARE(answers, 1);
    QCOMPARE(result, ApplicationDelegate::BackgroundFetchResultNewData);
}

QTEST_MAIN(tst_AppDelegate)
#include "tst_appdelegate.moc"
