// The album viewer on a real navigation stack in a window, against album answers from a loopback
// server: what each answer builds, settled pages, drags past the end, leaving, zoom, memory warnings.
#include "viewer/DetailedViewController.h"

#include "data/UserDefaultsKeys.h"
#include "data/UserSetting.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/SystemOpener.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/ImageLoader.h"
#include "platform/view/ImageButton.h"
#include "platform/view/ImageView.h"
#include "platform/view/Label.h"
#include "platform/view/RichTextLimits.h"
#include "platform/view/RichTextView.h"
#include "platform/view/ScrollView.h"
#include "platform/view/TapGestureRecognizer.h"
#include "platform/view/Transition.h"
#include "platform/view/View.h"
#include "platform/view/Window.h"
#include "platform/web/WebView.h"
#include "settings/BuildSettings.h"
#include "ui/NavigationControllerPro.h"
#include "ui/OpenUrlViewController.h"
#include "ui/PortraitViewController.h"
#include "ui/ToastView.h"
#include "ui/WaitView.h"
#include "viewer/DetailedViewControllerDelegate.h"

#include "AlbumViewerScreen.h"
#include "ScreenTestFixture.h"
#include "TestContentServer.h"
#include "TestImages.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

constexpr int kAnswerTimeout = 10000;
const QString& kPath = AlbumViewerScreen::kAlbumPath;

QJsonObject picture(int i, const QString& type = QStringLiteral("pic"), const QString& copyright = QString())
{
    return AlbumViewerScreen::picture(i, type, copyright);
}

QByteArray album(const QJsonArray& pictures, const QString& count = QStringLiteral("1"))
{
    return AlbumViewerScreen::album(pictures, count);
}

QJsonArray pictures(int n)
{
    return AlbumViewerScreen::pictures(n);
}

} // namespace

class tst_DetailedViewController : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void addressFollowsJianti_data();
    void addressFollowsJianti();
    void openingRaisesKantushu();
    void answers_data();
    void answers();
    void retryAfterFailure();
    void leavingMidRequestCallsNothingBack();
    void leavesOnce();
    void escapeLeavesLikeTheReturnButton();
    void slidesInAndOut();
    void dragPastTheEnd_data();
    void dragPastTheEnd();
    void zoomViewDragsNeverLeave();
    void zoomedPanPastTheEdgeNeverLeaves();
    void keysOnTheLastPage_data();
    void keysOnTheLastPage();
    void settledPages();
    void endPageInLandscapeCountsAsLastPicture();
    void doubleTapZoomsAndBack();
    void pinchIsCappedAtFive();
    void picturesDecodeAtDisplaySizeAndInFullWhenZoomed();
    void zoomRoundTripDrawsFineLinesSmooth();
    void failedPictureSaysSoAndATapTriesAgain();
    void returningShowsTheFirstPicturesFromMemory();
    void singleTapWaitsForTheDoubleTap();
    void captionLinks();
    void mailLinkWithoutAMailProgram();
    void captionPastTheLimitsShowsItsText();
    void memoryWarningGivesUpEarlyWebPages();
    void rotationKeepsThePage();
    void rotationDecodesPicturesForTheirNewSize();
    void rotationLock_data();
    void rotationLock();
    void nothingIndexesMissingRecords();

private:
    DetailedViewController* open(const QByteArray& body, const QString& adshow = QString(), int status = 200);
    DetailedViewController* push(const QString& adshow = QString());
    void waitForPages(int n);
    // Drags the pager by `dx` points of finger movement and lets it settle.
    void dragPager(qreal dx, qreal velocity = 0);
    void settleOn(int page);
    void tap(QWidget* view, QPoint at, bool twice);
    // Adds the address of the in-app browser on top of the stack to m_browsers when it is a new one.
    void noteBrowser();
    // n records whose pictures are 1280 x 960 JPEGs served at /<prefix><i>.jpg, caches emptied.
    QJsonArray photoAlbum(const QString& prefix, int n);

    std::unique_ptr<AlbumViewerScreen> m_screen;
    // The screen's server, clock, window, stack and home list.
    TestContentServer* m_server = nullptr;
    TestClock* m_clock = nullptr;
    Window* m_window = nullptr;
    QPointer<NavigationControllerPro> m_nav;
    QPointer<AlbumViewerScreen::Home> m_home;
    QPointer<DetailedViewController> m_viewer;
    QStringList m_browsers;
    QPointer<OpenUrlViewController> m_lastBrowser;
};

void tst_DetailedViewController::noteBrowser()
{
    auto* browser = qobject_cast<OpenUrlViewController*>(m_nav->topViewController());
    if (browser && browser != m_lastBrowser) {
        m_lastBrowser = browser;
        m_browsers << browser->requestUrl;
    }
}

void tst_DetailedViewController::init()
{
    m_screen = std::make_unique<AlbumViewerScreen>();
    m_server = &m_screen->server();
    m_clock = &m_screen->clock();
    m_window = m_screen->fixture().window();
    m_nav = m_screen->navigation();
    m_home = m_screen->home();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    m_browsers.clear();
    m_lastBrowser = nullptr;
}

void tst_DetailedViewController::cleanup()
{
    m_window = nullptr;
    m_clock = nullptr;
    m_server = nullptr;
    m_screen.reset();
}

DetailedViewController* tst_DetailedViewController::push(const QString& adshow)
{
    m_viewer = m_screen->push(adshow);
    return m_viewer;
}

DetailedViewController* tst_DetailedViewController::open(const QByteArray& body, const QString& adshow,
                                                         int status)
{
    m_server->setBody(kPath, body, status, "application/json");
    return push(adshow);
}

