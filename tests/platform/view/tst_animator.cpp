// View animations: values follow the clock, a restart continues from where the view is, and a dead
// owner or view stops everything.
#include "platform/view/Animator.h"
#include "platform/view/View.h"

#include "TestClock.h"

#include <QtTest>

#include <memory>

class tst_Animator : public QObject
{
    Q_OBJECT

private slots:
    // Each test animates target, a child of parent, under owner, against a fresh clock.
    void init()
    {
        clock = std::make_unique<TestClock>();
        owner = std::make_unique<QObject>();
        parent = std::make_unique<View>(QRectF(0, 0, 320, 480));
        target = new View(QRectF(0, 0, 100, 100), parent.get());
    }
    // Finishes anything left running and advances a second so queued completions run before
    // parent, owner and clock are destroyed.
    void cleanup()
    {
        Animator::finishAll();
        clock->advance(1);
        parent.reset();
        owner.reset();
        clock.reset();
    }

    // The property is stored as int. Starting from alpha 1, scale 1 and frame (0,0,100,100), the
    // half-way values are 0.5, 2 and (50,100,150,200).
    void valuesFollowTheClock_data()
    {
        QTest::addColumn<int>("property");
        QTest::addColumn<QVariant>("to");
        QTest::addColumn<QVariant>("expectedHalfway");
        QTest::newRow("alpha") << int(Animator::Property::Alpha) << QVariant(0.0) << QVariant(0.5);
        QTest::newRow("scale") << int(Animator::Property::Scale) << QVariant(3.0) << QVariant(2.0);
        QTest::newRow("frame") << int(Animator::Property::Frame) << QVariant(QRectF(100, 200, 200, 300))
                               << QVariant(QRectF(50, 100, 150, 200));
    }
    void valuesFollowTheClock()
    {
        QFETCH(int, property);
        QFETCH(QVariant, to);
        QFETCH(QVariant, expectedHalfway);
        const auto p = Animator::Property(property);
        int calls = 0;
        bool finishedFlag = false;
        Animator::animate(owner.get(), target, p, to, 0.136, Animator::Easing::Linear, [&](bool finished) {
            ++calls;
            finishedFlag = finished;
        });
        // running() lists one entry holding the requested end value and duration.
        QCOMPARE(Animator::running().size(), 1);
        QCOMPARE(Animator::running().first().to, to);
        QCOMPARE(Animator::running().first().duration, 0.136);

        // Frames come every 17 ms on the clock; the fourth one falls exactly half-way.
        clock->advance(0.068);
        switch (p) {
        case Animator::Property::Alpha:
            QCOMPARE(View::alpha(target), expectedHalfway.toReal());
            break;
        case Animator::Property::Scale:
            QCOMPARE(View::scale(target), expectedHalfway.toReal());
            break;
        case Animator::Property::Frame:
            QCOMPARE(View::frame(target), expectedHalfway.toRectF());
            break;
        }
        QCOMPARE(calls, 0);

        // 0.135 s falls before the last frame. The eighth frame, at 0.136 s, ends the run and
        // calls the completion once, with true.
        clock->advance(0.067);
        QCOMPARE(calls, 0);
        clock->advance(0.001);
        QCOMPARE(calls, 1);
        QVERIFY(finishedFlag);
        QVERIFY(Animator::running().isEmpty());
        switch (p) {
        case Animator::Property::Alpha:
            QCOMPARE(View::alpha(target), 0.0);
            // An alpha animation that ends at 0 also hides the view.
            QVERIFY(!target->isVisible());
            break;
        case Animator::Property::Scale:
            QCOMPARE(View::scale(target), 3.0);
            break;
        case Animator::Property::Frame:
            QCOMPARE(View::frame(target), to.toRectF());
            break;
        }
        // No further time brings another call.
        clock->advance(5);
        QCOMPARE(calls, 1);
    }

    void easingCurvesKeepTheirShape()
    {
        // A quarter of the way in, ease-in lags behind linear and ease-out runs ahead of it.
        QList<qreal> quarter;
        // The order matters: quarter holds ease-in, linear, ease-out and ease-in-out, and the
        // checks below index it that way.
        for (auto easing : {Animator::Easing::EaseIn, Animator::Easing::Linear, Animator::Easing::EaseOut,
                            Animator::Easing::EaseInOut}) {
            // Each run starts from alpha 0 and goes to 1 over 1 s.
            View::setAlpha(target, 0);
            Animator::animate(owner.get(), target, Animator::Property::Alpha, 1.0, 1.0, easing);
            clock->advance(0.255); // a frame falls at 255 ms
            quarter.append(View::alpha(target));
            // Lets this run finish before the next easing starts.
            clock->advance(1);
        }
        QVERIFY2(quarter[0] < quarter[1] && quarter[1] < quarter[2],
                 qPrintable(QStringLiteral("%1 %2 %3").arg(quarter[0]).arg(quarter[1]).arg(quarter[2])));
        // Ease-in-ease-out starts slowly too.
        QVERIFY(quarter[3] < quarter[1]);
    }

