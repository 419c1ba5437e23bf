// Scroll view: delegate events in the platform's order for every kind of input, paging rest
// positions, rubber band and spring back, zoom, nesting, and bad numbers. All motion runs on the
// test clock.
#include "platform/view/ScrollInputRouter.h"
#include "platform/view/ScrollView.h"
#include "platform/view/ScrollViewDelegate.h"

#include "TestClock.h"

#include <QPushButton>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace {

// Records the delegate calls as short words; didScroll runs are collapsed into one "scroll".
class Recorder : public ScrollViewDelegate
{
public:
    QStringList events;
    QList<QPointF> endVelocities;
    QList<QPointF> endDragOffsets;
    // Whether each ended drag was a nested view's pan handed on (heard at its end).
    QList<bool> endDragNested;
    QWidget* zoomView = nullptr;
    int scrolls = 0;
    int zooms = 0;
    qreal endZoomScale = 0;

    void add(const QString& e)
    {
        if (e == QLatin1String("scroll") && !events.isEmpty() && events.last() == e)
            return;
        events << e;
    }
    QString joined() const { return events.join(QLatin1Char(' ')); }
    void clear()
    {
        events.clear();
        endVelocities.clear();
        endDragOffsets.clear();
        endDragNested.clear();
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
    void scrollViewDidEndDraggingWillDecelerate(ScrollView* view, bool decelerate) override
    {
        endDragOffsets << view->contentOffset();
        endDragNested << view->carriesNestedPan();
        add(decelerate ? QStringLiteral("endDrag(1)") : QStringLiteral("endDrag(0)"));
    }
    void scrollViewWillBeginDecelerating(ScrollView*) override { add(QStringLiteral("willDecel")); }
    void scrollViewDidEndDecelerating(ScrollView*) override { add(QStringLiteral("endDecel")); }
    void scrollViewDidEndScrollingAnimation(ScrollView*) override { add(QStringLiteral("endAnim")); }
    QWidget* viewForZoomingInScrollView(ScrollView*) override { return zoomView; }
    void scrollViewDidZoom(ScrollView*) override
    {
        ++zooms;
        if (events.isEmpty() || events.last() != QLatin1String("zoom"))
            events << QStringLiteral("zoom");
    }
    void scrollViewDidEndZoomingWithViewAtScale(ScrollView*, QWidget*, qreal scale) override
    {
        endZoomScale = scale;
        add(QStringLiteral("endZoom"));
    }
};

constexpr QSize kScreen(375, 667);

// When the mouse events of a drag are handled, against when they happened.
enum class Handling { AtTheirTime, MovesInOneLateBurst, ReleaseHandledLate };

} // namespace

class tst_ScrollView : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestClock> clock;
    std::unique_ptr<Recorder> recorder;
    std::unique_ptr<QWidget> window;

    ScrollView* makeList(int contentHeight = 2000)
    {
        auto* view = new ScrollView(QRectF(0, 0, kScreen.width(), kScreen.height()), window.get());
        view->setContentSize(QSizeF(kScreen.width(), contentHeight));
        view->setDelegate(recorder.get());
        return view;
    }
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

    // The next QTest mouse event carries the window system's timestamp `ms` (QTest adds its delay of
    // one millisecond to the last one). Stamps are counted from a nonzero origin, as a window
    // system's clock is.
    static void stampNextMouseEvent(qint64 ms) { QTest::lastMouseTimestamp = int(1000 + ms) - 1; }
    qint64 clockMs() const { return clock->nowMs() - clockOrigin; }
    qint64 clockOrigin = 0;

