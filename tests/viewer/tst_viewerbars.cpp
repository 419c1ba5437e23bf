// The viewer's bars: the tap that hides and shows them with its fades, the bars for each settled
// page and the end-of-album page, the bottom bar per orientation and screen, and the landscape
// drawer with its handle.
#include "viewer/DetailedViewController.h"

#include "platform/core/DeviceProfile.h"
#include "platform/view/Animator.h"
#include "platform/view/ImageButton.h"
#include "platform/view/ImageView.h"
#include "platform/view/Images.h"
#include "platform/view/Label.h"
#include "platform/view/ScrollView.h"
#include "platform/view/View.h"
#include "platform/view/Window.h"
#include "platform/web/WebView.h"

#include "AlbumViewerScreen.h"

#include <QJsonArray>
#include <QTest>

#include <map>
#include <memory>

namespace {
struct Fade
{
    double to = -1;
    double seconds = -1;
};

// The alpha animations running now, by view.
std::map<const QWidget*, Fade> fades()
{
    std::map<const QWidget*, Fade> result;
    for (const AnimationInfo& info : Animator::running()) {
        if (info.property == Animator::Property::Alpha && info.target)
            result[info.target.data()] = Fade{info.to.toDouble(), info.duration};
    }
    return result;
}

// Whether the window shows `view` (or a view inside it) on top at `point` of the viewer's screen.
bool showsAt(const QWidget* view, const QWidget* screen, const QPointF& point)
{
    const QWidget* window = screen->window();
    const QWidget* top = window->childAt(screen->mapTo(window, point.toPoint()));
    return view && top && (view == top || view->isAncestorOf(top));
}

bool sameImage(const QPixmap& a, const QString& name)
{
    return a.toImage() == Images::imageNamed(name).toImage();
}
} // namespace

class tst_ViewerBars : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void tapFades_data();
    void tapFades();
    void barsFlagsAcrossRotations();
    void settledPages_data();
    void settledPages();
    void endPage();
    void noRecordsKeepTheBars();
    void bottomBar_data();
    void bottomBar();
    void drawer();
    void drawerClosesWhenThePagerDecelerates();
    void rotationOnPageEight();
    void webPageFirst_data();
    void webPageFirst();
    void endPageInLandscape_data();
    void endPageInLandscape();
    void logoStaysAwayInLandscape_data();
    void logoStaysAwayInLandscape();

private:
    DetailedViewController* openAlbum(int n, const QString& adshow = QString());
    std::unique_ptr<AlbumViewerScreen> m_screen;
};

void tst_ViewerBars::init()
{
    m_screen = std::make_unique<AlbumViewerScreen>();
}

void tst_ViewerBars::cleanup()
{
    m_screen.reset();
}

DetailedViewController* tst_ViewerBars::openAlbum(int n, const QString& adshow)
{
    return m_screen->open(AlbumViewerScreen::album(AlbumViewerScreen::pictures(n)), adshow, n);
}

void tst_ViewerBars::tapFades_data()
{
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<bool>("drawerOpen");

    for (bool landscape : {false, true}) {
        for (bool hidden : {false, true}) {
            for (bool drawerOpen : {false, true}) {
                QTest::addRow("%s, bars %s, drawer %s", landscape ? "landscape" : "portrait",
                              hidden ? "hidden" : "shown", drawerOpen ? "open" : "closed")
                    << landscape << hidden << drawerOpen;
            }
        }
    }
}

