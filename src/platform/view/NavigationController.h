#pragma once

#include "platform/view/ViewController.h"

#include <QList>
#include <QPixmap>
#include <QPointer>

class NavigationBar;

// A stack of screens under a navigation bar: push, pop, pop to root, hidden bar, bar background
// image, with the appearance calls in the platform's order and slide transitions drawn from snapshots.
// Owns the screens on its stack; a popped screen is released once its transition has ended.
class NavigationController : public ViewController
{
    Q_OBJECT
public:
    explicit NavigationController(ViewController* rootViewController, QObject* parent = nullptr);
    ~NavigationController() override;

    void loadView() override;

    void pushViewControllerAnimated(ViewController* controller, bool animated);
    ViewController* popViewControllerAnimated(bool animated);
    QList<ViewController*> popToRootViewControllerAnimated(bool animated);

    ViewController* topViewController() const;
    QList<ViewController*> viewControllers() const;

    bool isNavigationBarHidden() const { return m_barHidden; }
    void setNavigationBarHidden(bool hidden, bool animated = false);
    void setNavigationBarBackgroundImage(const QPixmap& image);
    QWidget* navigationBar() const;
    // Refreshes the bar from the top screen's navigation item (after it changed its items).
    void updateNavigationBar();

    // True while a push or pop transition runs.
    bool isTransitioning() const { return m_transitioning; }

    ViewController* appearanceChild() override { return topViewController(); }

    // The stack answers the rotation questions with the platform's defaults (it does not ask its
    // screens) and passes the rotation events on to its top screen.
    void willRotateToInterfaceOrientationDuration(DeviceProfile::Orientation orientation,
                                                  double seconds) override;
    void willAnimateRotationToInterfaceOrientationDuration(DeviceProfile::Orientation orientation,
                                                           double seconds) override;
    void didRotateFromInterfaceOrientation(DeviceProfile::Orientation from) override;

    static constexpr int kBarHeight = 44;
    // The status-bar strip above the bar (system 7.0 and later draw under it; before, it is reserved).
    static constexpr int kStatusBarHeight = 20;

protected:
    void layoutContent();
    // Lays the bar and the top screen out again whenever the stack's own view changes size.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Turns the window to an orientation the (new) top screen supports, when it is on screen.
    void turnForTopScreen();
    void transition(ViewController* from, ViewController* to, bool animated, bool forward,
                    QList<QPointer<ViewController>> released);
    QRect contentFrame() const;

    QList<QPointer<ViewController>> m_stack;
    QPointer<NavigationBar> m_bar;
    QPointer<QWidget> m_content;
    bool m_barHidden = false;
    bool m_transitioning = false;
};