void tst_DetailedViewController::waitForPages(int n)
{
    QTRY_COMPARE_WITH_TIMEOUT(m_viewer->picListArray().size(), n, kAnswerTimeout);
}

void tst_DetailedViewController::dragPager(qreal dx, qreal velocity)
{
    ScrollView* pager = m_viewer->picScrollView();
    pager->beginDrag();
    pager->dragBy(QPointF(dx, 0));
    pager->endDrag(QPointF(velocity, 0));
    m_clock->advance(2);
}

void tst_DetailedViewController::settleOn(int page)
{
    // A fling moves one page at a time, and its deceleration settles the page.
    const qreal pitch = m_viewer->geometry().pitch(m_viewer->hengPing());
    for (int step = 0; step < 100; ++step) {
        const int current = qRound(m_viewer->picScrollView()->contentOffset().x() / pitch);
        if (current == page)
            break;
        const qreal direction = page > current ? -1 : 1;
        dragPager(direction * pitch / 3, direction * 600);
    }
    QCOMPARE(m_viewer->picScrollView()->contentOffset().x(), page * pitch);
}

void tst_DetailedViewController::tap(QWidget* view, QPoint at, bool twice)
{
    const QPoint inWindow = view->mapTo(m_window, at);
    if (twice)
        QTest::mouseDClick(m_window->windowHandle(), Qt::LeftButton, {}, inWindow);
    else
        QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, {}, inWindow);
}

QJsonArray tst_DetailedViewController::photoAlbum(const QString& prefix, int n)
{
    return m_screen->photoAlbum(n, prefix);
}

void tst_DetailedViewController::addressFollowsJianti_data()
{
    QTest::addColumn<int>("jianti"); // -1 absent
    QTest::addColumn<QString>("path");

    QTest::newRow("on") << 1 << kPath;
    QTest::newRow("off") << 0 << QStringLiteral("/jiekou/album/a7.html");
    QTest::newRow("absent") << -1 << QStringLiteral("/jiekou/album/a7.html");
}

void tst_DetailedViewController::addressFollowsJianti()
{
    QFETCH(int, jianti);
    QFETCH(QString, path);
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    if (jianti < 0)
        defaults->removeObjectForKey(UserDefaultsKeys::jianti());
    else
        defaults->setBoolForKey(jianti == 1, UserDefaultsKeys::jianti());
    m_server->setBody(path, album(pictures(1)), 200, "application/json");
    push();
    waitForPages(1);
    QCOMPARE(m_server->requestedPaths(), QStringList{path});
}

void tst_DetailedViewController::openingRaisesKantushu()
{
    TestContentServer::Response stalled;
    stalled.stall = true;
    m_server->setResponse(kPath, stalled);
    for (int i = 1; i <= 3; ++i) {
        push();
        // Raised on opening, before any answer.
        QCOMPARE(UserDefaults::standardUserDefaults()->integerForKey(UserDefaultsKeys::kantushu()), i);
        m_viewer->gohome();
        m_clock->advance(1);
    }
}

void tst_DetailedViewController::answers_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("adshow");
    QTest::addColumn<int>("records");
    QTest::addColumn<bool>("retry");
    QTest::addColumn<bool>("toast");
    QTest::addColumn<bool>("endPage");

    QTest::newRow("pictures") << album(pictures(3)) << 200 << "" << 3 << false << false << false;
    QTest::newRow("500 with JSON") << album(pictures(2)) << 500 << "" << 2 << false << false << false;
    QTest::newRow("escaped quote") << QByteArray(R"({"picture":[{"title":"a \"b\""}]})") << 200 << "" << 0
                                   << true << false << false;
    QTest::newRow("empty body") << QByteArray() << 200 << "" << 0 << true << false << false;
    QTest::newRow("html") << QByteArray("<html>oops</html>") << 502 << "" << 0 << true << false << false;
    QTest::newRow("array") << QByteArray("[]") << 200 << "" << 0 << true << false << false;
    QTest::newRow("counttotal 0") << album(pictures(2), "0") << 200 << "YES" << 0 << false << true << false;
    QTest::newRow("no picture, end page alone")
        << QByteArray(R"({"counttotal":"4"})") << 200 << "YES" << 0 << false << false << true;
}

void tst_DetailedViewController::answers()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, adshow);
    QFETCH(int, records);
    QFETCH(bool, retry);
    QFETCH(bool, toast);
    QFETCH(bool, endPage);
    open(body, adshow, status);
    // Each outcome ends in a state of its own: the retry button, the toast, or the pager's content.
    if (retry)
        QTRY_VERIFY_WITH_TIMEOUT(!View::isHidden(m_viewer->csButton()), kAnswerTimeout);
    else if (toast)
        QTRY_COMPARE_WITH_TIMEOUT(ToastView::queuedToasts().size(), 1, kAnswerTimeout);
    else
        QTRY_VERIFY_WITH_TIMEOUT(!View::isHidden(m_viewer->shareButton()), kAnswerTimeout);
    QCOMPARE(m_viewer->picListArray().size(), records);
    QCOMPARE(View::isHidden(m_viewer->csButton()), !retry);
    QCOMPARE(View::isHidden(m_viewer->shareButton()), retry || toast);
    QCOMPARE(bool(m_viewer->eAdWebView()), endPage);
    if (toast)
        QCOMPARE(ToastView::queuedToasts().first()->textLabel()->text(), QStringLiteral("无图片"));
    if (records > 0) {
        QCOMPARE(m_viewer->pageCount()->text(), QStringLiteral("1/%1").arg(records));
        QCOMPARE(m_viewer->biaoti()->text(), QStringLiteral("T0"));
        QCOMPARE(m_viewer->ids(), QStringLiteral("100"));
    }
    // The wait view is gone in every case.
    QVERIFY(!m_viewer->waitA()->greenBack() || !m_viewer->waitA()->greenBack()->parentWidget());
}