void tst_ViewerBars::tapFades()
{
    QFETCH(bool, landscape);
    QFETCH(bool, hidden);
    QFETCH(bool, drawerOpen);
    DetailedViewController* viewer = openAlbum(3);
    QVERIFY(viewer);
    if (landscape)
        QVERIFY(m_screen->rotate(DeviceProfile::LandscapeRight));
    if (hidden) {
        viewer->xianshiYincangTopBottom();
        Animator::finishAll();
    }
    if (drawerOpen) {
        viewer->choutiKaiGuan();
        Animator::finishAll();
    }
    // The flag of the orientation shown, read again at each check.
    const auto flag = [&] {
        return landscape ? viewer->topAndBottomIsHidden() : viewer->topAndBottomIsHiddens();
    };
    const bool otherFlag = landscape ? viewer->topAndBottomIsHiddens() : viewer->topAndBottomIsHidden();
    QCOMPARE(flag(), hidden);

    viewer->xianshiYincangTopBottom();
    const auto running = fades();
    if (drawerOpen) {
        // The tap only closes the drawer: it slides back, the bars keep their state.
        QVERIFY(!viewer->choutiOpen());
        QVERIFY(running.empty());
        QCOMPARE(flag(), hidden);
        QCOMPARE(Animator::running().size(), 1);
        QCOMPARE(Animator::running().first().duration, 0.3);
        return;
    }
    QCOMPARE(flag(), !hidden);
    QCOMPARE(landscape ? viewer->topAndBottomIsHiddens() : viewer->topAndBottomIsHidden(), otherFlag);
    const double target = hidden ? 1 : 0;
    const double seconds = hidden ? 0.3 : 0.5;
    QList<QWidget*> moving{viewer->bottomView(), viewer->returnButton()};
    QList<QWidget*> still;
    if (landscape) {
        moving << viewer->choutiButton() << viewer->choutiView();
        still << viewer->logoImage();
    } else {
        moving << viewer->logoImage();
        still << viewer->choutiButton() << viewer->choutiView();
    }
    for (QWidget* view : moving) {
        QVERIFY2(running.count(view), qPrintable(view->objectName()));
        QCOMPARE(running.at(view).to, target);
        QCOMPARE(running.at(view).seconds, seconds);
    }
    for (QWidget* view : still)
        QVERIFY(!running.count(view));
    m_screen->advance(seconds);
    for (QWidget* view : moving)
        QCOMPARE(View::alpha(view), target);
    // At alpha 0 the bar's buttons take no touch.
    if (!hidden && !landscape)
        QVERIFY(!viewer->bottomView()->isVisible());
}

void tst_ViewerBars::barsFlagsAcrossRotations()
{
    DetailedViewController* viewer = openAlbum(3);
    QVERIFY(viewer);
    // Hidden in portrait, the bars are shown again after a turn there and back.
    viewer->xianshiYincangTopBottom();
    m_screen->advance(1);
    QVERIFY(m_screen->rotate(DeviceProfile::LandscapeRight));
    QVERIFY(m_screen->rotate(DeviceProfile::Portrait));
    QVERIFY(!viewer->topAndBottomIsHiddens());
    QCOMPARE(View::alpha(viewer->bottomView()), 1.0);
    // Hidden in landscape, they stay hidden for the next landscape turn, drawer and handle too.
    QVERIFY(m_screen->rotate(DeviceProfile::LandscapeRight));
    viewer->xianshiYincangTopBottom();
    m_screen->advance(1);
    QVERIFY(m_screen->rotate(DeviceProfile::Portrait));
    QCOMPARE(View::alpha(viewer->bottomView()), 1.0);
    QCOMPARE(View::alpha(viewer->choutiView()), 0.0);
    QVERIFY(m_screen->rotate(DeviceProfile::LandscapeRight));
    QVERIFY(viewer->topAndBottomIsHidden());
    for (QWidget* view :
         {static_cast<QWidget*>(viewer->bottomView()), static_cast<QWidget*>(viewer->returnButton()),
          static_cast<QWidget*>(viewer->choutiView()), static_cast<QWidget*>(viewer->choutiButton())})
        QCOMPARE(View::alpha(view), 0.0);
}

