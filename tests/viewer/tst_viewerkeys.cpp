// The viewers' keys and page counter, as a user at a keyboard meets them in the window: keys go on
// turning pages after a click on a picture whose page has since been released, or on the caption; a
// held key turns one page at a time, each drawn with its picture or placeholder and counted, and
// stops at the end; the counter shows every count an album or a favourites list can have, on the
// smallest screen.
#include "viewer/DetailedViewController.h"
#include "viewer/DetailedViewControllerS.h"
#include "viewer/PicturePage.h"

#include "data/FavouritesList.h"
#include "platform/core/DeviceProfile.h"
#include "platform/view/ImageView.h"
#include "platform/view/Label.h"
#include "platform/view/ScrollView.h"
#include "platform/view/TapGestureRecognizer.h"
#include "platform/view/View.h"
#include "platform/view/Window.h"
#include "ui/NavigationControllerPro.h"

#include "AlbumViewerScreen.h"
#include "ScreenTestFixture.h"

#include <QFontMetrics>
#include <QImage>
#include <QTest>
#include <QTextEdit>

#include <memory>

namespace {

const DeviceProfile& smallestScreen()
{
    static const DeviceProfile device = *DeviceProfile::parse(QStringLiteral("320x480@640x960"));
    return device;
}

// One of the two viewers in a window of its own, with its records.
class ViewerUnderTest
{
public:
    virtual ~ViewerUnderTest() = default;
    virtual PictureViewerController* viewer() const = 0;
    virtual Window* window() const = 0;
    virtual TestClock& clock() = 0;
    // The page a fresh press past the last one leads to: leaving (the album) or staying (favourites).
    virtual bool leftTheViewer() const = 0;
    [[nodiscard]] bool rotate(DeviceProfile::Orientation orientation)
    {
        const bool turned = window()->rotateTo(orientation);
        clock().advance(1);
        return turned;
    }
};

// The album viewer over a home list, its pictures at an address nobody answers.
class AlbumUnderTest : public ViewerUnderTest
{
public:
    AlbumUnderTest(int count, const QString& adshow, const DeviceProfile& device)
        : m_screen(std::make_unique<AlbumViewerScreen>(device))
    {
        // Sent as bytes: the test server would compress a long text answer slowly.
        m_screen->server().setBody(AlbumViewerScreen::kAlbumPath,
                                   AlbumViewerScreen::album(AlbumViewerScreen::pictures(count)), 200,
                                   "application/octet-stream");
        m_screen->push(adshow);
        const bool arrived = QTest::qWaitFor(
            [this, count] {
                return m_screen->viewer() && m_screen->viewer()->picListArray().size() == count;
            },
            30000);
        if (arrived)
            m_screen->advance(1);
    }
    PictureViewerController* viewer() const override
    {
        DetailedViewController* album = m_screen->viewer();
        return album && album->picListArray().isEmpty() ? nullptr : album;
    }
    Window* window() const override { return m_screen->fixture().window(); }
    TestClock& clock() override { return m_screen->clock(); }
    bool leftTheViewer() const override { return m_screen->home()->showAdeCalls > 0; }

private:
    std::unique_ptr<AlbumViewerScreen> m_screen;
};

// The favourites viewer over a list of favourites, their pictures at an address nobody answers.
class FavouritesUnderTest : public ViewerUnderTest
{
public:
    FavouritesUnderTest(int count, const DeviceProfile& device)
        : m_fixture(std::make_unique<ScreenTestFixture>(device))
    {
        QList<ShoucangItem> records;
        records.reserve(count);
        for (int i = 0; i < count; ++i) {
            ShoucangItem record;
            record.setIds(QStringLiteral("p%1").arg(i));
            record.setTitle(QStringLiteral("T%1").arg(i));
            record.setThumb(QStringLiteral("http://127.0.0.1:1/p%1.jpg").arg(i));
            records << record;
        }
        m_list = std::make_shared<FavouritesList>(records);
        m_stack = new NavigationControllerPro(new ViewController);
        m_fixture->window()->setRootViewController(m_stack);
        const bool shown = m_fixture->waitForWindow();
        Q_UNUSED(shown) // a window not yet exposed still takes the calls the tests make
        m_viewer = new DetailedViewControllerS(m_list, 0);
        m_stack->pushViewControllerAnimated(m_viewer, false);
        m_fixture->clock().advance(1);
    }
    ~FavouritesUnderTest() override
    {
        // Queued toasts run out before their window goes.
        m_fixture->clock().advance(30);
        m_fixture.reset();
    }
    PictureViewerController* viewer() const override { return m_viewer; }
    Window* window() const override { return m_fixture->window(); }
    TestClock& clock() override { return m_fixture->clock(); }
    bool leftTheViewer() const override { return m_stack->topViewController() != m_viewer.data(); }

private:
    std::unique_ptr<ScreenTestFixture> m_fixture;
    std::shared_ptr<FavouritesList> m_list;
    QPointer<NavigationControllerPro> m_stack;
    QPointer<DetailedViewControllerS> m_viewer;
};

std::unique_ptr<ViewerUnderTest> openViewer(const QString& kind, int count,
                                            const DeviceProfile& device = smallestScreen())
{
    if (kind == QLatin1String("favourites"))
        return std::make_unique<FavouritesUnderTest>(count, device);
    return std::make_unique<AlbumUnderTest>(
        count, kind == QLatin1String("album with end page") ? QStringLiteral("YES") : QString(), device);
}

// A key pressed and let go on the keyboard: it reaches whatever has the window's focus.
void press(Window* window, Qt::Key key)
{
    QTest::keyClick(window->windowHandle(), key);
}

// One auto-repeated press of a held key, as the window system sends them.
void repeat(Window* window, Qt::Key key)
{
    QTest::simulateEvent(window->windowHandle(), true, key, Qt::NoModifier, QString(), true);
}

// The page the pager shows, by its offset.
int shownPage(PictureViewerController* viewer)
{
    const qreal pitch = viewer->geometry().pitch(viewer->hengPing());
    return qRound(viewer->picScrollView()->contentOffset().x() / pitch);
}

// The window's middle band, between the logo and the bottom bar, holds something other than black:
// a picture, a placeholder, a spinner or a failure line, not an empty page.
bool middleOfTheWindowIsDrawn(Window* window)
{
    const QImage shot = window->grab().toImage();
    const int top = shot.height() * 3 / 10;
    const int bottom = shot.height() * 6 / 10;
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (qMax(c.red(), qMax(c.green(), c.blue())) > 40)
                return true;
        }
    }
    return false;
}

