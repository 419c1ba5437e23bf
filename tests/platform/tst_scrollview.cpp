// Scroll view: delegate events in the platform's order for every kind of input, paging rest
// positions, rubber band and spring back, zoom, nesting, and bad numbers. All motion runs on the
// test clock.
#include "platform/view/ScrollView.h"
#include "platform/view/ScrollViewDelegate.h"

#include "TestClock.h"

#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// Records the delegate calls as short words; didScroll runs are collapsed into one "scroll".
class Recorder : public ScrollViewDelegate
{
public:
    // Delegate calls as words in call order, with runs of "scroll" and of "zoom" folded into one,
    // so expected strings do not depend on how many frames a motion took.
    QStringList events;
    // scrollViewWillEndDraggingWithVelocity only fills this list and adds no word to events, so
    // expected strings never show that call.
    QList<QPointF> endVelocities;
    // Handed back by viewForZoomingInScrollView; it stays null unless a test sets it, and clear()
    // leaves it as it is.
    QWidget* zoomView = nullptr;
    // Counts every didScroll call, including the ones folded into a single "scroll" word.
    int scrolls = 0;
    int zooms = 0;
    // The scale from the last end-zoom call; clear() does not reset it.
    qreal endZoomScale = 0;

    void add(const QString& e)
    {
        // Only a "scroll" directly after another "scroll" is dropped, so "scroll endAnim scroll"
        // keeps both.
        if (e == QLatin1String("scroll") && !events.isEmpty() && events.last() == e)
            return;
        events << e;
    }
    QString joined() const { return events.join(QLatin1Char(' ')); }
    // Used after setup so that only the action under test is recorded.
    void clear()
    {
        events.clear();
        endVelocities.clear();
        scrolls = zooms = 0;
    }

    void scrollViewDidScroll(ScrollView*) override
    {
        ++scrolls;
        add(QStringLiteral("scroll"));
    }
    void scrollViewWillBeginDragging(ScrollView*) override { add(QStringLiteral("willDrag")); }
    void scrollViewWillEndDraggingWithVelocity(ScrollView*, QPointF velocity) override
    {
        endVelocities << velocity;
    }
    void scrollViewDidEndDraggingWillDecelerate(ScrollView*, bool decelerate) override
    {
        add(decelerate ? QStringLiteral("endDrag(1)") : QStringLiteral("endDrag(0)"));
    }
    void scrollViewWillBeginDecelerating(ScrollView*) override { add(QStringLiteral("willDecel")); }
    void scrollViewDidEndDecelerating(ScrollView*) override { add(QStringLiteral("endDecel")); }
    void scrollViewDidEndScrollingAnimation(ScrollView*) override { add(QStringLiteral("endAnim")); }
    QWidget* viewForZoomingInScrollView(ScrollView*) override { return zoomView; }
    void scrollViewDidZoom(ScrollView*) override
    {
        ++zooms;
        // Folds repeated zooms the way add() folds scrolls, but the word goes straight into
        // events.
        if (events.isEmpty() || events.last() != QLatin1String("zoom"))
            events << QStringLiteral("zoom");
    }
    void scrollViewDidEndZoomingWithViewAtScale(ScrollView*, QWidget*, qreal scale) override
    {
        endZoomScale = scale;
        add(QStringLiteral("endZoom"));
    }
};

// The window's size and the list's frame; the pager takes only its height.
constexpr QSize kScreen(375, 667);

} // namespace

class tst_ScrollView : public QObject
{
    Q_OBJECT

private:
    // init recreates all three before each test function, so no state carries over between tests.
    std::unique_ptr<TestClock> clock;
    std::unique_ptr<Recorder> recorder;
    std::unique_ptr<QWidget> window;

