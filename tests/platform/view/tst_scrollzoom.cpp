// Zoom rules on their own: the limits and how far a pinch may pass them, where a zoom to a rectangle
// lands, the content a zoom makes and its centring, the point a zoom keeps still, the animation's
// frames; and how a nested view shares one drag with the view around it.
#include "platform/view/NestedScrollHandOver.h"
#include "platform/view/ScrollZoom.h"

#include <QtTest>

#include <cmath>

namespace {

// A phone-sized view whose zoom view fills it, as a picture page's does.
ScrollZoom::Viewport page(QSizeF contentSize = {})
{
    return {QSizeF(375, 667), QMarginsF(), contentSize, true};
}

bool near(const QPointF& a, const QPointF& b)
{
    return std::abs(a.x() - b.x()) < 1e-6 && std::abs(a.y() - b.y()) < 1e-6;
}

} // namespace

class tst_ScrollZoom : public QObject
{
    Q_OBJECT

private slots:
    void limits_data()
    {
        QTest::addColumn<qreal>("minimum");
        QTest::addColumn<qreal>("maximum");
        QTest::addColumn<qreal>("asked");
        QTest::addColumn<qreal>("limited");
        QTest::addColumn<qreal>("pinch");
        QTest::newRow("within") << 1.0 << 5.0 << 3.0 << 3.0 << 3.0;
        QTest::newRow("above the maximum") << 1.0 << 5.0 << 9.0 << 5.0 << 9.0;
        QTest::newRow("a pinch passes the maximum twice at most") << 1.0 << 5.0 << 12.0 << 5.0 << 10.0;
        QTest::newRow("below the minimum") << 1.0 << 5.0 << 0.7 << 1.0 << 0.7;
        QTest::newRow("a pinch passes the minimum half at most") << 1.0 << 5.0 << 0.2 << 1.0 << 0.5;
        // A maximum set below the minimum: the minimum is the only scale.
        QTest::newRow("maximum below minimum") << 2.0 << 1.0 << 3.0 << 2.0 << 3.0;
        QTest::newRow("nothing set: scale 1 only") << 1.0 << 1.0 << 4.0 << 1.0 << 2.0;
    }
    void limits()
    {
        QFETCH(qreal, minimum);
        QFETCH(qreal, maximum);
        QFETCH(qreal, asked);
        QFETCH(qreal, limited);
        QFETCH(qreal, pinch);
        ScrollZoom zoom;
        zoom.setMinimum(minimum);
        zoom.setMaximum(maximum);
        QCOMPARE(zoom.limited(asked), limited);
        QCOMPARE(zoom.pinchLimited(asked), pinch);
    }

    // Limits that mean nothing are ignored.
    void badLimits_data()
    {
        QTest::addColumn<qreal>("value");
        QTest::newRow("zero") << 0.0;
        QTest::newRow("negative") << -2.0;
        QTest::newRow("infinite") << qreal(std::numeric_limits<double>::infinity());
        QTest::newRow("not a number") << qreal(std::numeric_limits<double>::quiet_NaN());
    }
    void badLimits()
    {
        QFETCH(qreal, value);
        ScrollZoom zoom;
        zoom.setMinimum(0.5);
        zoom.setMaximum(5);
        zoom.setMinimum(value);
        zoom.setMaximum(value);
        QCOMPARE(zoom.minimum(), 0.5);
        QCOMPARE(zoom.maximum(), 5.0);
    }

    // The largest scale at which the whole rectangle shows, within the limits, centred on it
    // (offsets before they are held within the content's edges).
    void rectTarget_data()
    {
        QTest::addColumn<QRectF>("base");
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<QPointF>("offset");
        const QRectF full(0, 0, 375, 667);
        // A double tap at (100, 150): half the page around it, twice as large.
        QTest::newRow("half the page")
            << full << QRectF(6.25, -16.75, 187.5, 333.5) << 2.0 << QPointF(12.5, -33.5);
        QTest::newRow("negative size: normalised")
            << full << QRectF(193.75, 316.75, -187.5, -333.5) << 2.0 << QPointF(12.5, -33.5);
        // The rectangle a double tap on a zoomed page asks for: larger than any page.
        QTest::newRow("larger than the page: the minimum")
            << full << QRectF(0, 0, 1024, 760) << 1.0 << QPointF(324.5, 46.5);
        QTest::newRow("small: the maximum")
            << full << QRectF(300, 500, 10, 10) << 5.0 << QPointF(1337.5, 2191.5);
        QTest::newRow("no width or height: the maximum")
            << full << QRectF(200, 300, 0, 0) << 5.0 << QPointF(812.5, 1166.5);
        // The narrower fit wins: a wide strip fills the width.
        QTest::newRow("wide strip") << full << QRectF(0, 100, 375 / 1.5, 50) << 1.5 << QPointF(0, -146);
        // A zoom view placed inside the content: its rectangle is in the view's own coordinates.
        QTest::newRow("zoom view not at the origin")
            << QRectF(40, 60, 300, 500) << QRectF(0, 0, 187.5, 333.5) << 2.0 << QPointF(80, 120);
    }
    void rectTarget()
    {
        QFETCH(QRectF, base);
        QFETCH(QRectF, rect);
        QFETCH(qreal, scale);
        QFETCH(QPointF, offset);
        ScrollZoom zoom;
        zoom.setMaximum(5);
        zoom.setBaseFrame(base);
        const ScrollZoom::Target target = zoom.rectTarget(page(), rect);
        QCOMPARE(target.scale, scale);
        QVERIFY2(near(target.offset, offset),
                 qPrintable(QStringLiteral("%1, %2").arg(target.offset.x()).arg(target.offset.y())));
    }