void tst_ViewerBars::settledPages_data()
{
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<int>("page");
    QTest::addColumn<double>("returnAlpha");

    // With the bars hidden the return button shows on the last picture only.
    for (bool landscape : {false, true}) {
        const char* name = landscape ? "landscape" : "portrait";
        QTest::addRow("%s, an earlier picture", name) << landscape << 1 << 0.0;
        QTest::addRow("%s, the last picture", name) << landscape << 3 << 1.0;
    }
}

void tst_ViewerBars::settledPages()
{
    QFETCH(bool, landscape);
    QFETCH(int, page);
    QFETCH(double, returnAlpha);
    DetailedViewController* viewer = openAlbum(4);
    QVERIFY(viewer);
    if (landscape)
        QVERIFY(m_screen->rotate(DeviceProfile::LandscapeRight));
    QVERIFY(m_screen->settleOn(2));
    viewer->xianshiYincangTopBottom();
    m_screen->advance(1);
    QVERIFY(m_screen->settleOn(page));
    QCOMPARE(View::alpha(viewer->returnButton()), returnAlpha);
    QCOMPARE(View::alpha(viewer->bottomView()), 0.0);
    // The bars shown again: settling anywhere brings everything back over 0.3 s.
    viewer->xianshiYincangTopBottom();
    m_screen->advance(1);
    QVERIFY(m_screen->settleOn(0));
    QCOMPARE(View::alpha(viewer->returnButton()), 1.0);
    QCOMPARE(View::alpha(viewer->bottomView()), 1.0);
    QCOMPARE(View::alpha(viewer->logoImage()), landscape ? 0.0 : 1.0);
}

void tst_ViewerBars::endPage()
{
    DetailedViewController* viewer = openAlbum(2, QStringLiteral("YES"));
    QVERIFY(viewer);
    QVERIFY(viewer->eAdWebView());
    QVERIFY(m_screen->settleOn(1));
    // Hide the bars: the return button shows on the end page whatever the flags say.
    viewer->xianshiYincangTopBottom();
    m_screen->advance(1);
    viewer->xianshiYincangTopBottom();
    m_screen->advance(1);
    QVERIFY(m_screen->settleOn(2));
    QVERIFY(!viewer->topAndBottomIsHiddens());
    // The fades, as the page settles: bar and logo out, return button in, over 0.5 s.
    View::setAlpha(viewer->bottomView(), 1);
    View::setAlpha(viewer->logoImage(), 1);
    View::setAlpha(viewer->returnButton(), 0);
    View::setFrame(viewer->picScrollView(), QRectF(0, 0, 100, 100));
    viewer->closeText_ad();
    const auto running = fades();
    for (QWidget* view :
         {static_cast<QWidget*>(viewer->bottomView()), static_cast<QWidget*>(viewer->logoImage()),
          static_cast<QWidget*>(viewer->returnButton())}) {
        QVERIFY(running.count(view));
        QCOMPARE(running.at(view).seconds, 0.5);
        QCOMPARE(running.at(view).to, view == viewer->returnButton() ? 1.0 : 0.0);
    }
    m_screen->advance(0.4);
    QCOMPARE(View::frame(viewer->picScrollView()), QRectF(0, 0, 100, 100));
    m_screen->advance(0.1);
    // After the fade the pager is laid out again at its own width, and no caption lies over the page.
    QCOMPARE(View::frame(viewer->picScrollView()), QRectF(0, 0, 328, 568));
    QCOMPARE(View::alpha(viewer->bottomView()), 0.0);
    QCOMPARE(View::alpha(viewer->logoImage()), 0.0);
    QCOMPARE(View::alpha(viewer->returnButton()), 1.0);
    // Back on the last picture with the bars shown, bar and logo come back over 0.3 s.
    QVERIFY(m_screen->settleOn(1));
    QCOMPARE(View::alpha(viewer->bottomView()), 1.0);
    QCOMPARE(View::alpha(viewer->logoImage()), 1.0);
}

