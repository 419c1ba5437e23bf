// The favourites viewer opened from the favourites list on a navigation stack: its window of three
// built pages through steps, jumps and drags that change nothing; pictures taken back and applied
// once when the viewer leaves (not when it is only covered), against a store that may refuse; its
// caption, fixed texts, rotation and leaving.
#include "viewer/DetailedViewControllerS.h"

#include "data/Database.h"
#include "data/UserDefaultsKeys.h"
#include "data/UserSetting.h"
#include "more/ShouCangListViewController.h"
#include "platform/core/UserDefaults.h"
#include "platform/kits/PhotoAlbum.h"
#include "platform/net/ImageLoader.h"
#include "platform/view/ImageButton.h"
#include "platform/view/ImageView.h"
#include "platform/view/Label.h"
#include "platform/view/NavigationController.h"
#include "platform/view/ScrollView.h"
#include "platform/view/TableView.h"
#include "platform/view/TextView.h"
#include "platform/view/Transition.h"
#include "platform/view/View.h"
#include "platform/view/Window.h"
#include "ui/NavigationControllerPro.h"
#include "ui/ToastView.h"
#include "viewer/PicturePage.h"

#include "PackagedStores.h"
#include "ScreenTestFixture.h"
#include "TestContentServer.h"
#include "TestImages.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Advancing the test clock by this after an animated push lets the slide finish before rows are
// tapped or transitions inspected.
constexpr double kSlide = ViewController::kTransitionSeconds;
// Matches the portrait width of the 320x568 profile made in init, so page i starts at offset i *
// 320; page 5, for example, sits at 1600.
constexpr qreal kPitch = 320;

QStringList idsOf(const QList<ShoucangItem>& records)
{
    QStringList ids;
    for (const ShoucangItem& record : records)
        ids << record.ids().value_or(QStringLiteral("<none>"));
    return ids;
}

// Gives "p0" to "p{count-1}" in order; a count of 0 gives an empty list.
QStringList numbered(int count)
{
    QStringList ids;
    for (int i = 0; i < count; ++i)
        ids << QStringLiteral("p%1").arg(i);
    return ids;
}

// Turns comma-separated page numbers into a list: "4,5,6" gives {4, 5, 6}, and an empty text gives
// an empty list because empty parts are skipped.
QList<int> indexes(const QString& text)
{
    QList<int> list;
    for (const QString& part : text.split(u',', Qt::SkipEmptyParts))
        list << part.toInt();
    return list;
}

// At 64x48, smaller than any page, so each picture decodes at its own size: 64 * 48 * 4 bytes in
// RGB32 = 12288 bytes per picture.
QImage servedPicture()
{
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    return picture;
}

// Lists the texts in queue order; the tests take the first entry as the toast on screen.
QStringList toastTexts()
{
    QStringList texts;
    for (ToastView* toast : ToastView::queuedToasts())
        texts << toast->textLabel()->text();
    return texts;
}

} // namespace

// QtTest runs each private slot as a test function, calling init before and cleanup after each
// one; a slot ending in _data supplies the rows for the slot of the same name.
class tst_FavouritesViewer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void windowOfThree_data();
    void windowOfThree();
    void snapBackAndZoomedFlingChangeNothing();
    void dragPastTheLastPictureDoesNothing();
    void zoomViewEndingFarFromThePagerGoesAfterItsCallback();
    void releasedPageGivesBackItsDecodeOnly();
    void savesWithItsOwnConfirmation();
    void takingBack_data();
    void takingBack();
    void takeBackThatCannotBeApplied_data();
    void takeBackThatCannotBeApplied();
    void coveredAndShownAgainThenLeft();
    void escapeLeavesLikeTheReturnButton();
    void captionFollowsThePager_data();
    void captionFollowsThePager();
    void webFavouriteIsAPictureOfItsThumb();
    void fixedTextsAndShareContent();
    void rotationKeepsThePicture();
    void logoGoneAfterATurnWithinASettle();
    void rotationLock_data();
    void rotationLock();
    void slidesInAndOutAndNeverCountsViewedAlbums();

private:
    // Stores the favourites in order, each with a picture address nobody answers.
    void store(const QStringList& ids, const QList<QVariantMap>& extra = {});
    // The list pushed over a stand-in for the settings screen, then row `row` tapped.
    void open(int row);
    // Flings the pager one page at a time until it rests on `page`, then checks both offset and
    // index.
    void settleOn(int page);
    // Drags the pager by dx, releases it at `velocity` and lets two seconds pass.
    void dragPager(qreal dx, qreal velocity);
    // Presses `key` on the pager and lets two seconds pass.
    void key(Qt::Key key);
    // Taps the return button and checks the list is back on top.
    void leave();
    // The zoom views in the pager, built pages only.
    int zoomViewsInPager() const;
    // The viewer pushed by itself over a list of `count` favourites whose pictures are served.
    QList<ShoucangItem> openServed(int count);
    // Whether every page in the viewer's window has its picture loaded.
    bool builtPagesLoaded() const;

    // Owns the window, test clock, caches folder, string table and recorded kits; rebuilt for
    // every test.
    std::unique_ptr<ScreenTestFixture> screen;
    // Guarded pointers turn null when their controller is deleted, so a popped viewer never leaves
    // one dangling.
    QPointer<NavigationControllerPro> stack;
    QPointer<ShouCangListViewController> list;
    QPointer<DetailedViewControllerS> viewer;
    // Only openServed starts a server; the other tests point thumbs at a port nothing answers.
    std::unique_ptr<TestContentServer> server;
    // Kept here so the list given to a directly pushed viewer lives as long as that viewer.
    std::shared_ptr<FavouritesList> served;
};

