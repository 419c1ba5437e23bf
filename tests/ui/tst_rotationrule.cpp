// The rotation rule: the window asks the top presented screen, the application's navigation stack
// answers with its top screen's answers, and only screens that allow it turn the interface.
#include "ui/NavigationControllerPro.h"
#include "ui/PortraitViewController.h"

#include "platform/core/DeviceProfile.h"
#include "platform/view/Window.h"

#include "TestClock.h"

#include <QtTest>

#include <memory>

namespace {
enum class Kind { Portrait, Viewer, PlatformDefault };

// A portrait-only screen (every screen of the application but the two viewers); records the rotation
// events it is sent, with its view's width at the animation step.
class PortraitScreen : public PortraitViewController
{
public:
    void viewDidLoad() override { loadedSize = view()->size(); }
    void willRotateToInterfaceOrientationDuration(DeviceProfile::Orientation o, double) override
    {
        events << QStringLiteral("will %1").arg(int(o));
    }
    void willAnimateRotationToInterfaceOrientationDuration(DeviceProfile::Orientation o, double) override
    {
        events << QStringLiteral("animate %1 %2").arg(int(o)).arg(view()->width());
    }
    void didRotateFromInterfaceOrientation(DeviceProfile::Orientation from) override
    {
        events << QStringLiteral("did from %1").arg(int(from));
    }
    QStringList events;
    QSize loadedSize;
};

// A picture viewer: turns unless its orientation lock is on, leaves the mask to the platform, hides
// the bar while it shows and records the rotation events it is sent.
class ViewerScreen : public ViewController
{
public:
    explicit ViewerScreen(bool lock) : m_lock(lock) {}
    bool shouldAutorotate() override { return !m_lock; }
    void viewWillAppear(bool) override { navigationController()->setNavigationBarHidden(true); }
    void willRotateToInterfaceOrientationDuration(DeviceProfile::Orientation o, double) override
    {
        events << QStringLiteral("will %1").arg(int(o));
    }
    void willAnimateRotationToInterfaceOrientationDuration(DeviceProfile::Orientation o, double) override
    {
        events << QStringLiteral("animate %1 %2x%3").arg(int(o)).arg(view()->width()).arg(view()->height());
    }
    void didRotateFromInterfaceOrientation(DeviceProfile::Orientation from) override
    {
        events << QStringLiteral("did from %1").arg(int(from));
    }
    QStringList events;

private:
    bool m_lock;
};
} // namespace

