// The favourites list in a navigation stack: its three display states, the list shortened by the
// viewer above it, the empty view's animation on the clock, the row look and tap, and a reused row
// whose picture address is unusable.
#include "more/ShouCangListViewController.h"

#include "data/Database.h"
#include "data/FavouritesList.h"
#include "more/ShoucangCell.h"
#include "platform/core/Storage.h"
#include "platform/net/ImageLoader.h"
#include "platform/view/ImageButton.h"
#include "platform/view/ImageView.h"
#include "platform/view/Images.h"
#include "platform/view/Label.h"
#include "platform/view/NavigationController.h"
#include "platform/view/TableView.h"
#include "platform/view/View.h"
#include "platform/view/Window.h"
#include "ui/NavigationControllerPro.h"

#include "PackagedStores.h"
#include "ScreenTestFixture.h"
#include "TestContentServer.h"
#include "TestImages.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QDir>
#include <QtTest>

#include <memory>

namespace {

constexpr double kSlide = ViewController::kTransitionSeconds;

QVariantMap favourite(const QString& id, const QString& thumb)
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("thumb"), thumb}};
}

QStringList idsOf(const QList<ShoucangItem>& records)
{
    QStringList ids;
    for (const ShoucangItem& record : records)
        ids << record.ids().value_or(QStringLiteral("<none>"));
    return ids;
}

// Views of `type` directly in the screen's view.
template <class T> QList<T*> direct(QWidget* root)
{
    return root->findChildren<T*>(Qt::FindDirectChildrenOnly);
}

// Counts how often the table asks for each row's cell.
class CountingList : public ShouCangListViewController
{
public:
    QMap<int, int> asked;
    TableViewCell* tableViewCellForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) override
    {
        ++asked[indexPath.row];
        return ShouCangListViewController::tableViewCellForRowAtIndexPath(tableView, indexPath);
    }
};

} // namespace

class tst_ShouCangListViewController : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void displayStates_data();
    void displayStates();
    void emptyViewAnimatesOnceThenRests_data();
    void emptyViewAnimatesOnceThenRests();
    void rowsAndTable_data();
    void rowsAndTable();
    void longListReadsOnlyTheRowsItShows();
    void firstRowsAreBuiltOnceThenReloadedOnReturn();
    void tapHandsTheViewerTheListItself();
    void backButtonPopsOnlyThisScreen();
    void reusedCellWithUnusableThumbShowsNoPicture_data();
    void reusedCellWithUnusableThumbShowsNoPicture();

private:
    // Stores favourites "p0".."p<count-1>" with `thumb(i)` as their picture address.
    void storeFavourites(int count, const std::function<QString(int)>& thumb = {});
    // The list pushed over a stand-in for the settings screen, its slide finished.
    void pushList();
    // A stand-in for the favourites viewer pushed over the list, as a row tap does.
    void coverList();
    // The stand-in leaves: what it took back is applied as it goes, then the list shows again.
    void uncoverList(const QList<qint64>& takenBack);

    std::unique_ptr<ScreenTestFixture> screen;
    QPointer<NavigationControllerPro> stack;
    QPointer<ShouCangListViewController> list;
};

void tst_ShouCangListViewController::init()
{
    screen = std::make_unique<ScreenTestFixture>();
    QVERIFY(PackagedStores::copyMainStore());
    stack = new NavigationControllerPro(new ViewController);
    screen->window()->setRootViewController(stack);
}

void tst_ShouCangListViewController::cleanup()
{
    screen.reset();
}

void tst_ShouCangListViewController::storeFavourites(int count, const std::function<QString(int)>& thumb)
{
    for (int i = 0; i < count; ++i) {
        const QString address = thumb ? thumb(i) : QStringLiteral("http://127.0.0.1:1/p%1.jpg").arg(i);
        Database::sharedDatabase()->insertintoShoucangWithValues(
            favourite(QStringLiteral("p%1").arg(i), address));
    }
}

void tst_ShouCangListViewController::pushList()
{
    list = new ShouCangListViewController;
    stack->pushViewControllerAnimated(list, true);
    screen->clock().advance(kSlide);
    QCOMPARE(stack->topViewController(), list.data());
}