// One row for each viewer, named by the kind openViewer() takes.
void addBothViewers()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("album") << "album";
    QTest::newRow("favourites") << "favourites";
}

} // namespace

class tst_ViewerKeys : public QObject
{
    Q_OBJECT

private slots:
    void keysTurnPagesAfterAClick_data();
    void keysTurnPagesAfterAClick();
    void heldKeyDrawsEveryPage_data();
    void heldKeyDrawsEveryPage();
    void heldKeyStopsAtTheEnd_data();
    void heldKeyStopsAtTheEnd();
    void counterShowsWhole_data();
    void counterShowsWhole();
    void keysPanAZoomedPictureThenTurn_data();
    void keysPanAZoomedPictureThenTurn();
};

void tst_ViewerKeys::keysTurnPagesAfterAClick_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<QString>("clickOn");
    QTest::newRow("album") << "album" << false << "picture";
    QTest::newRow("album, landscape") << "album" << true << "picture";
    QTest::newRow("album with end page, landscape") << "album with end page" << true << "picture";
    QTest::newRow("album, caption") << "album" << false << "caption";
    QTest::newRow("favourites") << "favourites" << false << "picture";
    QTest::newRow("favourites, landscape") << "favourites" << true << "picture";
    QTest::newRow("favourites, caption") << "favourites" << false << "caption";
}

