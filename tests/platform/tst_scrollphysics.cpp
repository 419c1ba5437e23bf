// Scroll motion rules on their own: rubber band, deceleration distance and rest, the spring back to
// an edge, and where a pager rests. Time is handed in as milliseconds, as the Clock would give it.
#include "platform/view/ScrollPhysics.h"

#include <QtTest>

#include <cmath>
#include <limits>

namespace {

constexpr qint64 kFrameMs = 16;

struct Run
{
    double rest = 0;
    qint64 ms = 0;
    double lowest = std::numeric_limits<double>::infinity();
    double highest = -std::numeric_limits<double>::infinity();
};

// Steps a motion frame by frame until it rests (bounded at ten seconds).
Run runToRest(ScrollPhysics::Motion motion, double position, ScrollPhysics::Edges edges, double rate,
              bool bounces = true)
{
    Run run;
    const qint64 start = motion.startMs;
    for (qint64 now = start + kFrameMs; now <= start + 10000; now += kFrameMs) {
        position = ScrollPhysics::step(motion, now, false, position, edges, rate, bounces);
        run.lowest = std::min(run.lowest, position);
        run.highest = std::max(run.highest, position);
        if (!motion.running()) {
            run.ms = now - start;
            break;
        }
    }
    run.rest = position;
    return run;
}

} // namespace

class tst_ScrollPhysics : public QObject
{
    Q_OBJECT

private slots:
    // The published feel: 5 points of pull on a 960-point view show 2.7, 100 show 52; nothing for no
    // pull, a negative one or a view of no length.
    void rubberBand_data()
    {
        QTest::addColumn<double>("pull");
        QTest::addColumn<double>("dimension");
        QTest::addColumn<double>("shown");
        QTest::newRow("5 on 960") << 5.0 << 960.0 << 2.73;
        QTest::newRow("100 on 960") << 100.0 << 960.0 << 52.02;
        QTest::newRow("no pull") << 0.0 << 960.0 << 0.0;
        QTest::newRow("negative pull") << -10.0 << 960.0 << 0.0;
        QTest::newRow("no length") << 50.0 << 0.0 << 0.0;
        QTest::newRow("NaN length") << 50.0 << std::nan("") << 0.0;
    }
    void rubberBand()
    {
        QFETCH(double, pull);
        QFETCH(double, dimension);
        QFETCH(double, shown);
        QVERIFY2(std::abs(ScrollPhysics::rubberBand(pull, dimension) - shown) < 0.05,
                 qPrintable(QString::number(ScrollPhysics::rubberBand(pull, dimension))));
    }

    // A drag that starts on an edge's rubber band picks the pull up where the band shows it.
    void rubberBandPullIsItsInverse_data()
    {
        QTest::addColumn<double>("pull");
        QTest::newRow("small") << 3.0;
        QTest::newRow("a screen") << 667.0;
        QTest::newRow("long") << 3000.0;
    }
    void rubberBandPullIsItsInverse()
    {
        QFETCH(double, pull);
        const double shown = ScrollPhysics::rubberBand(pull, 667);
        QVERIFY(std::abs(ScrollPhysics::rubberBandPull(shown, 667) - pull) < 0.01 * pull);
        const ScrollPhysics::Edges edges{0, 1000};
        QCOMPARE(ScrollPhysics::constrain(1000 + pull, edges, 667, true), 1000 + shown);
        QCOMPARE(ScrollPhysics::constrain(-pull, edges, 667, false), 0.0);
        QVERIFY(std::abs(ScrollPhysics::unconstrain(-shown, edges, 667) + pull) < 0.01 * pull);
        QCOMPARE(ScrollPhysics::unconstrain(400, edges, 667), 400.0);
    }

    // A fling at 1000 pt/s travels about 499 points at the normal rate, 99 at the fast one; it comes to
    // rest there (less than half a point left), moving one way only.
    void decelerationComesToRest_data()
    {
        QTest::addColumn<double>("velocity");
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("distance");
        QTest::newRow("normal") << 1000.0 << 0.998 << 499.0;
        QTest::newRow("fast") << 1000.0 << 0.99 << 99.0;
        QTest::newRow("backwards") << -1000.0 << 0.998 << -499.0;
        QTest::newRow("picture's rate") << 1000.0 << 0.2 << 0.25;
        QTest::newRow("rate out of range") << 1000.0 << 1.0 << 0.0;
    }
    void decelerationComesToRest()
    {
        QFETCH(double, velocity);
        QFETCH(double, rate);
        QFETCH(double, distance);
        QCOMPARE(std::round(ScrollPhysics::decelerationDistance(velocity, rate) * 100) / 100, distance);
        if (std::abs(distance) < ScrollPhysics::kRestDistance)
            return;
        const Run run = runToRest(ScrollPhysics::deceleration(1000, velocity, 0), 1000, {0, 5000}, rate);
        QVERIFY(run.ms > 0);
        QVERIFY(std::abs(run.rest - (1000 + distance)) < ScrollPhysics::kRestDistance);
        QVERIFY(velocity > 0 ? run.lowest >= 1000 : run.highest <= 1000);
    }

