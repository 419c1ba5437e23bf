// Gesture recognisers on views: taps with a tap count and the single tap that waits for the double
// tap to fail, long press, swipe, pinch, enabling, and which view a touch reaches. Input goes through
// the window as a mouse would; time through the test clock.
#include "platform/core/DeviceProfile.h"
#include "platform/view/LongPressGestureRecognizer.h"
#include "platform/view/PinchGestureRecognizer.h"
#include "platform/view/ScrollView.h"
#include "platform/view/SwipeGestureRecognizer.h"
#include "platform/view/TapGestureRecognizer.h"
#include "platform/view/View.h"
#include "platform/view/Window.h"

#include "TestClock.h"

#include <QNativeGestureEvent>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {
// Turns a state into the lower-case word the expected logs use; the return after the switch covers
// values outside the listed states.
QString stateName(GestureRecognizer::State state)
{
    switch (state) {
    case GestureRecognizer::State::Possible:
        return QStringLiteral("possible");
    case GestureRecognizer::State::Began:
        return QStringLiteral("began");
    case GestureRecognizer::State::Changed:
        return QStringLiteral("changed");
    case GestureRecognizer::State::Ended:
        return QStringLiteral("ended");
    case GestureRecognizer::State::Cancelled:
        return QStringLiteral("cancelled");
    case GestureRecognizer::State::Failed:
        return QStringLiteral("failed");
    }
    return {};
}

// A parent that takes presses and, once the pointer has moved a few points, drags its content and
// grabs the mouse, as a scroll view does.
class DragSurface : public QWidget
{
public:
    using QWidget::QWidget;
    // Must be set before the first press, which reads the content's position.
    QWidget* content = nullptr;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // Global positions keep the offset correct while the content, and anything under the
        // pointer, moves.
        m_start = event->globalPosition();
        m_origin = content->pos();
        m_dragging = false;
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        const QPointF d = event->globalPosition() - m_start;
        // Manhattan length above 3 starts the drag: a move of (2, 1) stays below, (4, 0) starts
        // it. From then on, grabbing the mouse routes all later moves and the release to this
        // surface.
        if (!m_dragging && d.manhattanLength() > 3) {
            m_dragging = true;
            grabMouse();
        }
        if (m_dragging)
            content->move(m_origin + d.toPoint());
    }
    void mouseReleaseEvent(QMouseEvent*) override
    {
        // Releases only a grab that was taken, then resets for the next press.
        if (m_dragging)
            releaseMouse();
        m_dragging = false;
    }

private:
    QPointF m_start;
    QPoint m_origin;
    bool m_dragging = false;
};
} // namespace