// Click the first picture twice (the bars hide and show), or the caption, then keys: the clicked
// page is released a few pages on, and the keys go on turning pages whatever was clicked.
void tst_ViewerKeys::keysTurnPagesAfterAClick()
{
    QFETCH(QString, kind);
    QFETCH(bool, landscape);
    QFETCH(QString, clickOn);
    const int count = 12;
    std::unique_ptr<ViewerUnderTest> screen = openViewer(kind, count);
    const QPointer<PictureViewerController> viewer = screen->viewer();
    QVERIFY(viewer);
    Window* window = screen->window();
    if (landscape)
        QVERIFY(screen->rotate(DeviceProfile::LandscapeLeft));

    const QPointer<ImageView> picture = viewer->imageViewAt(0);
    QVERIFY(picture);
    // Both viewers' captions are text views in the bottom bar.
    QWidget* clicked = picture;
    if (clickOn == QLatin1String("caption"))
        clicked = viewer->bottomView()->findChild<QTextEdit*>();
    QVERIFY(clicked);
    // The middle of the picture; the caption's first line.
    const QPoint at = clicked->mapTo(window, clicked == picture ? clicked->rect().center()
                                                                : QPoint(clicked->width() / 2, 8));
    QVERIFY(clicked == window->childAt(at) || clicked->isAncestorOf(window->childAt(at)));
    for (int click = 0; click < (clicked == picture ? 2 : 1); ++click) {
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
        screen->clock().advance(TapGestureRecognizer::doubleTapSeconds() + 1);
    }
    QVERIFY(!viewer->topAndBottomIsHidden() && !viewer->topAndBottomIsHiddens());

    const auto key = [&](Qt::Key k, int expected) {
        press(window, k);
        screen->clock().advance(1);
        // The end-of-album page has no record of its own to count.
        return shownPage(viewer) == expected && (expected >= count || int(viewer->dangqiantu()) == expected);
    };
    for (int page = 1; page <= 6; ++page)
        QVERIFY2(key(Qt::Key_Right, page), qPrintable(QStringLiteral("Right to %1").arg(page)));
    // The first picture's page is gone by now.
    QVERIFY(picture.isNull());
    QVERIFY(key(Qt::Key_Left, 5));
    QVERIFY(key(Qt::Key_PageDown, 6));
    QVERIFY(key(Qt::Key_PageUp, 5));
    QVERIFY(key(Qt::Key_End, kind == QLatin1String("album with end page") ? count : count - 1));
    QVERIFY(key(Qt::Key_Home, 0));
    QVERIFY(!screen->leftTheViewer());
}

void tst_ViewerKeys::keysPanAZoomedPictureThenTurn_data()
{
    addBothViewers();
}

// A zoomed picture with the keyboard (it was double-clicked): the arrow keys move it until it is at
// its edge that way, then turn the page, as a finger's drag past that edge does.
void tst_ViewerKeys::keysPanAZoomedPictureThenTurn()
{
    QFETCH(QString, kind);
    std::unique_ptr<ViewerUnderTest> screen = openViewer(kind, 6);
    const QPointer<PictureViewerController> viewer = screen->viewer();
    QVERIFY(viewer);
    Window* window = screen->window();
    const auto press = [&](Qt::Key k) {
        ::press(window, k);
        screen->clock().advance(1);
    };
    press(Qt::Key_Right);
    QCOMPARE(shownPage(viewer), 1);
    ScrollView* zoom = viewer->zoomViewAt(1);
    QVERIFY(zoom);
    zoom->setZoomScale(zoom->maximumZoomScale());
    QVERIFY(zoom->maximumContentOffset().x() > 0);
    zoom->setFocus();
    screen->clock().advance(1);

    // Right moves the picture first, page by page of keys, until it shows its right edge.
    press(Qt::Key_Right);
    QCOMPARE(shownPage(viewer), 1);
    QVERIFY(zoom->contentOffset().x() > 0);
    int presses = 1;
    while (zoom->contentOffset().x() < zoom->maximumContentOffset().x() - 0.5 && presses < 200) {
        press(Qt::Key_Right);
        ++presses;
        QCOMPARE(shownPage(viewer), 1);
    }
    QVERIFY(presses < 200);
    // At the edge, the next Right turns the page.
    press(Qt::Key_Right);
    QCOMPARE(shownPage(viewer), 2);
    QCOMPARE(int(viewer->dangqiantu()), 2);
    // The page left behind is back at its whole picture, so Left comes back to it at once.
    QCOMPARE(zoom->zoomScale(), 1.0);
    press(Qt::Key_Left);
    QCOMPARE(shownPage(viewer), 1);
}