    // Past an edge (released there, or carried there by a deceleration) the offset comes back to the
    // edge in about 0.3-0.5 s without passing it; without bounce a deceleration stops at the edge.
    void springBackToTheEdge_data()
    {
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("velocity");
        QTest::addColumn<bool>("decelerate");
        QTest::addColumn<bool>("bounces");
        QTest::addColumn<double>("edge");
        QTest::addColumn<qint64>("atMostMs");
        QTest::newRow("released 100 past the top") << -100.0 << 0.0 << false << true << 0.0 << qint64(500);
        QTest::newRow("released 100 past the end") << 1100.0 << 0.0 << false << true << 1000.0 << qint64(500);
        QTest::newRow("flung out of the end") << 900.0 << 3000.0 << true << true << 1000.0 << qint64(1200);
        QTest::newRow("flung out without bounce")
            << 900.0 << 3000.0 << true << false << 1000.0 << qint64(300);
    }
    void springBackToTheEdge()
    {
        QFETCH(double, from);
        QFETCH(double, velocity);
        QFETCH(bool, decelerate);
        QFETCH(bool, bounces);
        QFETCH(double, edge);
        QFETCH(qint64, atMostMs);
        const ScrollPhysics::Edges edges{0, 1000};
        const ScrollPhysics::Motion motion = decelerate
                                                 ? ScrollPhysics::deceleration(from, velocity, 0)
                                                 : ScrollPhysics::spring(from, 0, edge, 0, edge > 0 ? 1 : -1);
        const Run run = runToRest(motion, from, edges, 0.998, bounces);
        QCOMPARE(run.rest, edge);
        QVERIFY2(run.ms > 0 && run.ms <= atMostMs, qPrintable(QString::number(run.ms)));
        if (!decelerate) {
            // Never past the edge on the way back.
            QVERIFY(edge > 0 ? run.lowest >= edge - 1e-9 : run.highest <= edge + 1e-9);
            QVERIFY(run.ms >= 250);
        }
        if (!bounces)
            QVERIFY(run.highest <= edge);
    }

    // A spring back follows its edge when the edge moves (a header holding the list open).
    void springFollowsAMovingEdge()
    {
        ScrollPhysics::Motion motion = ScrollPhysics::spring(-120, 0, 0, 0, -1);
        double position = -120;
        position = ScrollPhysics::step(motion, 50, false, position, {0, 1000}, 0.998, true);
        QVERIFY(motion.running());
        const Run run = runToRest(motion, position, {-60, 1000}, 0.998);
        QCOMPARE(run.rest, -60.0);
    }

    // Finishing at once puts the motion at its end.
    void stepToEnd()
    {
        ScrollPhysics::Motion deceleration = ScrollPhysics::deceleration(0, 1000, 0);
        QCOMPARE(std::round(ScrollPhysics::step(deceleration, 1, true, 0, {0, 5000}, 0.998, true)), 499.0);
        QVERIFY(!deceleration.running());
        ScrollPhysics::Motion spring = ScrollPhysics::spring(300, 0, 375, 0);
        QCOMPARE(ScrollPhysics::step(spring, 1, true, 300, {0, 5000}, 0.998, true), 375.0);
        QVERIFY(!spring.running());
    }

    // Where a pager of 375-point pages (ten of them) rests: the nearest page, or the next one in a
    // fling's direction, at most one page from where the drag began, within the edges.
    void pageTarget_data()
    {
        QTest::addColumn<double>("position");
        QTest::addColumn<double>("velocity");
        QTest::addColumn<double>("dragStart");
        QTest::addColumn<double>("target");
        QTest::newRow("slow, short of half") << 500.0 << 0.0 << 375.0 << 375.0;
        QTest::newRow("slow, past half") << 600.0 << 0.0 << 375.0 << 750.0;
        QTest::newRow("fling on") << 400.0 << 1000.0 << 375.0 << 750.0;
        QTest::newRow("fling back") << 740.0 << -1000.0 << 750.0 << 375.0;
        QTest::newRow("just under fling speed") << 400.0 << 249.0 << 375.0 << 375.0;
        QTest::newRow("at fling speed") << 400.0 << 250.0 << 375.0 << 750.0;
        QTest::newRow("fling from rest on a page") << 750.0 << 1000.0 << 750.0 << 1125.0;
        QTest::newRow("dragged two pages, one turns") << 1200.0 << 0.0 << 375.0 << 750.0;
        QTest::newRow("flung two pages back, one turns") << 10.0 << -1000.0 << 1125.0 << 750.0;
        QTest::newRow("past the last page") << 3500.0 << 1000.0 << 3375.0 << 3375.0;
        QTest::newRow("before the first page") << -40.0 << -1000.0 << 0.0 << 0.0;
    }
    void pageTarget()
    {
        QFETCH(double, position);
        QFETCH(double, velocity);
        QFETCH(double, dragStart);
        QFETCH(double, target);
        QCOMPARE(ScrollPhysics::pageTarget(position, velocity, dragStart, 375, {0, 3375}), target);
    }

    // A pager of no width, or a position that is no number, rests within the edges.
    void pageTargetBadNumbers()
    {
        QCOMPARE(ScrollPhysics::pageTarget(50, 1000, 0, 0, {0, 0}), 0.0);
        QCOMPARE(ScrollPhysics::pageTarget(std::nan(""), 0, 0, 375, {0, 3375}), 0.0);
        QCOMPARE(ScrollPhysics::pageTarget(5000, 0, 3375, std::nan(""), {0, 3375}), 3375.0);
    }
};

QTEST_GUILESS_MAIN(tst_ScrollPhysics)
#include "tst_scrollphysics.moc"
