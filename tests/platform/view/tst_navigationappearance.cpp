// Appearance calls of screens in a navigation stack and in modal presentations: the platform's order,
// the did-calls after the transition on the clock, and exactly one call per real appearance.
#include "platform/core/DeviceProfile.h"
#include "platform/view/NavigationController.h"
#include "platform/view/TransitionOverlay.h"
#include "platform/view/ViewController.h"
#include "platform/view/Window.h"

#include "ScreenTestFixture.h"

#include <QtTest>

#include <memory>

namespace {
QStringList journal;

// Writes every lifecycle call into the journal as "<name>:<call>".
class RecordingScreen : public ViewController
{
public:
    explicit RecordingScreen(const QString& name) : m_name(name) {}
    void viewDidLoad() override { journal << m_name + QStringLiteral(":load"); }
    void viewWillAppear(bool animated) override { log(QStringLiteral("willAppear"), animated); }
    void viewDidAppear(bool animated) override { log(QStringLiteral("didAppear"), animated); }
    void viewWillDisappear(bool animated) override { log(QStringLiteral("willDisappear"), animated); }
    void viewDidDisappear(bool animated) override { log(QStringLiteral("didDisappear"), animated); }

private:
    void log(const QString& call, bool animated)
    {
        journal << m_name + u':' + call + (animated ? QStringLiteral("*") : QString());
    }
    QString m_name;
};

// A root screen that pushes another screen while its own view loads (as a list handed an address
// to open at once does).
class PushingOnLoadScreen : public RecordingScreen
{
public:
    PushingOnLoadScreen(const QString& name, ViewController* pushed, bool animated)
        : RecordingScreen(name), m_pushed(pushed), m_animated(animated)
    {
    }
    void viewDidLoad() override
    {
        RecordingScreen::viewDidLoad();
        navigationController()->pushViewControllerAnimated(m_pushed, m_animated);
    }

private:
    ViewController* m_pushed;
    bool m_animated;
};

// A screen that hides the navigation bar while it shows, or shows it.
class BarScreen : public ViewController
{
public:
    explicit BarScreen(bool hidesBar) : m_hidesBar(hidesBar) {}
    void viewWillAppear(bool) override
    {
        if (stack)
            stack->setNavigationBarHidden(m_hidesBar);
    }
    QPointer<NavigationController> stack;

private:
    bool m_hidesBar;
};

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

QStringList starred(const QStringList& calls, bool animated)
{
    QStringList out;
    for (const QString& c : calls)
        out << (animated && !c.endsWith(QStringLiteral(":load")) ? c + u'*' : c);
    return out;
}
} // namespace

class tst_NavigationAppearance : public QObject
{
    Q_OBJECT

private slots:
    // Each test builds its stack in the hidden window and then shows the window, so the first
    // appearance calls come from the showing.
    void init()
    {
        journal.clear();
        fixture = std::make_unique<ScreenTestFixture>(DeviceProfile(), ScreenTestFixture::HiddenWindow);
    }
    void cleanup() { fixture.reset(); }

    // A screen without the bar pushes one with it, and comes back: the slide is drawn over the whole
    // stack, where neither snapshot moves when the content's frame changes under the bar.
    void slideOverABarThatComesAndGoes()
    {
        auto* full = new BarScreen(true);
        auto* nav = new NavigationController(full);
        full->stack = nav;
        window()->setRootViewController(nav);
        window()->makeKeyAndVisible();
        auto* barred = new BarScreen(false);
        barred->stack = nav;
        for (bool forward : {true, false}) {
            if (forward)
                nav->pushViewControllerAnimated(barred, true);
            else
                nav->popViewControllerAnimated(true);
            const QList<TransitionOverlay*> overlays = nav->view()->findChildren<TransitionOverlay*>();
            QCOMPARE(overlays.size(), 1);
            QCOMPARE(overlays.first()->mapTo(nav->view(), QPoint(0, 0)), QPoint(0, 0));
            QCOMPARE(overlays.first()->size(), nav->view()->size());
            clock().advance(1);
            QVERIFY(nav->view()->findChildren<TransitionOverlay*>().isEmpty());
        }
    }

