// The album viewer builds page views only near the current page: as the pager opens, steps and jumps
// with Home and End the built picture pages stay within two pages of the current one while the content
// keeps every page's place; a very long album builds no more than that window; web pages are created
// when their page comes next to the current one and released when it moves away.
#include "viewer/DetailedViewController.h"

#include "platform/view/ImageView.h"
#include "platform/view/Label.h"
#include "platform/view/ScrollView.h"
#include "platform/view/View.h"
#include "platform/web/WebView.h"
#include "viewer/PicturePage.h"

#include "AlbumViewerScreen.h"

#include <QPointer>
#include <QTest>

#include <algorithm>
#include <memory>

class tst_AlbumWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void builtPagesFollowTheCurrentOne_data();
    void builtPagesFollowTheCurrentOne();
    void longAlbumBuildsOnlyTheWindow();
    void webPagesComeAndGoWithTheirNeighbourhood();

private:
    // The picture pages whose views are in the pager now, by index.
    QList<int> builtPictures() const;
    // Checks that exactly the picture pages within two of `current` are built, each at its own place.
    void verifyWindow(int current, int count) const;

    std::unique_ptr<AlbumViewerScreen> m_screen;
};

void tst_AlbumWindow::init()
{
    m_screen = std::make_unique<AlbumViewerScreen>();
}

void tst_AlbumWindow::cleanup()
{
    m_screen.reset();
}

QList<int> tst_AlbumWindow::builtPictures() const
{
    DetailedViewController* viewer = m_screen->viewer();
    QList<int> built;
    const QList<ScrollView*> zooms =
        viewer->picScrollView()->contentView()->findChildren<ScrollView*>(Qt::FindDirectChildrenOnly);
    const qreal pitch = viewer->geometry().pitch(viewer->hengPing());
    for (ScrollView* zoom : zooms)
        built.append(qRound(View::frame(zoom).x() / pitch));
    std::sort(built.begin(), built.end());
    return built;
}

void tst_AlbumWindow::verifyWindow(int current, int count) const
{
    DetailedViewController* viewer = m_screen->viewer();
    QList<int> expected;
    for (int i = qMax(0, current - 2); i <= qMin(count - 1, current + 2); ++i)
        expected.append(i);
    QCOMPARE(builtPictures(), expected);
    // The registries answer by index for the built pages and nothing for the others.
    for (int i : expected) {
        QVERIFY(viewer->zoomViewAt(i));
        QCOMPARE(viewer->pageAt(i)->index(), i);
        QCOMPARE(View::frame(viewer->zoomViewAt(i)), viewer->geometry().pageFrame(i, viewer->hengPing()));
    }
    for (int i : {current - 3, current + 3, 0, count - 1}) {
        if (!expected.contains(i))
            QCOMPARE(viewer->zoomViewAt(i), nullptr);
    }
}

void tst_AlbumWindow::builtPagesFollowTheCurrentOne_data()
{
    QTest::addColumn<QList<int>>("moves"); // >= 0: settle on that page; -1: End; -2: Home
    QTest::addColumn<int>("current");

    QTest::newRow("opened") << QList<int>{} << 0;
    QTest::newRow("one step") << QList<int>{1} << 1;
    QTest::newRow("steps on") << QList<int>{1, 2, 3, 4} << 4;
    QTest::newRow("steps back") << QList<int>{1, 2, 3, 4, 3, 2} << 2;
    QTest::newRow("End") << QList<int>{-1} << 19;
    QTest::newRow("End then Home") << QList<int>{-1, -2} << 0;
    QTest::newRow("a step back from the end") << QList<int>{-1, 18} << 18;
}

