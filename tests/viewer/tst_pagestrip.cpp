// The page strip: which pages stay built as the pager settles, for the strip's reach and a page
// kind's own, and that a released page takes its views with it, never inside its own call.
#include "viewer/PageStrip.h"
#include "viewer/PicturePage.h"
#include "viewer/ViewerPage.h"

#include "platform/view/ImageView.h"
#include "platform/view/ScrollView.h"

#include <QPointer>
#include <QTest>

#include <algorithm>
#include <limits>

class tst_PageStrip : public QObject
{
    Q_OBJECT

private slots:
    void neighboursWindow_data();
    void neighboursWindow();
    void releaseTakesTheViews();
    void builderMaySkipAnIndex();
    void pageKindKeepsItsOwnReach_data();
    void pageKindKeepsItsOwnReach();
    void releaseIfPicksPages();
    void pageInsideItsOwnCallGoesAfterIt();
    void releasedPageHandsTheFocusHome_data();
    void releasedPageHandsTheFocusHome();
};

namespace {
// A page kind of the test's own: a plain view, kept `reach` pages away, reporting while told so.
class TestPage : public ViewerPage
{
public:
    TestPage(int index, int reach, QWidget* content, QObject* parent)
        : ViewerPage(index, parent), m_view(new QWidget(content)), m_reach(reach)
    {
    }
    ~TestPage() override { delete m_view.data(); }
    QWidget* view() const override { return m_view; }
    void layout(const ViewerGeometry&, bool) override {}
    int reach() const override { return m_reach; }
    bool isReporting() const override { return reporting; }
    bool reporting = false;

private:
    QPointer<QWidget> m_view;
    int m_reach;
};

struct Strip
{
    explicit Strip(int count)
    {
        strip.setCount(count);
        strip.setBuilder([this](int index, int) {
            built.append(index);
            return new PicturePage(
                index, PictureRecord{QString::number(index), QString(), QString()}, PicturePage::Style(),
                PicturePage::Frames{QRectF(index * 320, 0, 320, 480), QRectF(0, 0, 320, 480), QRectF()},
                &content, &strip);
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
    Strip s(count);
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

void tst_PageStrip::releaseTakesTheViews()
{
    Strip s(3);
    s.strip.settle(1);
    const QPointer<ScrollView> zoom = s.strip.pageAt(0)->zoomView();
    const QPointer<ImageView> image = s.strip.pageAt<PicturePage>(0)->imageView();
    QCOMPARE(s.strip.indexOf(zoom), 0);
    s.strip.release(0);
    QVERIFY(zoom.isNull());
    QVERIFY(image.isNull());
    QCOMPARE(s.strip.pageAt(0), nullptr);
    QCOMPARE(s.strip.indexOf(s.strip.pageAt(2)->zoomView()), 2);
}

void tst_PageStrip::builderMaySkipAnIndex()
{
    // The album viewer's records of other types have no page.
    QWidget content;
    PageStrip strip;
    strip.setCount(3);
    strip.setReach(2);
    strip.setBuilder([&](int index, int) -> ViewerPage* {
        if (index == 1)
            return nullptr;
        return new PicturePage(index, PictureRecord(), PicturePage::Style(), PicturePage::Frames(), &content,
                               &strip);
    });
    strip.settle(0);
    QCOMPARE(strip.builtIndexes(), (QList<int>{0, 2}));
}

void tst_PageStrip::pageKindKeepsItsOwnReach_data()
{
    QTest::addColumn<QList<int>>("settles");
    QTest::addColumn<QList<int>>("kept");
    // Strip reach 2; even pages are of a kind kept only one page away (as web pages are), page 9 of a
    // kind kept whatever the distance (as the end-of-album page is). The builder is told the distance
    // and builds an even page only within its reach.
    QTest::newRow("open at 5") << QList<int>{5} << QList<int>{3, 4, 5, 6, 7};
    QTest::newRow("one step on: 4 goes at two away, 8 is not built")
        << QList<int>{5, 6} << QList<int>{5, 6, 7};
    QTest::newRow("the far page stays") << QList<int>{8, 2} << QList<int>{1, 2, 3, 9};
}

void tst_PageStrip::pageKindKeepsItsOwnReach()
{
    QFETCH(QList<int>, settles);
    QFETCH(QList<int>, kept);
    QWidget content;
    PageStrip strip;
    strip.setCount(10);
    strip.setReach(2);
    strip.setBuilder([&](int index, int distance) -> ViewerPage* {
        const int reach = index == 9 ? std::numeric_limits<int>::max() : index % 2 == 0 ? 1 : 2;
        if (distance > reach)
            return nullptr;
        return new TestPage(index, index == 9 || index % 2 == 0 ? reach : ViewerPage::kStripReach, &content,
                            &strip);
    });
    for (int current : settles)
        strip.settle(current);
    QCOMPARE(strip.builtIndexes(), kept);
    QCOMPARE(content.findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size(), kept.size());
}

void tst_PageStrip::releaseIfPicksPages()
{
    Strip s(10);
    s.strip.setReach(2);
    s.strip.settle(5);
    s.strip.releaseIf([](ViewerPage* page) { return page->index() % 2 == 1; });
    QCOMPARE(s.strip.builtIndexes(), (QList<int>{4, 6}));
    QCOMPARE(s.content.findChildren<ScrollView*>(Qt::FindDirectChildrenOnly).size(), 2);
}

void tst_PageStrip::pageInsideItsOwnCallGoesAfterIt()
{
    QWidget content;
    PageStrip strip;
    strip.setCount(10);
    strip.setBuilder([&](int index, int) -> ViewerPage* {
        return new TestPage(index, ViewerPage::kStripReach, &content, &strip);
    });
    strip.settle(2);
    auto* calling = static_cast<TestPage*>(strip.pageAt(2));
    const QPointer<QWidget> view = calling->view();
    const QPointer<ViewerPage> page = calling;
    // Page 2's view calls, and while it does the pager settles far away: the page leaves the window at
    // once, its view stays (hidden) until the call has returned.
    calling->reporting = true;
    strip.settle(9);
    QCOMPARE(strip.builtIndexes(), (QList<int>{8, 9}));
    QCOMPARE(strip.pageAt(2), nullptr);
    QVERIFY(view);
    QVERIFY(view->isHidden());
    // Back to page 2 before the call returns: a new page is built, not the one going.
    strip.settle(2);
    QVERIFY(strip.pageAt(2) != page.data());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!page);
    QVERIFY(!view);
    QCOMPARE(strip.builtIndexes(), (QList<int>{1, 2, 3}));
}

void tst_PageStrip::releasedPageHandsTheFocusHome_data()
{
    QTest::addColumn<bool>("reporting");
    QTest::newRow("deleted at once") << false;
    QTest::newRow("inside its own call") << true;
}

// A clicked page holds the keyboard focus; when it goes, its window's focus goes to the strip's home
// (the pager), not nowhere; other pages going leave it where it is.
void tst_PageStrip::releasedPageHandsTheFocusHome()
{
    QFETCH(bool, reporting);
    QWidget window;
    auto* home = new QWidget(&window);
    home->setFocusPolicy(Qt::StrongFocus);
    auto* content = new QWidget(&window);
    PageStrip strip;
    strip.setCount(10);
    strip.setKeyboardHome(home);
    strip.setBuilder([&](int index, int) -> ViewerPage* {
        return new TestPage(index, ViewerPage::kStripReach, content, &strip);
    });
    strip.settle(2);
    auto* page = static_cast<TestPage*>(strip.pageAt(2));
    auto* clicked = new QWidget(page->view());
    clicked->setFocusPolicy(Qt::ClickFocus);
    clicked->setFocus(Qt::MouseFocusReason);
    QCOMPARE(window.focusWidget(), clicked);
    page->reporting = reporting;
    strip.settle(3);
    QCOMPARE(window.focusWidget(), clicked);
    strip.settle(9);
    QCOMPARE(strip.pageAt(2), nullptr);
    QCOMPARE(window.focusWidget(), home);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(window.focusWidget(), home);
}

QTEST_MAIN(tst_PageStrip)
#include "tst_pagestrip.moc"
