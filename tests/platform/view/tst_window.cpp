// The window's system commands: rotation with its events in the platform's order and the bounds of
// the system version, and the memory warning sent to every screen.
#include "platform/core/DeviceProfile.h"
#include "platform/view/AlertController.h"
#include "platform/view/ImageButton.h"
#include "platform/view/NavigationController.h"
#include "platform/view/StatusBar.h"
#include "platform/view/View.h"
#include "platform/view/Window.h"
#include "platform/web/WebView.h"

#include "TestClock.h"

#include <QOpenGLContext>
#include <QPlatformSurfaceEvent>
#include <QtTest>

#include <memory>

namespace {

// Writes what it is told, with the sizes the platform reports at that moment.
class RecordingScreen : public ViewController
{
public:
    // The log is held by pointer and not owned; every screen in one test appends to the same list,
    // so its order is the order of the calls across all screens.
    RecordingScreen(QString name, QStringList* log) : m_name(std::move(name)), m_log(log) {}

    // Records the orientation as its integer value and the duration as given; QString::arg(double)
    // prints 0.3 as "0.3", which is what the expected "will ... 0.3s" lines hold.
    void willRotateToInterfaceOrientationDuration(DeviceProfile::Orientation o, double seconds) override
    {
        record(QStringLiteral("will %1 %2s").arg(int(o)).arg(seconds));
    }
    // The duration is dropped here, so the animate lines carry only the orientation and the sizes.
    void willAnimateRotationToInterfaceOrientationDuration(DeviceProfile::Orientation o, double) override
    {
        record(QStringLiteral("animate %1").arg(int(o)));
    }
    // Records the orientation the turn came from, so after turning to landscape the line names the
    // previous portrait value.
    void didRotateFromInterfaceOrientation(DeviceProfile::Orientation from) override
    {
        record(QStringLiteral("did from %1").arg(int(from)));
    }
    // Logs the bare name with no sizes, so the memory-warning tests compare only the order in
    // which screens are told.
    void didReceiveMemoryWarning() override { *m_log << m_name; }

private:
    // Reads every size at the moment of the call: the key window, the current device bounds, this
    // screen's view and the status bar's width. It needs a key window with a StatusBar child,
    // which open() provides before any rotation.
    void record(const QString& event)
    {
        Window* window = Window::keyWindow();
        const auto* bar = window->findChild<StatusBar*>();
        // Formats a size as width x height, e.g. QSize(375, 667) gives "375x667".
        auto size = [](QSize s) { return QStringLiteral("%1x%2").arg(s.width()).arg(s.height()); };
        *m_log << QStringLiteral("%1: window %2 bounds %3 view %4 bar %5")
                      .arg(event, size(window->size()), size(DeviceProfile::current().bounds().size()),
                           size(view()->size()))
                      .arg(bar->width());
    }

    QString m_name;
    QStringList* m_log;
};

// Logs a fixed "stack" for the navigation controller's own warning, so the expected order shows
// where the stack itself is told, apart from the screens it holds.
class RecordingStack : public NavigationController
{
public:
    RecordingStack(ViewController* root, QStringList* log) : NavigationController(root), m_log(log) {}
    void didReceiveMemoryWarning() override { *m_log << QStringLiteral("stack"); }

private:
    QStringList* m_log;
};

// A pushed screen with a return button in its view, which it declares as its back button.
class ScreenWithReturn : public ViewController
{
public:
    // The button exists only once the view has loaded; the back-key test checks it is non-null
    // right after the push.
    void viewDidLoad() override
    {
        button = new ImageButton(QRectF(10, 30, 24, 24), view());
        // Counts each touchUpInside, which the back-key test compares with the expected number of
        // presses.
        QObject::connect(button, &ImageButton::touchUpInside, this, [this] { ++presses; });
        // Declares the button as this screen's back button, the one the window's back keys act on.
        setBackButton(button);
    }
    ImageButton* button = nullptr;
    int presses = 0;
};

} // namespace

// Each test opens at most one window with open(); m_window and m_clock live for one test and are
// rebuilt by init and cleanup.
class tst_Window : public QObject
{
    Q_OBJECT

private slots:
    // Saved once, so the profiles that single tests set do not leak into later tests.
    void initTestCase() { m_savedProfile = DeviceProfile::current(); }
    void init() { m_clock = std::make_unique<TestClock>(); }
    void cleanup()
    {
        // The window goes first, then its clock, then the saved profile comes back.
        m_window.reset();
        m_clock.reset();
        DeviceProfile::setCurrent(m_savedProfile);
    }

