// Both picture viewers against one hazard: a zoomed picture's fling ends (its zoom view calls the
// viewer) while the pager has run to a far page. The viewer settles on the far page: the window moves
// there at once, the page that called leaves it, and its zoom view is not deleted inside its own call
// but once that call has returned; the pager's own settle afterwards changes nothing.
#include "viewer/DetailedViewController.h"
#include "viewer/DetailedViewControllerS.h"

#include "data/FavouritesList.h"
#include "platform/view/ScrollView.h"
#include "platform/view/View.h"

#include "AlbumViewerScreen.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTest>

#include <memory>

class tst_ZoomFlingFar : public QObject
{
    Q_OBJECT

private slots:
    void flingEndsWhileThePagerIsFar_data();
    void flingEndsWhileThePagerIsFar();
};

namespace {
enum class Viewer { Album, Favourites };

QList<ShoucangItem> favourites(int n)
{
    QList<ShoucangItem> records;
    for (int i = 0; i < n; ++i) {
        ShoucangItem record;
        record.setIds(QStringLiteral("f%1").arg(i));
        record.setTitle(QStringLiteral("T%1").arg(i));
        record.setThumb(QStringLiteral("http://127.0.0.1:1/f%1.jpg").arg(i));
        records << record;
    }
    return records;
}
} // namespace

void tst_ZoomFlingFar::flingEndsWhileThePagerIsFar_data()
{
    QTest::addColumn<Viewer>("kind");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("far");
    QTest::addColumn<QList<int>>("builtBefore");
    QTest::addColumn<QList<int>>("builtAfter");

    // The album viewer keeps two pages either side, the favourites viewer one.
    QTest::newRow("album: from 2 to the last page")
        << Viewer::Album << 2 << 9 << QList<int>{0, 1, 2, 3, 4} << QList<int>{7, 8, 9};
    QTest::newRow("album: from 7 back to the first page")
        << Viewer::Album << 7 << 0 << QList<int>{5, 6, 7, 8, 9} << QList<int>{0, 1, 2};
    QTest::newRow("favourites: from 2 to the last page")
        << Viewer::Favourites << 2 << 9 << QList<int>{1, 2, 3} << QList<int>{8, 9};
    QTest::newRow("favourites: from 7 back to the first page")
        << Viewer::Favourites << 7 << 0 << QList<int>{6, 7, 8} << QList<int>{0, 1};
}

void tst_ZoomFlingFar::flingEndsWhileThePagerIsFar()
{
    QFETCH(Viewer, kind);
    QFETCH(int, from);
    QFETCH(int, far);
    QFETCH(QList<int>, builtBefore);
    QFETCH(QList<int>, builtAfter);

    AlbumViewerScreen screen;
    const auto list = std::make_shared<FavouritesList>(favourites(10));
    QPointer<PictureViewerController> viewer;
    if (kind == Viewer::Album) {
        QVERIFY(screen.open(AlbumViewerScreen::album(AlbumViewerScreen::pictures(10)), QString(), 10));
        viewer = screen.viewer();
        QVERIFY(screen.settleOn(from));
    } else {
        viewer = new DetailedViewControllerS(list, from);
        screen.navigation()->pushViewControllerAnimated(viewer, false);
        screen.advance(1);
    }
    QCOMPARE(viewer->builtPages(), builtBefore);

    // Page `from` is zoomed in; the pager has reached the far page when the picture's fling ends.
    const QPointer<ScrollView> zoom = viewer->zoomViewAt(from);
    QVERIFY(zoom);
    zoom->setZoomScale(2);
    ScrollView* pager = viewer->picScrollView();
    const qreal pitch = viewer->geometry().pitch(viewer->hengPing());
    pager->setContentOffset(QPointF(far * pitch, 0));
    zoom->delegate()->scrollViewDidEndDecelerating(zoom);

    QCOMPARE(int(viewer->dangqiantu()), far);
    QCOMPARE(viewer->builtPages(), builtAfter);
    QCOMPARE(viewer->zoomViewAt(from), nullptr);
    // Out of the window but not deleted under its own call: hidden until it has returned.
    QVERIFY(zoom);
    QVERIFY(View::isHidden(zoom));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!zoom);

    // The pager's own end of the run settles on the same page and changes nothing.
    viewer->scrollViewDidEndDecelerating(pager);
    QCOMPARE(viewer->builtPages(), builtAfter);
    QCOMPARE(int(viewer->dangqiantu()), far);
    for (int index : builtAfter)
        QCOMPARE(View::frame(viewer->zoomViewAt(index)).x(), index * pitch);
    QCOMPARE(pager->contentView()->findChildren<ScrollView*>(Qt::FindDirectChildrenOnly).size(),
             builtAfter.size());
}

QTEST_MAIN(tst_ZoomFlingFar)
#include "tst_zoomflingfar.moc"