void tst_FavouritesViewer::init()
{
    // kPitch and the landscape pitch of 568 checked in rotationKeepsThePicture both follow from
    // this 320x568 profile.
    screen = std::make_unique<ScreenTestFixture>(*DeviceProfile::parse(QStringLiteral("320x568@640x1136")));
    // Each test starts from a fresh copy of the packaged store; if the copy fails, init stops and
    // the test fails.
    QVERIFY(PackagedStores::copyMainStore());
    // The bare root lets open push the list over it, so after leaving there are exactly two
    // controllers (checked in slidesInAndOutAndNeverCountsViewedAlbums).
    stack = new NavigationControllerPro(new ViewController);
    screen->window()->setRootViewController(stack);
    QVERIFY(screen->waitForWindow());
}

void tst_FavouritesViewer::cleanup()
{
    // The shared list is released first, before the window and its viewer go.
    served.reset();
    // Queued toasts run out before their window goes.
    if (screen)
        screen->clock().advance(30);
    screen.reset();
    // The content server is stopped only after the window and everything in it are gone.
    server.reset();
}

void tst_FavouritesViewer::store(const QStringList& ids, const QList<QVariantMap>& extra)
{
    // Row i gets title T{i}, content C{i}, an empty author, type pic and a thumb named by its
    // position, so duplicate ids still get distinct thumbs.
    for (int i = 0; i < ids.size(); ++i) {
        QVariantMap row{{QStringLiteral("id"), ids.at(i)},
                        {QStringLiteral("title"), QStringLiteral("T%1").arg(i)},
                        {QStringLiteral("content"), QStringLiteral("C%1").arg(i)},
                        {QStringLiteral("author"), QString()},
                        {QStringLiteral("thumb"), QStringLiteral("http://127.0.0.1:1/p%1.jpg").arg(i)},
                        {QStringLiteral("type"), QStringLiteral("pic")}};
        // The extra map overwrites the defaults key by key for row i only; rows past its end keep
        // the defaults, so {{}, record} changes row 1 alone.
        if (i < extra.size())
            row.insert(extra.at(i));
        // The tests expect selectShouCangData to return rows in this insertion order, since they
        // compare id lists directly.
        Database::sharedDatabase()->insertintoShoucangWithValues(row);
    }
}

void tst_FavouritesViewer::open(int row)
{
    list = new ShouCangListViewController;
    // Animated like a real push; the clock is then advanced by kSlide so the table exists before a
    // row is tapped.
    stack->pushViewControllerAnimated(list, true);
    screen->clock().advance(kSlide);
    QVERIFY(list->tujiLIstTable);
    // Tapping row `row` is what pushes the viewer, opened at that row's index.
    list->tujiLIstTable->tapRowAtIndexPath({0, row});
    // qobject_cast gives null if anything other than the viewer ended up on top, and the QVERIFY
    // below then fails.
    viewer = qobject_cast<DetailedViewControllerS*>(stack->topViewController());
    QVERIFY(viewer);
    // One second lets the viewer's own push and its first page builds finish.
    screen->clock().advance(1);
}

void tst_FavouritesViewer::dragPager(qreal dx, qreal velocity)
{
    // A negative dx moves the content left, towards later pages, and the release velocity takes
    // the same sign.
    ScrollView* pager = viewer->picScrollView();
    pager->beginDrag();
    pager->dragBy(QPointF(dx, 0));
    pager->endDrag(QPointF(velocity, 0));
    // Two seconds covers the deceleration and the snap onto a page.
    screen->clock().advance(2);
}

void tst_FavouritesViewer::settleOn(int page)
{
    // A fling turns one page, and its deceleration settles it.
    const qreal pitch = viewer->geometry().pitch(viewer->hengPing());
    // Capped at 100 flings so a pager that will not move ends in the failing comparison below
    // instead of looping forever.
    for (int step = 0; step < 100; ++step) {
        // Rounding the offset gives the page in view: 1600 / 320 = 5.
        const int current = qRound(viewer->picScrollView()->contentOffset().x() / pitch);
        if (current == page)
            break;
        // Going forward means dragging left: from page 5 to 7 at pitch 320, each step drags about
        // -106.7 at -600 and turns one page, so two steps are taken.
        const qreal direction = page > current ? -1 : 1;
        dragPager(direction * pitch / 3, direction * 600);
    }
    // Compared exactly, so the pager must rest precisely on a page boundary, not merely near one.
    QCOMPARE(viewer->picScrollView()->contentOffset().x(), page * pitch);
    QCOMPARE(viewer->currentIndex(), page);
}

void tst_FavouritesViewer::key(Qt::Key key)
{
    // Home and End go to the pager itself; windowOfThree expects them to jump to the first and
    // last page.
    QTest::keyClick(viewer->picScrollView(), key);
    screen->clock().advance(2);
}

void tst_FavouritesViewer::leave()
{
    // The button's signal is emitted directly, not clicked, and one second is enough for the pop.
    emit viewer->returnButton()->touchUpInside();
    screen->clock().advance(1);
    QCOMPARE(stack->topViewController(), list.data());
}

int tst_FavouritesViewer::zoomViewsInPager() const
{
    // findChildren with direct children only still counts a hidden child, so a released page's
    // zoom view must be deleted or reparented, not just hidden, to drop out of this count.
    return int(
        viewer->picScrollView()->contentView()->findChildren<ScrollView*>(Qt::FindDirectChildrenOnly).size());
}

// ---- Window of three ------------------------------------------------------------------------------