    void rotationEventsInPlatformOrder_data();
    void rotationEventsInPlatformOrder();
    void memoryWarningReachesEveryScreenTopFirst();
    void memoryWarningShortcut();
    void statusBarClockTurnsWithTheMinute();
    void firstWebViewKeepsTheWindowsSurface();
    void backKeysPressTheTopScreensBackButton_data();
    void backKeysPressTheTopScreensBackButton();
    void keepsTheDeviceSizeWhenResizedFromOutside_data();
    void keepsTheDeviceSizeWhenResizedFromOutside();

private:
    // The window takes the current profile's bounds, so a test must set its profile before calling
    // this. makeKeyAndVisible makes it the Window::keyWindow() that RecordingScreen::record reads.
    void open(ViewController* root)
    {
        m_window = std::make_unique<Window>(DeviceProfile::current().bounds());
        m_window->setRootViewController(root);
        m_window->makeKeyAndVisible();
    }

    std::unique_ptr<TestClock> m_clock;
    std::unique_ptr<Window> m_window;
    DeviceProfile m_savedProfile;
};

void tst_Window::rotationEventsInPlatformOrder_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QStringList>("toLandscape");
    QTest::addColumn<QStringList>("backToPortrait");
    // From 8.0 on the main screen's bounds follow the interface; before, they stay portrait while
    // the window and the screens turn. The will-rotate call still sees the old sizes; the status bar
    // and the screens have their new sizes when the animation step comes.
    QTest::newRow("system 8.0")
        << "375x667,8.0"
        << QStringList{"will 3 0.3s: window 375x667 bounds 375x667 view 375x667 bar 375",
                       "animate 3: window 667x375 bounds 667x375 view 667x375 bar 667",
                       "did from 1: window 667x375 bounds 667x375 view 667x375 bar 667"}
        << QStringList{"will 1 0.3s: window 667x375 bounds 667x375 view 667x375 bar 667",
                       "animate 1: window 375x667 bounds 375x667 view 375x667 bar 375",
                       "did from 3: window 375x667 bounds 375x667 view 375x667 bar 375"};
    // The bounds column stays 320x480 on every line of this row, while window, view and bar swap
    // to 480x320 and back.
    QTest::newRow("system 7.1")
        << "320x480@640x960,7.1"
        << QStringList{"will 3 0.3s: window 320x480 bounds 320x480 view 320x480 bar 320",
                       "animate 3: window 480x320 bounds 320x480 view 480x320 bar 480",
                       "did from 1: window 480x320 bounds 320x480 view 480x320 bar 480"}
        << QStringList{"will 1 0.3s: window 480x320 bounds 320x480 view 480x320 bar 480",
                       "animate 1: window 320x480 bounds 320x480 view 320x480 bar 320",
                       "did from 3: window 320x480 bounds 320x480 view 320x480 bar 320"};
}

// After rotateTo the will and animate lines are logged at once; the did line comes only when the
// rotation time has fully passed.
void tst_Window::rotationEventsInPlatformOrder()
{
    QFETCH(QString, profile);
    QFETCH(QStringList, toLandscape);
    QFETCH(QStringList, backToPortrait);
    DeviceProfile::setCurrent(*DeviceProfile::parse(profile));
    QStringList log;
    open(new RecordingScreen(QStringLiteral("root"), &log));

    QVERIFY(m_window->rotateTo(DeviceProfile::LandscapeRight));
    QCOMPARE(log, toLandscape.mid(0, 2));
    // Stopping 0.001 s short and then adding 0.001 s pins the did call to exactly
    // kRotationSeconds: 2 lines just before, 3 at the mark.
    m_clock->advance(Window::kRotationSeconds - 0.001);
    QCOMPARE(log.size(), 2);
    m_clock->advance(0.001);
    QCOMPARE(log, toLandscape);

    // Cleared so the second comparison sees only the turn back to portrait.
    log.clear();
    QVERIFY(m_window->rotateTo(DeviceProfile::Portrait));
    m_clock->advance(Window::kRotationSeconds);
    QCOMPARE(log, backToPortrait);
}