    // Zoomed, the content is the zoom view as drawn; at scale 1 the size set holds, or the zoom
    // view's own size when none was set; without a zoom view only the size set counts.
    void content_data()
    {
        QTest::addColumn<bool>("hasZoomView");
        QTest::addColumn<QSizeF>("contentSize");
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<QSizeF>("scaled");
        const QSizeF set(375, 2000);
        QTest::newRow("zoomed: the picture as drawn") << true << set << 2.0 << QSizeF(750, 1094);
        QTest::newRow("scale 1: the size set") << true << set << 1.0 << set;
        QTest::newRow("scale 1, none set: the zoom view") << true << QSizeF() << 1.0 << QSizeF(375, 547);
        QTest::newRow("no zoom view: the size set, scaled") << false << set << 2.0 << QSizeF(750, 4000);
    }
    void content()
    {
        QFETCH(bool, hasZoomView);
        QFETCH(QSizeF, contentSize);
        QFETCH(qreal, scale);
        QFETCH(QSizeF, scaled);
        ScrollZoom zoom;
        zoom.setBaseFrame(QRectF(0, 0, 375, 547));
        ScrollZoom::Viewport viewport = page(contentSize);
        viewport.hasZoomView = hasZoomView;
        QCOMPARE(ScrollZoom::zoomed(viewport, scale), hasZoomView && scale != 1.0);
        QCOMPARE(zoom.scaledContent(viewport, scale), scaled);
    }

    // Below scale 1 the content, smaller than the view, sits in the middle of what the insets leave.
    void centring_data()
    {
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<QMarginsF>("inset");
        QTest::addColumn<bool>("hasZoomView");
        QTest::addColumn<QPointF>("shift");
        QTest::newRow("half size") << 0.5 << QMarginsF() << true << QPointF(93.75, 196.75);
        QTest::newRow("half size within insets")
            << 0.5 << QMarginsF(10, 20, 30, 40) << true << QPointF(73.75, 166.75);
        QTest::newRow("scale 1") << 1.0 << QMarginsF() << true << QPointF();
        QTest::newRow("zoomed in") << 2.0 << QMarginsF() << true << QPointF();
        QTest::newRow("no zoom view") << 0.5 << QMarginsF() << false << QPointF();
    }
    void centring()
    {
        QFETCH(qreal, scale);
        QFETCH(QMarginsF, inset);
        QFETCH(bool, hasZoomView);
        QFETCH(QPointF, shift);
        ScrollZoom zoom;
        zoom.setBaseFrame(QRectF(0, 0, 375, 547));
        ScrollZoom::Viewport viewport = page();
        viewport.inset = inset;
        viewport.hasZoomView = hasZoomView;
        QCOMPARE(zoom.centring(viewport, scale), shift);
    }

    // A zoom keeps the content point under its anchor where it is.
    void anchoredOffset_data()
    {
        QTest::addColumn<qreal>("from");
        QTest::addColumn<QPointF>("offset");
        QTest::addColumn<qreal>("to");
        QTest::addColumn<QPointF>("anchor");
        QTest::addColumn<QPointF>("expected");
        QTest::newRow("pinch out about a point")
            << 1.0 << QPointF() << 5.0 << QPointF(100, 100) << QPointF(400, 400);
        QTest::newRow("back to 1 about the corner")
            << 2.0 << QPointF(50, 60) << 1.0 << QPointF() << QPointF(25, 30);
        QTest::newRow("about the view's centre")
            << 1.0 << QPointF() << 2.0 << QPointF(187.5, 333.5) << QPointF(187.5, 333.5);
        // Out below 1: the shrunken picture moves to the middle, so the offset takes the centring.
        QTest::newRow("below 1 about the centre")
            << 1.0 << QPointF() << 0.5 << QPointF(187.5, 333.5) << QPointF(0, 30);
    }
    void anchoredOffset()
    {
        QFETCH(qreal, from);
        QFETCH(QPointF, offset);
        QFETCH(qreal, to);
        QFETCH(QPointF, anchor);
        QFETCH(QPointF, expected);
        ScrollZoom zoom;
        zoom.setBaseFrame(QRectF(0, 0, 375, 547));
        zoom.setScale(from);
        const QPointF result = zoom.anchoredOffset(page(), to, anchor, offset);
        QVERIFY2(near(result, expected),
                 qPrintable(QStringLiteral("%1, %2").arg(result.x()).arg(result.y())));
    }

