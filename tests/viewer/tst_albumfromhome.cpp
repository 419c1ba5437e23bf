// The album viewer as the application opens it: a row tap on the home list pushes it with the album's
// values, leaving it brings back the visit's end-page advertisement, and its links open the in-app
// browser the application installs at start-up.
#include "data/UserDefaultsKeys.h"
#include "home/MainViewController.h"
#include "platform/core/UserDefaults.h"
#include "platform/view/ImageButton.h"
#include "platform/view/ImageView.h"
#include "platform/view/Label.h"
#include "platform/view/RichTextView.h"
#include "platform/view/ScrollView.h"
#include "platform/view/TableView.h"
#include "platform/view/TapGestureRecognizer.h"
#include "platform/view/Transition.h"
#include "platform/view/View.h"
#include "platform/view/Window.h"
#include "ui/NavigationControllerPro.h"
#include "ui/OpenUrlViewController.h"
#include "viewer/DetailedViewController.h"
#include "viewer/PicturePage.h"

#include "HomeScreenFixture.h"
#include "TestImages.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>

#include <memory>

namespace {

// Timeout in milliseconds for every wait on network answers and signals.
constexpr int kWait = 15000;

// The home list's first page: one album with id "5", whose adshow value is passed to the viewer.
QByteArray listPage(const QString& adshow)
{
    const QJsonObject row{
        {"id", "5"}, {"title", "album 5"}, {"url", "http://127.0.0.1:1/5.jpg"}, {"adshow", adshow}};
    return QJsonDocument(QJsonObject{{"total", 1}, {"page", 1}, {"album", QJsonArray{row}}}).toJson();
}

// One advertisement. Its total is given as text, the way the server sends it.
QByteArray oneAd()
{
    return R"({"total":"1","ad":[{"id":"x","adimg1":"http://127.0.0.1:1/x.png","adurl":"http://ads.example/x"}]})";
}

} // namespace

class tst_AlbumFromHome : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void rowTapPushesTheViewer_data();
    void rowTapPushesTheViewer();
    void returningShowsTheAdvertisement_data();
    void returningShowsTheAdvertisement();
    void linksOpenTheInAppBrowser();
    void landscapeViewerAfterTheBrowser_data();
    void landscapeViewerAfterTheBrowser();

private:
    // The home list in a window with its first page, online configuration and advertisements loaded.
    void start(const QString& adshow, const QByteArray& ads);
    // Taps the list's first row and answers the album with `pictures` (caption and copyright given).
    void openAlbum(const QJsonArray& pictures);
    // Picks the album path by the jianti setting: a nonzero value gives the "albums" path, zero
    // gives "album". This matches AlbumAnswer::albumUrl.
    QString albumPath() const;

    // m_home owns the window, clock and server. The raw pointers below point into it, so cleanup
    // clears them before resetting it.
    std::unique_ptr<HomeScreenFixture> m_home;
    // The fixture's parts the tests use.
    TestClock* m_clock = nullptr;
    TestContentServer* m_server = nullptr;
    Window* m_window = nullptr;
    // QPointers become null when their controller is deleted, which lets the return test wait
    // until the popped viewer is gone.
    QPointer<NavigationControllerPro> m_nav;
    QPointer<MainViewController> m_main;
    QPointer<DetailedViewController> m_viewer;
};

void tst_AlbumFromHome::init()
{
    // The stores copied, the launch defaults written and the online configuration answered by the
    // fixture; each test serves its own list page and advertisements.
    m_home = std::make_unique<HomeScreenFixture>();
    m_clock = &m_home->clock();
    m_server = &m_home->server();
    m_window = m_home->window();
}

// Finishes every slide and advances the test clock so timed work runs out while the fixture, which
// owns the window, still exists.
void tst_AlbumFromHome::cleanup()
{
    Transition::finishAll();
    m_clock->advance(30);
    m_window = nullptr;
    m_server = nullptr;
    m_clock = nullptr;
    m_home.reset();
}