void tst_DetailedViewController::retryAfterFailure()
{
    open("not json");
    QTRY_VERIFY_WITH_TIMEOUT(!View::isHidden(m_viewer->csButton()), kAnswerTimeout);
    m_server->setBody(kPath, album(pictures(2)), 200, "application/json");
    emit m_viewer->csButton()->touchUpInside();
    waitForPages(2);
    QVERIFY(View::isHidden(m_viewer->csButton()));
    QCOMPARE(m_server->requestCount(kPath), 2);
}

void tst_DetailedViewController::leavingMidRequestCallsNothingBack()
{
    TestContentServer::Response stalled;
    stalled.body = album(pictures(3));
    stalled.stall = true;
    m_server->setResponse(kPath, stalled);
    push();
    QTRY_COMPARE_WITH_TIMEOUT(m_server->stalledCount(), 1, kAnswerTimeout);
    const QPointer<DetailedViewController> viewer = m_viewer;
    std::shared_ptr<HttpRequest> request = viewer->picListRequest();
    viewer->gohome();
    QCOMPARE(m_home->showAdeCalls, 1);
    QCOMPARE(m_nav->topViewController(), m_home.data());
    m_server->releaseStalled();
    // Barrier: a second viewer's answer to the same server arrives after the first one's would have.
    m_server->setBody(kPath, album(pictures(1)), 200, "application/json");
    m_clock->advance(1);
    push();
    waitForPages(1);
    QVERIFY(!viewer);
    QCOMPARE(request->delegate(), nullptr);
    QVERIFY(ToastView::queuedToasts().isEmpty());
    QCOMPARE(m_home->showAdeCalls, 1);
}

void tst_DetailedViewController::leavesOnce()
{
    open(album(pictures(1)));
    waitForPages(1);
    // The return button and a drag past the end at the same moment, and a double click.
    emit m_viewer->returnButton()->touchUpInside();
    if (m_viewer) {
        m_viewer->scrollViewDidEndDraggingWillDecelerate(m_viewer->picScrollView(), false);
        emit m_viewer->returnButton()->touchUpInside();
    }
    m_clock->advance(1);
    QCOMPARE(m_home->showAdeCalls, 1);
    QCOMPARE(m_nav->viewControllers().size(), 1);
}

void tst_DetailedViewController::escapeLeavesLikeTheReturnButton()
{
    open(album(pictures(1)));
    waitForPages(1);
    Window* window = Window::keyWindow();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_Escape);
    m_clock->advance(1);
    QCOMPARE(m_home->showAdeCalls, 1);
    QCOMPARE(m_nav->viewControllers().size(), 1);
}

void tst_DetailedViewController::slidesInAndOut()
{
    // The push and the pop are not animated; the viewer slides in and away over the stack's view.
    open(album(pictures(1)));
    QList<Transition::Info> running = Transition::running();
    QCOMPARE(running.size(), 1);
    QCOMPARE(running.first().target.data(), m_nav->view());
    QCOMPARE(running.first().type, Transition::Type::MoveIn);
    QCOMPARE(running.first().duration, 0.3);
    QCOMPARE(running.first().easing, Animator::Easing::EaseInOut);
    m_clock->advance(1);
    QVERIFY(Transition::running().isEmpty());
    waitForPages(1);
    m_viewer->gohome();
    running = Transition::running();
    QCOMPARE(running.size(), 1);
    QCOMPARE(running.first().target.data(), m_nav->view());
    QCOMPARE(running.first().type, Transition::Type::Reveal);
    QCOMPARE(running.first().duration, 0.3);
    QCOMPARE(running.first().easing, Animator::Easing::EaseInOut);
    Transition::finishAll();
    QVERIFY(Transition::running().isEmpty());
    QCOMPARE(m_nav->topViewController(), m_home.data());
}

void tst_DetailedViewController::dragPastTheEnd_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<QString>("adshow");
    QTest::addColumn<int>("page"); // where the drag starts
    QTest::addColumn<qreal>("dx");
    QTest::addColumn<bool>("leaves");

    QTest::newRow("one picture, to the left") << 1 << "" << 0 << -40.0 << true;
    // The only page is the last one: at rest on its start, any drag that ends there leaves.
    QTest::newRow("one picture, to the right") << 1 << "" << 0 << 40.0 << true;
    QTest::newRow("none") << 0 << "" << 0 << -40.0 << false;
    QTest::newRow("three, on the second") << 3 << "" << 1 << -40.0 << false;
    QTest::newRow("three, on the last") << 3 << "" << 2 << -40.0 << true;
    QTest::newRow("end page follows the last picture") << 3 << "YES" << 2 << -40.0 << false;
}

void tst_DetailedViewController::dragPastTheEnd()
{
    QFETCH(int, records);
    QFETCH(QString, adshow);
    QFETCH(int, page);
    QFETCH(qreal, dx);
    QFETCH(bool, leaves);
    open(album(pictures(records)), adshow);
    QTRY_VERIFY_WITH_TIMEOUT(!View::isHidden(m_viewer->shareButton()), kAnswerTimeout);
    if (page > 0)
        settleOn(page);
    dragPager(dx);
    QCOMPARE(m_home->showAdeCalls, leaves ? 1 : 0);
    QCOMPARE(m_nav->topViewController() == m_home.data(), leaves);
}