    // The content is exactly as wide as the frame, so the list scrolls only vertically. The
    // default height of 2000 gives a largest offset of 2000 - 667 = 1333.
    ScrollView* makeList(int contentHeight = 2000)
    {
        auto* view = new ScrollView(QRectF(0, 0, kScreen.width(), kScreen.height()), window.get());
        view->setContentSize(QSizeF(kScreen.width(), contentHeight));
        view->setDelegate(recorder.get());
        return view;
    }
    // The content is 20 points shorter than the frame, so the pager cannot scroll vertically. With
    // 375-point pages and 10 pages, the last page rests at offset 3375.
    ScrollView* makePager(int pageWidth, int pages)
    {
        auto* view = new ScrollView(QRectF(0, 0, pageWidth, kScreen.height()), window.get());
        view->setContentSize(QSizeF(double(pageWidth) * pages, kScreen.height() - 20));
        view->setPagingEnabled(true);
        view->setDelegate(recorder.get());
        return view;
    }
    // Runs the clock until every motion has ended (bounded).
    void settle(double seconds = 5.0) { clock->advance(seconds); }

private slots:
    void init()
    {
        clock = std::make_unique<TestClock>();
        recorder = std::make_unique<Recorder>();
        window = std::make_unique<QWidget>();
        window->resize(kScreen);
    }
    // The window goes first, so its child views, which were given the recorder as delegate, are
    // deleted before the recorder is.
    void cleanup()
    {
        window.reset();
        recorder.reset();
        clock.reset();
    }

    // Drags ending at rest and with speed, from the direct calls.
    void dragEventOrder_data()
    {
        QTest::addColumn<double>("velocity");
        QTest::addColumn<QString>("expected");
        QTest::newRow("at rest") << 0.0 << "willDrag scroll endDrag(0)";
        QTest::newRow("fling") << -1000.0 << "willDrag scroll endDrag(1) willDecel scroll endDecel";
    }
    void dragEventOrder()
    {
        QFETCH(double, velocity);
        QFETCH(QString, expected);
        ScrollView* view = makeList();
        // Starting mid-content keeps both the drag and the fling clear of the edges.
        view->setContentOffset(QPointF(0, 300));
        recorder->clear();
        view->beginDrag();
        QVERIFY(view->isDragging() && view->isTracking());
        // A drag of -50 raises the offset by 50: a finger moving up carries the content towards
        // larger offsets.
        view->dragBy(QPointF(0, -50));
        QCOMPARE(view->contentOffset(), QPointF(0, 350));
        view->endDrag(QPointF(0, velocity));
        QVERIFY(!view->isDragging());
        // Only a release with speed starts a deceleration; a release at rest reports endDrag(0)
        // and no motion follows.
        QCOMPARE(view->isDecelerating(), velocity != 0);
        settle();
        QCOMPARE(recorder->joined(), expected);
        QVERIFY(!view->isDecelerating());
        // The delegate hears the content's velocity: content moving towards larger offsets.
        QCOMPARE(recorder->endVelocities, QList<QPointF>{QPointF(0, -velocity)});
    }