    // An animated zoom eases from its start to its target in 0.3 s; its end can be asked for at once.
    void animation_data()
    {
        QTest::addColumn<qint64>("atMs");
        QTest::addColumn<bool>("toEnd");
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<QPointF>("offset");
        QTest::addColumn<bool>("ended");
        QTest::newRow("start") << qint64(0) << false << 1.0 << QPointF() << false;
        QTest::newRow("half way: eased to the middle")
            << qint64(150) << false << 2.0 << QPointF(50, 100) << false;
        QTest::newRow("end") << qint64(300) << false << 3.0 << QPointF(100, 200) << true;
        QTest::newRow("past the end") << qint64(900) << false << 3.0 << QPointF(100, 200) << true;
        QTest::newRow("finished at once") << qint64(10) << true << 3.0 << QPointF(100, 200) << true;
    }
    void animation()
    {
        QFETCH(qint64, atMs);
        QFETCH(bool, toEnd);
        QFETCH(qreal, scale);
        QFETCH(QPointF, offset);
        QFETCH(bool, ended);
        ScrollZoom zoom;
        const qint64 start = 5000;
        zoom.startAnimation({1.0, QPointF()}, {3.0, QPointF(100, 200)}, start, true);
        QVERIFY(zoom.isAnimating());
        QVERIFY(zoom.isBouncing());
        const ScrollZoom::Frame frame = zoom.animationFrame(start + atMs, toEnd);
        QVERIFY(std::abs(frame.scale - scale) < 1e-6);
        QVERIFY(near(frame.offset, offset));
        QCOMPARE(frame.ended, ended);
        zoom.stopAnimation();
        QVERIFY(!zoom.isAnimating());
        QVERIFY(!zoom.isBouncing());
    }

    // One drag shared between a nested view (offsets 0 to 100 here, starting at 90) and the view
    // around it: the nested view pans to its edge, the rest is handed on; moving back, the outer view
    // gives back what it took first.
    void handOver_data()
    {
        QTest::addColumn<QList<double>>("deltas");
        QTest::addColumn<QList<double>>("kept");
        QTest::addColumn<QList<double>>("handedOn");
        QTest::newRow("inside the edges") << QList<double>{5} << QList<double>{5} << QList<double>{0};
        QTest::newRow("past the high edge") << QList<double>{30} << QList<double>{10} << QList<double>{20};
        QTest::newRow("on with the outer view")
            << QList<double>{30, 5} << QList<double>{10, 0} << QList<double>{20, 5};
        QTest::newRow("back: the outer view first")
            << QList<double>{30, -25} << QList<double>{10, -5} << QList<double>{20, -20};
        QTest::newRow("past the low edge") << QList<double>{-95} << QList<double>{-90} << QList<double>{-5};
    }
    void handOver()
    {
        QFETCH(QList<double>, deltas);
        QFETCH(QList<double>, kept);
        QFETCH(QList<double>, handedOn);
        NestedScrollHandOver handOver;
        handOver.begin(false);
        QVERIFY(!handOver.handsOnWhole());
        double position = 90;
        double outer = 0;
        for (qsizetype i = 0; i < deltas.size(); ++i) {
            const NestedScrollHandOver::Split split = handOver.split(1, deltas[i], position, 0, 100);
            QCOMPARE(split.kept, kept[i]);
            QCOMPARE(split.handedOn, handedOn[i]);
            position += split.kept;
            outer += split.handedOn;
            QCOMPARE(handOver.outerShare(), QPointF(0, outer));
        }
        // A new drag starts with nothing handed on; one with nothing to pan hands on all of it.
        handOver.begin(true);
        QVERIFY(handOver.handsOnWhole());
        QCOMPARE(handOver.outerShare(), QPointF());
        handOver.endWhole();
        QVERIFY(!handOver.handsOnWhole());
    }
};

QTEST_GUILESS_MAIN(tst_ScrollZoom)
#include "tst_scrollzoom.moc"