void tst_DetailedViewController::zoomViewDragsNeverLeave()
{
    open(album(pictures(3)));
    waitForPages(3);
    settleOn(2);
    ScrollView* zoom = m_viewer->zoomViewAt(2);
    QVERIFY(zoom);
    zoom->setZoomScale(2);
    // Panned towards the zoomed picture's right edge (the pager takes over only past it).
    zoom->beginDrag();
    zoom->dragBy(QPointF(-(zoom->contentSize().width() - 320 - zoom->contentOffset().x()), 0));
    zoom->endDrag();
    m_clock->advance(2);
    QCOMPARE(zoom->contentOffset().x(), zoom->contentSize().width() - 320);
    QCOMPARE(m_home->showAdeCalls, 0);
    QCOMPARE(m_nav->topViewController(), m_viewer.data());
}

// Panned on past the zoomed last picture's right edge, the pager takes the rest of the pan and
// springs back: that pan is the picture's, so the viewer stays.
void tst_DetailedViewController::zoomedPanPastTheEdgeNeverLeaves()
{
    open(album(pictures(3)));
    waitForPages(3);
    settleOn(2);
    ScrollView* zoom = m_viewer->zoomViewAt(2);
    QVERIFY(zoom);
    zoom->setZoomScale(2);
    const qreal pagerAt = m_viewer->picScrollView()->contentOffset().x();
    zoom->beginDrag();
    zoom->dragBy(QPointF(-(zoom->contentSize().width() + 200), 0));
    QVERIFY(m_viewer->picScrollView()->contentOffset().x() > pagerAt);
    zoom->endDrag(QPointF(-800, 0));
    m_clock->advance(2);
    QCOMPARE(m_home->showAdeCalls, 0);
    QCOMPARE(m_nav->topViewController(), m_viewer.data());
    QCOMPARE(m_viewer->picScrollView()->contentOffset().x(), pagerAt);
}

// Keys on the last picture: back, Home and PageUp turn back a page (or to the first) and stay; only
// a key that pushes past the last page leaves, as a drag let go past it does.
void tst_DetailedViewController::keysOnTheLastPage_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("leaves");
    QTest::addColumn<float>("current");
    QTest::newRow("left") << int(Qt::Key_Left) << false << 1.0f;
    QTest::newRow("home") << int(Qt::Key_Home) << false << 0.0f;
    QTest::newRow("page up") << int(Qt::Key_PageUp) << false << 1.0f;
    QTest::newRow("right") << int(Qt::Key_Right) << true << 2.0f;
    QTest::newRow("end") << int(Qt::Key_End) << true << 2.0f;
}

void tst_DetailedViewController::keysOnTheLastPage()
{
    QFETCH(int, key);
    QFETCH(bool, leaves);
    QFETCH(float, current);
    open(album(pictures(3)));
    waitForPages(3);
    settleOn(2);
    QTest::keyClick(m_viewer->picScrollView(), Qt::Key(key));
    m_clock->advance(2);
    QCOMPARE(m_home->showAdeCalls, leaves ? 1 : 0);
    QCOMPARE(m_nav->topViewController() == m_home.data(), leaves);
    if (!leaves)
        QCOMPARE(m_viewer->dangqiantu(), current);
}

void tst_DetailedViewController::settledPages()
{
    QJsonArray list = pictures(4);
    list[1] = picture(1, QStringLiteral("web"));
    open(album(list));
    waitForPages(4);
    const auto barsAlpha = [this] { return View::alpha(m_viewer->bottomView()); };
    QCOMPARE(barsAlpha(), 1.0);

    // The neighbours of a settled page go back to rest.
    m_viewer->zoomViewAt(0)->setZoomScale(3);
    m_viewer->zoomViewAt(2)->setZoomScale(3);
    settleOn(1);
    QCOMPARE(m_viewer->dangqiantu(), 1.0f);
    QCOMPARE(m_viewer->pageCount()->text(), QStringLiteral("2/4"));
    // A web page shows without bars.
    QCOMPARE(barsAlpha(), 0.0);
    QCOMPARE(View::alpha(m_viewer->logoImage()), 0.0);
    m_clock->advance(1);
    QCOMPARE(m_viewer->zoomViewAt(0)->zoomScale(), 1.0);
    QCOMPARE(m_viewer->zoomViewAt(2)->zoomScale(), 1.0);

    // The next picture brings them back.
    settleOn(2);
    QCOMPARE(barsAlpha(), 1.0);
    QCOMPARE(View::alpha(m_viewer->logoImage()), 1.0);
    QCOMPARE(m_viewer->biaoti()->text(), QStringLiteral("T2"));

    // The last picture: the return button shows at once; the page past it does not exist.
    View::setAlpha(m_viewer->returnButton(), 0);
    m_viewer->zoomViewAt(2)->setZoomScale(3);
    settleOn(3);
    QCOMPARE(View::alpha(m_viewer->returnButton()), 1.0);
    m_clock->advance(1);
    QCOMPARE(m_viewer->zoomViewAt(2)->zoomScale(), 1.0);
    QCOMPARE(m_viewer->pageCount()->text(), QStringLiteral("4/4"));
}

void tst_DetailedViewController::endPageInLandscapeCountsAsLastPicture()
{
    open(album(pictures(2)), QStringLiteral("YES"));
    waitForPages(2);
    settleOn(1);
    settleOn(2);
    // Portrait: the end page is page n; the caption keeps the last picture.
    QCOMPARE(m_viewer->dangqiantu(), 2.0f);
    QCOMPARE(m_viewer->pageCount()->text(), QStringLiteral("2/2"));
    QCOMPARE(View::alpha(m_viewer->returnButton()), 1.0);

    QVERIFY(m_window->rotateTo(DeviceProfile::LandscapeRight));
    m_clock->advance(1);
    settleOn(1);
    settleOn(2);
    QCOMPARE(m_viewer->dangqiantu(), 1.0f);
    QVERIFY(m_window->rotateTo(DeviceProfile::Portrait));
    m_clock->advance(1);
    // Back in portrait the last picture shows.
    QCOMPARE(m_viewer->picScrollView()->contentOffset().x(), 328.0);
}