    // A fling at v0 travels v0/1000 * d/(1-d) points and rests once less than half a point is left.
    void decelerationDistance_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("distance");
        // With 1000 pt/s and d = 0.998 the distance is 1 * 0.998 / 0.002 = 499 points; the fast
        // rate of 0.99 gives 0.99 / 0.01 = 99.
        QTest::newRow("normal") << ScrollView::kDecelerationRateNormal << 499.0;
        QTest::newRow("fast") << ScrollView::kDecelerationRateFast << 99.0;
    }
    void decelerationDistance()
    {
        QFETCH(double, rate);
        QFETCH(double, distance);
        // A content height of 5000 leaves room beyond 1000 + 499, so the edge never cuts the fling
        // short.
        ScrollView* view = makeList(5000);
        view->setDecelerationRate(rate);
        view->setContentOffset(QPointF(0, 1000));
        view->beginDrag();
        // -1000 is the finger's velocity; the content moves towards larger offsets, as the checks
        // below expect.
        view->endDrag(QPointF(0, -1000));
        // After a second at the normal rate 0.998^1000 = 13.5 % of the way is left.
        clock->advance(0.1);
        // After 0.1 s the content must be moving but not yet at its rest.
        QVERIFY(view->contentOffset().y() > 1000 && view->contentOffset().y() < 1000 + distance);
        QVERIFY(view->isDecelerating());
        settle(10);
        QCOMPARE(std::round(view->contentOffset().y() - 1000), distance);
        QCOMPARE(recorder->events.last(), QStringLiteral("endDecel"));
    }

    void programmaticScroll()
    {
        ScrollView* view = makeList();
        view->setContentOffset(QPointF(0, 100));
        QCOMPARE(recorder->joined(), QStringLiteral("scroll"));
        view->setContentOffset(QPointF(0, 100));
        QCOMPARE(recorder->scrolls, 1); // no change, no event
        // Past the edges is kept as given.
        view->setContentOffset(QPointF(0, -40));
        QCOMPARE(view->contentOffset(), QPointF(0, -40));
        recorder->clear();

        // The animation runs from -40 to 500. After 0.15 s it must lie between 100 and 400, and
        // after 0.35 s in total it must be exactly at 500 with endAnim, so it finishes within that
        // time.
        view->setContentOffsetAnimated(QPointF(0, 500), true);
        QVERIFY(view->isScrollAnimating());
        QCOMPARE(view->scrollAnimationTarget(), QPointF(0, 500));
        clock->advance(0.15);
        const double halfway = view->contentOffset().y();
        QVERIFY2(halfway > 100 && halfway < 400, qPrintable(QString::number(halfway)));
        QVERIFY(!recorder->events.contains(QStringLiteral("endAnim")));
        clock->advance(0.2);
        QCOMPARE(view->contentOffset(), QPointF(0, 500));
        QCOMPARE(recorder->joined(), QStringLiteral("scroll endAnim"));

        // scrollRectToVisible: the least movement, not animated.
        recorder->clear();
        // The rect spans 1300-1400, below the visible 100-767, so the offset moves just far enough
        // to show its bottom: 1400 - 667 = 733.
        view->scrollRectToVisible(QRectF(0, 1300, 10, 100), false);
        QCOMPARE(view->contentOffset(), QPointF(0, 1400 - kScreen.height()));
        // 900-1000 already lies inside the visible 733-1400, so the offset stays where it is.
        view->scrollRectToVisible(QRectF(0, 900, 10, 100), false);
        QCOMPARE(view->contentOffset(), QPointF(0, 1400 - kScreen.height()));
        // A rect above the view puts its top at the view's top, offset 200. finishScrolling
        // completes the animation at once and still reports endAnim.
        view->scrollRectToVisible(QRectF(0, 200, 10, 100), true);
        view->finishScrolling();
        QCOMPARE(view->contentOffset(), QPointF(0, 200));
        QCOMPARE(recorder->joined(), QStringLiteral("scroll endAnim"));
    }

    // A drag during an animated offset stops it without its end event.
    void dragInterruptsAnimation()
    {
        ScrollView* view = makeList();
        view->setContentOffsetAnimated(QPointF(0, 500), true);
        clock->advance(0.1);
        recorder->clear();
        view->beginDrag();
        QVERIFY(!view->isScrollAnimating());
        // Called with no argument, endDrag releases at rest.
        view->endDrag();
        settle();
        // Even after settling, the interrupted animation must never report its end.
        QVERIFY(!recorder->events.contains(QStringLiteral("endAnim")));
    }

    // Released past an edge the content springs back to it in about 0.4 s, never past it.
    void rubberBandAndSpringBack()
    {
        ScrollView* view = makeList(2000);
        view->beginDrag();
        view->dragBy(QPointF(0, 100)); // pull down at the top
        // 100 points of pull on a 667-point view shows (1 - 1/(100*0.55/667 + 1)) * 667 points.
        const double expected = (1.0 - 1.0 / (100 * 0.55 / 667 + 1)) * 667;
        // The pull shows about 50.8 points: 55 / 667 ≈ 0.0825, 1 / 1.0825 ≈ 0.924, and (1 - 0.924)
        // * 667 ≈ 50.8. The offset is negative because the content is pulled past the top.
        QVERIFY(std::abs(view->contentOffset().y() + expected) < 1e-6);
        // The pull is tracked before banding, so dragging the same 100 points back lands exactly
        // at 0.
        view->dragBy(QPointF(0, -100)); // back: exactly at the top again
        QVERIFY(std::abs(view->contentOffset().y()) < 1e-6);
        view->dragBy(QPointF(0, 100));
        recorder->clear();
        view->endDrag();
        // A release past an edge with no velocity still counts as a deceleration, so the spring
        // back reports endDrag(1) and willDecel.
        QCOMPARE(recorder->joined(), QStringLiteral("endDrag(1) willDecel"));
        double previous = view->contentOffset().y();
        for (int i = 0; i < 24; ++i) { // 0.4 s in frames
            clock->advance(1.0 / 60);
            const double y = view->contentOffset().y();
            // Each frame the offset rises towards 0 and never goes above it: the spring does not
            // overshoot the edge.
            QVERIFY2(y >= previous - 1e-9 && y <= 0, "moves monotonically to the edge");
            previous = y;
        }
        QCOMPARE(view->contentOffset(), QPointF(0, 0));
        QCOMPARE(recorder->joined(), QStringLiteral("endDrag(1) willDecel scroll endDecel"));

        // Bounces off: the edge holds.
        view->setBounces(false);
        view->beginDrag();
        view->dragBy(QPointF(0, 100));
        QCOMPARE(view->contentOffset(), QPointF(0, 0));
        view->endDrag();
    }

    void pagingRestPositions_data()
    {
        QTest::addColumn<int>("pageWidth");
        QTest::addColumn<int>("startPage");
        QTest::addColumn<double>("drag");
        QTest::addColumn<double>("velocity");
        QTest::addColumn<int>("restPage");
        // Start page 2 is offset 750 and a negative drag raises the offset. Half a page is 187.5,
        // so a drag of -100 falls back and -200 turns the page. A velocity whose sign is opposite
        // to the drag's is a fling back.
        QTest::newRow("short drag, no fling: back") << 375 << 2 << -100.0 << 0.0 << 2;
        QTest::newRow("past half: next") << 375 << 2 << -200.0 << 0.0 << 3;
        QTest::newRow("short fling: next") << 375 << 2 << -30.0 << -600.0 << 3;
        QTest::newRow("fling back") << 375 << 2 << 30.0 << 600.0 << 1;
        // The release lies past half a page forwards, but the backward fling keeps the pager on
        // its start page.
        QTest::newRow("fling against the drag") << 375 << 2 << -200.0 << 600.0 << 2;
        // A -700 drag with a fast fling would cross several pages, yet the pager rests at most one
        // page from where the drag began.
        QTest::newRow("long fast drag: one page") << 375 << 2 << -700.0 << -3000.0 << 3;
        // Page 0 pulled past the leading edge, and page 9 (offset 3375) pulled past the trailing
        // edge, each rest on their own page.
        QTest::newRow("first page pulled right") << 375 << 0 << 100.0 << 600.0 << 0;
        QTest::newRow("last page pulled left") << 375 << 9 << -150.0 << -600.0 << 9;
        // 383-wide pages start at 4 * 383 = 1532. Half a page is 191.5, so a drag of -200 turns
        // the page and 150 falls back.
        QTest::newRow("wide pager: next") << 383 << 4 << -200.0 << 0.0 << 5;
        QTest::newRow("wide pager: fling") << 383 << 4 << -20.0 << -900.0 << 5;
        QTest::newRow("wide pager: back") << 383 << 4 << 150.0 << 0.0 << 4;
    }
    void pagingRestPositions()
    {
        QFETCH(int, pageWidth);
        QFETCH(int, startPage);
        QFETCH(double, drag);
        QFETCH(double, velocity);
        QFETCH(int, restPage);
        ScrollView* view = makePager(pageWidth, 10);
        view->setContentOffset(QPointF(double(pageWidth) * startPage, 0));
        recorder->clear();
        view->beginDrag();
        view->dragBy(QPointF(drag, 0));
        view->endDrag(QPointF(velocity, 0));
        settle();
        // The rest must be an exact multiple of the page width.
        QCOMPARE(view->contentOffset(), QPointF(double(pageWidth) * restPage, 0));
        QCOMPARE(recorder->events.first(), QStringLiteral("willDrag"));
        QCOMPARE(recorder->events.last(), QStringLiteral("endDecel"));
    }

    // The pager's page is its own frame width: a pager 383 wide on a 375 screen pages by 383.
    void wideScreenPagerPagesByItsWidth()
    {
        // Three 383-point pages put the last page at offset 766, which End has to reach.
        ScrollView* view = makePager(383, 3);
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Right);
        settle();
        QCOMPARE(view->contentOffset(), QPointF(383, 0));
        QTest::keyClick(view, Qt::Key_End);
        settle();
        QCOMPARE(view->contentOffset(), QPointF(766, 0));
    }

    // Keys are drags that end at once: the same events as a drag that ends with a motion.
    void keys_data()
    {
        QTest::addColumn<bool>("pager");
        QTest::addColumn<QPointF>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<QPointF>("rest");
        QTest::addColumn<QString>("expected");
        // No "scroll" comes before endDrag, because a key's drag moves nothing itself; all the
        // movement comes from the motion after release.
        const QString moved = QStringLiteral("willDrag endDrag(1) willDecel scroll endDecel");
        QTest::newRow("pager right") << true << QPointF(375, 0) << int(Qt::Key_Right) << QPointF(750, 0)
                                     << moved;
        QTest::newRow("pager left") << true << QPointF(375, 0) << int(Qt::Key_Left) << QPointF(0, 0) << moved;
        QTest::newRow("pager page down")
            << true << QPointF(0, 0) << int(Qt::Key_PageDown) << QPointF(375, 0) << moved;
        QTest::newRow("pager home") << true << QPointF(1500, 0) << int(Qt::Key_Home) << QPointF(0, 0)
                                    << moved;
        QTest::newRow("pager end") << true << QPointF(0, 0) << int(Qt::Key_End) << QPointF(3375, 0) << moved;
        // At the last page Right is a drag that ends there, as "let go beyond the last page" wants.
        QTest::newRow("pager right at the end")
            << true << QPointF(3375, 0) << int(Qt::Key_Right) << QPointF(3375, 0) << "willDrag endDrag(0)";
        // Page Down moves one frame height less one line step: 667 - kKeyLineStep.
        QTest::newRow("list page down") << false << QPointF(0, 0) << int(Qt::Key_PageDown)
                                        << QPointF(0, 667 - ScrollView::kKeyLineStep) << moved;
        // End goes to the largest offset, 2000 - 667 = 1333.
        QTest::newRow("list end") << false << QPointF(0, 0) << int(Qt::Key_End) << QPointF(0, 2000 - 667)
                                  << moved;
        QTest::newRow("list home") << false << QPointF(0, 500) << int(Qt::Key_Home) << QPointF(0, 0) << moved;
        QTest::newRow("list down") << false << QPointF(0, 0) << int(Qt::Key_Down)
                                   << QPointF(0, ScrollView::kKeyLineStep) << moved;
    }
    void keys()
    {
        QFETCH(bool, pager);
        QFETCH(QPointF, start);
        QFETCH(int, key);
        QFETCH(QPointF, rest);
        QFETCH(QString, expected);
        ScrollView* view = pager ? makePager(375, 10) : makeList();
        view->setContentOffset(start);
        recorder->clear();
        QTest::keyClick(view, Qt::Key(key));
        settle();
        QCOMPARE(view->contentOffset(), rest);
        QCOMPARE(recorder->joined(), expected);
    }

    // A key on an axis the view does not scroll goes on to the parent.
    void keysOnAnAxisThatDoesNotScrollPassOn()
    {
        // The list's content is exactly as wide as its frame, so Left has nowhere to go.
        ScrollView* view = makeList();
        QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &left);
        // The event is left unaccepted so the parent can take it, and no delegate call is made.
        QVERIFY(!left.isAccepted());
        QVERIFY(recorder->events.isEmpty());
    }
};

// QTEST_MAIN is used, not the GUI-less form, because these tests create widgets and send them key
// events.
QTEST_MAIN(tst_ScrollView)
#include "tst_scrollview.moc"