void tst_AlbumFromHome::start(const QString& adshow, const QByteArray& ads)
{
    m_server->setBody(HomeScreenFixture::kPage1, listPage(adshow));
    m_server->setBody(HomeScreenFixture::kAds, ads);
    // The spies are made before showInWindow so signals emitted while the list is shown are not
    // missed.
    m_main = new MainViewController;
    QSignalSpy listEnded(m_main.data(), &MainViewController::tujiListLoadEnded);
    QSignalSpy onlineEnded(m_main.data(), &MainViewController::onlineLoadEnded);
    QSignalSpy adsEnded(m_main.data(), &MainViewController::iPageAdLoadEnded);
    m_nav = m_home->showInWindow(m_main);
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    for (QSignalSpy* spy : {&listEnded, &onlineEnded, &adsEnded}) {
        // A spy that has already caught its signal is skipped, because wait() only returns on a
        // later emission and would time out.
        if (spy->isEmpty())
            QVERIFY(spy->wait(kWait));
    }
    QCOMPARE(m_main->tujiListArray().size(), 1);
}

QString tst_AlbumFromHome::albumPath() const
{
    const bool jianti = UserDefaults::standardUserDefaults()->integerForKey(UserDefaultsKeys::jianti()) != 0;
    return jianti ? QStringLiteral("/jiekou/albums/a5.html") : QStringLiteral("/jiekou/album/a5.html");
}

void tst_AlbumFromHome::openAlbum(const QJsonArray& pictures)
{
    // The album body is set before the tap, because pushing the viewer starts its request.
    m_server->setBody(albumPath(),
                      QJsonDocument(QJsonObject{{"counttotal", "1"}, {"picture", pictures}}).toJson(), 200,
                      "application/json");
    // IndexPath{0, 0} is the list's only row, the album with id "5".
    m_main->tableViewDidSelectRowAtIndexPath(m_main->tujiLIstTable(), IndexPath{0, 0});
    m_viewer = qobject_cast<DetailedViewController*>(m_nav->topViewController());
    QVERIFY(m_viewer);
    // Waits until the viewer holds as many pictures as were served.
    QTRY_COMPARE_WITH_TIMEOUT(m_viewer->picListArray().size(), pictures.size(), kWait);
}

void tst_AlbumFromHome::rowTapPushesTheViewer_data()
{
    QTest::addColumn<QString>("adshow");
    QTest::newRow("with end page") << QStringLiteral("YES");
    QTest::newRow("without") << QStringLiteral("NO");
}

void tst_AlbumFromHome::rowTapPushesTheViewer()
{
    QFETCH(QString, adshow);
    start(adshow, oneAd());
    QVERIFY(!m_main->laiyuanOlineString().isEmpty());
    m_main->tableViewDidSelectRowAtIndexPath(m_main->tujiLIstTable(), IndexPath{0, 0});

    auto* viewer = qobject_cast<DetailedViewController*>(m_nav->topViewController());
    QVERIFY(viewer);
    QCOMPARE(viewer->albumid(), QStringLiteral("5"));
    QCOMPARE(viewer->adshow(), adshow);
    QCOMPARE(viewer->laiyuanString(), m_main->laiyuanOlineString());
    QCOMPARE(viewer->delegate(), static_cast<DetailedViewControllerDelegate*>(m_main.data()));
    QVERIFY(m_main->readWithPicid(QStringLiteral("5")));
    QVERIFY(m_main->visitAde().has_value());
    // Pushed without the stack's own animation: what moves is the viewer's slide.
    QVERIFY(!m_nav->isTransitioning());
    const QList<Transition::Info> slides = Transition::running();
    QCOMPARE(slides.size(), 1);
    QCOMPARE(slides.first().type, Transition::Type::MoveIn);
    // The viewer asks for the tapped album.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->requestCount(albumPath()), 1, kWait);
}

void tst_AlbumFromHome::returningShowsTheAdvertisement_data()
{
    QTest::addColumn<bool>("byDrag");
    QTest::addColumn<bool>("withAd");
    QTest::newRow("return button, advertisement") << false << true;
    QTest::newRow("drag past the end, advertisement") << true << true;
    QTest::newRow("return button, none picked") << false << false;
    QTest::newRow("drag past the end, none picked") << true << false;
}