void tst_ViewerKeys::heldKeyDrawsEveryPage_data()
{
    addBothViewers();
}

// Right held down: after the first press, repeats come every 1/30 s, several at once as a busy
// window receives them. Each interval turns exactly one page, the counter follows, and the page in
// view is built and on top, drawn with its picture or placeholder; letting go leaves it there.
void tst_ViewerKeys::heldKeyDrawsEveryPage()
{
    QFETCH(QString, kind);
    const int count = 60;
    std::unique_ptr<ViewerUnderTest> screen = openViewer(kind, count);
    const QPointer<PictureViewerController> viewer = screen->viewer();
    QVERIFY(viewer);
    Window* window = screen->window();
    const bool album = kind == QLatin1String("album");

    QTest::keyPress(window->windowHandle(), Qt::Key_Right);
    screen->clock().advance(0.5);
    QCOMPARE(int(viewer->dangqiantu()), 1);
    for (int page = 2; page <= 40; ++page) {
        for (int queued = 0; queued < 3; ++queued)
            repeat(window, Qt::Key_Right);
        screen->clock().advance(1.0 / 30);
        QCOMPARE(shownPage(viewer), page);
        QCOMPARE(int(viewer->dangqiantu()), page);
        QCOMPARE(viewer->pageCount()->text(), QStringLiteral("%1/%2").arg(page + 1).arg(count));
        ImageView* image = viewer->imageViewAt(page);
        QVERIFY2(image, qPrintable(QStringLiteral("page %1 is not built").arg(page)));
        const QPoint middle = window->rect().center();
        QWidget* onTop = window->childAt(middle);
        QVERIFY2(onTop == image || image->isAncestorOf(onTop),
                 qPrintable(QStringLiteral("page %1 is not on top").arg(page)));
        // The album viewer's pages show their placeholder while the picture loads, or the picture.
        if (album) {
            QVERIFY(!image->image().isNull());
            QVERIFY2(middleOfTheWindowIsDrawn(window),
                     qPrintable(QStringLiteral("page %1 is black").arg(page)));
        }
    }
    QTest::keyRelease(window->windowHandle(), Qt::Key_Right);
    screen->clock().advance(1);
    QCOMPARE(int(viewer->dangqiantu()), 40);
    QCOMPARE(shownPage(viewer), 40);
}

void tst_ViewerKeys::heldKeyStopsAtTheEnd_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("last");
    QTest::newRow("album, right") << "album" << int(Qt::Key_Right) << 4;
    QTest::newRow("album, end") << "album" << int(Qt::Key_End) << 4;
    QTest::newRow("album with end page, right") << "album with end page" << int(Qt::Key_Right) << 5;
    QTest::newRow("favourites, right") << "favourites" << int(Qt::Key_Right) << 4;
}