    void restartContinuesFromTheCurrentValue()
    {
        View::setAlpha(target, 0);
        QList<bool> first;
        QList<bool> second;
        Animator::animate(owner.get(), target, Animator::Property::Alpha, 1.0, 1.0, Animator::Easing::Linear,
                          [&](bool finished) { first.append(finished); });
        // 0.4 s into a linear 0 to 1 run over 1 s, alpha is 0.4.
        clock->advance(0.4);
        // Animating the same property again replaces the running animation: one entry remains,
        // starting from the current 0.4 and heading to 0.
        Animator::animate(owner.get(), target, Animator::Property::Alpha, 0.0, 1.0, Animator::Easing::Linear,
                          [&](bool finished) { second.append(finished); });

        const auto running = Animator::running();
        QCOMPARE(running.size(), 1);
        QCOMPARE(running.first().from.toReal(), 0.4);
        QCOMPARE(running.first().to.toReal(), 0.0);
        QCOMPARE(View::alpha(target), 0.4);

        // The replaced animation's completion runs on the next clock advance, with false.
        clock->advance(0);
        QCOMPARE(first, QList<bool>{false});
        // Half-way back from 0.4 to 0 (a frame falls at 0.51 s).
        clock->advance(0.51);
        // Half-way back, alpha is 0.4 × 0.49 = 0.196.
        QVERIFY(qAbs(View::alpha(target) - 0.4 * 0.49) < 1e-6);
        // The first animation's own end time passes without any effect.
        QVERIFY(second.isEmpty());
        // 0.51 + 0.49 is 1 s after the restart, so the second run ends with true and alpha reaches
        // 0.
        clock->advance(0.49);
        QCOMPARE(second, QList<bool>{true});
        QCOMPARE(first, QList<bool>{false});
        QCOMPARE(View::alpha(target), 0.0);
    }

    void otherPropertiesRunSideBySide()
    {
        int done = 0;
        Animator::animate(owner.get(), target, Animator::Property::Alpha, 0.5, 0.3, Animator::Easing::Linear,
                          [&](bool finished) { done += finished; });
        Animator::animate(owner.get(), target, Animator::Property::Frame, QRectF(10, 10, 50, 50), 0.3,
                          Animator::Easing::Linear, [&](bool finished) { done += finished; });
        // Animations of different properties on one view don't replace each other: both stay
        // listed and both complete.
        QCOMPARE(Animator::running().size(), 2);
        clock->advance(0.3);
        QCOMPARE(done, 2);
        QCOMPARE(View::alpha(target), 0.5);
        QCOMPARE(View::frame(target), QRectF(10, 10, 50, 50));
    }

    void deadOwnerOrTargetStopsEverything_data()
    {
        QTest::addColumn<bool>("killOwner");
        QTest::newRow("owner destroyed") << true;
        QTest::newRow("view destroyed") << false;
    }
    void deadOwnerOrTargetStopsEverything()
    {
        QFETCH(bool, killOwner);
        // Records whether target still exists after the deletion.
        QPointer<View> view(target);
        int calls = 0;
        Animator::animate(owner.get(), target, Animator::Property::Alpha, 0.0, 1.0, Animator::Easing::Linear,
                          [&](bool) { ++calls; });
        Animator::animate(owner.get(), target, Animator::Property::Frame, QRectF(0, 0, 10, 10), 1.0,
                          Animator::Easing::Linear, [&](bool) { ++calls; });
        clock->advance(0.3);
        const qreal alphaAtDeath = View::alpha(target);
        const QRectF frameAtDeath = View::frame(target);
        if (killOwner)
            owner.reset();
        else
            delete target;
        // Either death removes both animations from running(), and neither completion is called
        // later, not by the clock and not by finishAll.
        QVERIFY(Animator::running().isEmpty());
        clock->advance(2);
        Animator::finishAll();
        QCOMPARE(calls, 0);
        // When only the owner dies, the view keeps the values it had at 0.3 s instead of jumping
        // to the ends.
        if (killOwner) {
            QVERIFY(view);
            QCOMPARE(View::alpha(view), alphaAtDeath);
            QCOMPARE(View::frame(view), frameAtDeath);
        }
    }

    void finishAllJumpsToTheEnd()
    {
        QList<bool> calls;
        // A 5 s ease-in run that finishAll jumps straight to 0.2, calling its completion once with
        // true.
        Animator::animate(owner.get(), target, Animator::Property::Alpha, 0.2, 5.0, Animator::Easing::EaseIn,
                          [&](bool finished) {
                              calls.append(finished);
                              // A completion may start the next animation; finishAll leaves that one running.
                              Animator::animate(owner.get(), target, Animator::Property::Alpha, 1.0, 1.0);
                          });
        Animator::finishAll();
        QCOMPARE(calls, QList<bool>{true});
        QCOMPARE(View::alpha(target), 0.2);
        // The animation started inside the completion is still running toward 1.0; it was started
        // with no easing or completion given.
        QCOMPARE(Animator::running().size(), 1);
        QCOMPARE(Animator::running().first().to.toReal(), 1.0);
        // 6 s passes its 1 s duration; calls stays at one, because that animation has no
        // completion.
        clock->advance(6);
        QCOMPARE(calls.size(), 1);
        QCOMPARE(View::alpha(target), 1.0);
    }

    void zeroDurationSetsAtOnceAndCompletesOnTheClock()
    {
        // A zero duration sets the value at once, but the completion waits for the next clock
        // advance, even advance(0).
        bool done = false;
        Animator::animate(owner.get(), target, Animator::Property::Alpha, 0.3, 0, Animator::Easing::Linear,
                          [&](bool finished) { done = finished; });
        QCOMPARE(View::alpha(target), 0.3);
        QVERIFY(!done);
        clock->advance(0);
        QVERIFY(done);
    }

private:
    std::unique_ptr<TestClock> clock;
    std::unique_ptr<QObject> owner;
    std::unique_ptr<View> parent;
    View* target = nullptr;
};

QTEST_MAIN(tst_Animator)
#include "tst_animator.moc"