// Builds root, which presents a stack whose first screen is "list", with "viewer" pushed on it and
// "modal" presented from "viewer". The expected order is modal, viewer, list, stack, root.
void tst_Window::memoryWarningReachesEveryScreenTopFirst()
{
    QStringList log;
    auto* root = new RecordingScreen(QStringLiteral("root"), &log);
    open(root);
    auto* stack = new RecordingStack(new RecordingScreen(QStringLiteral("list"), &log), &log);
    root->presentViewControllerAnimated(stack, false);
    stack->pushViewControllerAnimated(new RecordingScreen(QStringLiteral("viewer"), &log), false);
    stack->topViewController()->presentViewControllerAnimated(
        new RecordingScreen(QStringLiteral("modal"), &log), false);
    // Presenting from the pushed screen leaves the stack reporting a presented controller.
    QVERIFY(stack->presentedViewController());

    m_window->sendMemoryWarning();
    QCOMPARE(log, (QStringList{"modal", "viewer", "list", "stack", "root"}));
}

void tst_Window::memoryWarningShortcut()
{
    QStringList log;
    open(new RecordingScreen(QStringLiteral("root"), &log));
    m_window->activateWindow();
    // Waits for activation before sending the key; Ctrl+M must then produce one warning, logged by
    // the only screen.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QTest::keyClick(m_window.get(), Qt::Key_M, Qt::ControlModifier);
    QCOMPARE(log, QStringList{"root"});
}

void tst_Window::statusBarClockTurnsWithTheMinute()
{
    // The clock starts 15 s before a minute turns. After 14.9 s the text still shows the old
    // minute; after 0.2 s more (15.1 s in all) it shows the next one, and 60 s later it has moved
    // one minute further.
    m_clock->setNow(QDateTime(QDate(2026, 12, 14), QTime(9, 59, 45), Qt::LocalTime));
    QStringList log;
    open(new RecordingScreen(QStringLiteral("root"), &log));
    auto* bar = m_window->findChild<StatusBar*>();
    QCOMPARE(bar->timeText(), QStringLiteral("09:59"));
    m_clock->advance(14.9);
    QCOMPARE(bar->timeText(), QStringLiteral("09:59"));
    m_clock->advance(0.2);
    QCOMPARE(bar->timeText(), QStringLiteral("10:00"));
    m_clock->advance(60);
    QCOMPARE(bar->timeText(), QStringLiteral("10:01"));
    // Drawn as it reads: the strip drawn now differs from the one drawn a minute before.
    const QImage before = bar->grab().toImage();
    m_clock->advance(60);
    QVERIFY(bar->grab().toImage() != before);
}

void tst_Window::firstWebViewKeepsTheWindowsSurface()
{
    const QOpenGLContext* shared = QOpenGLContext::globalShareContext();
    // Without a valid global share context the surface-change path cannot arise, so the test is
    // skipped.
    if (!shared || !shared->isValid())
        QSKIP("No OpenGL on this platform: web views draw in software and the surface never changes");
    QStringList log;
    open(new RecordingScreen(QStringLiteral("root"), &log));
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QWindow* handle = m_window->windowHandle();
    const WId before = m_window->winId();
    int destroyed = 0;
    // Counts SurfaceAboutToBeDestroyed events reaching the window handle; it returns false, so
    // every event still goes on to the window.
    class SurfaceWatch : public QObject
    {
    public:
        explicit SurfaceWatch(int* count) : m_count(count) {}
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::PlatformSurface &&
                static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
                    QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed)
                ++*m_count;
            return false;
        }

    private:
        int* m_count;
    } watch(&destroyed);
    // Installed on the QWindow, where platform surface events are delivered, and not on the
    // widget.
    handle->installEventFilter(&watch);

    // Remade, the window would blink black and freeze the frame it showed.
    auto* web = new WebView(QRectF(0, 0, 375, 300), m_window->rootViewController()->view());
    web->show();
    QCoreApplication::processEvents();
    // Removed before the filter object, which lives on the stack, goes out of scope.
    handle->removeEventFilter(&watch);
    QCOMPARE(destroyed, 0);
    QCOMPARE(m_window->winId(), before);
}