void tst_FavouritesViewer::windowOfThree_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("openAt");
    QTest::addColumn<QString>("opened");
    // Each move: a page number to fling to one page at a time, or Home / End on the pager.
    QTest::addColumn<QStringList>("moves");
    QTest::addColumn<QStringList>("builtAfter");

    // Opening at 0 builds only 0 and 1 since there is no page -1; settling on 1 fills the window
    // to 0, 1, 2.
    QTest::newRow("first of ten") << 10 << 0 << "0,1" << QStringList{"1"} << QStringList{"0,1,2"};
    // The mirror case: opening at the last page builds 8, 9, and stepping back to 8 adds 7.
    QTest::newRow("last of ten") << 10 << 9 << "8,9" << QStringList{"8"} << QStringList{"7,8,9"};
    // With one favourite, Home and End both stay on page 0 and build nothing more.
    QTest::newRow("a single favourite")
        << 1 << 0 << "0" << QStringList{"Home", "End"} << QStringList{"0", "0"};
    // Each step back or forward releases the page that falls out of the three around the current
    // one.
    QTest::newRow("5 of 10 back and forth")
        << 10 << 5 << "4,5,6" << QStringList{"4", "5"} << QStringList{"3,4,5", "4,5,6"};
    // A jump rebuilds the window at the far end: from 5, Home leaves 0, 1 and End leaves 8, 9.
    QTest::newRow("Home and End jump")
        << 10 << 5 << "4,5,6" << QStringList{"Home", "End", "Home"} << QStringList{"0,1", "8,9", "0,1"};
    // With two favourites both pages stay built whichever one is shown.
    QTest::newRow("two") << 2 << 1 << "0,1" << QStringList{"0", "1"} << QStringList{"0,1", "0,1"};
}

void tst_FavouritesViewer::windowOfThree()
{
    QFETCH(int, count);
    QFETCH(int, openAt);
    QFETCH(QString, opened);
    QFETCH(QStringList, moves);
    QFETCH(QStringList, builtAfter);

    store(numbered(count));
    open(openAt);
    QCOMPARE(viewer->currentIndex(), openAt);
    // For openAt 5 the pager rests at 5 * 320 = 1600.
    QCOMPARE(viewer->picScrollView()->contentOffset().x(), openAt * kPitch);
    QCOMPARE(viewer->builtPages(), indexes(opened));
    QCOMPARE(zoomViewsInPager(), indexes(opened).size());

    // Moves and builtAfter are paired by position, so every row gives one expected window per
    // move.
    for (int m = 0; m < moves.size(); ++m) {
        const QString& move = moves.at(m);
        if (move == u"Home")
            key(Qt::Key_Home);
        else if (move == u"End")
            key(Qt::Key_End);
        else
            settleOn(move.toInt());
        const QList<int> built = indexes(builtAfter.at(m));
        QCOMPARE(viewer->builtPages(), built);
        // Released pages are gone from the pager, not only from the registry.
        QCOMPARE(zoomViewsInPager(), built.size());
        // Every built page sits at its own place, one view width apart.
        for (int index : built)
            QCOMPARE(View::frame(viewer->zoomViewAt(index)).x(), index * kPitch);
        // The counter is one-based: index 4 of 10 reads "5/10".
        QCOMPARE(viewer->pageCount()->text(),
                 QStringLiteral("%1/%2").arg(viewer->currentIndex() + 1).arg(count));
        // dangqiantu must hold the same index as currentIndex, as a float.
        QCOMPARE(viewer->dangqiantu(), float(viewer->currentIndex()));
    }
}

void tst_FavouritesViewer::snapBackAndZoomedFlingChangeNothing()
{
    store(numbered(10));
    open(5);
    // The page objects are kept so later checks prove each page is the same object and was not
    // rebuilt.
    QList<PicturePage*> pages;
    for (int index : viewer->builtPages())
        pages << viewer->pageAt(index);

    // A short drag let go without speed springs back to the same page.
    dragPager(-kPitch / 10, 0);
    QCOMPARE(viewer->currentIndex(), 5);
    QCOMPARE(viewer->builtPages(), (QList<int>{4, 5, 6}));
    for (PicturePage* page : pages)
        QVERIFY(viewer->pageAt(page->index()) == page);

    // A fling inside a zoomed picture ends its own deceleration: no page is built or released.
    ScrollView* zoom = viewer->zoomViewAt(5);
    // Zooming in gives the zoom view room to scroll on its own, so the drag and fling below move
    // inside the picture.
    zoom->setZoomScale(2);
    zoom->beginDrag();
    zoom->dragBy(QPointF(-40, -40));
    zoom->endDrag(QPointF(-400, -400));
    // Three seconds lets the zoom view's deceleration run out fully.
    screen->clock().advance(3);
    QCOMPARE(viewer->currentIndex(), 5);
    QCOMPARE(viewer->picScrollView()->contentOffset().x(), 5 * kPitch);
    for (PicturePage* page : pages)
        QVERIFY(viewer->pageAt(page->index()) == page);
}

void tst_FavouritesViewer::dragPastTheLastPictureDoesNothing()
{
    store(numbered(3));
    open(1);
    settleOn(2);
    // The return button is fully shown before the drag starts.
    QCOMPARE(View::alpha(viewer->returnButton()), 1.0);
    // Half a page left at speed from the last page: there is no page 3 to go to.
    dragPager(-kPitch / 2, -600);
    // The viewer is still on top, so the drag did not make it leave.
    QCOMPARE(stack->topViewController(), viewer.data());
    QCOMPARE(viewer->picScrollView()->contentOffset().x(), 2 * kPitch);
    QCOMPARE(viewer->currentIndex(), 2);
    // The window at the last of three pages holds only 1 and 2.
    QCOMPARE(viewer->builtPages(), (QList<int>{1, 2}));
}