void tst_ShouCangListViewController::coverList()
{
    stack->pushViewControllerAnimated(new ViewController, true);
    screen->clock().advance(kSlide);
}

void tst_ShouCangListViewController::uncoverList(const QList<qint64>& takenBack)
{
    // The stand-in borrows the list the way the viewer does, through a handle that cannot dangle.
    const std::weak_ptr<FavouritesList> borrowed = list->tujiListArray;
    if (const auto favourites = borrowed.lock()) {
        QList<FavouritesList::Removal> removals;
        for (qint64 index : takenBack)
            removals.append({index, favourites->recordAt(index)->ids()});
        favourites->applyRemovals(removals, FavouritesList::mainStoreDelete());
    }
    stack->popViewControllerAnimated(true);
}

void tst_ShouCangListViewController::displayStates_data()
{
    using State = ShouCangListViewController::DisplayState;
    QTest::addColumn<int>("favourites");
    QTest::addColumn<QList<qint64>>("takenBack");
    QTest::addColumn<State>("state");
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("list") << 3 << QList<qint64>() << State::List << QStringList{"p0", "p1", "p2"};
    QTest::newRow("nothing at load") << 0 << QList<qint64>() << State::EmptyAtLoad << QStringList();
    QTest::newRow("shortened") << 3 << QList<qint64>{0, 2} << State::List << QStringList{"p1"};
    QTest::newRow("emptied") << 3 << QList<qint64>{0, 1, 2} << State::Emptied << QStringList();
    QTest::newRow("single one emptied") << 1 << QList<qint64>{0} << State::Emptied << QStringList();
}

void tst_ShouCangListViewController::displayStates()
{
    using State = ShouCangListViewController::DisplayState;
    QFETCH(int, favourites);
    QFETCH(QList<qint64>, takenBack);
    QFETCH(State, state);
    QFETCH(QStringList, rows);

    storeFavourites(favourites);
    pushList();
    QCOMPARE(list->displayState(), favourites ? State::List : State::EmptyAtLoad);

    // Covered twice (the second time with nothing taken back): each return shows the list as it is,
    // and never adds a second empty view or a table that was not there.
    coverList();
    uncoverList(takenBack);
    screen->clock().advance(kSlide);
    coverList();
    uncoverList({});
    screen->clock().advance(kSlide);

    QCOMPARE(list->displayState(), state);
    QWidget* root = list->view();
    const bool empty = state != State::List;
    QCOMPARE(direct<ImageView>(root).size(), empty ? 1 : 0);
    QCOMPARE(direct<Label>(root).size(), empty ? 1 : 0);
    QCOMPARE(direct<TableView>(root).size(), state == State::EmptyAtLoad ? 0 : 1);
    QCOMPARE(bool(list->nopicView), empty);
    QCOMPARE(bool(list->tujiLIstTable), state != State::EmptyAtLoad);

    QCOMPARE(idsOf(list->tujiListArray->records()), rows);
    // The store holds what the list shows.
    QCOMPARE(idsOf(Database::sharedDatabase()->selectShouCangData()), rows);
    if (list->tujiLIstTable) {
        QCOMPARE(list->tujiLIstTable->numberOfRowsInSection(0), rows.size());
        QCOMPARE(list->tujiLIstTable->visibleCells().size(), std::min<qsizetype>(rows.size(), 3));
    }
    if (state == State::Emptied) {
        // The empty view lies over the table.
        const QList<QWidget*> order = direct<QWidget>(root);
        QVERIFY(order.indexOf(list->nopicView) > order.indexOf(list->tujiLIstTable));
        QVERIFY(order.indexOf(list->nopicLabel) > order.indexOf(list->tujiLIstTable));
    }
    if (empty)
        QCOMPARE(list->nopicLabel->text(), QStringLiteral("收藏夹空空如也"));
}

void tst_ShouCangListViewController::emptyViewAnimatesOnceThenRests_data()
{
    QTest::addColumn<bool>("emptiedByViewer");
    QTest::newRow("nothing at load") << false;
    QTest::newRow("emptied by the viewer") << true;
}