void tst_ViewerBars::noRecordsKeepTheBars()
{
    // No records and no end-of-album page: page 0 = n is no end page, and nothing hides the bars.
    DetailedViewController* viewer = m_screen->open(QByteArray(R"({"counttotal":"4"})"), QString(), 0);
    QVERIFY(viewer);
    viewer->closeText_ad();
    viewer->scrollViewDidEndDecelerating(viewer->picScrollView());
    m_screen->advance(1);
    QCOMPARE(View::alpha(viewer->bottomView()), 1.0);
    QCOMPARE(View::alpha(viewer->returnButton()), 1.0);
    QCOMPARE(View::alpha(viewer->logoImage()), 1.0);
}

void tst_ViewerBars::bottomBar_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<QRectF>("frame");
    QTest::addColumn<QString>("pattern");

    QTest::newRow("320 x 568 portrait")
        << "320x568@640x1136" << false << QRectF(0, 373, 320, 195) << "5word-bj";
    QTest::newRow("640 x 960 portrait")
        << "320x480@640x960" << false << QRectF(0, 330, 320, 150) << "4word-bj";
    QTest::newRow("375 x 667 portrait")
        << "375x667@750x1334" << false << QRectF(0, 472, 375, 195) << "5word-bj";
    QTest::newRow("320 x 568 landscape")
        << "320x568@640x1136" << true << QRectF(0, 215, 568, 105) << "word-bj";
    QTest::newRow("640 x 960 landscape")
        << "320x480@640x960" << true << QRectF(0, 215, 480, 105) << "word-bj";
}

void tst_ViewerBars::bottomBar()
{
    QFETCH(QString, profile);
    QFETCH(bool, landscape);
    QFETCH(QRectF, frame);
    QFETCH(QString, pattern);
    m_screen.reset();
    m_screen = std::make_unique<AlbumViewerScreen>(*DeviceProfile::parse(profile));
    DetailedViewController* viewer = openAlbum(2);
    QVERIFY(viewer);
    if (landscape)
        QVERIFY(m_screen->rotate(DeviceProfile::LandscapeRight));
    QCOMPARE(View::frame(viewer->bottomView()), frame);
    QVERIFY(sameImage(viewer->bottomView()->backgroundPattern(), pattern));
    for (QWidget* button :
         {static_cast<QWidget*>(viewer->shareButton()), static_cast<QWidget*>(viewer->saveButton()),
          static_cast<QWidget*>(viewer->shoucangButton())})
        QCOMPARE(View::isHidden(button), landscape);
}

void tst_ViewerBars::drawer()
{
    DetailedViewController* viewer = openAlbum(2);
    QVERIFY(viewer);
    // Placed closed and invisible when the view loads, at the right edge of the landscape screen.
    QCOMPARE(View::frame(viewer->choutiView()), QRectF(547, 135, 195, 51));
    QCOMPARE(View::frame(viewer->choutiButton()), QRectF(548, 135, 19, 50));
    QCOMPARE(View::alpha(viewer->choutiView()), 0.0);
    QVERIFY(m_screen->rotate(DeviceProfile::LandscapeRight));
    QCOMPARE(View::alpha(viewer->choutiView()), 1.0);
    QCOMPARE(View::alpha(viewer->choutiButton()), 1.0);

    // Handle taps alternate; the image changes as the slide starts.
    emit viewer->choutiButton()->touchUpInside();
    QVERIFY(viewer->choutiOpen());
    QVERIFY(sameImage(viewer->choutiButton()->backgroundImage(ImageButton::Normal), QStringLiteral("close")));
    QCOMPARE(Animator::running().size(), 1);
    QCOMPARE(Animator::running().first().to.toRectF(), QRectF(373, 135, 195, 51));
    QCOMPARE(Animator::running().first().duration, 0.3);
    m_screen->advance(0.3);
    QCOMPARE(View::frame(viewer->choutiView()), QRectF(373, 135, 195, 51));
    emit viewer->choutiButton()->touchUpInside();
    QVERIFY(!viewer->choutiOpen());
    QVERIFY(sameImage(viewer->choutiButton()->backgroundImage(ImageButton::Normal), QStringLiteral("open")));
    m_screen->advance(0.3);
    QCOMPARE(View::frame(viewer->choutiView()), QRectF(547, 135, 195, 51));
    QCOMPARE(View::frame(viewer->choutiButton()), QRectF(548, 135, 19, 50));

    // Open, then turned to portrait: hidden but still open; a tap on a picture only closes it.
    emit viewer->choutiButton()->touchUpInside();
    m_screen->advance(0.3);
    QVERIFY(m_screen->rotate(DeviceProfile::Portrait));
    QCOMPARE(View::alpha(viewer->choutiView()), 0.0);
    QVERIFY(viewer->choutiOpen());
    viewer->xianshiYincangTopBottom();
    QVERIFY(!viewer->choutiOpen());
    QVERIFY(!viewer->topAndBottomIsHiddens());
    m_screen->advance(0.3);
    QVERIFY(m_screen->rotate(DeviceProfile::LandscapeRight));
    QCOMPARE(View::frame(viewer->choutiView()), QRectF(547, 135, 195, 51));
}