class tst_RotationRule : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { savedProfile = DeviceProfile::current(); }
    void init()
    {
        clock = std::make_unique<TestClock>();
        DeviceProfile::setCurrent(*DeviceProfile::parse(QStringLiteral("375x667,8.0")));
    }
    void cleanup()
    {
        window.reset();
        DeviceProfile::setCurrent(savedProfile);
        clock.reset();
    }

    void answersThroughTheStack_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("lock");
        QTest::addColumn<bool>("proStack");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<bool>("turns");
        const int right = DeviceProfile::LandscapeRight;
        const int left = DeviceProfile::LandscapeLeft;
        const int upsideDown = DeviceProfile::PortraitUpsideDown;
        const int portrait = int(Kind::Portrait);
        const int viewer = int(Kind::Viewer);
        QTest::newRow("portrait screen, landscape") << portrait << false << true << right << false;
        QTest::newRow("portrait screen, upside down") << portrait << false << true << upsideDown << false;
        QTest::newRow("viewer unlocked, landscape right") << viewer << false << true << right << true;
        QTest::newRow("viewer unlocked, landscape left") << viewer << false << true << left << true;
        QTest::newRow("viewer unlocked, upside down") << viewer << false << true << upsideDown << false;
        QTest::newRow("viewer locked, landscape") << viewer << true << true << right << false;
        QTest::newRow("screen with platform defaults")
            << int(Kind::PlatformDefault) << false << true << right << true;
        // The platform's own stack does not ask its screens: it turns even for a portrait screen.
        QTest::newRow("platform stack, portrait screen") << portrait << false << false << right << true;
        QTest::newRow("platform stack, locked viewer") << viewer << true << false << right << true;
    }
    void answersThroughTheStack()
    {
        QFETCH(int, kind);
        QFETCH(bool, lock);
        QFETCH(bool, proStack);
        QFETCH(int, orientation);
        QFETCH(bool, turns);
        NavigationController* stack = buildApp(proStack);
        ViewController* top = nullptr;
        switch (Kind(kind)) {
        case Kind::Portrait:
            top = new PortraitScreen;
            break;
        case Kind::Viewer:
            top = new ViewerScreen(lock);
            break;
        case Kind::PlatformDefault:
            top = new ViewController;
            break;
        }
        stack->pushViewControllerAnimated(top, false);
        QCOMPARE(window->topViewController(), stack);

        const auto o = DeviceProfile::Orientation(orientation);
        QCOMPARE(window->rotateTo(o), turns);
        QCOMPARE(DeviceProfile::current().orientation(), turns ? o : DeviceProfile::Portrait);
        const QSize expected = turns && DeviceProfile::isLandscape(o) ? QSize(667, 375) : QSize(375, 667);
        QCOMPARE(window->size(), expected);
        QCOMPARE(DeviceProfile::current().bounds().size(), expected);
    }

    void rotationEventsReachTheTopScreen()
    {
        NavigationController* stack = buildApp(true);
        auto* viewer = new ViewerScreen(false);
        stack->pushViewControllerAnimated(viewer, false);
        QVERIFY(window->rotateTo(DeviceProfile::LandscapeRight));
        // The stack has laid its screen out for the new bounds before the animation step.
        QCOMPARE(viewer->events, (QStringList{"will 3", "animate 3 667x375"}));
        clock->advance(Window::kRotationSeconds - 0.001);
        QCOMPARE(viewer->events.size(), 2);
        clock->advance(0.001);
        QCOMPARE(viewer->events.last(), QStringLiteral("did from 1"));
        QCOMPARE(viewer->view()->geometry(), QRect(0, 0, 667, 375));
        QCOMPARE(stack->view()->size(), QSize(667, 375));

        // Back to portrait.
        QVERIFY(window->rotateTo(DeviceProfile::Portrait));
        clock->advance(Window::kRotationSeconds);
        QCOMPARE(viewer->events.mid(3), (QStringList{"will 1", "animate 1 375x667", "did from 3"}));
        QCOMPARE(viewer->view()->geometry(), QRect(0, 0, 375, 667));
    }

    void portraitScreenOnTopTurnsTheInterfaceBack_data()
    {
        QTest::addColumn<bool>("pop");
        QTest::addColumn<bool>("animated");
        QTest::addColumn<int>("landscapeSide");
        const int left = DeviceProfile::LandscapeLeft;
        const int right = DeviceProfile::LandscapeRight;
        QTest::newRow("viewer popped") << true << false << left;
        QTest::newRow("viewer popped, animated") << true << true << right;
        QTest::newRow("portrait screen pushed over the viewer") << false << false << right;
        QTest::newRow("portrait screen pushed over the viewer, animated") << false << true << left;
    }
    void portraitScreenOnTopTurnsTheInterfaceBack()
    {
        QFETCH(bool, pop);
        QFETCH(bool, animated);
        QFETCH(int, landscapeSide);
        NavigationController* stack = buildApp(true);
        stack->pushViewControllerAnimated(new ViewerScreen(false), false);
        QVERIFY(window->rotateTo(DeviceProfile::Orientation(landscapeSide)));
        clock->advance(1);

        PortraitScreen* uncovered = nullptr;
        if (pop) {
            stack->popViewControllerAnimated(animated);
            uncovered = dynamic_cast<PortraitScreen*>(stack->topViewController());
        } else {
            uncovered = new PortraitScreen;
            stack->pushViewControllerAnimated(uncovered, animated);
            // Built upright: it never lays itself out for the viewer's landscape.
            QCOMPARE(uncovered->loadedSize.width(), 375);
        }
        QVERIFY(uncovered);
        // The screen now on top hears the rotation back at once, as for any rotation, and is laid out
        // upright while it slides in.
        QCOMPARE(uncovered->events, (QStringList{"will 1", "animate 1 375"}));
        clock->advance(std::max(Window::kRotationSeconds, ViewController::kTransitionSeconds));
        QCOMPARE(uncovered->events.last(), QStringLiteral("did from %1").arg(landscapeSide));
        QCOMPARE(DeviceProfile::current().orientation(), DeviceProfile::Portrait);
        QCOMPARE(window->size(), QSize(375, 667));
        QCOMPARE(uncovered->view()->width(), 375);
        QVERIFY(uncovered->view()->isVisible());
        // Upright and portrait-only: it stays so.
        QVERIFY(!window->rotateTo(DeviceProfile::LandscapeRight));
    }

    void screenThatSupportsTheOrientationKeepsIt()
    {
        NavigationController* stack = buildApp(true);
        stack->pushViewControllerAnimated(new ViewerScreen(false), false);
        QVERIFY(window->rotateTo(DeviceProfile::LandscapeRight));
        clock->advance(1);
        auto* second = new ViewerScreen(true);
        stack->pushViewControllerAnimated(second, false);
        clock->advance(1);
        QVERIFY(second->events.isEmpty());
        QCOMPARE(window->size(), QSize(667, 375));
    }

private:
    // The application's shape: a portrait root (the splash screen) presenting the navigation stack
    // with the home list at its root.
    NavigationController* buildApp(bool pro)
    {
        window = std::make_unique<Window>(DeviceProfile::current().bounds());
        auto* splash = new PortraitScreen;
        window->setRootViewController(splash);
        window->makeKeyAndVisible();
        auto* home = new PortraitScreen;
        NavigationController* stack =
            pro ? new NavigationControllerPro(home) : new NavigationController(home);
        splash->presentViewControllerAnimated(stack, false);
        return stack;
    }

    DeviceProfile savedProfile;
    std::unique_ptr<TestClock> clock;
    std::unique_ptr<Window> window;
};

QTEST_MAIN(tst_RotationRule)
#include "tst_rotationrule.moc"