void tst_Window::backKeysPressTheTopScreensBackButton_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("presses");
    // The data columns are int, so keys and modifiers are stored as ints and cast back in the
    // test.
    const int escape = Qt::Key_Escape;
    const int left = Qt::Key_Left;
    const int none = Qt::NoModifier;
    const int alt = Qt::AltModifier;
    QTest::newRow("Escape") << escape << none << "shown" << 1;
    QTest::newRow("Alt+Left") << left << alt << "shown" << 1;
    QTest::newRow("Left alone is not a back key") << left << none << "shown" << 0;
    // The screen on top has none: the one under it keeps its button unpressed.
    QTest::newRow("top screen without a back button") << escape << none << "covered" << 0;
    QTest::newRow("button at alpha 0") << escape << none << "transparent" << 0;
    QTest::newRow("button in a transparent bar") << left << alt << "transparent parent" << 0;
    QTest::newRow("disabled button") << escape << none << "disabled" << 0;
    QTest::newRow("while the stack slides") << escape << none << "sliding" << 0;
    QTest::newRow("Escape under an alert") << escape << none << "alert" << 0;
    QTest::newRow("Alt+Left under an alert") << left << alt << "alert" << 0;
}

// Each state string picks the setup branches below; "shown" matches none, so its button is left as
// the screen made it.
void tst_Window::backKeysPressTheTopScreensBackButton()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, state);
    QFETCH(int, presses);
    auto* stack = new NavigationController(new ViewController);
    open(stack);
    auto* screen = new ScreenWithReturn;
    // Only the "sliding" row pushes with animation, so its key arrives while the stack is still
    // moving.
    stack->pushViewControllerAnimated(screen, state == QLatin1String("sliding"));
    if (state == QLatin1String("covered"))
        stack->pushViewControllerAnimated(new ViewController, false);
    ImageButton* button = screen->button;
    QVERIFY(button);
    if (state == QLatin1String("transparent"))
        View::setAlpha(button, 0);
    if (state == QLatin1String("transparent parent")) {
        auto* bar = new View(QRectF(0, 0, 375, 64), screen->view());
        button->setParent(bar);
        bar->show();
        View::setAlpha(bar, 0);
    }
    if (state == QLatin1String("disabled"))
        button->setEnabled(false);
    bool cancelled = false;
    // The callback sets cancelled only when index 0 arrives; with "cancel" given and no other
    // buttons, that index belongs to the cancel button.
    if (state == QLatin1String("alert")) {
        AlertController::showAlert(m_window.get(), QStringLiteral("t"), QString(), QStringLiteral("cancel"),
                                   {}, [&](int index) { cancelled = index == 0; });
    }
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));

    // The key goes to the window, not to the button, so the window has to pick the top screen's
    // back button itself.
    QTest::keyClick(m_window.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(screen->presses, presses);
    // Escape answers an alert's cancel button; Alt+Left leaves the alert alone.
    if (state == QLatin1String("alert"))
        QCOMPARE(cancelled, key == Qt::Key_Escape);
}

// A window manager that ignores the size hints resizes the window anyway: the window goes back to
// the device's size, so its screens fill it with no blank strip beside them.
void tst_Window::keepsTheDeviceSizeWhenResizedFromOutside_data()
{
    QTest::addColumn<QSize>("outside");
    // One size larger and one smaller than the device, so the correction is checked in both
    // directions.
    QTest::newRow("wider and taller") << QSize(700, 900);
    QTest::newRow("smaller") << QSize(200, 300);
}

void tst_Window::keepsTheDeviceSizeWhenResizedFromOutside()
{
    QFETCH(QSize, outside);
    QStringList log;
    open(new RecordingScreen(QStringLiteral("root"), &log));
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    const QSize device = DeviceProfile::current().bounds().size();
    // Resizing the native window bypasses the widget's size hints, as a window manager that
    // ignores them would.
    m_window->windowHandle()->resize(outside);
    // Polls until the window is back at the device size, since that correction may arrive through
    // later events.
    QTRY_COMPARE(m_window->windowHandle()->size(), device);
    QCOMPARE(m_window->size(), device);
    // The root screen still covers the whole window: a point at its far corner is on it.
    const QPoint corner(device.width() - 1, device.height() - 1);
    QWidget* hit = m_window->childAt(corner);
    QVERIFY(hit);
    // The hit may be the root view or any view inside it; either shows the root screen still
    // reaches the corner.
    QVERIFY(hit == m_window->rootViewController()->view() ||
            m_window->rootViewController()->view()->isAncestorOf(hit));
}

QTEST_MAIN(tst_Window)
#include "tst_window.moc"