// init() builds a fresh clock, window and pad for each slot, and the window owns everything made
// on it, so slots create views and recognisers with `new` and leave deletion to cleanup().
class tst_Gestures : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        clock = std::make_unique<TestClock>();
        window = std::make_unique<Window>(DeviceProfile::current().bounds());
        window->makeKeyAndVisible();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // The pad sits at y = 100 in the window, so script coordinates, which are pad coordinates,
        // are shifted by 100 before they are sent.
        pad = new View(QRectF(0, 100, 300, 300), window.get());
        View::addSubview(window.get(), pad);
        // The log builds up across all steps of a slot, so it starts empty for each one.
        log.clear();
    }
    void cleanup()
    {
        window.reset();
        clock.reset();
    }

    // A script of input steps, run against a single-tap and a double-tap recogniser on one view:
    //   c x y   click            p/m/r x y   press, move, release      d x y   Qt double click
    //   x x y   a lone double-click event as the second press (the first press went elsewhere), released
    //   w s     advance the clock by s seconds ("T" is the double-tap time, "T-" just under, "T+" over)
    //   ? list  what the recognisers have sent so far, comma-separated ("-" for nothing)
    void taps_data()
    {
        // Whether the single-tap recogniser must wait for the double-tap one to fail; the script's
        // "?" steps compare the whole log so far.
        QTest::addColumn<bool>("singleWaits");
        QTest::addColumn<QString>("script");
        // "T-" is the double-tap time less 0.01, so the following 0.02 carries the clock 0.01 past
        // it.
        QTest::newRow("one tap acts once the double-tap time has run out")
            << true << "c 50 50; w T-; ? -; w 0.02; ? single@50,50; w 5; ? single@50,50";
        QTest::newRow("two taps are a double tap and never a single one")
            << true << "c 50 50; w 0.1; c 52 51; ? double@52,51; w 5; ? double@52,51";
        QTest::newRow("a Qt double click is a double tap")
            << true << "d 60 70; ? double@60,70; w 5; ? double@60,70";
        QTest::newRow("a lone double-click event is the second tap")
            << true << "c 60 70; w 0.05; x 60 70; ? double@60,70; w 5; ? double@60,70";
        QTest::newRow("a second tap after the time is a new single tap")
            << true << "c 50 50; w T+; ? single@50,50; c 80 80; w T+; ? single@50,50,single@80,80";
        QTest::newRow("a second tap far away ends the first as a single tap")
            << true
            << "c 50 50; w 0.1; c 200 200; ? single@50,50,single@200,200; w 5; ? single@50,50,single@200,200";
        // A wobble of (5, 3) still taps while a move of 8 does not, so the slop lies between those
        // distances.
        QTest::newRow("a press that moves beyond the tap slop is no tap")
            << true << "p 50 50; m 58 50; m 65 50; r 65 50; w 5; ? -";
        QTest::newRow("moving away and back is still no tap")
            << true << "p 50 50; m 70 50; m 50 50; r 50 50; w 5; ? -";
        QTest::newRow("a small wobble is still a tap")
            << true << "p 50 50; m 55 53; r 55 53; w 5; ? single@55,53";
        // The second press drags 30 points, so the double tap fails; the single tap held back from
        // the first click is then sent, and the dragged press gives nothing.
        QTest::newRow("the second tap of a double tap that drags fails both")
            << true << "c 50 50; w 0.1; p 50 50; m 80 50; r 80 50; w 5; ? single@50,50";
        QTest::newRow("a single tap with nothing to wait for acts at once")
            << false << "c 50 50; ? single@50,50";
        // A three-second hold still ends as a tap; the tap recogniser sets no limit on how long
        // the press lasts.
        QTest::newRow("a long hold is still one tap")
            << true << "p 40 40; w 3; r 40 40; w T+; ? single@40,40";
    }
    void taps()
    {
        QFETCH(bool, singleWaits);
        QFETCH(QString, script);
        auto* single = new TapGestureRecognizer(pad);
        auto* twice = new TapGestureRecognizer(pad, 2);
        // The second constructor argument is the number of taps required.
        QCOMPARE(twice->numberOfTapsRequired(), 2);
        if (singleWaits)
            single->requireGestureRecognizerToFail(twice);
        record(single, QStringLiteral("single"));
        record(twice, QStringLiteral("double"));
        run(script);
    }

    void singleTapWaitsWhateverOrderTheRecognisersWereMade()
    {
        // Made the other way round: the double-tap recogniser sees each event first.
        auto* twice = new TapGestureRecognizer(pad, 2);
        auto* single = new TapGestureRecognizer(pad);
        single->requireGestureRecognizerToFail(twice);
        record(single, QStringLiteral("single"));
        record(twice, QStringLiteral("double"));
        // Three phases, checked cumulatively: two close clicks give one double; a click then a far
        // click give two singles; a Qt double click gives a double.
        run(QStringLiteral("c 50 50; w 0.1; c 50 50; ? double@50,50; w 5; ? double@50,50; "
                           "c 50 50; w 0.1; c 200 200; w 5; ? double@50,50,single@50,50,single@200,200; "
                           "d 20 20; w 5; ? double@50,50,single@50,50,single@200,200,double@20,20"));
    }

    void disabledRecognisers_data()
    {
        QTest::addColumn<bool>("singleEnabled");
        QTest::addColumn<bool>("doubleEnabled");
        QTest::addColumn<QString>("script");
        QTest::newRow("double tap disabled: a tap acts at once, two taps are two singles")
            << true << false << "c 50 50; ? single@50,50; c 50 50; ? single@50,50,single@50,50";
        QTest::newRow("single tap disabled: only the double acts")
            << false << true << "c 50 50; w 5; ? -; d 50 50; ? double@50,50";
        QTest::newRow("both disabled") << false << false << "c 50 50; d 50 50; w 5; ? -";
    }
    void disabledRecognisers()
    {
        QFETCH(bool, singleEnabled);
        QFETCH(bool, doubleEnabled);
        QFETCH(QString, script);
        auto* single = new TapGestureRecognizer(pad);
        auto* twice = new TapGestureRecognizer(pad, 2);
        single->requireGestureRecognizerToFail(twice);
        record(single, QStringLiteral("single"));
        record(twice, QStringLiteral("double"));
        // Turning either recogniser off removes the wait: with the double off, each click is a
        // single at once.
        single->setEnabled(singleEnabled);
        twice->setEnabled(doubleEnabled);
        run(script);
        // Enabled again, they work as before.
        single->setEnabled(true);
        twice->setEnabled(true);
        log.clear();
        // Runs after re-enabling with the log cleared, to show the wait works again.
        run(QStringLiteral("c 10 10; w T+; ? single@10,10"));
    }

    void disablingDuringTheWaitFailsTheTap()
    {
        auto* single = new TapGestureRecognizer(pad);
        auto* twice = new TapGestureRecognizer(pad, 2);
        single->requireGestureRecognizerToFail(twice);
        record(single, QStringLiteral("single"));
        record(twice, QStringLiteral("double"));
        // The window's own timed calls (the status bar's clock) are not the recognisers'.
        const int windowCalls = clock->pending();
        run(QStringLiteral("c 50 50; w 0.1"));
        // The double tap is given up: the waiting single tap goes ahead.
        twice->setEnabled(false);
        run(QStringLiteral("? single@50,50; w 5; ? single@50,50"));
        // A waiting single tap disabled is dropped.
        twice->setEnabled(true);
        run(QStringLiteral("c 50 50; w 0.1"));
        // Disabling the single tap while it waits for the double drops it: the log still holds
        // only the first single.
        single->setEnabled(false);
        run(QStringLiteral("w 5; ? single@50,50"));
        QCOMPARE(clock->pending(), windowCalls);
    }

    // Which recogniser a tap in the middle of `front` reaches: the one on `front`, or the one on the
    // view behind it.
    void touchesPassThrough_data()
    {
        // `reached` is the name of the recogniser expected to log the tap.
        QTest::addColumn<QString>("frontState");
        QTest::addColumn<QString>("reached");
        QTest::newRow("opaque") << "opaque"
                                << "front";
        QTest::newRow("translucent") << "alpha 0.5"
                                     << "front";
        QTest::newRow("alpha 0") << "alpha 0"
                                 << "back";
        QTest::newRow("takes no touches") << "no touches"
                                          << "back";
        QTest::newRow("hidden") << "hidden"
                                << "back";
        QTest::newRow("inside a container that takes no touches") << "container no touches"
                                                                  << "back";
        QTest::newRow("inside a container at alpha 0") << "container alpha 0"
                                                       << "back";
        QTest::newRow("alpha 0 and back to 1") << "alpha 0 then 1"
                                               << "front";
    }
    void touchesPassThrough()
    {
        QFETCH(QString, frontState);
        QFETCH(QString, reached);
        // Front lies over the middle of the pad, either directly in the window or filling a container.
        const bool inContainer = frontState.startsWith(u"container");
        // The container exists in every row but is hidden unless the row uses it. At (50, 150) in
        // the window it is (50, 50) in the pad, so its middle is (100, 100) in pad coordinates.
        auto* container = new View(QRectF(50, 150, 100, 100), window.get());
        View::addSubview(window.get(), container);
        View::setHidden(container, !inContainer);
        auto* front = new View(inContainer ? QRectF(0, 0, 100, 100) : QRectF(50, 150, 100, 100),
                               inContainer ? static_cast<QWidget*>(container) : window.get());
        front->setBackgroundColor(Qt::red);
        View::addSubview(front->parentWidget(), front);
        auto* backTap = new TapGestureRecognizer(pad);
        auto* frontTap = new TapGestureRecognizer(front);
        record(backTap, QStringLiteral("back"));
        record(frontTap, QStringLiteral("front"));
        // "opaque" matches no branch and leaves the front view as made.
        if (frontState == u"alpha 0.5")
            View::setAlpha(front, 0.5);
        else if (frontState == u"alpha 0")
            View::setAlpha(front, 0);
        else if (frontState == u"no touches")
            front->setAttribute(Qt::WA_TransparentForMouseEvents);
        else if (frontState == u"hidden")
            View::setHidden(front, true);
        else if (frontState == u"container no touches")
            container->setAttribute(Qt::WA_TransparentForMouseEvents);
        else if (frontState == u"container alpha 0")
            View::setAlpha(container, 0);
        else if (frontState == u"alpha 0 then 1") {
            // Alpha 0 then back to 1 checks that restoring the alpha restores hit-testing.
            View::setAlpha(front, 0);
            View::setAlpha(front, 1);
        }
        // The middle of front is (100, 100) in the pad (both sit at y = 100 in the window).
        run(QStringLiteral("c 100 100"));
        // Exactly one entry: the tap reached one recogniser and not both.
        QCOMPARE(log, QStringList{reached + QStringLiteral("@100,100")});
    }

    void recogniserOnAViewThatTakesNoTouchesIgnoresEventsSentToIt()
    {
        // Events delivered to the view directly (not hit-tested by the window) still respect it.
        auto* tap = new TapGestureRecognizer(pad);
        record(tap, QStringLiteral("tap"));
        pad->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Sent to the pad directly, so no window hit-test is involved; the recogniser must check
        // the attribute itself.
        QTest::mouseClick(pad, Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(log.isEmpty());
        pad->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        QTest::mouseClick(pad, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(log, QStringList{QStringLiteral("tap@10,10")});
    }

    void tapOnTheContentOfADraggingParent()
    {
        // The parent takes the press and grabs the mouse once it drags, so the moves and the release
        // go to it, not to the content the recogniser watches.
        auto* surface = new DragSurface(window.get());
        // Same rectangle as the pad, so the pad-based coordinate mapping of the script steps fits
        // the surface as well.
        surface->setGeometry(0, 100, 300, 300);
        surface->show();
        auto* content = new View(QRectF(0, 0, 300, 300), surface);
        surface->content = content;
        content->show();
        auto* single = new TapGestureRecognizer(content);
        auto* twice = new TapGestureRecognizer(content, 2);
        single->requireGestureRecognizerToFail(twice);
        record(single, QStringLiteral("single"));
        record(twice, QStringLiteral("double"));
        // A long press would fire if the recogniser lost the touch once the parent took it over.
        auto* hold = new LongPressGestureRecognizer(content);
        // Logs a fixed text, so any long press during the steps below breaks the "? -" check.
        connect(hold, &GestureRecognizer::triggered, this, [this] { log << QStringLiteral("hold@0,0"); });
        // A click on the content is a tap, a double click a double tap.
        run(QStringLiteral("c 100 100; w T+; ? single@100,100; d 100 100; ? single@100,100,double@100,100"));
        // A drag is no tap, wherever the content ends up under the pointer.
        log.clear();
        // The move to 104 is a Manhattan length of 4 and starts the drag; the release at 160
        // leaves the content at 160 - 100 = 60.
        run(QStringLiteral("p 100 100; m 104 100; m 130 100; m 160 100; r 160 100; w 5; ? -"));
        QCOMPARE(content->pos(), QPoint(60, 0));
        // And the next click works again.
        run(QStringLiteral("c 150 150; w T+; ? single@150,150"));
    }

    void tapOnAPageOfAScrollView()
    {
        // A picture page: taps on a view inside a pager's content, the pager over the whole pad.
        auto* pager = new ScrollView(QRectF(0, 100, 300, 300), window.get());
        View::addSubview(window.get(), pager);
        pager->setPagingEnabled(true);
        pager->setContentSize(QSizeF(900, 300));
        auto* picture = new View(QRectF(300, 0, 300, 300), pager->contentView());
        View::addSubview(pager->contentView(), picture);
        pager->setContentOffset(QPointF(300, 0));
        auto* single = new TapGestureRecognizer(picture);
        auto* twice = new TapGestureRecognizer(picture, 2);
        single->requireGestureRecognizerToFail(twice);
        record(single, QStringLiteral("single"));
        record(twice, QStringLiteral("double"));
        auto* hold = new LongPressGestureRecognizer(picture);
        connect(hold, &GestureRecognizer::triggered, this, [this] { log << QStringLiteral("hold@0,0"); });

        run(QStringLiteral(
            "c 100 100; w T+; ? single@100,100; d 120 80; w 5; ? single@100,100,double@120,80"));
        // Taps and the double click leave the pager on the same page.
        QCOMPARE(pager->contentOffset(), QPointF(300, 0));
        // A drag pages the pager and is no tap, no long press.
        log.clear();
        // A drag of 210 points to the left pages forward, from an offset of 300 to 600.
        run(QStringLiteral("p 250 150; m 246 150; m 150 150; m 40 150; r 40 150; w 5; ? -"));
        QCOMPARE(pager->contentOffset(), QPointF(600, 0));
    }

    void longPress_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("states");
        // Began fires only when 0.49 + 0.01 reaches the 0.5-second minimum and reports the press
        // point; later moves arrive as changed, and the release as ended.
        QTest::newRow("held long enough, moved, lifted")
            << "p 50 50; w 0.49; w 0.01; m 60 50; m 120 90; r 120 90"
            << QStringList{"began@50,50", "changed@60,50", "changed@120,90", "ended@120,90"};
        QTest::newRow("lifted too early") << "p 50 50; w 0.4; r 50 50; w 5" << QStringList{};
        // A 12-point move before the time fails the press; a move of (6, 4) does not, and began
        // then reports the moved point.
        QTest::newRow("moved too far before the time")
            << "p 50 50; w 0.2; m 62 50; w 5; r 62 50" << QStringList{};
        QTest::newRow("a small move before the time is allowed")
            << "p 50 50; w 0.2; m 56 54; w 0.3; r 56 54" << QStringList{"began@56,54", "ended@56,54"};
    }
    void longPress()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, states);
        auto* press = new LongPressGestureRecognizer(pad);
        QCOMPARE(press->minimumPressDuration(), 0.5);
        connect(press, &GestureRecognizer::triggered, this, [&](GestureRecognizer* r) {
            const QPoint at = r->locationInView(pad).toPoint();
            log << QStringLiteral("%1@%2,%3").arg(stateName(r->state())).arg(at.x()).arg(at.y());
        });
        run(script);
        QCOMPARE(log, states);
    }

    void longPressDisabledWhileHeldIsCancelled()
    {
        auto* press = new LongPressGestureRecognizer(pad);
        press->setMinimumPressDuration(1.0);
        QStringList seen;
        connect(press, &GestureRecognizer::triggered, this,
                [&](GestureRecognizer* r) { seen << stateName(r->state()); });
        // At 0.9 of the 1.0-second minimum nothing has fired; the next 0.1 seconds reach it,
        // giving began.
        run(QStringLiteral("p 50 50; w 0.9"));
        QVERIFY(seen.isEmpty());
        run(QStringLiteral("w 0.1"));
        // Disabling while held sends cancelled and returns the state to Possible, so the later
        // move and release produce nothing.
        press->setEnabled(false);
        run(QStringLiteral("m 60 60; r 60 60"));
        QCOMPARE(seen, (QStringList{"began", "cancelled"}));
        QCOMPARE(press->state(), GestureRecognizer::State::Possible);
    }

    void swipe_data()
    {
        using D = SwipeGestureRecognizer;
        QTest::addColumn<int>("directions");
        QTest::addColumn<QPoint>("stroke");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<bool>("recognised");
        // 80-point strokes in 0.1 seconds are swipes; 40 points is too short, 0.6 seconds too
        // slow, and (70, 70) favours neither axis.
        QTest::newRow("right") << int(D::Right) << QPoint(80, 6) << 0.1 << true;
        QTest::newRow("left") << int(D::Left) << QPoint(-80, -6) << 0.1 << true;
        QTest::newRow("up") << int(D::Up) << QPoint(5, -80) << 0.1 << true;
        QTest::newRow("down") << int(D::Down) << QPoint(0, 80) << 0.1 << true;
        QTest::newRow("left, set for right") << int(D::Right) << QPoint(-80, 0) << 0.1 << false;
        QTest::newRow("down, set for left and right")
            << int(D::Left | D::Right) << QPoint(0, 80) << 0.1 << false;
        QTest::newRow("left, set for left and right")
            << int(D::Left | D::Right) << QPoint(-80, 0) << 0.1 << true;
        QTest::newRow("too short") << int(D::Right) << QPoint(40, 0) << 0.1 << false;
        QTest::newRow("too slow") << int(D::Right) << QPoint(80, 0) << 0.6 << false;
        QTest::newRow("diagonal") << int(D::Right | D::Down) << QPoint(70, 70) << 0.1 << false;
    }
    void swipe()
    {
        QFETCH(int, directions);
        QFETCH(QPoint, stroke);
        QFETCH(double, seconds);
        QFETCH(bool, recognised);
        auto* swipe = new SwipeGestureRecognizer(pad, SwipeGestureRecognizer::Directions(directions));
        record(swipe, QStringLiteral("swipe"));
        const QPoint start(150, 150);
        // The wait comes between the press and the first move, so `seconds` is the stroke's
        // duration. The four moves go in rounded quarters: a (80, 6) stroke passes (20, 2), (40,
        // 3), (60, 5) and (80, 6).
        press(start);
        clock->advance(seconds);
        for (int i = 1; i <= 4; ++i)
            move(start + stroke * i / 4);
        release(start + stroke);
        // Five more seconds let any timed decision fire before the log is counted.
        clock->advance(5);
        QCOMPARE(log.size(), recognised ? 1 : 0);
    }

    void pinchByControlWheel()
    {
        auto* pinch = new PinchGestureRecognizer(pad);
        QStringList seen;
        connect(pinch, &GestureRecognizer::triggered, this, [&](GestureRecognizer* r) {
            const QPoint at = r->locationInView(pad).toPoint();
            seen << QStringLiteral("%1 %2 @%3,%4")
                        .arg(stateName(r->state()))
                        .arg(static_cast<PinchGestureRecognizer*>(r)->scale(), 0, 'f', 3)
                        .arg(at.x())
                        .arg(at.y());
        });
        // A wheel without Ctrl is no pinch and is left to the views behind.
        QVERIFY(!wheel(QPoint(40, 60), 120, Qt::NoModifier));
        // Each notch of 120 multiplies the scale by 1.1, giving 1.1 and then 1.21; -240 divides by
        // 1.1 twice, back to 1.0.
        QVERIFY(wheel(QPoint(40, 60), 120, Qt::ControlModifier));
        clock->advance(0.1);
        QVERIFY(wheel(QPoint(40, 60), 120, Qt::ControlModifier));
        clock->advance(0.2);
        QVERIFY(wheel(QPoint(40, 60), -240, Qt::ControlModifier));
        // Ended is sent only after kIdleSeconds without a wheel: 0.01 seconds short there are
        // still three entries, and at the full idle time the fourth appears.
        clock->advance(PinchGestureRecognizer::kIdleSeconds - 0.01);
        QCOMPARE(seen.size(), 3);
        clock->advance(0.01);
        QCOMPARE(seen, (QStringList{"began 1.100 @40,60", "changed 1.210 @40,60", "changed 1.000 @40,60",
                                    "ended 1.000 @40,60"}));
        // Disabled: the wheel goes on to the views behind.
        pinch->setEnabled(false);
        // Disabled, the event is not accepted and no new state is logged.
        QVERIFY(!wheel(QPoint(40, 60), 120, Qt::ControlModifier));
        QCOMPARE(seen.size(), 4);
    }

    void pinchByTouchpad()
    {
        auto* pinch = new PinchGestureRecognizer(pad);
        QStringList seen;
        connect(pinch, &GestureRecognizer::triggered, this, [&](GestureRecognizer* r) {
            seen << QStringLiteral("%1 %2")
                        .arg(stateName(r->state()))
                        .arg(static_cast<PinchGestureRecognizer*>(r)->scale(), 0, 'f', 2);
        });
        nativeGesture(Qt::BeginNativeGesture, 0);
        // Each zoom multiplies the scale by one plus its value: 1 * 1.5 = 1.5, 1.5 * 1.2 = 1.8,
        // 1.8 * 0.5 = 0.9.
        nativeGesture(Qt::ZoomNativeGesture, 0.5);
        nativeGesture(Qt::ZoomNativeGesture, 0.2);
        nativeGesture(Qt::ZoomNativeGesture, -0.5);
        nativeGesture(Qt::EndNativeGesture, 0);
        QCOMPARE(seen, (QStringList{"began 1.50", "changed 1.80", "changed 0.90", "ended 0.90"}));
        // Bad steps (no finite value, a shrink to nothing) are dropped.
        nativeGesture(Qt::ZoomNativeGesture, qQNaN());
        nativeGesture(Qt::ZoomNativeGesture, -1);
        clock->advance(5);
        QCOMPARE(seen.size(), 4);
    }