void tst_ShouCangListViewController::emptyViewAnimatesOnceThenRests()
{
    QFETCH(bool, emptiedByViewer);
    double built = 0; // seconds since the empty view was built
    auto at = [&](double t) {
        screen->clock().advance(t - built);
        built = t;
    };
    if (emptiedByViewer) {
        storeFavourites(1);
        pushList();
        coverList();
        uncoverList({0});
    } else {
        list = new ShouCangListViewController;
        stack->pushViewControllerAnimated(list, true);
    }
    QPointer<ImageView> picture = list->nopicView;
    QVERIFY(picture);

    // Centred, frames being whole points.
    const QRectF pictureFrame = View::frame(picture);
    QVERIFY(qAbs(pictureFrame.center().x() - 375 / 2.0) <= 0.5);
    QCOMPARE(pictureFrame.translated(-pictureFrame.x(), 0), QRectF(0, 100, 168, 116));
    QCOMPARE(View::frame(list->nopicLabel), QRectF(0, 226, 375, 30));
    const QList<QPixmap> frames = picture->animationImages();
    QCOMPARE(frames.size(), 25);
    for (int i = 0; i < frames.size(); ++i) {
        QVERIFY2(!frames.at(i).isNull(), qPrintable(QStringLiteral("frame %1").arg(i + 1)));
        QCOMPARE(frames.at(i).toImage(), Images::imageNamed(QString::number(i + 1)).toImage());
    }
    const QImage resting = Images::imageNamed(QStringLiteral("25")).toImage();
    QCOMPARE(picture->image().toImage(), resting);

    at(0.29);
    QVERIFY(!picture->isAnimating());
    at(0.31);
    QVERIFY(picture->isAnimating());
    QCOMPARE(picture->currentAnimationFrame(), 0);
    // 25 frames over one second: 40 ms each.
    at(0.3 + 0.5 + 0.01);
    QCOMPARE(picture->currentAnimationFrame(), 12);
    at(0.3 + 0.99);
    QCOMPARE(picture->currentAnimationFrame(), 24);
    at(1.31);
    QVERIFY(!picture->isAnimating());
    QCOMPARE(picture->image().toImage(), resting);
    // Played once: it does not start again.
    at(5);
    QVERIFY(!picture->isAnimating());
}

void tst_ShouCangListViewController::rowsAndTable_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QRectF>("tableFrame");
    QTest::newRow("system 8") << "375x667,8.0" << QRectF(0, 0, 375, 603);
    QTest::newRow("system 7") << "320x568@640x1136,7.0" << QRectF(0, 0, 320, 504);
    QTest::newRow("system 6") << "320x480@640x960,6.1" << QRectF(0, 0, 320, 436);
}

void tst_ShouCangListViewController::rowsAndTable()
{
    QFETCH(QString, device);
    QFETCH(QRectF, tableFrame);
    const std::optional<DeviceProfile> profile = DeviceProfile::parse(device);
    QVERIFY(profile);
    screen->setDevice(*profile);

    storeFavourites(4);
    pushList();
    TableView* table = list->tujiLIstTable;
    QVERIFY(table);
    QCOMPARE(View::frame(table), tableFrame);
    QCOMPARE(table->decelerationRate(), 0.5);
    QCOMPARE(table->backgroundColor(), QColor(220, 223, 226));
    QCOMPARE(table->rectForRowAtIndexPath({0, 1}), QRectF(0, 250, tableFrame.width(), 250));
    QCOMPARE(qobject_cast<View*>(list->view())->backgroundColor(), QColor(220, 223, 226));

    // Each row is the layout's cell, as wide as the table, its picture following the width.
    const QList<TableViewCell*> cells = table->visibleCells();
    QVERIFY(!cells.isEmpty());
    for (TableViewCell* visible : cells) {
        auto* cell = qobject_cast<ShoucangCell*>(visible);
        QVERIFY(cell);
        QVERIFY(cell->shoucangPic);
        QCOMPARE(View::frame(cell).width(), tableFrame.width());
        const QRectF picture = View::frame(cell->shoucangPic);
        const QRectF card = View::frame(cell->shoucangPic->parentWidget());
        QCOMPARE(card.left() + card.width() + card.left(), tableFrame.width());
        QCOMPARE(picture.left() + picture.width() + picture.left(), card.width());
    }

    // A touched row shows no highlight: its selected background is a clear view.
    table->tapRowAtIndexPath({0, 1});
    auto* touched = table->cellForRowAtIndexPath({0, 1});
    QVERIFY(touched->isSelected());
    auto* selectedBackground = qobject_cast<View*>(touched->selectedBackgroundView());
    QVERIFY(selectedBackground);
    QCOMPARE(selectedBackground->backgroundColor().alpha(), 0);
    QVERIFY(selectedBackground->findChildren<QWidget*>().isEmpty());
}

