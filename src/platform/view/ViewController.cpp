/*
 * Screen lifecycle: lazy view creation and an appearance state machine (Disappeared, WillAppear,
 * Appeared, WillDisappear). A repeated or out-of-order call is dropped, and every accepted call is
 * passed on to appearanceChild(). Modal presentation ties a presenter to the screen it presents,
 * shows the new view through the key window, and runs the will-calls at once and the did-calls
 * either directly or after kTransitionSeconds on the Clock.
 */
#include "platform/view/ViewController.h"

#include "platform/core/Clock.h"
#include "platform/view/NavigationController.h"
#include "platform/view/View.h"
#include "platform/view/Window.h"

ViewController::ViewController(QObject* parent) : QObject(parent) {}

ViewController::~ViewController()
{
    // Presented screens and views are held by QPointer, so those already destroyed are skipped
    // here.
    delete m_presented.data();
    delete m_view.data();
}

QWidget* ViewController::view()
{
    if (!m_view) {
        loadView();
        // An override of loadView that sets no view gets a plain View. viewDidLoad runs once for
        // each view that gets loaded.
        if (!m_view)
            setView(new View);
        viewDidLoad();
    }
    return m_view;
}

void ViewController::loadView()
{
    auto* v = new View;
    View::setFrame(v, DeviceProfile::current().bounds());
    setView(v);
}

void ViewController::setView(QWidget* view)
{
    m_view = view;
}

bool ViewController::shouldAutorotateToInterfaceOrientation(DeviceProfile::Orientation orientation)
{
    // By default only upside-down portrait is refused.
    return orientation != DeviceProfile::PortraitUpsideDown;
}

NavigationController* ViewController::navigationController() const
{
    return m_navigationController;
}

void ViewController::beginAppearance(bool appearing, bool animated)
{
    if (appearing) {
        // A second appearing call while already WillAppear or Appeared returns before reaching the
        // children, so each real appearance notifies only once.
        if (m_state == State::WillAppear || m_state == State::Appeared)
            return;
        m_state = State::WillAppear;
        viewWillAppear(animated);
    } else {
        if (m_state == State::WillDisappear || m_state == State::Disappeared)
            return;
        m_state = State::WillDisappear;
        viewWillDisappear(animated);
    }
    // The parent is notified before its child, so the parent's will-call comes first.
    if (ViewController* child = appearanceChild())
        child->beginAppearance(appearing, animated);
}

void ViewController::endAppearance(bool appearing, bool animated)
{
    if (appearing) {
        // End is accepted only from the matching will-state: endAppearance(true) while Disappeared
        // does nothing.
        if (m_state != State::WillAppear)
            return;
        m_state = State::Appeared;
        viewDidAppear(animated);
    } else {
        if (m_state != State::WillDisappear)
            return;
        m_state = State::Disappeared;
        viewDidDisappear(animated);
    }
    if (ViewController* child = appearanceChild())
        child->endAppearance(appearing, animated);
}

void ViewController::presentViewControllerAnimated(ViewController* controller, bool animated,
                                                   std::function<void()> completion)
{
    // A screen inside a navigation stack presents through its stack, which covers the whole window.
    if (m_navigationController && m_navigationController != this) {
        // The completion goes with the request, so it runs only if the stack accepts the
        // presentation.
        m_navigationController->presentViewControllerAnimated(controller, animated, std::move(completion));
        return;
    }
    Window* window = Window::keyWindow();
    // A null controller, an existing presentation or no key window makes the call a no-op, and the
    // completion never runs.
    if (!controller || m_presented || !window)
        return;
    m_presented = controller;
    // The presented screen becomes a QObject child of the presenter, and m_presenting links it
    // back for dismissal.
    controller->setParent(this);
    controller->m_presenting = this;
    QWidget* v = controller->view();
    window->showPresented(v, animated);
    // The presenter starts disappearing before the presented screen starts appearing, and finish
    // ends them in the same order.
    beginAppearance(false, animated);
    controller->beginAppearance(true, animated);
    QPointer<ViewController> self(this);
    QPointer<ViewController> presented(controller);
    // The QPointers let finish skip either screen if it was destroyed before the Clock fired.
    auto finish = [self, presented, animated, completion = std::move(completion)] {
        if (self)
            self->endAppearance(false, animated);
        if (presented)
            presented->endAppearance(true, animated);
        // Once the new top screen is in place, the window turns to an orientation that screen
        // supports.
        if (Window* window = Window::keyWindow())
            window->turnToSupportedOrientation();
        if (completion)
            completion();
    };
    if (animated)
        Clock::shared().after(kTransitionSeconds, this, finish);
    else
        finish();
}

void ViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion)
{
    // With nothing presented, a screen inside a stack dismisses through its stack. Otherwise a
    // presented screen asks its presenter, which dismisses it. A screen with neither does nothing,
    // and the completion never runs.
    if (!m_presented && m_navigationController && m_navigationController != this) {
        m_navigationController->dismissViewControllerAnimated(animated, std::move(completion));
        return;
    }
    if (!m_presented) {
        if (m_presenting)
            m_presenting->dismissViewControllerAnimated(animated, std::move(completion));
        return;
    }
    QPointer<ViewController> presented = m_presented;
    // Cleared at once, so presentedViewController() returns null while the slide is still running.
    m_presented = nullptr;
    presented->beginAppearance(false, animated);
    beginAppearance(true, animated);
    QPointer<ViewController> self(this);
    auto finish = [self, presented, animated, completion = std::move(completion)] {
        if (presented) {
            presented->endAppearance(false, animated);
            if (QWidget* v = presented->m_view)
                v->hide();
            presented->m_presenting = nullptr;
            // Deletion is deferred to the event loop. The destructor then deletes this screen's
            // view and any screen it was presenting.
            presented->deleteLater();
        }
        if (self)
            self->endAppearance(true, animated);
        if (Window* window = Window::keyWindow())
            window->turnToSupportedOrientation();
        if (completion)
            completion();
    };
    // The view is handed back to the window right away; finish later hides it and releases the
    // screen.
    if (Window* window = Window::keyWindow(); window && presented->m_view)
        window->hidePresented(presented->m_view, animated);
    if (animated)
        Clock::shared().after(kTransitionSeconds, this, finish);
    else
        finish();
}