void tst_AlbumFromHome::returningShowsTheAdvertisement()
{
    QFETCH(bool, byDrag);
    QFETCH(bool, withAd);
    // A "total" of "0" gives no advertisement, so visitAde stays empty in the rows without one.
    start(QStringLiteral("NO"), withAd ? oneAd() : QByteArray(R"({"total":"0"})"));
    openAlbum(QJsonArray{QJsonObject{{"id", "1"},
                                     {"title", "t"},
                                     {"thumb", "http://127.0.0.1:1/1.jpg"},
                                     {"type", "pic"},
                                     {"copyright", ""}}});
    // QVERIFY inside openAlbum returns only from openAlbum, so the test has to check for failure
    // itself before using m_viewer.
    if (QTest::currentTestFailed())
        return;
    const QPointer<DetailedViewController> viewer = m_viewer;
    QCOMPARE(m_main->visitAde().has_value(), withAd);
    // Advancing one second lets the push slide finish before leaving.
    m_clock->advance(1);

    if (byDrag) {
        // The album has a single picture, so its only page is also the last, and this drag goes
        // beyond it.
        ScrollView* pager = viewer->picScrollView();
        pager->beginDrag();
        pager->dragBy(QPointF(-40, 0));
        pager->endDrag(QPointF(0, 0));
    } else {
        emit viewer->returnButton()->touchUpInside();
    }
    // The pop is immediate, and the home list is revealed by one Reveal transition that has ended
    // a second later.
    QCOMPARE(m_nav->topViewController(), m_main.data());
    QCOMPARE(Transition::running().size(), 1);
    QCOMPARE(Transition::running().first().type, Transition::Type::Reveal);
    m_clock->advance(1);
    QVERIFY(Transition::running().isEmpty());
    // With an advertisement, its overlay background must be opaque and visible. Without one, the
    // background must be missing or fully transparent.
    if (withAd) {
        QVERIFY(m_main->adeOverlay().background);
        QCOMPARE(View::alpha(m_main->adeOverlay().background), 1.0);
        QVERIFY(m_main->adeOverlay().background->isVisibleTo(m_main->view()));
    } else {
        QVERIFY(!m_main->adeOverlay().background || View::alpha(m_main->adeOverlay().background) == 0.0);
    }
    // The popped viewer is deleted later, so the test polls until its QPointer is null.
    QTRY_VERIFY_WITH_TIMEOUT(!viewer, kWait);
}

void tst_AlbumFromHome::linksOpenTheInAppBrowser()
{
    start(QStringLiteral("NO"), QByteArray(R"({"total":"0"})"));
    // StripTrailingSlash avoids a double slash before "/link.html".
    const QString linkAddress = m_server->baseUrl().toString(QUrl::StripTrailingSlash) + "/link.html";
    const QString copyrightAddress = m_server->baseUrl().toString(QUrl::StripTrailingSlash) + "/owner.html";
    m_server->setBody("/link.html", "<html><body>link</body></html>");
    m_server->setBody("/owner.html", "<html><body>owner</body></html>");
    const QString content = QStringLiteral("<a href='%1'>LINKTEXT</a>").arg(linkAddress);
    openAlbum(QJsonArray{QJsonObject{{"id", "1"},
                                     {"title", "t"},
                                     {"content", content},
                                     {"thumb", "http://127.0.0.1:1/1.jpg"},
                                     {"type", "pic"},
                                     {"copyright", copyrightAddress}}});
    if (QTest::currentTestFailed())
        return;
    DetailedViewController* viewer = m_viewer;
    m_clock->advance(1);

    // A click on the caption's link.
    RichTextView* caption = viewer->jianjie();
    QTextCursor cursor = caption->document()->find(QStringLiteral("LINKTEXT"));
    QVERIFY(!cursor.isNull());
    // Moves the cursor two characters into the found text, so the click lands inside the link and
    // not on its edge.
    cursor.setPosition(cursor.selectionStart() + 2);
    const QPoint onLink = caption->cursorRect(cursor).center();
    QTest::mouseClick(caption->viewport(), Qt::LeftButton, {}, onLink);
    auto* browser = qobject_cast<OpenUrlViewController*>(m_nav->topViewController());
    QVERIFY(browser);
    QCOMPARE(browser->requestUrl, linkAddress);
    m_clock->advance(1);
    m_nav->popViewControllerAnimated(false);
    m_clock->advance(1);
    QCOMPARE(m_nav->topViewController(), viewer);

    // A single tap on a picture with a copyright address.
    ImageView* image = viewer->imageViewAt(0);
    // The click goes to the window at the image's position rather than to the image itself, so it
    // travels the path a real tap takes.
    QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, {}, image->mapTo(m_window, QPoint(60, 60)));
    // Advancing past the double-tap interval lets the tap count as single: it is recognised only
    // once no second tap has come.
    m_clock->advance(TapGestureRecognizer::doubleTapSeconds() + 0.1);
    browser = qobject_cast<OpenUrlViewController*>(m_nav->topViewController());
    QVERIFY(browser);
    QCOMPARE(browser->requestUrl, copyrightAddress);
}