void tst_ShouCangListViewController::longListReadsOnlyTheRowsItShows()
{
    // A hundred thousand favourites, written in one statement behind the store's back.
    constexpr int kStored = 100'000;
    {
        SQLite::Database raw(
            QDir(Storage::cachesFolder()).filePath(QStringLiteral("tavo12.rdb")).toStdString(),
            SQLite::OPEN_READWRITE);
        raw.exec(R"(WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99999)
                    INSERT INTO "shoucang" ("id", "thumb") SELECT 'p' || i, 'http://127.0.0.1:1/p' || i || '.jpg'
                    FROM n)");
    }
    pushList();
    QVERIFY(screen->waitForWindow());
    TableView* table = list->tujiLIstTable;
    QCOMPARE(table->numberOfRowsInSection(0), kStored);
    // The rows on screen come from one batch; nothing else is read.
    QCOMPARE(list->tujiListArray->recordsHeld(), FavouritesList::kBatchRows);

    // The end of the list reads the end's batch alone.
    table->setContentOffset(QPointF(0, table->contentSize().height() - View::frame(table).height()));
    table->layoutIfNeeded();
    QVERIFY(list->tujiListArray->recordsHeld() <= 2 * FavouritesList::kBatchRows);
    QCOMPARE(list->tujiListArray->recordAt(kStored - 1)->ids(),
             std::optional<QString>(QStringLiteral("p%1").arg(kStored - 1)));
}

void tst_ShouCangListViewController::firstRowsAreBuiltOnceThenReloadedOnReturn()
{
    storeFavourites(4);
    auto* counting = new CountingList;
    list = counting;
    stack->pushViewControllerAnimated(list, true);
    screen->clock().advance(kSlide);
    QVERIFY(screen->waitForWindow());
    // The rows of the first screen (603 points of 250-point rows) are built once each as it shows.
    const QMap<int, int> once{{0, 1}, {1, 1}, {2, 1}};
    QCOMPARE(counting->asked, once);

    // Coming back, the table reads the list again: the viewer above may have shortened it.
    counting->asked.clear();
    coverList();
    uncoverList({1});
    screen->clock().advance(kSlide);
    QCOMPARE(list->tujiLIstTable->numberOfRowsInSection(0), 3);
    QCOMPARE(counting->asked, once);
}

void tst_ShouCangListViewController::tapHandsTheViewerTheListItself()
{
    storeFavourites(5);
    pushList();
    std::weak_ptr<FavouritesList> handed;
    qint64 row = -1;
    list->setOpenFavourite(
        [&](ShouCangListViewController* from, std::weak_ptr<FavouritesList> favourites, qint64 indexpathRow) {
            QCOMPARE(from, list.data());
            handed = favourites;
            row = indexpathRow;
        });
    list->tujiLIstTable->tapRowAtIndexPath({0, 2});
    QCOMPARE(row, qint64(2));
    QCOMPARE(handed.lock(), list->tujiListArray);
    // The row stays selected.
    QCOMPARE(list->tujiLIstTable->indexPathForSelectedRow(), std::optional<IndexPath>(IndexPath{0, 2}));

    // The list goes with its screen; the borrowed handle then finds nothing.
    stack->popViewControllerAnimated(false);
    QTRY_VERIFY(!list);
    QVERIFY(handed.expired());
}