private slots:
    void init()
    {
        clock = std::make_unique<TestClock>();
        clockOrigin = clock->nowMs();
        recorder = std::make_unique<Recorder>();
        window = std::make_unique<QWidget>();
        window->resize(kScreen);
    }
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
        view->setContentOffset(QPointF(0, 300));
        recorder->clear();
        view->beginDrag();
        QVERIFY(view->isDragging() && view->isTracking());
        view->dragBy(QPointF(0, -50));
        QCOMPARE(view->contentOffset(), QPointF(0, 350));
        view->endDrag(QPointF(0, velocity));
        QVERIFY(!view->isDragging());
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
        QTest::newRow("normal") << ScrollView::kDecelerationRateNormal << 499.0;
        QTest::newRow("fast") << ScrollView::kDecelerationRateFast << 99.0;
        // Rates outside the platform's two move as the nearer one: a list set to 0.5 (or a picture
        // set to 0.2) is not stopped dead by a flick.
        QTest::newRow("0.5 moves as fast") << 0.5 << 99.0;
        QTest::newRow("0.2 moves as fast") << 0.2 << 99.0;
        QTest::newRow("0.9999 moves as normal") << 0.9999 << 499.0;
    }
    void decelerationDistance()
    {
        QFETCH(double, rate);
        QFETCH(double, distance);
        ScrollView* view = makeList(5000);
        view->setDecelerationRate(rate);
        // The rate reads back as it was set.
        QCOMPARE(view->decelerationRate(), rate);
        view->setContentOffset(QPointF(0, 1000));
        view->beginDrag();
        view->endDrag(QPointF(0, -1000));
        // After a second at the normal rate 0.998^1000 = 13.5 % of the way is left.
        clock->advance(0.1);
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
        view->scrollRectToVisible(QRectF(0, 1300, 10, 100), false);
        QCOMPARE(view->contentOffset(), QPointF(0, 1400 - kScreen.height()));
        view->scrollRectToVisible(QRectF(0, 900, 10, 100), false);
        QCOMPARE(view->contentOffset(), QPointF(0, 1400 - kScreen.height()));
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
        view->endDrag();
        settle();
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
        QVERIFY(std::abs(view->contentOffset().y() + expected) < 1e-6);
        view->dragBy(QPointF(0, -100)); // back: exactly at the top again
        QVERIFY(std::abs(view->contentOffset().y()) < 1e-6);
        view->dragBy(QPointF(0, 100));
        recorder->clear();
        view->endDrag();
        QCOMPARE(recorder->joined(), QStringLiteral("endDrag(1) willDecel"));
        double previous = view->contentOffset().y();
        for (int i = 0; i < 24; ++i) { // 0.4 s in frames
            clock->advance(1.0 / 60);
            const double y = view->contentOffset().y();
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

    // The edge a spring-back heads for moves under it. Content added beyond the offset (the next page
    // of a list) takes the offset in: it stays where it is, and so do the rows in view. An edge that
    // moves but leaves the offset outside (an inset a pull-to-refresh header sets, content taken
    // away) is followed.
    void edgeMovesWhileSpringingBack_data()
    {
        QTest::addColumn<double>("pull");
        QTest::addColumn<QString>("change");
        QTest::addColumn<double>("restsAt"); // NaN: where the offset was when the edge moved
        const double where = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("content added below the bottom") << -100.0 << "content 4000" << where;
        QTest::newRow("a little content added below") << -100.0 << "content 2010" << 1343.0;
        QTest::newRow("content taken away") << -100.0 << "content 1500" << 833.0;
        QTest::newRow("inset above the top") << 300.0 << "inset 60" << -60.0;
    }
    void edgeMovesWhileSpringingBack()
    {
        QFETCH(double, pull);
        QFETCH(QString, change);
        QFETCH(double, restsAt);
        ScrollView* view = makeList(2000);
        const double bottom = 2000 - kScreen.height();
        view->setContentOffset(QPointF(0, pull < 0 ? bottom : 0));
        view->beginDrag();
        view->dragBy(QPointF(0, pull));
        view->endDrag();
        clock->advance(1.0 / 60);
        const double when = view->contentOffset().y();
        QVERIFY(pull < 0 ? when > bottom : when < 0);
        const double amount = change.section(u' ', 1).toDouble();
        if (change.startsWith(QLatin1String("content")))
            view->setContentSize(QSizeF(kScreen.width(), amount));
        else
            view->setContentInset(QMarginsF(0, amount, 0, 0));
        settle();
        QCOMPARE(view->contentOffset().y(), std::isnan(restsAt) ? when : restsAt);
        QVERIFY(!view->isDecelerating());
        QCOMPARE(recorder->events.last(), QStringLiteral("endDecel"));
    }

    void pagingRestPositions_data()
    {
        QTest::addColumn<int>("pageWidth");
        QTest::addColumn<int>("startPage");
        QTest::addColumn<double>("drag");
        QTest::addColumn<double>("velocity");
        QTest::addColumn<int>("restPage");
        QTest::newRow("short drag, no fling: back") << 375 << 2 << -100.0 << 0.0 << 2;
        QTest::newRow("past half: next") << 375 << 2 << -200.0 << 0.0 << 3;
        QTest::newRow("short fling: next") << 375 << 2 << -30.0 << -600.0 << 3;
        QTest::newRow("fling back") << 375 << 2 << 30.0 << 600.0 << 1;
        QTest::newRow("fling against the drag") << 375 << 2 << -200.0 << 600.0 << 2;
        QTest::newRow("long fast drag: one page") << 375 << 2 << -700.0 << -3000.0 << 3;
        QTest::newRow("first page pulled right") << 375 << 0 << 100.0 << 600.0 << 0;
        QTest::newRow("last page pulled left") << 375 << 9 << -150.0 << -600.0 << 9;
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
        QCOMPARE(view->contentOffset(), QPointF(double(pageWidth) * restPage, 0));
        QCOMPARE(recorder->events.first(), QStringLiteral("willDrag"));
        QCOMPARE(recorder->events.last(), QStringLiteral("endDecel"));
    }

    // The pager's page is its own frame width: a pager 383 wide on a 375 screen pages by 383.
    void wideScreenPagerPagesByItsWidth()
    {
        ScrollView* view = makePager(383, 3);
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Right);
        settle();
        QCOMPARE(view->contentOffset(), QPointF(383, 0));
        QTest::keyClick(view, Qt::Key_End);
        settle();
        QCOMPARE(view->contentOffset(), QPointF(766, 0));
    }

    // On a list a key is a drag that ends at once: the same events as a drag that ends with a motion.
    // On a pager a key turns pages by an animation, never a drag, so a drag rule ("let go on or past
    // the last page") cannot mistake it; only a key that pushes past an edge is a drag, released past
    // that edge, springing back.
    void keys_data()
    {
        QTest::addColumn<bool>("pager");
        QTest::addColumn<QPointF>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<QPointF>("rest");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<double>("releasedAt");
        const QString moved = QStringLiteral("willDrag endDrag(1) willDecel scroll endDecel");
        const QString animated = QStringLiteral("scroll endAnim");
        const QString pulled = QStringLiteral("willDrag scroll endDrag(1) willDecel scroll endDecel");
        QTest::newRow("pager right") << true << QPointF(375, 0) << int(Qt::Key_Right) << QPointF(750, 0)
                                     << animated << 0.0;
        QTest::newRow("pager left") << true << QPointF(375, 0) << int(Qt::Key_Left) << QPointF(0, 0)
                                    << animated << 0.0;
        QTest::newRow("pager page down")
            << true << QPointF(0, 0) << int(Qt::Key_PageDown) << QPointF(375, 0) << animated << 0.0;
        QTest::newRow("pager home") << true << QPointF(1500, 0) << int(Qt::Key_Home) << QPointF(0, 0)
                                    << animated << 0.0;
        QTest::newRow("pager end") << true << QPointF(0, 0) << int(Qt::Key_End) << QPointF(3375, 0)
                                   << animated << 0.0;
        // Back from the last page is a page turn like any other.
        QTest::newRow("pager left on the last page")
            << true << QPointF(3375, 0) << int(Qt::Key_Left) << QPointF(3000, 0) << animated << 0.0;
        QTest::newRow("pager home on the last page")
            << true << QPointF(3375, 0) << int(Qt::Key_Home) << QPointF(0, 0) << animated << 0.0;
        QTest::newRow("pager page up on the last page")
            << true << QPointF(3375, 0) << int(Qt::Key_PageUp) << QPointF(3000, 0) << animated << 0.0;
        // On, not past, the last page: the key pushes past the end as a drag let go there would.
        QTest::newRow("pager right at the end")
            << true << QPointF(3375, 0) << int(Qt::Key_Right) << QPointF(3375, 0) << pulled << 1.0;
        QTest::newRow("pager end at the end")
            << true << QPointF(3375, 0) << int(Qt::Key_End) << QPointF(3375, 0) << pulled << 1.0;
        QTest::newRow("pager page down at the end")
            << true << QPointF(3375, 0) << int(Qt::Key_PageDown) << QPointF(3375, 0) << pulled << 1.0;
        QTest::newRow("pager left at the start")
            << true << QPointF(0, 0) << int(Qt::Key_Left) << QPointF(0, 0) << pulled << -1.0;
        QTest::newRow("list page down") << false << QPointF(0, 0) << int(Qt::Key_PageDown)
                                        << QPointF(0, 667 - ScrollView::kKeyLineStep) << moved << 0.0;
        QTest::newRow("list end") << false << QPointF(0, 0) << int(Qt::Key_End) << QPointF(0, 2000 - 667)
                                  << moved << 0.0;
        QTest::newRow("list home") << false << QPointF(0, 500) << int(Qt::Key_Home) << QPointF(0, 0) << moved
                                   << 0.0;
        QTest::newRow("list down") << false << QPointF(0, 0) << int(Qt::Key_Down)
                                   << QPointF(0, ScrollView::kKeyLineStep) << moved << 0.0;
    }
    void keys()
    {
        QFETCH(bool, pager);
        QFETCH(QPointF, start);
        QFETCH(int, key);
        QFETCH(QPointF, rest);
        QFETCH(QString, expected);
        QFETCH(double, releasedAt);
        ScrollView* view = pager ? makePager(375, 10) : makeList();
        view->setContentOffset(start);
        recorder->clear();
        QTest::keyClick(view, Qt::Key(key));
        settle();
        QCOMPARE(view->contentOffset(), rest);
        QCOMPARE(recorder->joined(), expected);
        // Where the pushing key let go: past the edge it pushed.
        if (releasedAt > 0)
            QVERIFY(recorder->endDragOffsets.value(0).x() > view->maximumContentOffset().x());
        else if (releasedAt < 0)
            QVERIFY(recorder->endDragOffsets.value(0).x() < view->minimumContentOffset().x());
    }

    // A key while the pager is still turning counts from the page it is heading for, and a pager
    // that changes size while turning (a rotation) rests on a whole page of its new size.
    void pagerMotionEndsOnAWholePage_data()
    {
        QTest::addColumn<QString>("during");
        QTest::addColumn<QString>("interruption");
        QTest::addColumn<QPointF>("rest");
        QTest::newRow("key during a key's turn") << "key"
                                                 << "key" << QPointF(1125, 0);
        QTest::newRow("key during a drag's turn") << "drag"
                                                  << "key" << QPointF(1125, 0);
        QTest::newRow("rotation during a key's turn") << "key"
                                                      << "rotate" << QPointF(2 * 667, 0);
        QTest::newRow("rotation during a drag's turn") << "drag"
                                                       << "rotate" << QPointF(2 * 667, 0);
    }
    void pagerMotionEndsOnAWholePage()
    {
        QFETCH(QString, during);
        QFETCH(QString, interruption);
        QFETCH(QPointF, rest);
        ScrollView* view = makePager(375, 10);
        view->setContentOffset(QPointF(375, 0));
        if (during == QLatin1String("key")) {
            QTest::keyClick(view, Qt::Key_Right);
        } else {
            view->beginDrag();
            view->dragBy(QPointF(-250, 0));
            view->endDrag();
        }
        clock->advance(0.1);
        const double now = view->contentOffset().x();
        QVERIFY2(now > 375 && now < 750, qPrintable(QString::number(now)));
        if (interruption == QLatin1String("key")) {
            QTest::keyClick(view, Qt::Key_Right);
        } else {
            View::setFrame(view, QRectF(0, 0, 667, 375));
            view->setContentSize(QSizeF(667 * 10, 355));
            // The screen puts the offset where it thinks the page is; the turn still ends on a page.
            view->setContentOffset(QPointF(667, 0));
        }
        settle();
        QCOMPARE(view->contentOffset(), rest);
        QVERIFY(!view->isDecelerating());
        QVERIFY(!view->isScrollAnimating());
    }

    // A held key on a pager: its repeats come faster than a turn takes (and a busy window hands over
    // several at once). Each repeat that finds the pager at rest turns one page at once, ending on the
    // next frame; the repeats that arrive before then are dropped; at the edge a held key stops, and
    // only a new press pushes past.
    void heldKeyOnAPager_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QPointF>("start");
        QTest::addColumn<double>("step");
        QTest::newRow("right") << int(Qt::Key_Right) << QPointF(0, 0) << 375.0;
        QTest::newRow("left") << int(Qt::Key_Left) << QPointF(3375, 0) << -375.0;
        QTest::newRow("page down") << int(Qt::Key_PageDown) << QPointF(0, 0) << 375.0;
    }
    void heldKeyOnAPager()
    {
        QFETCH(int, key);
        QFETCH(QPointF, start);
        QFETCH(double, step);
        ScrollView* view = makePager(375, 10);
        view->setContentOffset(start);
        const auto repeat = [view, key] {
            QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
            QCoreApplication::sendEvent(view, &event);
            return event.isAccepted();
        };
        const double frame = 1.0 / 60;
        // The first press turns by its animation; repeats during it change nothing.
        recorder->clear();
        QTest::keyPress(view, Qt::Key(key));
        clock->advance(0.1);
        QVERIFY(repeat());
        QVERIFY(repeat());
        settle();
        QCOMPARE(view->contentOffset(), start + QPointF(step, 0));
        QCOMPARE(recorder->joined(), QStringLiteral("scroll endAnim"));
        // Then every repeat that finds it at rest turns one page at once; the queued ones go.
        for (int page = 2; page < 10; ++page) {
            recorder->clear();
            for (int queued = 0; queued < 3; ++queued)
                QVERIFY(repeat());
            QCOMPARE(view->contentOffset(), start + QPointF(page * step, 0));
            QCOMPARE(recorder->joined(), QStringLiteral("scroll"));
            clock->advance(frame);
            QCOMPARE(recorder->joined(), QStringLiteral("scroll endAnim"));
            QVERIFY(!view->isScrollAnimating());
        }
        // Held at the last page it stays, without pushing past the edge.
        recorder->clear();
        QVERIFY(repeat());
        settle();
        QCOMPARE(view->contentOffset(), start + QPointF(9 * step, 0));
        QCOMPARE(recorder->joined(), QString());
        // A new press does push past it, as a drag let go there would.
        QTest::keyRelease(view, Qt::Key(key));
        QTest::keyClick(view, Qt::Key(key));
        settle();
        QCOMPARE(recorder->joined(), QStringLiteral("willDrag scroll endDrag(1) willDecel scroll endDecel"));
    }

    // A key on an axis the view does not scroll goes on to the parent.
    void keysOnAnAxisThatDoesNotScrollPassOn()
    {
        ScrollView* view = makeList();
        QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &left);
        QVERIFY(!left.isAccepted());
        QVERIFY(recorder->events.isEmpty());
    }

    // Mouse: press, moves and release are a drag with the pointer's velocity (from the Clock), also
    // when the press lands on a subview; the subview hears its release outside itself.
    void mouseDrag_data()
    {
        QTest::addColumn<bool>("onSubview");
        QTest::newRow("on the scroll view") << false;
        QTest::newRow("on a button inside") << true;
    }
    void mouseDrag()
    {
        QFETCH(bool, onSubview);
        ScrollView* view = makeList();
        auto* button = new QPushButton(QStringLiteral("row"), view->contentView());
        button->setGeometry(0, 0, 375, 300);
        int clicks = 0;
        connect(button, &QPushButton::clicked, this, [&] { ++clicks; });
        window->show();
        QWidget* target = onSubview ? static_cast<QWidget*>(button) : view;
        // Positions on the screen (the scroll view's coordinates), given to the widget that took the
        // press in its own coordinates, which move with the content.
        auto at = [&](QPoint p) { return target->mapFrom(view, p); };
        const QPoint press = onSubview ? QPoint(100, 200) : QPoint(100, 500);
        // Content below the button so the press on the scroll view lands on no subview.
        if (!onSubview)
            QCOMPARE(view->childAt(press), view->contentView());

        // Each event stamped when it is handled, as on a machine that keeps up.
        stampNextMouseEvent(clockMs());
        QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, at(press));
        stampNextMouseEvent(clockMs());
        QTest::mouseMove(target, at(press - QPoint(0, 2))); // under the drag distance: nothing
        QVERIFY(recorder->events.isEmpty());
        for (int i = 1; i <= 5; ++i) {
            clock->advance(0.016);
            stampNextMouseEvent(clockMs());
            QTest::mouseMove(target, at(press - QPoint(0, 20 * i)));
        }
        QCOMPARE(view->contentOffset(), QPointF(0, 100));
        QVERIFY(view->isDragging());
        clock->advance(0.016);
        stampNextMouseEvent(clockMs());
        QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, at(press - QPoint(0, 120)));
        QCOMPARE(view->contentOffset(), QPointF(0, 120));
        QCOMPARE(recorder->joined(), QStringLiteral("willDrag scroll endDrag(1) willDecel"));
        // 20 points every 16 ms: 1250 points per second upwards, content towards larger offsets.
        QCOMPARE(recorder->endVelocities.size(), 1);
        QCOMPARE(std::round(recorder->endVelocities.first().y()), 1250.0);
        settle();
        QCOMPARE(recorder->events.last(), QStringLiteral("endDecel"));
        QCOMPARE(clicks, 0);
        QVERIFY(!button->isDown());

        // A click without movement is the button's.
        view->setContentOffset(QPointF());
        recorder->clear();
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
        QCOMPARE(clicks, 1);
        QVERIFY(recorder->events.isEmpty());
    }

    // A flick with a real mouse's timing: the speed at release comes from when the events happened
    // (their timestamps), not from when they were handled, and the list glides on by the distance
    // its deceleration gives; a pointer that rested before the release lets go at rest. The drag is
    // xdotool's 360 points in 10 moves 30 ms apart unless a row says otherwise.
    void flickWithRealEventTiming_data()
    {
        QTest::addColumn<int>("handling");
        QTest::addColumn<double>("rate");
        QTest::addColumn<int>("moves");
        QTest::addColumn<int>("stepMs");
        QTest::addColumn<int>("stepPoints");
        QTest::addColumn<int>("releaseAfterMs"); // from the last move
        QTest::addColumn<double>("velocity");    // the content's, at release
        const auto at = int(Handling::AtTheirTime);
        // The last tenth of a second: from 246 (interpolated at 205 ms) to 360 at 305 ms.
        QTest::newRow("list at 0.5, handled on time") << at << 0.5 << 10 << 30 << 36 << 5 << 1140.0;
        QTest::newRow("moves handled in one burst after a slow frame")
            << int(Handling::MovesInOneLateBurst) << 0.5 << 10 << 30 << 36 << 5 << 1140.0;
        QTest::newRow("release handled 200 ms after it happened")
            << int(Handling::ReleaseHandledLate) << 0.5 << 10 << 30 << 36 << 5 << 1140.0;
        QTest::newRow("normal rate") << at << ScrollView::kDecelerationRateNormal << 10 << 30 << 36 << 5
                                     << 1140.0;
        // A 125 Hz mouse: 10 points every 8 ms.
        QTest::newRow("125 Hz mouse")
            << at << ScrollView::kDecelerationRateNormal << 30 << 8 << 10 << 2 << 1225.0;
        // Half the window without movement: half the speed.
        QTest::newRow("paused 50 ms before release")
            << at << ScrollView::kDecelerationRateNormal << 10 << 30 << 36 << 50 << 600.0;
        QTest::newRow("stopped 150 ms before release")
            << at << ScrollView::kDecelerationRateNormal << 10 << 30 << 36 << 150 << 0.0;
        QTest::newRow("stopped, release handled late")
            << int(Handling::ReleaseHandledLate) << ScrollView::kDecelerationRateNormal << 10 << 30 << 36
            << 150 << 0.0;
    }
    void flickWithRealEventTiming()
    {
        QFETCH(int, handling);
        QFETCH(double, rate);
        QFETCH(int, moves);
        QFETCH(int, stepMs);
        QFETCH(int, stepPoints);
        QFETCH(int, releaseAfterMs);
        QFETCH(double, velocity);
        ScrollView* view = makeList(13000);
        view->setDecelerationRate(rate);
        window->show();
        const QPoint press(180, 600);
        const auto how = Handling(handling);
        // An event that happened at `stampMs` is handled at `handledMs` on the clock (or at once when
        // the clock is already past it).
        auto happen = [&](qint64 stampMs, qint64 handledMs) {
            stampNextMouseEvent(stampMs);
            if (handledMs > clockMs())
                clock->advance(double(handledMs - clockMs()) / 1000.0);
        };
        happen(0, 0);
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, press);
        const qint64 burstAt = 400;
        for (int i = 1; i <= moves; ++i) {
            const qint64 stamp = qint64(i) * stepMs;
            happen(stamp, how == Handling::MovesInOneLateBurst ? burstAt : stamp);
            QTest::mouseMove(view, press - QPoint(0, stepPoints * i));
        }
        const double dragged = double(moves) * stepPoints;
        QCOMPARE(view->contentOffset(), QPointF(0, dragged));
        const qint64 releaseStamp = qint64(moves) * stepMs + releaseAfterMs;
        happen(releaseStamp, how == Handling::ReleaseHandledLate ? releaseStamp + 200 : releaseStamp);
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, press - QPoint(0, int(dragged)));

        QCOMPARE(recorder->endVelocities.size(), 1);
        QVERIFY2(std::abs(recorder->endVelocities.first().y() - velocity) < 0.01,
                 qPrintable(QString::number(recorder->endVelocities.first().y())));
        QCOMPARE(recorder->endVelocities.first().x(), 0.0);
        QCOMPARE(view->isDecelerating(), velocity > 0);
        settle(10);
        // v/1000 * d/(1 - d), d held between the fast and normal rates.
        const double d =
            std::clamp(rate, ScrollView::kDecelerationRateFast, ScrollView::kDecelerationRateNormal);
        const double carried = velocity / 1000.0 * d / (1.0 - d);
        QVERIFY2(std::abs(view->contentOffset().y() - (dragged + carried)) < 0.01,
                 qPrintable(QString::number(view->contentOffset().y())));
        QCOMPARE(recorder->joined(),
                 velocity > 0 ? QStringLiteral("willDrag scroll endDrag(1) willDecel scroll endDecel")
                              : QStringLiteral("willDrag scroll endDrag(0)"));
    }

    // A double click reaches the subview under the pointer; the scroll view does not take it.
    void doubleClickReachesSubviews()
    {
        ScrollView* view = makeList();
        struct Target : QWidget
        {
            int doubleClicks = 0;
            using QWidget::QWidget;
            void mouseDoubleClickEvent(QMouseEvent* e) override
            {
                ++doubleClicks;
                e->accept();
            }
        };
        auto* target = new Target(view->contentView());
        target->setGeometry(0, 0, 200, 200);
        window->show();
        QTest::mouseDClick(target, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
        QCOMPARE(target->doubleClicks, 1);
        QVERIFY(recorder->events.isEmpty());
        // On the scroll view itself the double click is left for the parent.
        QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(300, 600), QPointF(300, 600), Qt::LeftButton,
                        Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &dbl);
        QVERIFY(!dbl.isAccepted());
    }

    // A wheel burst is one drag, ended once the wheel has been idle; on a pager it turns a page.
    void wheelBurst_data()
    {
        QTest::addColumn<bool>("pager");
        QTest::addColumn<int>("notches");
        QTest::addColumn<QPointF>("rest");
        QTest::addColumn<QString>("expected");
        QTest::newRow("list") << false << -3 << QPointF(0, 3 * ScrollInputRouter::wheelNotchDistance())
                              << "willDrag scroll endDrag(0)";
        QTest::newRow("list pulled past the top")
            << false << 2 << QPointF(0, 0) << "willDrag scroll endDrag(1) willDecel scroll endDecel";
        QTest::newRow("pager next") << true << -1 << QPointF(375, 0)
                                    << "willDrag scroll endDrag(1) willDecel scroll endDecel";
        QTest::newRow("pager back") << true << 1 << QPointF(0, 0)
                                    << "willDrag scroll endDrag(1) willDecel scroll endDecel";
    }
    void wheelBurst()
    {
        QFETCH(bool, pager);
        QFETCH(int, notches);
        QFETCH(QPointF, rest);
        QFETCH(QString, expected);
        ScrollView* view = pager ? makePager(375, 10) : makeList();
        if (pager) {
            view->setContentOffset(QPointF(375, 0));
            // "pager next" starts from page 1 too: the burst turns to page 2.
            if (notches < 0)
                rest = QPointF(750, 0);
        }
        recorder->clear();
        window->show();
        for (int i = 0; i < std::abs(notches); ++i) {
            QWheelEvent wheel(QPointF(100, 100), view->mapToGlobal(QPointF(100, 100)), QPoint(),
                              QPoint(0, notches > 0 ? 120 : -120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(view, &wheel);
            QVERIFY(wheel.isAccepted());
            clock->advance(0.05);
        }
        QVERIFY(view->isDragging());
        QVERIFY(!recorder->joined().contains(QStringLiteral("endDrag")));
        clock->advance(ScrollView::kWheelIdleSeconds);
        QVERIFY(!view->isDragging());
        settle();
        QCOMPARE(view->contentOffset(), rest);
        QCOMPARE(recorder->joined(), expected);
    }

    void zoomLimitsAndPinch()
    {
        ScrollView* view = makeList(0);
        view->setContentSize(QSizeF());
        auto* image = new QWidget(view->contentView());
        image->setGeometry(0, 0, 375, 547);
        recorder->zoomView = image;
        view->setMinimumZoomScale(1);
        view->setMaximumZoomScale(5);

        view->setZoomScale(9);
        QCOMPARE(view->zoomScale(), 5.0);
        QCOMPARE(image->size(), QSize(1875, 2735));
        QCOMPARE(view->maximumContentOffset(), QPointF(1875 - 375, 2735 - 667));
        view->setZoomScale(0.2);
        QCOMPARE(view->zoomScale(), 1.0);
        QCOMPARE(image->size(), QSize(375, 547));
        QCOMPARE(view->contentOffset(), QPointF(0, 0));

        // A pinch may pass the maximum while it lasts and settles back on release, about its centre.
        recorder->clear();
        view->beginPinch();
        QVERIFY(view->isZooming());
        view->pinchBy(8, QPointF(100, 100));
        QCOMPARE(view->zoomScale(), 8.0);
        view->endPinch();
        QVERIFY(view->isZoomBouncing());
        settle();
        QCOMPARE(view->zoomScale(), 5.0);
        QVERIFY(!view->isZoomBouncing());
        QCOMPARE(recorder->events.last(), QStringLiteral("endZoom"));
        QCOMPARE(recorder->endZoomScale, 5.0);
        // The point under the pinch's centre stays there: content point (100, 100) at scale 5.
        QCOMPARE(view->contentOffset(), QPointF(400, 400));

        // Animated zoom scale; didZoom on the way, then the end.
        recorder->clear();
        view->setZoomScaleAnimated(1, true);
        clock->advance(0.1);
        QVERIFY(view->zoomScale() > 1 && view->zoomScale() < 5);
        settle();
        QCOMPARE(view->zoomScale(), 1.0);
        QCOMPARE(recorder->events.last(), QStringLiteral("endZoom"));
        QVERIFY(recorder->zooms > 2);
    }

    void zoomToRect_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QPointF>("offset");
        // Half the page around (100, 150): scale 2 centred there, held inside the content.
        QTest::newRow("double tap") << QRectF(100 - 93.75, 150 - 166.75, 187.5, 333.5) << 2.0
                                    << QPointF(12.5, 0);
        QTest::newRow("larger than any page: back to 1") << QRectF(0, 0, 1024, 760) << 1.0 << QPointF(0, 0);
        QTest::newRow("small rect: the maximum")
            << QRectF(300, 500, 10, 10) << 5.0 << QPointF(1337.5, 2191.5);
        QTest::newRow("zero size: the maximum") << QRectF(200, 300, 0, 0) << 5.0 << QPointF(812.5, 1166.5);
        QTest::newRow("negative size: normalised")
            << QRectF(193.75, 316.75, -187.5, -333.5) << 2.0 << QPointF(12.5, 0);
    }
    void zoomToRect()
    {
        QFETCH(QRectF, rect);
        QFETCH(double, scale);
        QFETCH(QPointF, offset);
        ScrollView* view = makeList(0);
        view->setContentSize(QSizeF());
        auto* image = new QWidget(view->contentView());
        image->setGeometry(0, 0, 375, 667);
        recorder->zoomView = image;
        view->setMaximumZoomScale(5);
        recorder->clear();
        view->zoomToRect(rect, true);
        clock->advance(0.15);
        QVERIFY(recorder->zooms > 0);
        settle();
        QCOMPARE(view->zoomScale(), scale);
        QCOMPARE(view->contentOffset(), offset);
        QCOMPARE(recorder->events.last(), QStringLiteral("endZoom"));
    }

    // A zoomed picture in a pager pans first and hands the drag to the pager at its edge; at scale 1
    // the whole drag is the pager's, and the zoom view tells its delegate nothing.
    void nestedPanThenPage()
    {
        ScrollView* pager = makePager(383, 3);
        Recorder inner;
        auto* zoom = new ScrollView(QRectF(383, 0, 375, 667), pager->contentView());
        zoom->setNestedInOuterScrollView(true);
        zoom->setDelegate(&inner);
        auto* image = new QWidget(zoom->contentView());
        image->setGeometry(0, 0, 375, 667);
        inner.zoomView = image;
        zoom->setMaximumZoomScale(5);
        pager->setContentOffset(QPointF(383, 0));
        recorder->clear();

        // Scale 1: straight to the pager.
        zoom->beginDrag();
        zoom->dragBy(QPointF(-250, 0));
        QCOMPARE(pager->contentOffset(), QPointF(633, 0));
        zoom->endDrag();
        settle();
        QCOMPARE(pager->contentOffset(), QPointF(766, 0));
        QVERIFY(inner.events.isEmpty());
        QCOMPARE(recorder->events.first(), QStringLiteral("willDrag"));

        // Zoomed: the picture pans to its right edge first, then the pager moves.
        pager->setContentOffset(QPointF(383, 0));
        zoom->setZoomScale(2);
        zoom->setContentOffset(QPointF(300, 300)); // 75 points from its right edge (max 375)
        recorder->clear();
        inner.clear();
        zoom->beginDrag();
        zoom->dragBy(QPointF(-50, 0));
        QCOMPARE(zoom->contentOffset(), QPointF(350, 300));
        QCOMPARE(pager->contentOffset(), QPointF(383, 0));
        QVERIFY(recorder->events.isEmpty());
        zoom->dragBy(QPointF(-125, 0));
        QCOMPARE(zoom->contentOffset(), QPointF(375, 300));
        QCOMPARE(pager->contentOffset(), QPointF(483, 0));
        // Back: the pager returns first, then the picture pans.
        zoom->dragBy(QPointF(150, 0));
        QCOMPARE(pager->contentOffset(), QPointF(383, 0));
        QCOMPARE(zoom->contentOffset(), QPointF(325, 300));
        zoom->dragBy(QPointF(-300, 0));
        QCOMPARE(zoom->contentOffset(), QPointF(375, 300));
        QCOMPARE(pager->contentOffset(), QPointF(633, 0));
        zoom->endDrag(QPointF(-800, 0));
        settle();
        QCOMPARE(pager->contentOffset(), QPointF(766, 0));
        QCOMPARE(zoom->contentOffset(), QPointF(375, 300));
        QCOMPARE(inner.events.first(), QStringLiteral("willDrag"));
        QVERIFY(inner.events.contains(QStringLiteral("endDrag(0)")));
        QCOMPARE(recorder->events.first(), QStringLiteral("willDrag"));
        QCOMPARE(recorder->events.last(), QStringLiteral("endDecel"));

        // A vertical pan of the zoomed picture stays its own (the pager does not scroll that way).
        recorder->clear();
        zoom->beginDrag();
        zoom->dragBy(QPointF(0, -30));
        zoom->endDrag();
        QCOMPARE(zoom->contentOffset(), QPointF(375, 330));
        QVERIFY(recorder->events.isEmpty());
    }

    // A wheel burst turns exactly one page, as a fling does, whether it lands on the pager or on a
    // picture in it that has nothing to pan (the picture hands the burst on), however many notches it
    // has; Shift and a sideways wheel turn pages too. A pager never moves more than a page for one.
    void wheelBurstTurnsOnePage_data()
    {
        QTest::addColumn<bool>("onPicture");
        QTest::addColumn<int>("notches");
        QTest::addColumn<QPoint>("notch");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<double>("rest");
        const QPoint down(0, -120);
        const QPoint up(0, 120);
        const QPoint left(120, 0);
        const QPoint right(-120, 0);
        for (bool picture : {false, true}) {
            const char* on = picture ? "picture" : "pager";
            QTest::addRow("%s, one notch", on) << picture << 1 << down << 0 << 766.0;
            QTest::addRow("%s, one notch back", on) << picture << 1 << up << 0 << 0.0;
            QTest::addRow("%s, twenty notches", on) << picture << 20 << down << 0 << 766.0;
            QTest::addRow("%s, shift", on) << picture << 1 << down << int(Qt::ShiftModifier) << 766.0;
            QTest::addRow("%s, sideways", on) << picture << 1 << right << 0 << 766.0;
            QTest::addRow("%s, sideways back", on) << picture << 2 << left << 0 << 0.0;
        }
    }
    void wheelBurstTurnsOnePage()
    {
        QFETCH(bool, onPicture);
        QFETCH(int, notches);
        QFETCH(QPoint, notch);
        QFETCH(int, modifiers);
        QFETCH(double, rest);
        ScrollView* pager = makePager(383, 3);
        Recorder inner;
        auto* zoom = new ScrollView(QRectF(383, 0, 375, 667), pager->contentView());
        zoom->setNestedInOuterScrollView(true);
        zoom->setDelegate(&inner);
        auto* image = new QWidget(zoom->contentView());
        image->setGeometry(0, 0, 375, 667);
        inner.zoomView = image;
        zoom->setMaximumZoomScale(5);
        pager->setContentOffset(QPointF(383, 0));
        window->show();
        ScrollView* target = onPicture ? zoom : pager;
        double lowest = 383;
        double highest = 383;
        for (int i = 0; i < notches; ++i) {
            QWheelEvent wheel(QPointF(100, 100), target->mapToGlobal(QPointF(100, 100)), QPoint(), notch,
                              Qt::NoButton, Qt::KeyboardModifiers(modifiers), Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(target, &wheel);
            QVERIFY(wheel.isAccepted());
            clock->advance(0.05);
            lowest = std::min(lowest, pager->contentOffset().x());
            highest = std::max(highest, pager->contentOffset().x());
        }
        settle();
        QCOMPARE(pager->contentOffset(), QPointF(rest, 0));
        QVERIFY(lowest >= 0 && highest <= 766);
        QCOMPARE(zoom->contentOffset(), QPointF(0, 0));
    }

    // The pager tells its own drags from a zoomed picture's pan that passed the picture's edge and
    // was handed on (a screen that leaves on a drag let go past the end must leave the pan alone);
    // a picture with nothing to pan hands on its whole drag, and that one is the pager's own.
    void nestedPanIsToldApart_data()
    {
        QTest::addColumn<QString>("drag");
        QTest::addColumn<bool>("nested");
        QTest::newRow("zoomed picture panned past its edge") << "zoomed" << true;
        QTest::newRow("picture at scale 1") << "unzoomed" << false;
        QTest::newRow("the pager itself") << "pager" << false;
    }
    void nestedPanIsToldApart()
    {
        QFETCH(QString, drag);
        QFETCH(bool, nested);
        ScrollView* pager = makePager(383, 2);
        Recorder inner;
        auto* zoom = new ScrollView(QRectF(383, 0, 375, 667), pager->contentView());
        zoom->setNestedInOuterScrollView(true);
        zoom->setDelegate(&inner);
        auto* image = new QWidget(zoom->contentView());
        image->setGeometry(0, 0, 375, 667);
        inner.zoomView = image;
        zoom->setMaximumZoomScale(5);
        pager->setContentOffset(QPointF(383, 0)); // the last page
        if (drag == QLatin1String("zoomed")) {
            zoom->setZoomScale(2);
            zoom->setContentOffset(QPointF(300, 300));
        }
        recorder->clear();
        ScrollView* dragged = drag == QLatin1String("pager") ? pager : zoom;
        dragged->beginDrag();
        dragged->dragBy(QPointF(-200, 0));
        dragged->endDrag();
        QCOMPARE(recorder->endDragNested, QList<bool>{nested});
        QVERIFY(recorder->endDragOffsets.value(0).x() > 383); // let go past the end
        settle();
        QVERIFY(!pager->carriesNestedPan());
        // The pager's next own drag is its own again.
        recorder->clear();
        pager->beginDrag();
        pager->dragBy(QPointF(-50, 0));
        pager->endDrag();
        QCOMPARE(recorder->endDragNested, QList<bool>{false});
    }

    // Zoomed, the content is the zoom view as drawn, not the page the screen set as content size: a
    // picture shorter than its page, at scale 2, has no band below it to pull into view.
    void zoomedContentIsThePicture_data()
    {
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<QSizeF>("content");
        QTest::addColumn<QPointF>("maximum");
        QTest::newRow("scale 1: the page") << qreal(1) << QSizeF(375, 667) << QPointF(0, 0);
        QTest::newRow("scale 2") << qreal(2) << QSizeF(750, 1094) << QPointF(375, 1094 - 667);
        QTest::newRow("scale 1.1: shorter than the view")
            << qreal(1.1) << QSizeF(412.5, 601.7) << QPointF(37.5, 0);
    }
    void zoomedContentIsThePicture()
    {
        QFETCH(qreal, scale);
        QFETCH(QSizeF, content);
        QFETCH(QPointF, maximum);
        ScrollView* view = makeList(667);
        auto* image = new QWidget(view->contentView());
        image->setGeometry(0, 0, 375, 547);
        recorder->zoomView = image;
        view->setMaximumZoomScale(5);
        view->setZoomScale(scale);
        QCOMPARE(QSizeF(std::round(view->contentSize().width() * 10) / 10,
                        std::round(view->contentSize().height() * 10) / 10),
                 content);
        QCOMPARE(view->maximumContentOffset(), maximum);
        // Dragged as far down as a finger can: it comes back to the picture's lower edge.
        view->beginDrag();
        view->dragBy(QPointF(-1000, -1000));
        view->endDrag();
        settle();
        QCOMPARE(view->contentOffset(), maximum);
    }

    // Indicators show while the content moves, where it is longer than the view, inside the
    // indicator insets; insets that put a bar outside the view (a right inset of the view's width, as
    // a list that wants none sets) or showsVerticalScrollIndicator off hide it.
    void scrollIndicators_data()
    {
        QTest::addColumn<QMarginsF>("insets");
        QTest::addColumn<bool>("shows");
        QTest::addColumn<bool>("visible");
        QTest::newRow("no insets") << QMarginsF() << true << true;
        QTest::newRow("insets") << QMarginsF(10, 20, 30, 40) << true << true;
        QTest::newRow("right inset of the view's width") << QMarginsF(0, 0, 375, 0) << true << false;
        QTest::newRow("turned off") << QMarginsF() << false << false;
    }
    void scrollIndicators()
    {
        QFETCH(QMarginsF, insets);
        QFETCH(bool, shows);
        QFETCH(bool, visible);
        ScrollView* view = makeList();
        view->setScrollIndicatorInsets(insets);
        QCOMPARE(view->scrollIndicatorInsets(), insets);
        view->setShowsVerticalScrollIndicator(shows);
        QVERIFY(view->scrollIndicatorFrame(Qt::Vertical).isEmpty()); // at rest
        view->beginDrag();
        view->dragBy(QPointF(0, -300));
        const QRectF bar = view->scrollIndicatorFrame(Qt::Vertical);
        QVERIFY(view->scrollIndicatorFrame(Qt::Horizontal).isEmpty()); // no wider than the view
        if (visible) {
            QCOMPARE(bar.right(), 375 - insets.right() - 3);
            QVERIFY(bar.top() >= insets.top() + 3);
            QVERIFY(bar.bottom() <= 667 - insets.bottom() - 3);
            QVERIFY(bar.top() > insets.top() + 3); // moved down with the content
        } else {
            QVERIFY(bar.isEmpty());
        }
        view->endDrag();
        settle();
        QVERIFY(view->scrollIndicatorFrame(Qt::Vertical).isEmpty());
    }

    // However the content comes to rest after the finger leaves (a glide, a bounce back from past
    // an end, a wheel turn that pulled it past the end), the indicator is gone once it rests.
    void scrollIndicatorsHideWhenTheMotionEnds_data()
    {
        QTest::addColumn<double>("dragBy");
        QTest::addColumn<double>("velocity");
        QTest::newRow("glide") << -300.0 << -800.0;
        QTest::newRow("bounce back from past the top") << 120.0 << 0.0;
        QTest::newRow("glide into the bottom end") << -1200.0 << -3000.0;
    }
    void scrollIndicatorsHideWhenTheMotionEnds()
    {
        QFETCH(double, dragBy);
        QFETCH(double, velocity);
        ScrollView* view = makeList();
        view->beginDrag();
        view->dragBy(QPointF(0, dragBy));
        QVERIFY(!view->scrollIndicatorFrame(Qt::Vertical).isEmpty());
        view->endDrag(QPointF(0, velocity));
        settle();
        QVERIFY(!view->isDecelerating());
        QVERIFY(view->scrollIndicatorFrame(Qt::Vertical).isEmpty());
    }

    // NaN, infinite, zero and negative numbers: nothing crashes or divides by zero, the view stays
    // usable afterwards.
    void badNumbers()
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        ScrollView* view = makePager(0, 5); // a zero-width pager
        auto* image = new QWidget(view->contentView());
        recorder->zoomView = image;
        view->setContentOffset(QPointF(nan, 0));
        view->setContentOffset(QPointF(0, inf));
        QCOMPARE(view->contentOffset(), QPointF(0, 0));
        view->setContentSize(QSizeF(nan, 10));
        view->setContentSize(QSizeF(-50, -50));
        QCOMPARE(view->contentSize(), QSizeF(0, 0));
        view->setContentInset(QMarginsF(nan, 0, 0, 0));
        QCOMPARE(view->contentInset(), QMarginsF());
        view->setDecelerationRate(nan);
        view->setDecelerationRate(1.5);
        view->setDecelerationRate(0);
        QCOMPARE(view->decelerationRate(), ScrollView::kDecelerationRateNormal);
        view->setMinimumZoomScale(0);
        view->setMaximumZoomScale(-3);
        view->setMaximumZoomScale(nan);
        QCOMPARE(view->minimumZoomScale(), 1.0);
        QCOMPARE(view->maximumZoomScale(), 1.0);
        view->setZoomScale(nan);
        view->setZoomScale(inf);
        view->setZoomScale(0);
        view->zoomToRect(QRectF(0, 0, 0, 0), true);
        view->zoomToRect(QRectF(nan, 0, 10, 10), true);
        view->zoomToRect(QRectF(0, 0, inf, 10), false);
        view->scrollRectToVisible(QRectF(0, 0, nan, inf), true);
        view->beginPinch();
        view->pinchBy(nan, QPointF());
        view->pinchBy(0, QPointF());
        view->pinchBy(-2, QPointF());
        view->pinchBy(2, QPointF(nan, nan));
        view->endPinch();
        QCOMPARE(view->zoomScale(), 1.0);
        view->beginDrag();
        view->dragBy(QPointF(nan, inf));
        view->dragBy(QPointF(-50, 0));
        view->endDrag(QPointF(inf, nan));
        settle();
        QVERIFY(std::isfinite(view->contentOffset().x()) && std::isfinite(view->contentOffset().y()));
        QTest::keyClick(view, Qt::Key_Right);
        QTest::keyClick(view, Qt::Key_End);
        settle();
        QVERIFY(std::isfinite(view->contentOffset().x()));

        // Still usable: a proper size makes it page again.
        view->setFrame(view, QRectF(0, 0, 375, 667));
        view->setContentSize(QSizeF(375 * 5, 600));
        view->setContentOffset(QPointF(0, 0));
        view->beginDrag();
        view->dragBy(QPointF(-200, 0));
        view->endDrag();
        settle();
        QCOMPARE(view->contentOffset(), QPointF(375, 0));
    }

    // A delegate that goes first detaches itself; a view that dies mid-motion leaves nothing behind.
    void lifetimes()
    {
        ScrollView* view = makeList();
        {
            Recorder shortLived;
            view->setDelegate(&shortLived);
        }
        QCOMPARE(view->delegate(), nullptr);
        view->setDelegate(recorder.get());
        view->beginDrag();
        view->dragBy(QPointF(0, -100));
        view->endDrag(QPointF(0, -2000));
        delete view;
        settle(); // no tick touches the dead view
        QVERIFY(recorder->events.last() != QStringLiteral("endDecel"));

        // A delegate may delete the view at the end of a drag.
        struct Closer : Recorder
        {
            void scrollViewDidEndDraggingWillDecelerate(ScrollView* v, bool) override { delete v; }
        } closer;
        ScrollView* other = makeList();
        other->setDelegate(&closer);
        QPointer<ScrollView> guard(other);
        other->beginDrag();
        other->dragBy(QPointF(0, 100));
        other->endDrag(QPointF(0, 500));
        QVERIFY(guard.isNull());
        settle();
    }

    // Subviews past the content's end stay visible; a view above the content moves with it.
    void subviewsOutsideTheContent()
    {
        ScrollView* view = makeList(300);
        auto* header = new QWidget;
        view->addSubviewOutsideContent(header, QRectF(0, -60, 375, 60));
        QCOMPARE(header->parentWidget(), view);
        QCOMPARE(header->geometry(), QRect(0, -60, 375, 60));
        view->setContentOffset(QPointF(0, -60));
        QCOMPARE(header->geometry(), QRect(0, 0, 375, 60));
        QCOMPARE(view->contentView()->geometry(), QRect(0, 60, 375, 667 - 60)); // to the view's bottom
        view->setContentOffset(QPointF(0, 100));
        QVERIFY(view->contentView()->geometry().bottom() >= view->height() - 1);
    }

    void zoomPageLaidOutAgainWhileHidden()
    {
        // A screen covered by another lays its zoom pages out again (the window turned meanwhile):
        // the resize that arrives when the page shows again keeps the frames the screen gave.
        auto* view = new ScrollView(QRectF(0, 0, 667, 375), window.get());
        view->setDelegate(recorder.get());
        auto* image = new QWidget(view->contentView());
        image->setGeometry(0, 0, 667, 375);
        recorder->zoomView = image;
        view->setMaximumZoomScale(5);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        view->setZoomScale(1);
        view->hide();
        view->setZoomScale(1);
        view->setGeometry(0, 0, 375, 667);
        view->setContentSize(QSizeF(375, 667));
        image->setGeometry(0, 0, 375, 547);
        view->show();
        QCOMPARE(view->size(), QSize(375, 667));
        QCOMPARE(image->geometry(), QRect(0, 0, 375, 547));
        // Zooming starts from that frame.
        view->setZoomScale(2);
        QCOMPARE(image->size(), QSize(750, 1094));
        view->setZoomScale(1);
        QCOMPARE(image->geometry(), QRect(0, 0, 375, 547));
    }
};

QTEST_MAIN(tst_ScrollView)
#include "tst_scrollview.moc"