QList<ShoucangItem> tst_FavouritesViewer::openServed(int count)
{
    // Each call starts a new server, replacing any earlier one.
    server = std::make_unique<TestContentServer>();
    QList<ShoucangItem> records;
    for (int i = 0; i < count; ++i) {
        const QString path = QStringLiteral("/p%1.jpg").arg(i);
        // Every path answers with the same JPEG, so every page costs the same once decoded.
        server->setBody(path, encodedImage(servedPicture(), "JPEG"), 200, "image/jpeg");
        ShoucangItem record;
        record.setIds(QStringLiteral("p%1").arg(i));
        // The thumb is the server's own address for this path.
        record.setThumb(server->url(path).toString());
        records << record;
    }
    // The viewer alone over a bare screen: only its pages put pictures in the memory cache.
    served = std::make_shared<FavouritesList>(records);
    // Opened at index 0 with no list under it, so `list` stays null in the tests that use this.
    viewer = new DetailedViewControllerS(served, 0);
    // Pushed without animation; one second is enough for it to show.
    stack->pushViewControllerAnimated(viewer, false);
    screen->clock().advance(1);
    return records;
}

bool tst_FavouritesViewer::builtPagesLoaded() const
{
    // An empty window counts as loaded; callers poll this with QTRY_VERIFY until pictures arrive.
    for (int index : viewer->builtPages()) {
        if (!viewer->pageAt(index)->isLoaded())
            return false;
    }
    return true;
}

void tst_FavouritesViewer::zoomViewEndingFarFromThePagerGoesAfterItsCallback()
{
    store(numbered(10));
    open(2);
    // The pager is on its way to the last page when page 2's zoom view ends its fling.
    viewer->picScrollView()->setContentOffset(QPointF(9 * kPitch, 0));
    const QPointer<ScrollView> zoom = viewer->zoomViewAt(2);
    // Calling the zoom view's delegate directly makes the viewer move its window to page 9 and
    // release page 2 while still inside this call.
    zoom->delegate()->scrollViewDidEndDecelerating(zoom);
    // Page 2 has left the window, but its zoom view outlives the call it made.
    QVERIFY(zoom);
    // Released but not yet deleted: the zoom view is only hidden while its call is still running.
    QVERIFY(View::isHidden(zoom));
    QCOMPARE(viewer->currentIndex(), 9);
    QCOMPARE(viewer->builtPages(), (QList<int>{8, 9}));
    // Running deferred deletions is what finally removes it, which turns the guarded pointer null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!zoom);
    // The deletion leaves the window as it was.
    QCOMPARE(viewer->builtPages(), (QList<int>{8, 9}));
}

void tst_FavouritesViewer::releasedPageGivesBackItsDecodeOnly()
{
    // Pictures smaller than their pages are decoded at their own size: each costs the same in memory.
    const qint64 decoded = servedPicture().sizeInBytes();
    const QList<ShoucangItem> records = openServed(6);
    QTRY_VERIFY(builtPagesLoaded());
    // At index 0 only pages 0 and 1 are built: 2 * 12288 = 24576 bytes in the memory cache.
    QCOMPARE(ImageLoader::shared().memoryCacheCost(), 2 * decoded);

    // Stepping one page at a time loads every page from 0 to 4 on the way; page 5 is never built.
    settleOn(1);
    settleOn(2);
    settleOn(3);
    QTRY_VERIFY(builtPagesLoaded());
    QCOMPARE(viewer->builtPages(), (QList<int>{2, 3, 4}));
    // With 2, 3 and 4 built the cost is 3 * 12288 = 36864, so pages 0 and 1 gave back their
    // decodes.
    QCOMPARE(ImageLoader::shared().memoryCacheCost(), 3 * decoded);
    // The downloads of the released pages stay on disk.
    for (int i = 0; i <= 4; ++i)
        QVERIFY(QFile::exists(ImageLoader::diskCacheFilePath(QUrl(records.at(i).thumb().value()))));
}