void tst_ViewerBars::drawerClosesWhenThePagerDecelerates()
{
    DetailedViewController* viewer = openAlbum(3);
    QVERIFY(viewer);
    QVERIFY(m_screen->rotate(DeviceProfile::LandscapeRight));
    viewer->choutiKaiGuan();
    m_screen->advance(0.3);
    QVERIFY(m_screen->settleOn(1));
    QVERIFY(!viewer->choutiOpen());
    QCOMPARE(View::frame(viewer->choutiView()), QRectF(547, 135, 195, 51));
}

void tst_ViewerBars::rotationOnPageEight()
{
    DetailedViewController* viewer =
        m_screen->open(AlbumViewerScreen::album(AlbumViewerScreen::pictures(10)), QStringLiteral("YES"), 10);
    QVERIFY(viewer);
    QVERIFY(m_screen->settleOn(8));
    QVERIFY(m_screen->rotate(DeviceProfile::LandscapeRight));
    // Laid out again in the order that leaves the caption and the counter on the same page.
    QCOMPARE(viewer->pageCount()->text(), QStringLiteral("9/10"));
    QCOMPARE(viewer->biaoti()->text(), QStringLiteral("T8"));
    QCOMPARE(viewer->picScrollView()->contentOffset().x(), 8 * 576.0);
    // The end-of-album page follows the last picture at the landscape pitch.
    QCOMPARE(View::frame(viewer->eAdWebView()), QRectF(10 * 576, 0, 568, 320));
    QVERIFY(m_screen->rotate(DeviceProfile::Portrait));
    QCOMPARE(viewer->pageCount()->text(), QStringLiteral("9/10"));
    QCOMPARE(View::frame(viewer->eAdWebView()), QRectF(10 * 328, 0, 320, 568));
}

void tst_ViewerBars::webPageFirst_data()
{
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<bool>("pagedBack"); // settled on the web page again after the next page
    for (bool landscape : {false, true}) {
        const char* name = landscape ? "landscape" : "portrait";
        QTest::addRow("%s, as the album opens", name) << landscape << false;
        QTest::addRow("%s, paged back to it", name) << landscape << true;
    }
}

