#pragma once

#include "platform/core/DeviceProfile.h"
#include "platform/view/ViewController.h"

#include <QPointer>
#include <QWidget>

class AlertController;
class StatusBar;

// The application's one window, the size of the device profile's screen. It hosts the root screen,
// the screens presented modally over it and the status bar, and carries out rotation.
class Window : public QWidget
{
    Q_OBJECT
public:
    explicit Window(const QRect& frame, QWidget* parent = nullptr);
    ~Window() override;

    static Window* keyWindow();

    ViewController* rootViewController() const { return m_root; }
    // The window keeps (owns) its root screen.
    void setRootViewController(ViewController* controller);
    void setBackgroundColor(const QColor& color);
    void makeKeyAndVisible();

    // The launch image ("LaunchImage" in the package), over every screen but under the status bar, so
    // the window's first frame is never blank. The start-up shows it; the first screen takes it away
    // once its own first look is ready. It covers the window, keeping its proportions.
    void showLaunchImage();
    void hideLaunchImage();
    QWidget* launchImage() const { return m_launchImage; }

    // Used by modal presentation: shows or removes a presented screen's view over everything.
    void showPresented(QWidget* view, bool animated);
    void hidePresented(QWidget* view, bool animated);

    // The screen that answers rotation questions now: the top of the presented chain (a container
    // answers for itself; it does not hand the question to its screens).
    ViewController* topViewController() const;
    // Asks the top screen and, when it agrees, turns the interface: bounds swap and the rotation
    // events arrive in the platform's order. Returns whether the interface turned.
    bool rotateTo(DeviceProfile::Orientation orientation);
    // Keyboard shortcut entry: turns to the next orientation (portrait <-> landscape right).
    void rotate();
    // Called when the top screen changed (push, pop, present, dismiss): when the new top screen does
    // not support the current orientation, the interface turns to one it supports (portrait first),
    // with the same events as any rotation, without asking whether it may turn.
    void turnToSupportedOrientation();

    // The desktop's back keys (Escape, Alt+Left): presses the back button of the screen on top, as a
    // tap would, when it has one that a tap could reach now; nothing otherwise. Under an alert, Escape
    // answers the alert's cancel button and Alt+Left does nothing. Returns whether a button was pressed.
    bool pressBackButton();

    // The system's memory warning: every screen the window holds (the root, the screens it presents
    // and the screens on their stacks) is sent didReceiveMemoryWarning, the top screens first and
    // each container after the screens it holds. Also on Ctrl+M.
    void sendMemoryWarning();
    // The screens sendMemoryWarning reaches, in its order.
    QList<ViewController*> memoryWarningOrder() const;

    static constexpr double kRotationSeconds = 0.3;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    AlertController* showingAlert() const;
    void turn(ViewController* top, DeviceProfile::Orientation orientation);
    void layoutStatusBar();
    QPointer<ViewController> m_root;
    QPointer<StatusBar> m_statusBar;
    QPointer<QWidget> m_launchImage;
    QList<QPointer<QWidget>> m_presented;
};
