// The page strip: which picture pages stay built for each window policy as the pager settles, and
// that a released page takes its views with it.
#include "viewer/PageStrip.h"
#include "viewer/PicturePage.h"

#include "platform/view/ImageView.h"
#include "platform/view/ScrollView.h"

#include <QPointer>
#include <QTest>

#include <algorithm>

class tst_PageStrip : public QObject
{
    Q_OBJECT

private slots:
    void neighboursWindow_data();
    void neighboursWindow();
    void everyPageWindow();
    void releaseTakesTheViews();
    void builderMaySkipAnIndex();
};

namespace {
struct Strip
{
    explicit Strip(PageStrip::Window window, int count) : strip(window)
    {
        strip.setCount(count);
        strip.setBuilder([this](int index) {
            built.append(index);
            return new PicturePage(
                index, PictureRecord{QString::number(index), QString(), QString()}, PicturePage::Style(),
                PicturePage::Frames{QRectF(index * 320, 0, 320, 480), QRectF(0, 0, 320, 480), QRectF()},
                &content, nullptr, &strip);
        });
    }
    QWidget content;
    PageStrip strip;
    QList<int> built;
};
} // namespace

void tst_PageStrip::neighboursWindow_data()
{
    QTest::addColumn<int>("reach");
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("settles");
    QTest::addColumn<QList<int>>("kept");
    QTest::addColumn<QList<int>>("builtInOrder");

    QTest::newRow("open at the first page")
        << 1 << 10 << QList<int>{0} << QList<int>{0, 1} << QList<int>{0, 1};
    QTest::newRow("open at the last page")
        << 1 << 10 << QList<int>{9} << QList<int>{8, 9} << QList<int>{9, 8};
    QTest::newRow("a single page") << 1 << 1 << QList<int>{0} << QList<int>{0} << QList<int>{0};
    QTest::newRow("one step back") << 1 << 10 << QList<int>{5, 4} << QList<int>{3, 4, 5}
                                   << QList<int>{5, 4, 6, 3};
    QTest::newRow("back and forward again")
        << 1 << 10 << QList<int>{5, 4, 5} << QList<int>{4, 5, 6} << QList<int>{5, 4, 6, 3, 6};
    QTest::newRow("the same page again")
        << 1 << 10 << QList<int>{5, 5} << QList<int>{4, 5, 6} << QList<int>{5, 4, 6};
    // Home and End jump over many pages: nothing of the old window stays.
    QTest::newRow("End from the middle")
        << 1 << 10 << QList<int>{4, 9} << QList<int>{8, 9} << QList<int>{4, 3, 5, 9, 8};
    QTest::newRow("Home from the end")
        << 1 << 10 << QList<int>{9, 0} << QList<int>{0, 1} << QList<int>{9, 8, 0, 1};
    QTest::newRow("a jump of two") << 1 << 10 << QList<int>{2, 4} << QList<int>{3, 4, 5}
                                   << QList<int>{2, 1, 3, 4, 5};
    // A reach of two, as the album viewer keeps: the nearer pages are built first.
    QTest::newRow("reach 2: open at the first page")
        << 2 << 10000 << QList<int>{0} << QList<int>{0, 1, 2} << QList<int>{0, 1, 2};
    QTest::newRow("reach 2: the middle")
        << 2 << 10 << QList<int>{5} << QList<int>{3, 4, 5, 6, 7} << QList<int>{5, 4, 6, 3, 7};
    QTest::newRow("reach 2: one step on")
        << 2 << 10 << QList<int>{5, 6} << QList<int>{4, 5, 6, 7, 8} << QList<int>{5, 4, 6, 3, 7, 8};
    QTest::newRow("reach 2: End of a long album")
        << 2 << 10000 << QList<int>{0, 9999} << QList<int>{9997, 9998, 9999}
        << QList<int>{0, 1, 2, 9999, 9998, 9997};
    QTest::newRow("reach 2: Home from the end")
        << 2 << 10000 << QList<int>{9999, 0} << QList<int>{0, 1, 2} << QList<int>{9999, 9998, 9997, 0, 1, 2};
    QTest::newRow("reach 0: the current page alone")
        << 0 << 10 << QList<int>{5, 6} << QList<int>{6} << QList<int>{5, 6};
}

void tst_PageStrip::neighboursWindow()
{
    QFETCH(int, reach);
    QFETCH(int, count);
    QFETCH(QList<int>, settles);
    QFETCH(QList<int>, kept);
    QFETCH(QList<int>, builtInOrder);
    Strip s(PageStrip::Window::Neighbours, count);
    s.strip.setReach(reach);
    for (int current : settles)
        s.strip.settle(current);
    QCOMPARE(s.strip.builtIndexes(), kept);
    QCOMPARE(s.built, builtInOrder);
    // Exactly the kept pages' views remain in the pager.
    QCOMPARE(s.content.findChildren<ScrollView*>(Qt::FindDirectChildrenOnly).size(), kept.size());
    // The order loads are asked in: the window nearest first.
    QList<int> sorted = s.strip.windowOrder(settles.last());
    QCOMPARE(sorted.first(), settles.last());
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(sorted, kept);
}

void tst_PageStrip::everyPageWindow()
{
    Strip s(PageStrip::Window::All, 5);
    s.strip.settle(3);
    s.strip.settle(0);
    QCOMPARE(s.strip.builtIndexes(), (QList<int>{0, 1, 2, 3, 4}));
    QCOMPARE(s.built, (QList<int>{0, 1, 2, 3, 4}));
}

void tst_PageStrip::releaseTakesTheViews()
{
    Strip s(PageStrip::Window::Neighbours, 3);
    s.strip.settle(1);
    const QPointer<ScrollView> zoom = s.strip.pageAt(0)->zoomView();
    QCOMPARE(s.strip.indexOf(zoom), 0);
    s.strip.release(0);
    QVERIFY(zoom.isNull());
    QCOMPARE(s.strip.pageAt(0), nullptr);
    QCOMPARE(s.strip.indexOf(s.strip.pageAt(2)->imageView()), 2);
}

void tst_PageStrip::builderMaySkipAnIndex()
{
    // The album viewer's web pages and other records have no picture page.
    QWidget content;
    PageStrip strip(PageStrip::Window::All);
    strip.setCount(3);
    strip.setBuilder([&](int index) -> PicturePage* {
        if (index == 1)
            return nullptr;
        return new PicturePage(index, PictureRecord(), PicturePage::Style(), PicturePage::Frames(), &content,
                               nullptr, &strip);
    });
    strip.settle(0);
    QCOMPARE(strip.builtIndexes(), (QList<int>{0, 2}));
}

QTEST_MAIN(tst_PageStrip)
#include "tst_pagestrip.moc"