void tst_ViewerBars::webPageFirst()
{
    // An album that starts with a web page shows it without bars from the start, as when it settles.
    QFETCH(bool, landscape);
    QFETCH(bool, pagedBack);
    QJsonArray list{AlbumViewerScreen::picture(0, QStringLiteral("web")), AlbumViewerScreen::picture(1),
                    AlbumViewerScreen::picture(2)};
    // Held until the viewer has turned, so the answer is read in the orientation of the row.
    TestContentServer::Response held;
    held.body = AlbumViewerScreen::album(list);
    held.contentType = "application/json";
    held.stall = true;
    m_screen->server().setResponse(AlbumViewerScreen::kAlbumPath, held);
    DetailedViewController* viewer = m_screen->push();
    QTRY_COMPARE(m_screen->server().stalledCount(), 1);
    if (landscape) {
        // The landscape bars shown, so only the web page can take them away.
        QVERIFY(m_screen->rotate(DeviceProfile::LandscapeRight));
        QVERIFY(!viewer->topAndBottomIsHidden());
    }
    m_screen->server().releaseStalled();
    QTRY_COMPARE(viewer->picListArray().size(), 3);
    m_screen->advance(1);
    if (pagedBack) {
        QVERIFY(m_screen->settleOn(1));
        QCOMPARE(View::alpha(viewer->bottomView()), 1.0);
        QVERIFY(m_screen->settleOn(0));
    }
    QVERIFY(viewer->webPageAt(0));
    QCOMPARE(viewer->pageCount()->text(), QStringLiteral("1/3"));
    for (QWidget* view :
         {static_cast<QWidget*>(viewer->logoImage()), static_cast<QWidget*>(viewer->bottomView()),
          static_cast<QWidget*>(viewer->shareButton()), static_cast<QWidget*>(viewer->saveButton()),
          static_cast<QWidget*>(viewer->shoucangButton()), static_cast<QWidget*>(viewer->choutiView()),
          static_cast<QWidget*>(viewer->choutiButton())})
        QVERIFY2(View::alpha(view) == 0.0, qPrintable(view->objectName()));
    // What the window shows: the web page where the logo and the caption panel were.
    const QSizeF size = viewer->geometry().viewSize(landscape);
    QVERIFY(showsAt(viewer->webPageAt(0), viewer->view(), View::frame(viewer->logoImage()).center()));
    QVERIFY(showsAt(viewer->webPageAt(0), viewer->view(), QPointF(size.width() / 2, size.height() - 30)));
}

void tst_ViewerBars::endPageInLandscape_data()
{
    QTest::addColumn<bool>("byEndKey"); // else a drag
    QTest::addColumn<bool>("barsHidden");
    for (bool byEndKey : {true, false}) {
        for (bool barsHidden : {false, true}) {
            QTest::addRow("%s, bars %s", byEndKey ? "End" : "drag", barsHidden ? "hidden" : "shown")
                << byEndKey << barsHidden;
        }
    }
}