private:
    // Every triggered call must be in the Ended state, so taps and swipes only ever report their
    // end; entries are "name@x,y" in pad coordinates.
    void record(GestureRecognizer* recognizer, const QString& name)
    {
        connect(recognizer, &GestureRecognizer::triggered, this, [this, name](GestureRecognizer* r) {
            QCOMPARE(r->state(), GestureRecognizer::State::Ended);
            const QPoint at = r->locationInView(pad).toPoint();
            log << QStringLiteral("%1@%2,%3").arg(name).arg(at.x()).arg(at.y());
        });
    }

    // Pad coordinates to window coordinates.
    QPoint inWindow(QPoint p) const { return pad->mapTo(window.get(), p); }
    // Input goes through the window handle, so the window hit-tests and routes it as real mouse
    // input would.
    void press(QPoint p) { QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, inWindow(p)); }
    void move(QPoint p) { QTest::mouseMove(window->windowHandle(), inWindow(p)); }
    void release(QPoint p) { QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, inWindow(p)); }

    bool wheel(QPoint p, int delta, Qt::KeyboardModifiers modifiers)
    {
        QWheelEvent event(p, pad->mapToGlobal(QPointF(p)), QPoint(), QPoint(0, delta), Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, false);
        // Ignored before sending, so isAccepted() afterwards is true only if a handler accepted
        // it.
        event.ignore();
        QApplication::sendEvent(pad, &event);
        return event.isAccepted();
    }

    void nativeGesture(Qt::NativeGestureType type, qreal value)
    {
        const QPointF p(30, 30);
        // The event's position is given in pad, window and global coordinates, all derived from
        // the one point (30, 30).
        QNativeGestureEvent event(type, QPointingDevice::primaryPointingDevice(), 2, p,
                                  pad->mapTo(window.get(), p), pad->mapToGlobal(p), value, QPointF());
        QApplication::sendEvent(pad, &event);
    }

    double seconds(const QString& text) const
    {
        // "T", "T-" and "T+" follow the recogniser's double-tap time; if it were 0.3, "T-" would
        // be 0.29 and "T+" 0.31. Any other text is read as a number of seconds.
        const double t = TapGestureRecognizer::doubleTapSeconds();
        if (text == u"T")
            return t;
        if (text == u"T-")
            return t - 0.01;
        if (text == u"T+")
            return t + 0.01;
        return text.toDouble();
    }

    void run(const QString& script)
    {
        // Steps are split on ';' and then on spaces; missing coordinates default to 0.
        for (const QString& rawStep : script.split(u';', Qt::SkipEmptyParts)) {
            const QStringList step = rawStep.trimmed().split(u' ', Qt::SkipEmptyParts);
            const QString op = step.value(0);
            const QPoint p(step.value(1).toInt(), step.value(2).toInt());
            if (op == u"c") {
                QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, inWindow(p));
            } else if (op == u"d") {
                QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {}, inWindow(p));
            } else if (op == u"p") {
                press(p);
            } else if (op == u"m") {
                move(p);
            } else if (op == u"r") {
                release(p);
            } else if (op == u"x") {
                // A double-click event sent straight to the pad with no press there before it,
                // then released through the window.
                QMouseEvent event(QEvent::MouseButtonDblClick, QPointF(p), pad->mapToGlobal(QPointF(p)),
                                  Qt::LeftButton, Qt::LeftButton, {});
                QApplication::sendEvent(pad, &event);
                release(p);
            } else if (op == u"w") {
                clock->advance(seconds(step.value(1)));
            } else if (op == u"?") {
                const QString want = step.value(1);
                // Entries are "name@x,y": pair up the comma-split pieces again.
                const QStringList expected = want == u"-" ? QStringList() : want.split(u',');
                QStringList rebuilt;
                for (int i = 0; i + 1 < expected.size(); i += 2)
                    rebuilt << expected.at(i) + u',' + expected.at(i + 1);
                // The whole log is compared, so each "?" step lists everything sent since the slot
                // began or the log was last cleared.
                QVERIFY2(
                    log == rebuilt,
                    qPrintable(
                        QStringLiteral("at step '%1': got '%2'").arg(rawStep.trimmed(), log.join(u' '))));
            } else {
                // An unknown operation fails the test, so a mistyped script cannot pass silently.
                QFAIL(qPrintable(QStringLiteral("unknown step %1").arg(rawStep)));
            }
        }
    }

    std::unique_ptr<TestClock> clock;
    std::unique_ptr<Window> window;
    // Remade by init() for each slot and owned by the window.
    View* pad = nullptr;
    QStringList log;
};

QTEST_MAIN(tst_Gestures)
#include "tst_gestures.moc"