void tst_DetailedViewController::doubleTapZoomsAndBack()
{
    open(album(pictures(3)));
    waitForPages(3);
    ScrollView* other = m_viewer->zoomViewAt(1);
    other->setZoomScale(4);
    ImageView* image = m_viewer->imageViewAt(0);
    ScrollView* zoom = m_viewer->zoomViewAt(0);
    const QPoint at(100, 200);
    tap(image, at, true);
    m_clock->advance(1);
    QCOMPARE(zoom->zoomScale(), 2.0);
    // Centred on the tap: the middle of the page shows the tapped point.
    const QPointF middle = (zoom->contentOffset() + QPointF(160, 284)) / 2;
    QCOMPARE(middle, QPointF(at));

    tap(image, at, true);
    m_clock->advance(1);
    QCOMPARE(zoom->zoomScale(), 1.0);
    QCOMPARE(other->zoomScale(), 4.0);
}

void tst_DetailedViewController::pinchIsCappedAtFive()
{
    open(album(pictures(1)));
    waitForPages(1);
    ScrollView* zoom = m_viewer->zoomViewAt(0);
    zoom->beginPinch();
    zoom->pinchBy(3, QPointF(160, 224));
    zoom->pinchBy(4, QPointF(160, 224));
    zoom->endPinch();
    m_clock->advance(2);
    QCOMPARE(zoom->zoomScale(), 5.0);
    // A double tap above 1 returns to rest (tapped where the zoomed picture shows now).
    tap(zoom, QPoint(160, 224), true);
    m_clock->advance(1);
    QCOMPARE(zoom->zoomScale(), 1.0);
}

void tst_DetailedViewController::picturesDecodeAtDisplaySizeAndInFullWhenZoomed()
{
    const QJsonArray list = photoAlbum(QStringLiteral("p"), 3);
    open(album(list));
    waitForPages(3);
    // Every picture loads once. All loads start together (the current one asked first), so the order
    // they reach the server in is the network's.
    QTRY_COMPARE_WITH_TIMEOUT(m_viewer->spinnerAt(0) || m_viewer->spinnerAt(1) || m_viewer->spinnerAt(2),
                              false, kAnswerTimeout);
    QStringList pictureRequests = m_server->requestedPaths().filter(QStringLiteral(".jpg"));
    pictureRequests.sort();
    QCOMPARE(pictureRequests, (QStringList{"/p0.jpg", "/p1.jpg", "/p2.jpg"}));

    // 320 x 448 points at 2 pixels a point: the 4:3 picture fits 640 pixels wide.
    ImageView* image = m_viewer->imageViewAt(0);
    QCOMPARE(image->image().size(), QSize(640, 480));
    QVERIFY(!m_viewer->isFullResolution(0));

    // Zoomed in, the page gets every pixel, read again from the disk cache.
    m_viewer->zoomViewAt(0)->setZoomScale(2);
    QVERIFY(m_viewer->isFullResolution(0));
    QTRY_COMPARE_WITH_TIMEOUT(image->image().size(), QSize(1280, 960), kAnswerTimeout);
    QCOMPARE(m_server->requestCount(QStringLiteral("/p0.jpg")), 1);
    // Its neighbour, never zoomed, keeps its display-size decode.
    QCOMPARE(m_viewer->imageViewAt(1)->image().size(), QSize(640, 480));
    QVERIFY(!m_viewer->isFullResolution(1));
}

// Vertical one-pixel lines, black and white, about eight picture pixels to each pixel drawn at scale 1:
// drawn right they blend into an even grey; the full decode drawn that small breaks them into stripes.
void tst_DetailedViewController::zoomRoundTripDrawsFineLinesSmooth()
{
    QImage grating(2600, 1950, QImage::Format_RGB32);
    for (int y = 0; y < grating.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(grating.scanLine(y));
        for (int x = 0; x < grating.width(); ++x)
            line[x] = x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
    }
    QJsonArray list = photoAlbum(QStringLiteral("g"), 1);
    m_server->setBody(QStringLiteral("/g0.jpg"), encodedImage(grating, "PNG"), 200, "image/png");
    open(album(list));
    waitForPages(1);
    ImageView* image = m_viewer->imageViewAt(0);
    QTRY_COMPARE_WITH_TIMEOUT(image->image().size(), QSize(640, 480), kAnswerTimeout);
    const auto stripes = [image] {
        // The picture is drawn 320 x 240 points in the middle of the 320 x 448 view: its middle row.
        const QImage shot = image->grab().toImage();
        int lightest = 0;
        int darkest = 255;
        for (int x = 8; x < 312; ++x) {
            const int grey = qGray(shot.pixel(x, 224));
            lightest = std::max(lightest, grey);
            darkest = std::min(darkest, grey);
        }
        return lightest - darkest;
    };
    QVERIFY2(stripes() < 24, qPrintable(QString::number(stripes())));

    m_viewer->zoomViewAt(0)->setZoomScale(2);
    QTRY_COMPARE_WITH_TIMEOUT(image->image().size(), QSize(2600, 1950), kAnswerTimeout);
    const qint64 zoomedCost = ImageLoader::shared().memoryCacheCost();
    m_viewer->zoomViewAt(0)->setZoomScale(1);
    QVERIFY(!m_viewer->isFullResolution(0));
    QTRY_COMPARE_WITH_TIMEOUT(image->image().size(), QSize(640, 480), kAnswerTimeout);
    QVERIFY2(stripes() < 24, qPrintable(QString::number(stripes())));
    // The full decode has gone from memory; the display-size one was there all along.
    QCOMPARE(ImageLoader::shared().memoryCacheCost(), zoomedCost - qint64(2600) * 1950 * 4);
    QCOMPARE(m_server->requestCount(QStringLiteral("/g0.jpg")), 1);
}