void tst_AlbumWindow::builtPagesFollowTheCurrentOne()
{
    QFETCH(QList<int>, moves);
    QFETCH(int, current);
    const int count = 20;
    // Sent as bytes: the test server would compress a text answer of this size slowly on every request.
    m_screen->server().setBody(AlbumViewerScreen::kAlbumPath,
                               AlbumViewerScreen::album(AlbumViewerScreen::pictures(count)), 200,
                               "application/octet-stream");
    DetailedViewController* viewer = m_screen->push();
    QTRY_COMPARE_WITH_TIMEOUT(viewer->picListArray().size(), count, 30000);
    m_screen->advance(1);
    const QSizeF content = viewer->picScrollView()->contentSize();
    QCOMPARE(content.width(), count * viewer->geometry().pitch(viewer->hengPing()));
    for (int move : moves) {
        if (move >= 0) {
            QVERIFY(m_screen->settleOn(move));
        } else {
            QTest::keyClick(viewer->picScrollView(), move == -1 ? Qt::Key_End : Qt::Key_Home);
            m_screen->advance(2);
        }
    }
    QVERIFY(!viewer->isLeaving());
    QCOMPARE(int(viewer->dangqiantu()), current);
    verifyWindow(current, count);
    QCOMPARE(viewer->picScrollView()->contentSize(), content);
}

void tst_AlbumWindow::longAlbumBuildsOnlyTheWindow()
{
    const int count = 10000;
    // Sent as bytes: the test server would compress a text answer of this size slowly on every request.
    m_screen->server().setBody(AlbumViewerScreen::kAlbumPath,
                               AlbumViewerScreen::album(AlbumViewerScreen::pictures(count)), 200,
                               "application/octet-stream");
    DetailedViewController* viewer = m_screen->push();
    QTRY_COMPARE_WITH_TIMEOUT(viewer->picListArray().size(), count, 30000);
    m_screen->advance(1);
    QCOMPARE(viewer->picScrollView()->contentSize().width(), count * viewer->geometry().pitch(false));
    verifyWindow(0, count);
    // A released page takes its views and its load with it.
    const QPointer<ScrollView> first = viewer->zoomViewAt(0);
    const QPointer<ImageView> firstImage = viewer->imageViewAt(0);
    QVERIFY(m_screen->settleOn(3));
    verifyWindow(3, count);
    QTRY_VERIFY(first.isNull() && firstImage.isNull());
    QTest::keyClick(viewer->picScrollView(), Qt::Key_End);
    m_screen->advance(2);
    QCOMPARE(int(viewer->dangqiantu()), count - 1);
    verifyWindow(count - 1, count);
    QCOMPARE(viewer->pageCount()->text(), QStringLiteral("10000/10000"));
}

void tst_AlbumWindow::webPagesComeAndGoWithTheirNeighbourhood()
{
    // Web pages at 2 and 6 among pictures.
    QJsonArray list;
    for (int i = 0; i < 9; ++i)
        list.append(
            AlbumViewerScreen::picture(i, i == 2 || i == 6 ? QStringLiteral("web") : QStringLiteral("pic")));
    DetailedViewController* viewer = m_screen->open(AlbumViewerScreen::album(list), {}, 9);
    QVERIFY(viewer);
    const auto webPages = [viewer] {
        QList<int> built;
        for (int i = 0; i < 9; ++i) {
            if (viewer->webPageAt(i))
                built.append(i);
        }
        return built;
    };
    const auto webViewsInPager = [viewer] {
        return viewer->picScrollView()
            ->contentView()
            ->findChildren<WebView*>(Qt::FindDirectChildrenOnly)
            .size();
    };
    // Two pages away is not near: nothing is built for the web page yet.
    QCOMPARE(webPages(), QList<int>{});
    QCOMPARE(webViewsInPager(), 0);
    QVERIFY(m_screen->settleOn(1));
    QCOMPARE(webPages(), QList<int>{2});
    const QPointer<WebView> second = viewer->webPageAt(2);
    QCOMPARE(View::frame(second), viewer->geometry().pageFrame(2, false));
    QVERIFY(m_screen->settleOn(2));
    QCOMPARE(viewer->webPageAt(2), second.data());
    QVERIFY(m_screen->settleOn(5));
    QCOMPARE(webPages(), QList<int>{6});
    QTRY_VERIFY(second.isNull());
    QCOMPARE(webViewsInPager(), 1);
    QVERIFY(m_screen->settleOn(8));
    QCOMPARE(webPages(), QList<int>{});
    QTRY_COMPARE(webViewsInPager(), 0);
    // Coming back builds it again.
    QVERIFY(m_screen->settleOn(7));
    QCOMPARE(webPages(), QList<int>{6});
}

QTEST_MAIN(tst_AlbumWindow)
#include "tst_albumwindow.moc"