void tst_AlbumFromHome::landscapeViewerAfterTheBrowser_data()
{
    QTest::addColumn<bool>("byCaption"); // the caption's link, else a tap on a picture's address
    QTest::newRow("caption link") << true;
    QTest::newRow("picture's address") << false;
}

void tst_AlbumFromHome::landscapeViewerAfterTheBrowser()
{
    // The browser turns the window upright as it comes; the viewer it covered, shown again, is laid
    // out upright too, on the page it showed, and pages on from there.
    QFETCH(bool, byCaption);
    start(QStringLiteral("NO"), QByteArray(R"({"total":"0"})"));
    const QString address = m_server->baseUrl().toString(QUrl::StripTrailingSlash) + "/link.html";
    m_server->setBody("/link.html", "<html><body>link</body></html>");
    // Every picture is a red 4:3 photograph, so the window's pixels tell where it is drawn.
    QImage red(400, 300, QImage::Format_RGB32);
    red.fill(Qt::red);
    m_server->setBody("/red.jpg", encodedImage(red, "JPEG"), 200, "image/jpeg");
    const QString picture = m_server->url("/red.jpg").toString();
    QJsonArray pictures;
    for (int i = 0; i < 8; ++i)
        pictures.append(QJsonObject{{"id", QString::number(i)},
                                    {"title", QStringLiteral("T%1").arg(i)},
                                    {"content", QStringLiteral("<a href='%1'>LINKTEXT</a>").arg(address)},
                                    {"thumb", picture},
                                    {"type", "pic"},
                                    {"copyright", byCaption ? QString() : address}});
    openAlbum(pictures);
    if (QTest::currentTestFailed())
        return;
    DetailedViewController* viewer = m_viewer;
    m_clock->advance(1);
    // Five right-arrow presses move from page 0 to page 5. dangqiantu counts from zero.
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(viewer->picScrollView(), Qt::Key_Right);
        m_clock->advance(1);
    }
    QCOMPARE(int(viewer->dangqiantu()), 5);
    // Waits for page 5 to finish loading, so that red is drawn there before the window turns.
    QTRY_VERIFY_WITH_TIMEOUT(viewer->pageAt(5) && viewer->pageAt(5)->isLoaded(), kWait);
    const QSize upright = m_window->size();
    QVERIFY(m_window->rotateTo(DeviceProfile::LandscapeRight));
    m_clock->advance(1);
    QVERIFY(viewer->hengPing());

    if (byCaption) {
        // The settings the home list writes hide the landscape bars: a tap shows the caption first.
        viewer->xianshiYincangTopBottom();
        m_clock->advance(1);
        RichTextView* caption = viewer->jianjie();
        QTextCursor cursor = caption->document()->find(QStringLiteral("LINKTEXT"));
        QVERIFY(!cursor.isNull());
        cursor.setPosition(cursor.selectionStart() + 2);
        QTest::mouseClick(caption->viewport(), Qt::LeftButton, {}, caption->cursorRect(cursor).center());
    } else {
        const QPoint middle(m_window->width() / 2, m_window->height() / 2);
        QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, {}, middle);
        m_clock->advance(TapGestureRecognizer::doubleTapSeconds() + 0.1);
    }
    QVERIFY(qobject_cast<OpenUrlViewController*>(m_nav->topViewController()));
    m_clock->advance(1);
    // The window is already upright while the browser is on top.
    QCOMPARE(m_window->size(), upright);
    // Escape leaves the browser, bringing back the viewer it covered.
    QTest::keyClick(m_window, Qt::Key_Escape);
    m_clock->advance(1);
    QCOMPARE(m_nav->topViewController(), viewer);

    // What the window shows: the same picture filling the upright screen, the return button in its
    // top right corner and the bottom bar along the bottom edge.
    QCOMPARE(m_window->size(), upright);
    QVERIFY(!viewer->hengPing());
    QCOMPARE(int(viewer->dangqiantu()), 5);
    // The counter counts from one: page index 5 of 8 pictures shows "6/8".
    QCOMPARE(viewer->pageCount()->text(), QStringLiteral("6/8"));
    const auto shownAt = [this](const QPoint& point) { return m_window->childAt(point); };
    const auto within = [](const QWidget* outer, const QWidget* inner) {
        return outer && inner && (outer == inner || outer->isAncestorOf(inner));
    };
    const int w = upright.width();
    const int h = upright.height();
    QVERIFY(within(viewer->imageViewAt(5), shownAt(QPoint(w / 2, h / 3))));
    QVERIFY(within(viewer->imageViewAt(5), shownAt(QPoint(w - 5, h / 3))));
    // A point 37 from the right and 40 from the top falls on the return button in the upright
    // layout.
    QVERIFY(within(viewer->returnButton(), shownAt(QPoint(w - 37, 40))));
    QVERIFY(within(viewer->bottomView(), shownAt(QPoint(w / 2, h - 10))));
    QCOMPARE(View::frame(viewer->bottomView()).width(), qreal(w));
    // The picture fits the upright page's width: drawn from edge to edge, with black above it.
    const auto redAt = [this](const QPoint& point) {
        const QImage shot = m_window->grab().toImage();
        const QColor c = shot.pixelColor(point * shot.devicePixelRatio());
        return c.red() > 200 && c.green() < 80 && c.blue() < 80;
    };
    QCOMPARE(View::frame(viewer->imageViewAt(5)), viewer->geometry().imageViewFrame(false));
    // Red at both side edges at height 300 but not at height 100 means the picture spans the full
    // width with black above it.
    QVERIFY(redAt(QPoint(5, 300)));
    QVERIFY(redAt(QPoint(w - 5, 300)));
    QVERIFY(!redAt(QPoint(w / 2, 100)));

    // Paging on draws the next picture in its place, and a turn keeps the page.
    QTest::keyClick(viewer->picScrollView(), Qt::Key_Right);
    m_clock->advance(1);
    QCOMPARE(int(viewer->dangqiantu()), 6);
    QVERIFY(within(viewer->imageViewAt(6), shownAt(QPoint(w / 2, h / 3))));
    QVERIFY(within(viewer->imageViewAt(6), shownAt(QPoint(w - 5, h / 3))));
    QVERIFY(m_window->rotateTo(DeviceProfile::LandscapeRight));
    m_clock->advance(1);
    QCOMPARE(int(viewer->dangqiantu()), 6);
    // After turning to landscape, width and height swap, so the centre of the screen is (h/2,
    // w/2).
    QVERIFY(within(viewer->imageViewAt(6), shownAt(QPoint(h / 2, w / 2))));
}

// A full GUI application, since the test shows widgets in a window.
QTEST_MAIN(tst_AlbumFromHome)
#include "tst_albumfromhome.moc"