void tst_DetailedViewController::failedPictureSaysSoAndATapTriesAgain()
{
    QJsonArray list = photoAlbum(QStringLiteral("f"), 1);
    m_server->setBody(QStringLiteral("/f0.jpg"), "<html>not here</html>", 404, "text/html");
    open(album(list));
    waitForPages(1);
    ImageView* image = m_viewer->imageViewAt(0);
    QTRY_VERIFY_WITH_TIMEOUT(!m_viewer->spinnerAt(0), kAnswerTimeout);
    QCOMPARE(image->loadState(), ImageView::LoadState::Failed);
    QCOMPARE(image->failureText(), QStringLiteral("图片加载失败"));

    // A tap on the page asks again (once the time for a second tap has run out).
    QImage photo(1280, 960, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    m_server->setBody(QStringLiteral("/f0.jpg"), encodedImage(photo, "JPEG"), 200, "image/jpeg");
    tap(image, QPoint(160, 100), false);
    m_clock->advance(TapGestureRecognizer::doubleTapSeconds() + 0.1);
    QTRY_COMPARE_WITH_TIMEOUT(image->image().size(), QSize(640, 480), kAnswerTimeout);
    QCOMPARE(image->loadState(), ImageView::LoadState::Shown);
    QCOMPARE(m_server->requestCount(QStringLiteral("/f0.jpg")), 2);
}

void tst_DetailedViewController::returningShowsTheFirstPicturesFromMemory()
{
    // Six pictures and a memory cache with room for two and a half of them: the page two away, loaded
    // ahead, gives way, and a return to the album finds its first page and that page's neighbour in
    // memory. Pages farther away are not built, so never asked for.
    const QJsonArray list = photoAlbum(QStringLiteral("r"), 6);
    ImageLoader& loader = ImageLoader::shared();
    const auto restoreLimit =
        qScopeGuard([&loader, limit = loader.memoryCacheLimit()] { loader.setMemoryCacheLimit(limit); });
    loader.setMemoryCacheLimit(qint64(2.5 * 640 * 480 * 4));
    const auto allLoaded = [this] {
        for (int i = 0; i < 6; ++i) {
            if (m_viewer->spinnerAt(i))
                return false;
        }
        return true;
    };
    m_server->setBody(kPath, album(list), 200, "application/json");
    for (int visit = 0; visit < 2; ++visit) {
        push(QStringLiteral("NO"));
        waitForPages(6);
        QTRY_VERIFY_WITH_TIMEOUT(allLoaded(), kAnswerTimeout);
        m_viewer->gohome();
        Transition::finishAll();
        m_clock->advance(1);
        // Only the memory can answer the second visit without a request.
        ImageLoader::clearDisk();
    }
    QCOMPARE(m_server->requestCount(QStringLiteral("/r0.jpg")), 1);
    QCOMPARE(m_server->requestCount(QStringLiteral("/r1.jpg")), 1);
    QCOMPARE(m_server->requestCount(QStringLiteral("/r2.jpg")), 2);
    for (int i = 3; i < 6; ++i)
        QCOMPARE(m_server->requestCount(QStringLiteral("/r%1.jpg").arg(i)), 0);
}

void tst_DetailedViewController::singleTapWaitsForTheDoubleTap()
{
    QJsonArray list;
    list.append(picture(0, QStringLiteral("pic"), QStringLiteral("http://example.invalid/p")));
    list.append(picture(1, QStringLiteral("pic"), QStringLiteral("javascript:alert(1)")));
    open(album(list));
    waitForPages(2);
    ImageView* image = m_viewer->imageViewAt(0);
    QSignalSpy opened(m_viewer.data(), &DetailedViewController::browserRequested);

    // A double tap never acts as a single tap, however long one waits after it.
    tap(image, QPoint(60, 60), true);
    m_clock->advance(TapGestureRecognizer::doubleTapSeconds() + 1);
    QCOMPARE(opened.size(), 0);
    tap(image, QPoint(60, 60), true);
    m_clock->advance(1);

    // One tap acts once the double-tap time has run out.
    tap(image, QPoint(60, 60), false);
    QCOMPARE(opened.size(), 0);
    m_clock->advance(TapGestureRecognizer::doubleTapSeconds() + 0.1);
    QCOMPARE(opened.size(), 1);
    noteBrowser();
    QCOMPARE(m_browsers, QStringList{QStringLiteral("http://example.invalid/p")});
    m_clock->advance(1);
    m_nav->popViewControllerAnimated(false);
    m_clock->advance(1);

    // A picture whose address is not a web address opens nothing.
    settleOn(1);
    QCOMPARE(m_viewer->adUrl(), QStringLiteral("javascript:alert(1)"));
    tap(m_viewer->imageViewAt(1), QPoint(60, 60), false);
    m_clock->advance(TapGestureRecognizer::doubleTapSeconds() + 0.1);
    QCOMPARE(opened.size(), 1);
}

void tst_DetailedViewController::captionLinks()
{
    QJsonArray list = pictures(1);
    QJsonObject first = list[0].toObject();
    first["author"] = QStringLiteral("<i>Li</i>");
    first["lenspostlink"] = QStringLiteral("http://p.example/li");
    list[0] = first;
    open(album(list));
    waitForPages(1);
    const QString html = m_viewer->jianjie()->toHtml();
    QVERIFY(html.contains(QLatin1String("&lt;i&gt;Li&lt;/i&gt;")));
    QSignalSpy opened(m_viewer.data(), &DetailedViewController::browserRequested);
    QVERIFY(m_viewer->captionShouldStartLoad(QUrl("ftp://x/y"), "ftp", 0));
    QVERIFY(m_viewer->captionShouldStartLoad(QUrl("http://x/y"), "HTTP", 0));
    QVERIFY(m_viewer->captionShouldStartLoad(QUrl("http://x/y"), "http", 5));
    QCOMPARE(opened.size(), 0);
    QVERIFY(!m_viewer->captionShouldStartLoad(QUrl("mailto:a@b.c"), "mailto", 0));
    noteBrowser();
    // A mail address goes to the mail program: its browser, with nothing to show, leaves by itself.
    m_clock->advance(1);
    QTRY_COMPARE(m_nav->topViewController(), m_viewer.data());
    m_clock->advance(1);
    QCOMPARE(m_screen->fixture().opened, QList<QUrl>{QUrl("mailto:a@b.c")});
    QVERIFY(!m_viewer->captionShouldStartLoad(QUrl("http://p.example/li"), "http", 0));
    noteBrowser();
    // Covered by the browser, the caption sends nothing more; uncovered, it does again.
    QVERIFY(m_viewer->captionShouldStartLoad(QUrl("http://p.example/li"), "http", 0));
    noteBrowser();
    m_clock->advance(1);
    m_nav->popViewControllerAnimated(false);
    m_clock->advance(1);
    QVERIFY(!m_viewer->captionShouldStartLoad(QUrl("http://p.example/li"), "http", 0));
    noteBrowser();
    QCOMPARE(m_browsers, (QStringList{"mailto:a@b.c", "http://p.example/li", "http://p.example/li"}));
}

// A mail link in a caption, and no mail program: the browser it opened leaves again, and the viewer
// shows with the toast that says so in sight.
void tst_DetailedViewController::mailLinkWithoutAMailProgram()
{
    QList<QUrl> handed;
    SystemOpener::setHandler([&handed](const QUrl& url) {
        handed.append(url);
        return false;
    });
    open(album(pictures(2)));
    waitForPages(2);
    QVERIFY(!m_viewer->captionShouldStartLoad(QUrl("mailto:a@b.c"), "mailto", 0));
    QTRY_COMPARE(handed, QList<QUrl>{QUrl("mailto:a@b.c")});
    m_clock->advance(1);
    QTRY_COMPARE(m_nav->topViewController(), m_viewer.data());
    m_clock->advance(1);
    QCOMPARE(ToastView::queuedToasts().size(), 1);
    ToastView* toast = ToastView::queuedToasts().constFirst();
    QCOMPARE(toast->textLabel()->text(), QStringLiteral("没有可用的邮件程序"));
    QVERIFY(toast->isVisible());
    QVERIFY(View::alpha(toast) > 0.9);
    const QPoint middle = toast->mapTo(m_screen->fixture().window(), toast->rect().center());
    QVERIFY(m_screen->fixture().window()->rect().contains(middle));
    QWidget* top = m_screen->fixture().window()->childAt(middle);
    QVERIFY2(top == toast || toast->isAncestorOf(top), top ? top->metaObject()->className() : "none");
}

void tst_DetailedViewController::captionPastTheLimitsShowsItsText()
{
    // More elements than the rich-text engine lays out promptly: the caption shows its text, white on
    // the dark bar, as the favourites viewer does, not the page's style sheet nor black text.
    QJsonArray list = pictures(1);
    QJsonObject first = list[0].toObject();
    first["content"] =
        QStringLiteral("Hello") + QStringLiteral("<b>x</b>").repeated(RichTextLimits::kMaxElements + 1);
    first["author"] = QStringLiteral("<i>Li</i>");
    list[0] = first;
    open(album(list));
    waitForPages(1);
    QVERIFY(m_viewer->jianjie()->showsPlainText());
    const QString text = m_viewer->jianjie()->toPlainText();
    QVERIFY2(text.startsWith(QLatin1String("Helloxxx")), qPrintable(text.left(80)));
    QVERIFY(text.endsWith(QLatin1String("(<i>Li</i>)")));
    QVERIFY(!text.contains(QLatin1String("font-size")));
    QCOMPARE(m_viewer->jianjie()->palette().color(QPalette::Text), QColor(Qt::white));
}

void tst_DetailedViewController::memoryWarningGivesUpEarlyWebPages()
{
    QJsonArray list;
    // Web pages exist next to the current page only: two side by side across the given-up slots' end.
    for (int i = 0; i < 36; ++i)
        list.append(picture(i, i == 29 || i == 30 ? QStringLiteral("web") : QStringLiteral("video")));
    open(album(list), QStringLiteral("YES"));
    waitForPages(36);
    settleOn(30);
    QPointer<WebView> early = m_viewer->webPageAt(29);
    QPointer<WebView> late = m_viewer->webPageAt(30);
    QVERIFY(early && late && m_viewer->eAdWebView());
    m_viewer->didReceiveMemoryWarning();
    QTRY_VERIFY(!early);
    QCOMPARE(m_viewer->webPageAt(29), nullptr);
    QCOMPARE(m_viewer->webPageAt(30), late.data());
    QVERIFY(m_viewer->eAdWebView());
    // A second warning finds nothing more to give up.
    m_viewer->didReceiveMemoryWarning();
    QVERIFY(late);

    // The page on screen is kept, even among the early ones: the window goes on showing it.
    settleOn(29);
    QPointer<WebView> shown = m_viewer->webPageAt(29);
    QVERIFY(shown);
    m_viewer->didReceiveMemoryWarning();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(shown);
    QCOMPARE(m_viewer->webPageAt(29), shown.data());
    QVERIFY(shown->isVisible());
    const QPoint middle = shown->mapTo(m_window, shown->rect().center());
    QWidget* hit = m_window->childAt(middle);
    QVERIFY(hit == shown || shown->isAncestorOf(hit));
}

void tst_DetailedViewController::rotationKeepsThePage()
{
    open(album(pictures(10)));
    waitForPages(10);
    settleOn(7);
    QVERIFY(m_window->rotateTo(DeviceProfile::LandscapeRight));
    m_clock->advance(1);
    QVERIFY(m_viewer->hengPing());
    // From 8.0 on the landscape size is the bounds as they are: 568 x 320, pitch 576.
    QCOMPARE(View::frame(m_viewer->picScrollView()), QRectF(0, 0, 576, 320));
    QCOMPARE(m_viewer->picScrollView()->contentOffset().x(), 7 * 576.0);
    QCOMPARE(View::frame(m_viewer->zoomViewAt(7)), QRectF(7 * 576, 0, 568, 320));
    QCOMPARE(View::frame(m_viewer->imageViewAt(7)), QRectF(0, 0, 568, 320));
    QCOMPARE(View::frame(m_viewer->returnButton()), QRectF(493, 2, 75, 75));
    QVERIFY(m_window->rotateTo(DeviceProfile::Portrait));
    m_clock->advance(1);
    QCOMPARE(m_viewer->picScrollView()->contentOffset().x(), 7 * 328.0);
    QCOMPARE(View::frame(m_viewer->imageViewAt(7)), QRectF(0, 0, 320, 448));
}

void tst_DetailedViewController::rotationDecodesPicturesForTheirNewSize()
{
    const QJsonArray list = photoAlbum(QStringLiteral("t"), 3);
    open(album(list));
    waitForPages(3);
    QTRY_COMPARE_WITH_TIMEOUT(m_viewer->spinnerAt(0) || m_viewer->spinnerAt(1) || m_viewer->spinnerAt(2),
                              false, kAnswerTimeout);
    // Zoomed in, page 1 has every pixel; a rotation sets it back to scale 1, where it shows a decode
    // of its new size like the others.
    m_viewer->zoomViewAt(1)->setZoomScale(2);
    QTRY_COMPARE_WITH_TIMEOUT(m_viewer->imageViewAt(1)->image().size(), QSize(1280, 960), kAnswerTimeout);

    // Portrait pages are 320 points wide: 640 x 480 pixels. Landscape pages are 320 points tall: the
    // 4:3 picture is 427 x 320 points, 853 x 640 pixels.
    QCOMPARE(m_viewer->imageViewAt(0)->image().size(), QSize(640, 480));
    QVERIFY(m_window->rotateTo(DeviceProfile::LandscapeRight));
    m_clock->advance(1);
    for (int i : {0, 1, 2})
        QTRY_COMPARE_WITH_TIMEOUT(m_viewer->imageViewAt(i)->image().size(), QSize(853, 640), kAnswerTimeout);
    QVERIFY(!m_viewer->isFullResolution(1));
    QVERIFY(m_window->rotateTo(DeviceProfile::Portrait));
    m_clock->advance(1);
    for (int i : {0, 1, 2})
        QTRY_COMPARE_WITH_TIMEOUT(m_viewer->imageViewAt(i)->image().size(), QSize(640, 480), kAnswerTimeout);
    // All of it from the caches.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(m_server->requestCount(QStringLiteral("/t%1.jpg").arg(i)), 1);
}

void tst_DetailedViewController::rotationLock_data()
{
    QTest::addColumn<QString>("lockScren"); // "-" no settings file
    QTest::addColumn<bool>("rotates");

    QTest::newRow("no settings file") << "-" << true;
    QTest::newRow("unlocked") << "NO" << true;
    QTest::newRow("locked") << "YES" << false;
}

void tst_DetailedViewController::rotationLock()
{
    QFETCH(QString, lockScren);
    QFETCH(bool, rotates);
    if (lockScren != "-") {
        QVERIFY(UserSetting::createIfMissing());
        QVERIFY(UserSetting::setValue(UserSetting::lockScrenKey(), lockScren == "YES"));
    }
    open(album(pictures(2)));
    waitForPages(2);
    QCOMPARE(m_window->rotateTo(DeviceProfile::LandscapeRight), rotates);
    m_clock->advance(1);
    QCOMPARE(m_viewer->hengPing(), rotates);
}

void tst_DetailedViewController::nothingIndexesMissingRecords()
{
    TestContentServer::Response stalled;
    stalled.stall = true;
    m_server->setResponse(kPath, stalled);
    push(QStringLiteral("YES"));
    QTRY_COMPARE_WITH_TIMEOUT(m_server->stalledCount(), 1, kAnswerTimeout);
    // Before the answer: every operation that looks at records finds none.
    m_viewer->scrollViewDidEndDecelerating(m_viewer->picScrollView());
    m_viewer->scrollViewDidEndDraggingWillDecelerate(m_viewer->picScrollView(), false);
    m_viewer->shouJianjie();
    m_viewer->didReceiveMemoryWarning();
    QVERIFY(m_window->rotateTo(DeviceProfile::LandscapeRight));
    m_clock->advance(1);
    m_viewer->scrollViewDidEndDecelerating(m_viewer->picScrollView());
    QVERIFY(m_window->rotateTo(DeviceProfile::Portrait));
    m_clock->advance(1);
    QCOMPARE(m_viewer->dangqiantu(), 0.0f);
    QCOMPARE(m_viewer->pageCount()->text(), QString());
    QCOMPARE(m_home->showAdeCalls, 0);
    QCOMPARE(m_nav->topViewController(), m_viewer.data());
    m_viewer->gohome();
    QCOMPARE(m_home->showAdeCalls, 1);
}

QTEST_MAIN(tst_DetailedViewController)
#include "tst_detailedviewcontroller.moc"
