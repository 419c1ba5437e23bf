#pragma once

#include "platform/core/DeviceProfile.h"
#include "platform/view/NavigationItem.h"

#include <QAbstractButton>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class NavigationController;
class Window;

// A screen: owns its view, which is built on first access (loadView, then viewDidLoad), and is told
// when it will and did appear or disappear, in the platform's order, exactly once per real appearance.
class ViewController : public QObject
{
    Q_OBJECT
public:
    explicit ViewController(QObject* parent = nullptr);
    ~ViewController() override;

    QWidget* view();
    bool isViewLoaded() const { return !m_view.isNull(); }

    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) { Q_UNUSED(animated) }
    virtual void viewDidAppear(bool animated) { Q_UNUSED(animated) }
    virtual void viewWillDisappear(bool animated) { Q_UNUSED(animated) }
    virtual void viewDidDisappear(bool animated) { Q_UNUSED(animated) }
    virtual void didReceiveMemoryWarning() {}

    // Rotation questions and events. The window asks the top presented screen; the defaults are the
    // platform's: rotate to every orientation but upside down. A container answers for itself and
    // passes the events on to the screen it shows.
    virtual bool shouldAutorotate() { return true; }
    virtual int supportedInterfaceOrientations() { return DeviceProfile::MaskAllButUpsideDown; }
    virtual bool shouldAutorotateToInterfaceOrientation(DeviceProfile::Orientation orientation);
    virtual void willRotateToInterfaceOrientationDuration(DeviceProfile::Orientation, double) {}
    virtual void willAnimateRotationToInterfaceOrientationDuration(DeviceProfile::Orientation, double) {}
    virtual void didRotateFromInterfaceOrientation(DeviceProfile::Orientation) {}

    // The button that takes the user back from this screen (its bar's back or return button), if it
    // has one. The window presses it for the desktop's back keys, as a tap would.
    void setBackButton(QAbstractButton* button) { m_backButton = button; }
    QAbstractButton* backButton() const { return m_backButton; }

    NavigationItem& navigationItem() { return m_navigationItem; }
    NavigationController* navigationController() const;

    // Modal presentation over the whole window. The presenting screen owns the presented one until
    // it is dismissed.
    void presentViewControllerAnimated(ViewController* controller, bool animated,
                                       std::function<void()> completion = {});
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {});
    ViewController* presentedViewController() const { return m_presented; }
    ViewController* presentingViewController() const { return m_presenting; }

    // The screen that receives appearance calls with this one (a container forwards to its top).
    virtual ViewController* appearanceChild() { return nullptr; }

    // Appearance entry points used by containers and the window; they forward to appearanceChild().
    void beginAppearance(bool appearing, bool animated);
    void endAppearance(bool appearing, bool animated);
    bool isAppeared() const { return m_state == State::Appeared; }

    static constexpr double kTransitionSeconds = 0.35;

protected:
    void setView(QWidget* view);

private:
    friend class NavigationController;
    QPointer<QWidget> m_view;
    QPointer<QAbstractButton> m_backButton;
    NavigationItem m_navigationItem;
    QPointer<NavigationController> m_navigationController;
    QPointer<ViewController> m_presented;
    QPointer<ViewController> m_presenting;
    QPointer<QWidget> m_transition;
    enum class State { Disappeared, WillAppear, Appeared, WillDisappear };
    State m_state = State::Disappeared;
};