    void push_data() { animatedColumn(); }
    void push()
    {
        QFETCH(bool, animated);
        auto* root = new RecordingScreen(QStringLiteral("A"));
        auto* nav = new NavigationController(root);
        window()->setRootViewController(nav);
        window()->makeKeyAndVisible();
        QCOMPARE(journal, (QStringList{"A:load", "A:willAppear", "A:didAppear"}));
        journal.clear();

        auto* pushed = new RecordingScreen(QStringLiteral("B"));
        nav->pushViewControllerAnimated(pushed, animated);
        const QStringList wills = starred({"B:load", "A:willDisappear", "B:willAppear"}, animated);
        const QStringList dids = starred({"A:didDisappear", "B:didAppear"}, animated);
        if (animated) {
            QCOMPARE(journal, wills);
            QVERIFY(nav->isTransitioning());
            clock().advance(0.349);
            QCOMPARE(journal, wills);
            clock().advance(0.001);
        }
        QCOMPARE(journal, wills + dids);
        QVERIFY(!nav->isTransitioning());
        QCOMPARE(nav->topViewController(), pushed);
        clock().advance(5);
        QCOMPARE(journal, wills + dids);
    }

    void pop_data() { animatedColumn(); }
    void pop()
    {
        QFETCH(bool, animated);
        auto* nav = new NavigationController(new RecordingScreen(QStringLiteral("A")));
        window()->setRootViewController(nav);
        window()->makeKeyAndVisible();
        QPointer<ViewController> pushed = new RecordingScreen(QStringLiteral("B"));
        nav->pushViewControllerAnimated(pushed, false);
        journal.clear();

        QCOMPARE(nav->popViewControllerAnimated(animated), pushed.data());
        const QStringList wills = starred({"B:willDisappear", "A:willAppear"}, animated);
        const QStringList dids = starred({"B:didDisappear", "A:didAppear"}, animated);
        if (animated) {
            QCOMPARE(journal, wills);
            clock().advance(0.349);
            QCOMPARE(journal, wills);
            clock().advance(0.001);
        }
        QCOMPARE(journal, wills + dids);
        // The popped screen is released once its transition is over.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!pushed);
        QCOMPARE(nav->viewControllers().size(), 1);
    }

    void popToRootSkipsTheScreensBetween_data() { animatedColumn(); }
    void popToRootSkipsTheScreensBetween()
    {
        QFETCH(bool, animated);
        auto* nav = new NavigationController(new RecordingScreen(QStringLiteral("A")));
        window()->setRootViewController(nav);
        window()->makeKeyAndVisible();
        nav->pushViewControllerAnimated(new RecordingScreen(QStringLiteral("B")), false);
        nav->pushViewControllerAnimated(new RecordingScreen(QStringLiteral("C")), false);
        journal.clear();

        QCOMPARE(nav->popToRootViewControllerAnimated(animated).size(), 2);
        clock().advance(0.35);
        QCOMPARE(journal,
                 starred({"C:willDisappear", "A:willAppear", "C:didDisappear", "A:didAppear"}, animated));
    }

    void uncoveredScreenLoadsItsViewBeforeItAppears()
    {
        // Pushed before the stack built its view: only the top screen's view is built at first.
        auto* nav = new NavigationController(new RecordingScreen(QStringLiteral("A")));
        nav->pushViewControllerAnimated(new RecordingScreen(QStringLiteral("B")), false);
        window()->setRootViewController(nav);
        window()->makeKeyAndVisible();
        QCOMPARE(journal, (QStringList{"B:load", "B:willAppear", "B:didAppear"}));
        journal.clear();

        nav->popViewControllerAnimated(true);
        clock().advance(0.35);
        QCOMPARE(journal, (QStringList{"A:load", "B:willDisappear*", "A:willAppear*", "B:didDisappear*",
                                       "A:didAppear*"}));
    }

    void hiddenStackTellsNobody()
    {
        // A stack that is not on screen changes its screens without appearance calls; the top screen
        // hears of it when the stack itself appears.
        auto* nav = new NavigationController(new RecordingScreen(QStringLiteral("A")));
        nav->view();
        journal.clear();
        nav->pushViewControllerAnimated(new RecordingScreen(QStringLiteral("B")), true);
        clock().advance(0.35);
        QCOMPARE(journal, QStringList{"B:load"});
        window()->setRootViewController(nav);
        window()->makeKeyAndVisible();
        QCOMPARE(journal, (QStringList{"B:load", "B:willAppear", "B:didAppear"}));
    }