void tst_FavouritesViewer::savesWithItsOwnConfirmation()
{
    QTemporaryDir album;
    // Saves go to the temporary folder instead of the real album.
    PhotoAlbum::setFolderOverride(album.path());
    // The guard clears the override when the test ends, even when a check returns early.
    const auto restore = qScopeGuard([] { PhotoAlbum::setFolderOverride(QString()); });
    openServed(3);
    settleOn(1);
    // Saving waits until page 1 has its picture.
    QTRY_VERIFY(viewer->pageAt(1)->isLoaded());
    emit viewer->saveButton()->touchUpInside();
    // The save ends later, so the toast is polled for until it appears.
    QTRY_COMPARE(toastTexts(), QStringList{QStringLiteral("圖片成功保存到相冊")});
    const QStringList files = QDir(album.path()).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    QFile saved(album.filePath(files.first()));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // The saved file holds exactly the served JPEG bytes.
    QCOMPARE(saved.readAll(), encodedImage(servedPicture(), "JPEG"));

    // A folder that cannot be made (its parent is a file): the failure is said in this viewer's
    // traditional characters too.
    QFile blocker(album.filePath(QStringLiteral("file")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    PhotoAlbum::setFolderOverride(album.filePath(QStringLiteral("file/album")));
    emit viewer->saveButton()->touchUpInside();
    // The failure toast queues behind the success toast, which is still waiting.
    QTRY_COMPARE(toastTexts(),
                 (QStringList{QStringLiteral("圖片成功保存到相冊"), QStringLiteral("保存失敗")}));
}

// ---- Taking pictures back -------------------------------------------------------------------------

void tst_FavouritesViewer::takingBack_data()
{
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<int>("openAt");
    // Page numbers to settle on, and "x" for a tap on the favourite button.
    QTest::addColumn<QStringList>("actions");
    // Ids whose store delete fails.
    QTest::addColumn<QStringList>("refused");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<ShouCangListViewController::DisplayState>("display");

    using D = ShouCangListViewController::DisplayState;
    const QStringList ten = numbered(10);
    QStringList withoutTwoAndSeven = ten;
    withoutTwoAndSeven.removeAll(QStringLiteral("p2"));
    withoutTwoAndSeven.removeAll(QStringLiteral("p7"));
    QStringList withoutSeven = ten;
    withoutSeven.removeAll(QStringLiteral("p7"));

    // Tapping at 2, going to 7 and tapping again takes back both once the viewer leaves.
    QTest::newRow("2 and 7 of 10") << ten << 2 << QStringList{"x", "7", "x"} << QStringList{}
                                   << withoutTwoAndSeven << D::List;
    // Leaving a page does not undo its take-back: 7 and 2 are both gone even though the viewer
    // ends on 5.
    QTest::newRow("7 then 2, coming back")
        << ten << 8 << QStringList{"7", "x", "2", "x", "5"} << QStringList{} << withoutTwoAndSeven << D::List;
    // A second tap on the same page marks it a favourite again, so nothing leaves.
    QTest::newRow("taken back and marked again")
        << ten << 3 << QStringList{"x", "x"} << QStringList{} << ten << D::List;
    // Marking again works after going to another page and coming back.
    QTest::newRow("marked again from another visit of the page")
        << ten << 3 << QStringList{"x", "6", "3", "x"} << QStringList{} << ten << D::List;
    // The store keeps p2, and the list keeps it too, so list and store still match; only p7
    // leaves.
    QTest::newRow("a store that refuses one")
        << ten << 2 << QStringList{"x", "7", "x"} << QStringList{"p2"} << withoutSeven << D::List;
    // Rows 1 and 2 share the id "d"; taking back one removes both.
    QTest::newRow("duplicate ids leave together")
        << QStringList{"p0", "d", "d", "p3"} << 1 << QStringList{"x"} << QStringList{}
        << QStringList{"p0", "p3"} << D::List;
    // The same happens when the tap is on the second copy.
    QTest::newRow("the other copy of a duplicate")
        << QStringList{"p0", "d", "d", "p3"} << 2 << QStringList{"x"} << QStringList{}
        << QStringList{"p0", "p3"} << D::List;
    // Taking back every favourite leaves the list in its Emptied state.
    QTest::newRow("every one taken back")
        << numbered(2) << 0 << QStringList{"x", "1", "x"} << QStringList{} << QStringList{} << D::Emptied;
}

void tst_FavouritesViewer::takingBack()
{
    QFETCH(QStringList, ids);
    QFETCH(int, openAt);
    QFETCH(QStringList, actions);
    QFETCH(QStringList, refused);
    QFETCH(QStringList, left);
    QFETCH(ShouCangListViewController::DisplayState, display);

    if (!refused.isEmpty()) {
        // The store keeps these rows whatever it is asked: their delete fails as a whole statement.
        SQLite::Database db(screen->caches().filePath(QStringLiteral("tavo12.rdb")).toStdString(),
                            SQLite::OPEN_READWRITE);
        for (const QString& id : refused)
            db.exec(QStringLiteral("CREATE TRIGGER keep_%1 BEFORE DELETE ON shoucang WHEN old.id = '%1' "
                                   "BEGIN SELECT RAISE(ABORT, 'kept'); END")
                        .arg(id)
                        .toStdString());
    }
    store(ids);
    open(openAt);
    for (const QString& action : actions) {
        if (action == u"x")
            emit viewer->shoucangButton()->touchUpInside();
        else
            settleOn(action.toInt());
    }
    // Nothing is written while the viewer is open.
    QCOMPARE(idsOf(Database::sharedDatabase()->selectShouCangData()), ids);
    // The list's records also stay whole while the viewer is open.
    QCOMPARE(list->tujiListArray->size(), ids.size());

    // Leaving is what applies the take-backs.
    leave();
    QCOMPARE(idsOf(list->tujiListArray->records()), left);
    QCOMPARE(idsOf(Database::sharedDatabase()->selectShouCangData()), left);
    QCOMPARE(list->tujiLIstTable->numberOfRowsInSection(0), left.size());
    QCOMPARE(list->displayState(), display);
}

// A take-back that the store cannot apply says so: at once for a favourite without an id (nothing
// could name it to the store, so it stays a favourite), and as the viewer leaves for a store that
// refuses the delete, in sight over the list.
void tst_FavouritesViewer::takeBackThatCannotBeApplied_data()
{
    QTest::addColumn<bool>("withoutId");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("tapToast");
    QTest::addColumn<bool>("favouriteAfterTap");
    QTest::addColumn<QString>("leaveToast");

    QTest::newRow("a favourite without an id")
        << true << false << QStringLiteral("無法取消收藏") << true << QString();
    QTest::newRow("a store that refuses the delete")
        << false << true << QStringLiteral("取消收藏") << false << QStringLiteral("取消收藏失敗");
}

void tst_FavouritesViewer::takeBackThatCannotBeApplied()
{
    QFETCH(bool, withoutId);
    QFETCH(bool, refused);
    QFETCH(QString, tapToast);
    QFETCH(bool, favouriteAfterTap);
    QFETCH(QString, leaveToast);

    // Without a WHEN clause this trigger refuses every delete on the table.
    if (refused) {
        SQLite::Database db(screen->caches().filePath(QStringLiteral("tavo12.rdb")).toStdString(),
                            SQLite::OPEN_READWRITE);
        db.exec("CREATE TRIGGER keep BEFORE DELETE ON shoucang BEGIN SELECT RAISE(ABORT, 'kept'); END");
    }
    store({QStringLiteral("p0")});
    // Built by hand so the id can be left out; this row has no type or content.
    QVariantMap second{{QStringLiteral("title"), QStringLiteral("T1")},
                       {QStringLiteral("thumb"), QStringLiteral("http://127.0.0.1:1/p1.jpg")}};
    if (!withoutId)
        second.insert(QStringLiteral("id"), QStringLiteral("p1"));
    Database::sharedDatabase()->insertintoShoucangWithValues(second);
    const QStringList ids{QStringLiteral("p0"), withoutId ? QStringLiteral("<none>") : QStringLiteral("p1")};
    QCOMPARE(idsOf(Database::sharedDatabase()->selectShouCangData()), ids);

    open(1);
    // Every opened favourite starts with its favourite button selected.
    QVERIFY(viewer->shoucangButtonSelect());
    emit viewer->shoucangButton()->touchUpInside();
    // Without an id the button stays selected; with a refusing store it clears, since the delete
    // is only tried on leaving.
    QCOMPARE(viewer->shoucangButtonSelect(), favouriteAfterTap);
    // Exactly one toast, the one raised by the tap.
    QCOMPARE(toastTexts(), QStringList{tapToast});

    leave();
    // Both rows remain in list and store in either row.
    QCOMPARE(idsOf(list->tujiListArray->records()), ids);
    QCOMPARE(idsOf(Database::sharedDatabase()->selectShouCangData()), ids);
    // With no id there is nothing to try on leaving, so no new toast.
    if (leaveToast.isEmpty()) {
        QCOMPARE(toastTexts(), QStringList{tapToast});
        return;
    }
    // The leave toast queues behind the tap toast.
    QCOMPARE(toastTexts().constLast(), leaveToast);
    // Once the toast before it has gone (with the viewer, or in its time), it shows over the list.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // At most 40 steps of 0.1 s, four seconds in all, waiting for the leave toast to reach the
    // front.
    for (int step = 0; step < 40 && toastTexts().constFirst() != leaveToast; ++step)
        screen->clock().advance(0.1);
    // Letting the fade-in finish before checking what is shown.
    screen->clock().advance(ToastView::kFadeInSeconds);
    QCOMPARE(toastTexts(), QStringList{leaveToast});
    ToastView* shown = ToastView::queuedToasts().constFirst();
    QVERIFY(shown->isVisible());
    const QPoint middle = shown->mapTo(screen->window(), shown->rect().center());
    // childAt gives the topmost widget at that point, so the toast must sit above the list, not
    // under it.
    QWidget* top = screen->window()->childAt(middle);
    QVERIFY(top == shown || shown->isAncestorOf(top));
}

// Escape presses the return button: the viewer leaves and its taken-back picture leaves the list.
void tst_FavouritesViewer::escapeLeavesLikeTheReturnButton()
{
    // Two favourites whose ids are "1" and "2".
    store({QStringLiteral("1"), QStringLiteral("2")});
    open(0);
    // Takes back the first favourite.
    emit viewer->shoucangButton()->touchUpInside();
    Window* window = screen->window();
    // The window must be active for the key to reach it.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    // Escape goes to the window, not to the pager.
    QTest::keyClick(window, Qt::Key_Escape);
    screen->clock().advance(1);
    QCOMPARE(stack->topViewController(), list.data());
    // Only "2" is left, so leaving by Escape applied the take-back.
    QCOMPARE(idsOf(list->tujiListArray->records()), QStringList{QStringLiteral("2")});
}

void tst_FavouritesViewer::coveredAndShownAgainThenLeft()
{
    store(numbered(10));
    open(2);
    // The same viewer over the same list, made with a store delete that records what it deletes.
    QStringList deletes;
    // The first viewer leaves having changed nothing.
    emit viewer->returnButton()->touchUpInside();
    screen->clock().advance(1);
    // Shares the list's own records at index 2, so the new viewer's take-backs reach that list.
    viewer =
        new DetailedViewControllerS(list->tujiListArray, 2, [&deletes](const std::optional<QString>& id) {
            // A missing id is recorded as an empty string before the call is passed to the main
            // store.
            deletes << id.value_or(QString());
            return FavouritesList::mainStoreDelete()(id);
        });
    stack->pushViewControllerAnimated(viewer, false);
    screen->clock().advance(1);
    // Takes back p2.
    emit viewer->shoucangButton()->touchUpInside();
    QVERIFY(!viewer->shoucangButtonSelect());

    // Covered by another screen (as the sharing kit's screens do) and shown again: nothing applied,
    // the pages, counter and index still match the list.
    auto* cover = new ViewController;
    // Presented without animation, as a modal cover over the viewer.
    viewer->presentViewControllerAnimated(cover, false);
    screen->clock().advance(1);
    // Being covered is not leaving, so no delete has run yet.
    QVERIFY(deletes.isEmpty());
    QCOMPARE(list->tujiListArray->size(), 10);
    viewer->dismissViewControllerAnimated(false);
    screen->clock().advance(1);
    QCOMPARE(stack->topViewController(), viewer.data());
    QCOMPARE(viewer->currentIndex(), 2);
    // Index 2 of 10 reads "3/10".
    QCOMPARE(viewer->pageCount()->text(), QStringLiteral("3/10"));
    QCOMPARE(viewer->biaoti()->text(), QStringLiteral("T2"));
    // The take-back made before the cover is still pending.
    QVERIFY(!viewer->shoucangButtonSelect());

    settleOn(7);
    emit viewer->shoucangButton()->touchUpInside();
    leave();
    // One delete per take-back, p2 before p7, and nothing for the cover.
    QCOMPARE(deletes, (QStringList{"p2", "p7"}));
    QStringList left = numbered(10);
    left.removeAll(QStringLiteral("p2"));
    left.removeAll(QStringLiteral("p7"));
    QCOMPARE(idsOf(list->tujiListArray->records()), left);
    QCOMPARE(idsOf(Database::sharedDatabase()->selectShouCangData()), left);
}

// ---- Caption, texts, rotation, leaving ------------------------------------------------------------

void tst_FavouritesViewer::captionFollowsThePager_data()
{
    QTest::addColumn<QVariantMap>("record");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("caption");

    // With no author the caption is the content alone.
    QTest::newRow("no author") << QVariantMap{{"title", "Sea"}, {"content", "Waves"}, {"author", ""}} << "Sea"
                               << "Waves";
    // An author is added in parentheses after the content, credit word and all, as it was stored.
    QTest::newRow("an author, stored with the credit word")
        << QVariantMap{{"title", "Sea"}, {"content", "Waves"}, {"author", "摄影：Li"}} << "Sea"
        << "Waves(摄影：Li)";
    // Tags are dropped and entities decoded, so only the visible text is left.
    QTest::newRow("markup shows as its text")
        << QVariantMap{{"title", "Sea"},
                       {"content",
                        "<a href='http://travel.example/notes.html'>这篇游记</a> &amp; <b>more</b>"},
                       {"author", "摄影：Li"}}
        << "Sea"
        << "这篇游记 & more(摄影：Li)";
    // Percent marks are shown as written, never filled in.
    QTest::newRow("marks left as they are")
        << QVariantMap{{"title", "%1"}, {"content", "%@ %2"}, {"author", "%1"}} << "%1"
        << "%@ %2(%1)";
}

void tst_FavouritesViewer::captionFollowsThePager()
{
    QFETCH(QVariantMap, record);
    QFETCH(QString, title);
    QFETCH(QString, caption);

    // Only row 1 takes the data row; rows 0 and 2 keep the defaults.
    store(numbered(3), {{}, record});
    open(0);
    QCOMPARE(viewer->pageCount()->text(), QStringLiteral("1/3"));
    QCOMPARE(viewer->biaoti()->text(), QStringLiteral("T0"));
    // Past half-way to the next page, the caption already describes it.
    ScrollView* pager = viewer->picScrollView();
    pager->beginDrag();
    // 0.6 * 320 = 192 points, past the 160-point half-way mark, with the finger still down.
    pager->dragBy(QPointF(-kPitch * 0.6, 0));
    QCOMPARE(viewer->biaoti()->text(), title);
    QCOMPARE(viewer->jianjie()->text(), caption);
    QCOMPARE(viewer->pageCount()->text(), QStringLiteral("2/3"));
    // The viewer's id already follows the page under the caption.
    QCOMPARE(viewer->ids(), QStringLiteral("p1"));
    // Released with no speed; two seconds then lets the pager settle.
    pager->endDrag();
    screen->clock().advance(2);
    QCOMPARE(viewer->currentIndex(), 1);
}

void tst_FavouritesViewer::webFavouriteIsAPictureOfItsThumb()
{
    // Row 1 is a web favourite with its own page address.
    store(numbered(3), {{}, {{"type", "web"}, {"weburl", "http://127.0.0.1:1/page.html"}}});
    open(1);
    PicturePage* page = viewer->pageAt(1);
    QVERIFY(page);
    // The page shows the row's thumb, not its web address.
    QCOMPARE(page->pictureUrl(), QUrl(QStringLiteral("http://127.0.0.1:1/p1.jpg")));
}

void tst_FavouritesViewer::fixedTextsAndShareContent()
{
    // Every word of this viewer is fixed: a string table saying otherwise changes none of them.
    QVariantMap table;
    // Each of these texts is mapped to "looked up"; any lookup by the viewer would show that text
    // in the toasts or sheet below.
    for (const char* word : {"收藏成功", "取消收藏", "分享成功", "内容分享", "保存中..."})
        table.insert(QString::fromUtf8(word), QStringLiteral("looked up"));
    screen->setStringTable(table);
    // Row 2 has an empty title and content "Sky".
    store(numbered(3), {{}, {}, {{"title", ""}, {"content", "Sky"}}});
    open(2);

    // The first tap takes back, the second marks again, giving one toast each.
    emit viewer->shoucangButton()->touchUpInside();
    emit viewer->shoucangButton()->touchUpInside();
    emit viewer->shareButton()->touchUpInside();
    // One tap on share gives exactly one request.
    QCOMPARE(screen->kits().shares.size(), 1);
    const RecordingKits::ShareRequest& share = screen->kits().shares.last();
    QCOMPARE(share.options.sheetTitle, QStringLiteral("内容分享"));
    QVERIFY(!share.options.viewObserver);
    QCOMPARE(share.content.title, QStringLiteral("《Lumivista》太美了"));
    QCOMPARE(share.content.defaultText, QStringLiteral("我喜歡看《Lumivista》"));
    // The text begins with a space, then the content, then the fixed share sentence.
    QVERIFY(share.content.text.startsWith(QStringLiteral(" Sky 我喜歡看《Lumivista》")));
    QCOMPARE(share.content.image, QUrl(QStringLiteral("http://127.0.0.1:1/p2.jpg")));
    // The link ends in the share path for the shown favourite's id.
    QVERIFY(share.content.link.toString().endsWith(QStringLiteral("/index.php/Share/index/id/p2")));

    QVERIFY(screen->kits().deliverShare(SharingKit::ShareState::Success));
    // A failure is delivered with code -3 and its description.
    QVERIFY(screen->kits().deliverShare(SharingKit::ShareState::Failure, {-3, QStringLiteral("no client")}));
    // The failure toast holds both the code and the description.
    QCOMPARE(toastTexts(),
             (QStringList{"取消收藏", "收藏成功", "分享成功", "分享失败! 错误码:-3 错误描述:no client"}));
}

void tst_FavouritesViewer::rotationKeepsThePicture()
{
    store(numbered(6));
    open(3);
    // Page 4 is zoomed before the turn.
    viewer->zoomViewAt(4)->setZoomScale(2);
    // rotateTo tells whether the window turned.
    QVERIFY(screen->window()->rotateTo(DeviceProfile::LandscapeRight));
    screen->clock().advance(1);
    QVERIFY(viewer->hengPing());
    const qreal landscapePitch = viewer->geometry().pitch(true);
    // In landscape a page is 568 wide, the long side of the 320x568 screen.
    QCOMPARE(landscapePitch, 568.0);
    // Page 3 stays in view: 3 * 568 = 1704.
    QCOMPARE(viewer->picScrollView()->contentOffset().x(), 3 * landscapePitch);
    QCOMPARE(viewer->pageCount()->text(), QStringLiteral("4/6"));
    for (int index : viewer->builtPages()) {
        QCOMPARE(View::frame(viewer->zoomViewAt(index)).x(), index * landscapePitch);
        // Every built page is back at zoom 1 after the turn, including page 4.
        QCOMPARE(viewer->zoomViewAt(index)->zoomScale(), 1.0);
    }
    // settleOn takes the landscape pitch here, since it asks the viewer for it.
    settleOn(4);
    QCOMPARE(viewer->builtPages(), (QList<int>{3, 4, 5}));

    QVERIFY(screen->window()->rotateTo(DeviceProfile::Portrait));
    screen->clock().advance(1);
    // Back in portrait page 4 rests at 4 * 320 = 1280.
    QCOMPARE(viewer->picScrollView()->contentOffset().x(), 4 * kPitch);
    QCOMPARE(viewer->currentIndex(), 4);
    QCOMPARE(viewer->pageCount()->text(), QStringLiteral("5/6"));
}

void tst_FavouritesViewer::logoGoneAfterATurnWithinASettle()
{
    // A settle fades the portrait bars in over 0.3 s; a turn within that fade leaves no logo behind.
    store(numbered(3));
    open(0);
    // Calling the viewer's own end of deceleration starts the 0.3 s fade of the bars.
    viewer->scrollViewDidEndDecelerating(viewer->picScrollView());
    QVERIFY(screen->window()->rotateTo(DeviceProfile::LandscapeRight));
    // The logo is hidden at once when the turn comes in mid-fade.
    QCOMPARE(View::alpha(viewer->logoImage()), 0.0);
    screen->clock().advance(1);
    // It is still hidden after the fade would have finished.
    QCOMPARE(View::alpha(viewer->logoImage()), 0.0);
    // What the window shows where the logo lies: the picture.
    QWidget* window = screen->window();
    // The centre of the logo's frame, in window coordinates.
    const QPoint logo = viewer->view()->mapTo(window, View::frame(viewer->logoImage()).center().toPoint());
    QWidget* top = window->childAt(logo);
    QVERIFY(top);
    // The topmost widget there is page 0's image view or one of its children.
    QVERIFY(top == viewer->imageViewAt(0) || viewer->imageViewAt(0)->isAncestorOf(top));
}

void tst_FavouritesViewer::rotationLock_data()
{
    QTest::addColumn<QString>("lockScren");
    QTest::addColumn<bool>("rotates");
    // A null text means no settings file is made, and the viewer turns.
    QTest::newRow("no settings file") << QString() << true;
    QTest::newRow("locked") << "YES" << false;
    QTest::newRow("unlocked") << "NO" << true;
}

void tst_FavouritesViewer::rotationLock()
{
    QFETCH(QString, lockScren);
    QFETCH(bool, rotates);
    // QString() is null, while "YES" and "NO" are not, so only the first row skips the settings
    // file.
    if (!lockScren.isNull()) {
        QVERIFY(UserSetting::createIfMissing());
        // "YES" is stored as true and "NO" as false.
        QVERIFY(UserSetting::setValue(UserSetting::lockScrenKey(), lockScren == u"YES"));
    }
    store(numbered(2));
    open(0);
    // Turning succeeds only when the lock is not set.
    QCOMPARE(screen->window()->rotateTo(DeviceProfile::LandscapeRight), rotates);
    QCOMPARE(viewer->hengPing(), rotates);
}

void tst_FavouritesViewer::slidesInAndOutAndNeverCountsViewedAlbums()
{
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    // The kantushu count starts at 4 so any change would show.
    defaults->setIntegerForKey(4, UserDefaultsKeys::kantushu());
    store(numbered(3));
    list = new ShouCangListViewController;
    stack->pushViewControllerAnimated(list, true);
    screen->clock().advance(kSlide);
    // Ends the list's own transition so only the viewer's push is left running after the tap.
    Transition::finishAll();
    list->tujiLIstTable->tapRowAtIndexPath({0, 1});
    viewer = qobject_cast<DetailedViewControllerS*>(stack->topViewController());
    QVERIFY(viewer);
    // Exactly one transition: the viewer moving in over 0.3 s.
    QCOMPARE(Transition::running().size(), 1);
    QCOMPARE(Transition::running().first().type, Transition::Type::MoveIn);
    QCOMPARE(Transition::running().first().duration, 0.3);
    screen->clock().advance(1);
    settleOn(2);

    // The return button is fired twice in a row.
    emit viewer->returnButton()->touchUpInside();
    // However often it is pressed, the viewer leaves once.
    emit viewer->returnButton()->touchUpInside();
    // Only one reveal of 0.4 s runs, so the second press started nothing.
    QCOMPARE(Transition::running().size(), 1);
    QCOMPARE(Transition::running().first().type, Transition::Type::Reveal);
    QCOMPARE(Transition::running().first().duration, 0.4);
    screen->clock().advance(1);
    QCOMPARE(stack->topViewController(), list.data());
    // Root and list remain: the viewer was popped once and nothing else went with it.
    QCOMPARE(stack->viewControllers().size(), 2);
    // Opening, paging and leaving left the kantushu count at 4.
    QCOMPARE(defaults->integerForKey(UserDefaultsKeys::kantushu()), qint64(4));
}

QTEST_MAIN(tst_FavouritesViewer)
#include "tst_favouritesviewer.moc"