void tst_ViewerBars::endPageInLandscape()
{
    // In landscape the end-of-album page counts as the last picture, yet it shows alone under the
    // return button: the last picture's caption and counter do not stay over it.
    QFETCH(bool, byEndKey);
    QFETCH(bool, barsHidden);
    DetailedViewController* viewer = openAlbum(3, QStringLiteral("YES"));
    QVERIFY(viewer);
    QVERIFY(m_screen->rotate(DeviceProfile::LandscapeRight));
    if (barsHidden) {
        viewer->xianshiYincangTopBottom();
        m_screen->advance(1);
    }
    QVERIFY(m_screen->settleOn(1));
    if (byEndKey) {
        QTest::keyClick(viewer->picScrollView(), Qt::Key_End);
        m_screen->advance(2);
    } else {
        QVERIFY(m_screen->settleOn(3));
    }
    QVERIFY(!viewer->isLeaving());
    QCOMPARE(viewer->picScrollView()->contentOffset().x(), 3 * 576.0);
    QCOMPARE(int(viewer->dangqiantu()), 2);
    QCOMPARE(View::alpha(viewer->bottomView()), 0.0);
    QCOMPARE(View::alpha(viewer->returnButton()), 1.0);
    QCOMPARE(View::alpha(viewer->logoImage()), 0.0);
    QCOMPARE(viewer->topAndBottomIsHidden(), barsHidden);
    // The drawer's actions and the kept values are the last picture's, the current one.
    QCOMPARE(viewer->ids(), QStringLiteral("102"));
    // What the window shows: the end page where the caption was, the return button at the top right.
    QVERIFY(showsAt(viewer->eAdWebView(), viewer->view(), View::frame(viewer->bottomView()).center()));
    QVERIFY(showsAt(viewer->returnButton(), viewer->view(), QPointF(568 - 37, 40)));
    // Turned upright there, the last picture shows with its own caption and counter, whichever
    // picture End was pressed on.
    QVERIFY(m_screen->rotate(DeviceProfile::Portrait));
    QCOMPARE(viewer->picScrollView()->contentOffset().x(), 2 * 328.0);
    QCOMPARE(viewer->pageCount()->text(), QStringLiteral("3/3"));
    QCOMPARE(viewer->biaoti()->text(), QStringLiteral("T2"));
    QCOMPARE(viewer->ids(), QStringLiteral("102"));
    QCOMPARE(View::alpha(viewer->bottomView()), 1.0);
    QCOMPARE(View::alpha(viewer->logoImage()), 1.0);

    // Back on the last picture from the end page in landscape, the bars are as their flag says.
    QVERIFY(m_screen->rotate(DeviceProfile::LandscapeRight));
    QVERIFY(m_screen->settleOn(3));
    QCOMPARE(View::alpha(viewer->bottomView()), 0.0);
    QVERIFY(m_screen->settleOn(2));
    QCOMPARE(viewer->pageCount()->text(), QStringLiteral("3/3"));
    QCOMPARE(View::alpha(viewer->bottomView()), barsHidden ? 0.0 : 1.0);
    QCOMPARE(View::alpha(viewer->returnButton()), 1.0);
    QCOMPARE(View::alpha(viewer->logoImage()), 0.0);
}

void tst_ViewerBars::logoStaysAwayInLandscape_data()
{
    QTest::addColumn<QString>("interrupted");
    QTest::newRow("a turn back within the turn's fade") << "turn";
    QTest::newRow("a turn within the tap's fade-in") << "tap";
    QTest::newRow("a landscape tap over a shown logo") << "landscape tap";
}

void tst_ViewerBars::logoStaysAwayInLandscape()
{
    // The logo belongs to the portrait bars: in landscape it is gone at once and stays gone, whatever
    // fade of it was running when the viewer turned.
    QFETCH(QString, interrupted);
    DetailedViewController* viewer = openAlbum(3);
    QVERIFY(viewer);
    Window* window = m_screen->fixture().window();
    if (interrupted == QLatin1String("turn")) {
        QVERIFY(m_screen->rotate(DeviceProfile::LandscapeRight));
        // Upright again the bars fade in over 0.3 s; the window turns back within it.
        QVERIFY(window->rotateTo(DeviceProfile::Portrait));
        m_screen->advance(0.1);
    } else if (interrupted == QLatin1String("tap")) {
        viewer->xianshiYincangTopBottom();
        m_screen->advance(1);
        viewer->xianshiYincangTopBottom();
        m_screen->advance(0.1);
    } else {
        QVERIFY(m_screen->rotate(DeviceProfile::LandscapeRight));
        View::setAlpha(viewer->logoImage(), 1);
        viewer->xianshiYincangTopBottom();
        QCOMPARE(View::alpha(viewer->logoImage()), 0.0);
        viewer->xianshiYincangTopBottom();
        QCOMPARE(View::alpha(viewer->logoImage()), 0.0);
    }
    if (!viewer->hengPing())
        QVERIFY(window->rotateTo(DeviceProfile::LandscapeRight));
    QCOMPARE(View::alpha(viewer->logoImage()), 0.0);
    m_screen->advance(1);
    QCOMPARE(View::alpha(viewer->logoImage()), 0.0);
    // What the window shows where the logo lies: the picture.
    QVERIFY(showsAt(viewer->imageViewAt(0), viewer->view(), View::frame(viewer->logoImage()).center()));
}

QTEST_MAIN(tst_ViewerBars)
#include "tst_viewerbars.moc"