    void modalPresentAndDismiss_data() { animatedColumn(); }
    void modalPresentAndDismiss()
    {
        QFETCH(bool, animated);
        auto* root = new RecordingScreen(QStringLiteral("A"));
        auto* nav = new NavigationController(root);
        window()->setRootViewController(nav);
        window()->makeKeyAndVisible();
        journal.clear();

        QPointer<ViewController> modal = new RecordingScreen(QStringLiteral("M"));
        bool presented = false;
        // A screen inside a stack presents through its stack, over the whole window.
        root->presentViewControllerAnimated(modal, animated, [&] { presented = true; });
        const QStringList wills = starred({"M:load", "A:willDisappear", "M:willAppear"}, animated);
        const QStringList dids = starred({"A:didDisappear", "M:didAppear"}, animated);
        if (animated) {
            QCOMPARE(journal, wills);
            QVERIFY(!presented);
            clock().advance(0.35);
        }
        // The two did-calls come after the transition; which of the two comes first is not promised.
        QCOMPARE(journal.mid(0, wills.size()), wills);
        QCOMPARE(sorted(journal.mid(wills.size())), sorted(dids));
        QVERIFY(presented);
        QCOMPARE(nav->presentedViewController(), modal.data());
        QCOMPARE(window()->topViewController(), modal.data());
        QVERIFY(modal->view()->isVisible());
        QCOMPARE(modal->view()->geometry(), window()->rect());
        journal.clear();

        bool dismissed = false;
        modal->dismissViewControllerAnimated(animated, [&] { dismissed = true; });
        const QStringList backWills = starred({"M:willDisappear", "A:willAppear"}, animated);
        const QStringList backDids = starred({"M:didDisappear", "A:didAppear"}, animated);
        if (animated) {
            QCOMPARE(journal, backWills);
            clock().advance(0.35);
        }
        QCOMPARE(journal.mid(0, backWills.size()), backWills);
        QCOMPARE(sorted(journal.mid(backWills.size())), sorted(backDids));
        QVERIFY(dismissed);
        QCOMPARE(window()->topViewController(), nav);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!modal);
    }

    void pushWhileTheRootLoadsEndsWithThePushedScreenOnTop_data() { animatedColumn(); }
    void pushWhileTheRootLoadsEndsWithThePushedScreenOnTop()
    {
        QFETCH(bool, animated);
        auto* base = new RecordingScreen(QStringLiteral("A"));
        window()->setRootViewController(base);
        window()->makeKeyAndVisible();
        QVERIFY(QTest::qWaitForWindowExposed(window()));
        auto* pushed = new RecordingScreen(QStringLiteral("P"));
        auto* nav = new NavigationController(new PushingOnLoadScreen(QStringLiteral("L"), pushed, animated));
        base->presentViewControllerAnimated(nav, false);
        clock().advance(1);

        QCOMPARE(nav->topViewController(), pushed);
        // What the window shows, not only the stack's bookkeeping: the pushed screen's view takes the
        // centre of the window, and the list under it is hidden.
        QWidget* atCentre = window()->childAt(window()->rect().center());
        QVERIFY(atCentre);
        QVERIFY(atCentre == pushed->view() || pushed->view()->isAncestorOf(atCentre));
        QVERIFY(!nav->viewControllers().first()->view()->isVisible());
        QVERIFY(journal.contains(QStringLiteral("P:didAppear")));
        QVERIFY(!journal.contains(QStringLiteral("L:willAppear")));
    }

private:
    void animatedColumn()
    {
        QTest::addColumn<bool>("animated");
        QTest::newRow("animated") << true;
        QTest::newRow("not animated") << false;
    }

    Window* window() const { return fixture->window(); }
    TestClock& clock() const { return fixture->clock(); }

    std::unique_ptr<ScreenTestFixture> fixture;
};

QTEST_MAIN(tst_NavigationAppearance)
#include "tst_navigationappearance.moc"