// A key held past the last page stays there; the album viewer leaves only on a new press.
void tst_ViewerKeys::heldKeyStopsAtTheEnd()
{
    QFETCH(QString, kind);
    QFETCH(int, key);
    QFETCH(int, last);
    std::unique_ptr<ViewerUnderTest> screen = openViewer(kind, 5);
    const QPointer<PictureViewerController> viewer = screen->viewer();
    QVERIFY(viewer);
    Window* window = screen->window();
    QTest::keyPress(window->windowHandle(), Qt::Key(key));
    screen->clock().advance(0.5);
    for (int interval = 0; interval < 20; ++interval) {
        repeat(window, Qt::Key(key));
        screen->clock().advance(1.0 / 30);
    }
    screen->clock().advance(1);
    QVERIFY(!screen->leftTheViewer());
    QVERIFY(viewer);
    QCOMPARE(shownPage(viewer), last);
    QTest::keyRelease(window->windowHandle(), Qt::Key(key));
    press(window, Qt::Key(key));
    screen->clock().advance(1);
    QCOMPARE(screen->leftTheViewer(), kind != QLatin1String("favourites"));
}

void tst_ViewerKeys::counterShowsWhole_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("landscape");
    for (const QString& kind : {QStringLiteral("album"), QStringLiteral("favourites")}) {
        for (int count : {10000, 20000}) {
            for (bool landscape : {false, true}) {
                QTest::addRow("%s, %d, %s", qPrintable(kind), count, landscape ? "landscape" : "portrait")
                    << kind << count << landscape;
            }
        }
    }
}

// On the smallest screen, in both orientations, the counter of the last page of the largest
// albums shows whole, inside the window, beside the title and not under it.
void tst_ViewerKeys::counterShowsWhole()
{
    QFETCH(QString, kind);
    QFETCH(int, count);
    QFETCH(bool, landscape);
    std::unique_ptr<ViewerUnderTest> screen = openViewer(kind, count);
    const QPointer<PictureViewerController> viewer = screen->viewer();
    QVERIFY(viewer);
    Window* window = screen->window();
    if (landscape)
        QVERIFY(screen->rotate(DeviceProfile::LandscapeLeft));
    press(window, Qt::Key_End);
    screen->clock().advance(1);
    Label* counter = viewer->pageCount();
    QCOMPARE(int(viewer->dangqiantu()), count - 1);
    QCOMPARE(counter->text(), QStringLiteral("%1/%1").arg(count));
    // Every character of it is drawn: the label would end a longer text in an ellipsis.
    const QFontMetrics metrics(counter->font());
    const int textWidth = metrics.horizontalAdvance(counter->text());
    QVERIFY2(textWidth <= counter->contentsRect().width(),
             qPrintable(QStringLiteral("%1 wide in %2").arg(textWidth).arg(counter->contentsRect().width())));
    // All of it lies in the window and in its bar, and the title ends before the counter's text.
    const QRect inWindow(counter->mapTo(window, QPoint(0, 0)), counter->size());
    QVERIFY(window->rect().contains(inWindow));
    QVERIFY(viewer->bottomView()->rect().contains(
        QRect(counter->mapTo(viewer->bottomView(), QPoint(0, 0)), counter->size())));
    const QRect title(viewer->biaoti()->mapTo(window, QPoint(0, 0)), viewer->biaoti()->size());
    QVERIFY(title.right() < inWindow.right() - textWidth);
    QVERIFY(title.width() >= 100);
    // The window shows it there, in the counter's white, up to its right edge.
    const QImage shot = window->grab().toImage();
    int rightmostInk = -1;
    for (int x = inWindow.left(); x <= inWindow.right(); ++x) {
        for (int y = inWindow.top(); y <= inWindow.bottom(); ++y) {
            if (shot.pixelColor(x, y).lightness() > 200)
                rightmostInk = x;
        }
    }
    QVERIFY(rightmostInk > inWindow.right() - 8 && rightmostInk < window->width());
}

QTEST_MAIN(tst_ViewerKeys)
#include "tst_viewerkeys.moc"