void tst_ShouCangListViewController::backButtonPopsOnlyThisScreen()
{
    storeFavourites(1);
    ViewController* below = stack->topViewController();
    pushList();
    auto* back = qobject_cast<ImageButton*>(list->navigationItem().leftBarButtonItem());
    QVERIFY(back);
    emit back->touchUpInside();
    screen->clock().advance(kSlide);
    QCOMPARE(stack->viewControllers(), QList<ViewController*>{below});
}

void tst_ShouCangListViewController::reusedCellWithUnusableThumbShowsNoPicture_data()
{
    QTest::addColumn<QString>("thumb");
    QTest::addColumn<bool>("pictureStillLoading");
    const QStringList thumbs{QString(""), QStringLiteral("no address"),
                             QStringLiteral("ftp://127.0.0.1/p.jpg"), QStringLiteral("<none>")};
    for (const QString& thumb : thumbs) {
        QTest::addRow("'%s', last picture shown", qPrintable(thumb)) << thumb << false;
        QTest::addRow("'%s', last picture on its way", qPrintable(thumb)) << thumb << true;
    }
}

void tst_ShouCangListViewController::reusedCellWithUnusableThumbShowsNoPicture()
{
    QFETCH(QString, thumb);
    QFETCH(bool, pictureStillLoading);

    TestContentServer server;
    TestContentServer::Response picture;
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 200));
    picture.body = encodedImage(image, "JPEG");
    picture.contentType = "image/jpeg";
    picture.stall = pictureStillLoading;
    server.setResponse(QStringLiteral("/p.jpg"), picture);

    // Every row but the last shows the same picture; the last one's address is unusable.
    constexpr int kRows = 12;
    storeFavourites(kRows - 1, [&](int) { return server.url(QStringLiteral("/p.jpg")).toString(); });
    if (thumb == QStringLiteral("<none>"))
        Database::sharedDatabase()->insertintoShoucangWithValues(
            {{QStringLiteral("id"), QStringLiteral("last")}});
    else
        Database::sharedDatabase()->insertintoShoucangWithValues(favourite(QStringLiteral("last"), thumb));
    pushList();
    TableView* table = list->tujiLIstTable;
    QVERIFY(screen->waitForWindow());

    QList<QPointer<ShoucangCell>> firstCells;
    for (TableViewCell* cell : table->visibleCells())
        firstCells.append(qobject_cast<ShoucangCell*>(cell));
    // A view outside the list keeps the picture's one download going while every row lets go of it.
    ImageView outside(QRectF(0, 0, 40, 30));
    bool outsideDone = false;
    ImageLoader::shared().setImageWithURL(&outside, server.url(QStringLiteral("/p.jpg")), {}, {},
                                          [&](const QImage&, const QString&, bool) { outsideDone = true; });
    if (pictureStillLoading) {
        QTRY_COMPARE(server.stalledCount(), 1);
    } else {
        for (const auto& cell : firstCells)
            QTRY_VERIFY(!cell->shoucangPic->image().isNull());
    }

    table->scrollToRowAtIndexPath({0, kRows - 1}, TableView::ScrollPosition::Bottom, false);
    auto* last = qobject_cast<ShoucangCell*>(table->cellForRowAtIndexPath({0, kRows - 1}));
    QVERIFY(last);
    // The row really is drawn by a cell that showed another row before.
    QVERIFY(firstCells.contains(last));
    QVERIFY(last->shoucangPic->image().isNull());

    // Whatever was still on its way for the row before arrives now: the other rows show it, the
    // reused one does not.
    server.releaseStalled();
    QTRY_VERIFY(outsideDone);
    QCOMPARE(server.requestCount(QStringLiteral("/p.jpg")), 1);
    for (TableViewCell* cell : table->visibleCells()) {
        if (cell != last)
            QTRY_VERIFY(!qobject_cast<ShoucangCell*>(cell)->shoucangPic->image().isNull());
    }
    QVERIFY(last->shoucangPic->image().isNull());
}

QTEST_MAIN(tst_ShouCangListViewController)
#include "tst_shoucanglistviewcontroller.moc"
