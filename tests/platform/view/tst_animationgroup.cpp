// Animation groups: several views and a scroll view's offset in one animation with one completion,
// readable and finishable like single animations.
#include "platform/view/AnimationGroup.h"
#include "platform/view/ScrollView.h"
#include "platform/view/View.h"

#include "TestClock.h"

#include <QtTest>

#include <memory>

class tst_AnimationGroup : public QObject
{
    Q_OBJECT

private:
    // Drives all frames and completions; frames come every 17 ms. It is created first and
    // destroyed last.
    std::unique_ptr<TestClock> clock;
    // Owner passed to every group; destroying it cancels that owner's groups without calling their
    // completions.
    std::unique_ptr<QObject> owner;
    std::unique_ptr<View> root;
    View* a = nullptr;
    View* b = nullptr;
    ScrollView* scroll = nullptr;

private slots:
    void init()
    {
        clock = std::make_unique<TestClock>();
        owner = std::make_unique<QObject>();
        root = std::make_unique<View>(QRectF(0, 0, 375, 667));
        a = new View(QRectF(0, 0, 100, 100), root.get());
        b = new View(QRectF(0, 0, 100, 100), root.get());
        scroll = new ScrollView(QRectF(0, 0, 375, 400), root.get());
        scroll->setContentSize(QSizeF(375, 2000));
    }
    // finishAll ends any group a test left running, and the extra second lets pending completions
    // run before the views, the owner and the clock are destroyed, in that order.
    void cleanup()
    {
        AnimationGroup::finishAll();
        clock->advance(1);
        root.reset();
        owner.reset();
        clock.reset();
    }

    void oneCompletionAfterEveryChange()
    {
        int calls = 0;
        bool finishedFlag = false;
        AnimationGroup::animate(
            owner.get(), 0.2, Animator::Easing::Linear,
            {AnimationGroup::Change::view(a, Animator::Property::Alpha, 0.0),
             AnimationGroup::Change::view(b, Animator::Property::Frame, QRectF(100, 200, 100, 100)),
             AnimationGroup::Change::contentOffset(scroll, QPointF(0, 400))},
            [&](bool finished) {
                ++calls;
                finishedFlag = finished;
            });
        // There is one group, but only its two view changes appear in Animator::running(); the
        // offset runs as the scroll view's own scroll animation.
        QCOMPARE(AnimationGroup::runningCount(), 1);
        QCOMPARE(Animator::running().size(), 2);
        QVERIFY(scroll->isScrollAnimating());
        QCOMPARE(scroll->scrollAnimationTarget(), QPointF(0, 400));

        clock->advance(0.102); // six frames of 17 ms: half-way, linear
        // 0.102 s of 0.2 s is 0.51 of the way, so alpha going from 1 to 0 reads 0.49 and the
        // offset reads 0.51 × 400 = 204.
        QCOMPARE(View::alpha(a), 0.49);
        QCOMPARE(scroll->contentOffset(), QPointF(0, 204));
        QCOMPARE(calls, 0);

        // The single completion, with true, comes only after all three changes have reached their
        // ends.
        clock->advance(0.2);
        QCOMPARE(calls, 1);
        QVERIFY(finishedFlag);
        QCOMPARE(View::alpha(a), 0.0);
        QCOMPARE(View::frame(b), QRectF(100, 200, 100, 100));
        QCOMPARE(scroll->contentOffset(), QPointF(0, 400));
        QCOMPARE(AnimationGroup::runningCount(), 0);
    }

    void finishAllEndsEveryKind()
    {
        int calls = 0;
        // Adds 1 for a finished completion and 100 for an unfinished one, so calls == 1 means
        // exactly one call, made with true.
        AnimationGroup::animate(owner.get(), 5, Animator::Easing::EaseInOut,
                                {AnimationGroup::Change::view(a, Animator::Property::Scale, 2.0),
                                 AnimationGroup::Change::contentOffset(scroll, QPointF(0, 300))},
                                [&](bool finished) { calls += finished ? 1 : 100; });
        // Without any clock time, finishAll jumps both the view's scale and the scroll offset to
        // their ends.
        AnimationGroup::finishAll();
        QCOMPARE(calls, 1);
        QCOMPARE(View::scale(a), 2.0);
        QCOMPARE(scroll->contentOffset(), QPointF(0, 300));
        QVERIFY(!scroll->isScrollAnimating());
    }

    // A drag on the scroll view interrupts its part: the group ends with finished = false.
    void interruptedPartReportsNotFinished()
    {
        std::optional<bool> result;
        AnimationGroup::animate(owner.get(), 0.3, Animator::Easing::EaseInOut,
                                {AnimationGroup::Change::view(a, Animator::Property::Alpha, 0.5),
                                 AnimationGroup::Change::contentOffset(scroll, QPointF(0, 300))},
                                [&](bool finished) { result = finished; });
        clock->advance(0.1);
        // The drag starts 0.1 s into the 0.3 s run, while the offset is still moving.
        scroll->beginDrag();
        scroll->endDrag();
        clock->advance(1);
        // The optional tells "no call at all" apart from a call with false.
        QCOMPARE(result, std::optional<bool>(false));
    }

    void deadOwnerNeverCompletes()
    {
        int calls = 0;
        AnimationGroup::animate(owner.get(), 0.2, Animator::Easing::Linear,
                                {AnimationGroup::Change::view(a, Animator::Property::Alpha, 0.0)},
                                [&](bool) { ++calls; });
        // A group with no changes is cancelled by its owner as well.
        AnimationGroup::animate(owner.get(), 0.2, Animator::Easing::Linear, {}, [&](bool) { ++calls; });
        owner.reset();
        clock->advance(1);
        QCOMPARE(calls, 0);
    }

    // No change at all still completes from the Clock after the duration.
    void emptyGroupCompletesAfterItsDuration()
    {
        int calls = 0;
        // Adds 1 only when finished is true.
        AnimationGroup::animate(owner.get(), 0.25, Animator::Easing::Linear, {}, [&](bool f) { calls += f; });
        // 0.24 s is just short of 0.25 s; the next 0.01 s reaches it.
        clock->advance(0.24);
        QCOMPARE(calls, 0);
        clock->advance(0.01);
        QCOMPARE(calls, 1);
    }
};

QTEST_MAIN(tst_AnimationGroup)
#include "tst_animationgroup.moc"
