#include "platform/view/NavigationController.h"

#include "platform/core/Clock.h"
#include "platform/view/NavigationBar.h"
#include "platform/view/TransitionOverlay.h"
#include "platform/view/View.h"
#include "platform/view/Window.h"

#include <QEvent>

NavigationController::NavigationController(ViewController* rootViewController, QObject* parent)
    : ViewController(parent)
{
    if (rootViewController) {
        rootViewController->setParent(this);
        rootViewController->m_navigationController = this;
        m_stack.append(rootViewController);
    }
}

NavigationController::~NavigationController()
{
    if (m_view)
        m_view->removeEventFilter(this);
    // Screens go before the bar that shows their items.
    for (auto& controller : m_stack)
        delete controller.data();
}

void NavigationController::loadView()
{
    auto* root = new View;
    root->setBackgroundColor(Qt::white);
    View::setFrame(root, DeviceProfile::current().bounds());
    m_content = new QWidget(root);
    m_bar = new NavigationBar(root);
    setView(root);
    root->installEventFilter(this);
    layoutContent();
    // Loading the root's view may push another screen (its viewDidLoad opens something at once): the
    // screen on top once the load returns is the one shown, every other loaded view stays hidden.
    if (ViewController* root = topViewController())
        root->view();
    ViewController* top = topViewController();
    for (const auto& controller : std::as_const(m_stack)) {
        if (!controller || !controller->isViewLoaded())
            continue;
        QWidget* v = controller->view();
        if (v->parentWidget() != m_content)
            v->setParent(m_content);
        v->setVisible(controller == top);
    }
    if (top)
        top->view()->raise();
    layoutContent();
    updateNavigationBar();
}

QRect NavigationController::contentFrame() const
{
    // The stack fills the view it was given (the window sizes it, rotation included).
    const QSize size = m_view ? m_view->size() : DeviceProfile::current().bounds().size();
    const int barBottom = kStatusBarHeight + kBarHeight;
    if (m_barHidden)
        return QRect(QPoint(0, 0), size);
    return QRect(0, barBottom, size.width(), size.height() - barBottom);
}

void NavigationController::layoutContent()
{
    if (!isViewLoaded())
        return;
    m_content->setGeometry(contentFrame());
    m_bar->setGeometry(0, 0, m_view->width(), kStatusBarHeight + kBarHeight);
    m_bar->setVisible(!m_barHidden);
    m_bar->raise();
    if (ViewController* top = topViewController(); top && top->isViewLoaded())
        top->view()->setGeometry(QRect(QPoint(0, 0), m_content->size()));
}

ViewController* NavigationController::topViewController() const
{
    for (auto it = m_stack.rbegin(); it != m_stack.rend(); ++it) {
        if (*it)
            return *it;
    }
    return nullptr;
}

QList<ViewController*> NavigationController::viewControllers() const
{
    QList<ViewController*> out;
    for (const auto& c : m_stack) {
        if (c)
            out.append(c);
    }
    return out;
}

void NavigationController::willRotateToInterfaceOrientationDuration(DeviceProfile::Orientation orientation,
                                                                    double seconds)
{
    if (ViewController* top = topViewController())
        top->willRotateToInterfaceOrientationDuration(orientation, seconds);
}

void NavigationController::willAnimateRotationToInterfaceOrientationDuration(
    DeviceProfile::Orientation orientation, double seconds)
{
    layoutContent();
    if (ViewController* top = topViewController())
        top->willAnimateRotationToInterfaceOrientationDuration(orientation, seconds);
}

void NavigationController::didRotateFromInterfaceOrientation(DeviceProfile::Orientation from)
{
    if (ViewController* top = topViewController())
        top->didRotateFromInterfaceOrientation(from);
}

bool NavigationController::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && isViewLoaded() && watched == m_view)
        layoutContent();
    return ViewController::eventFilter(watched, event);
}

QWidget* NavigationController::navigationBar() const
{
    return m_bar;
}

void NavigationController::setNavigationBarHidden(bool hidden, bool)
{
    m_barHidden = hidden;
    layoutContent();
}

void NavigationController::setNavigationBarBackgroundImage(const QPixmap& image)
{
    view();
    m_bar->setBackgroundImage(image);
}

void NavigationController::updateNavigationBar()
{
    if (!m_bar)
        return;
    ViewController* top = topViewController();
    m_bar->setItem(top ? &top->navigationItem() : nullptr);
}

void NavigationController::pushViewControllerAnimated(ViewController* controller, bool animated)
{
    if (!controller || m_stack.contains(controller))
        return;
    ViewController* from = topViewController();
    controller->setParent(this);
    controller->m_navigationController = this;
    m_stack.append(controller);
    if (!isViewLoaded())
        return;
    turnForTopScreen();
    controller->view();
    transition(from, controller, animated, true, {});
}

ViewController* NavigationController::popViewControllerAnimated(bool animated)
{
    if (viewControllers().size() < 2)
        return nullptr;
    QPointer<ViewController> from = topViewController();
    m_stack.removeAll(from);
    ViewController* to = topViewController();
    if (!isViewLoaded()) {
        from->deleteLater();
        return from;
    }
    turnForTopScreen();
    transition(from, to, animated, false, {from});
    return from;
}

QList<ViewController*> NavigationController::popToRootViewControllerAnimated(bool animated)
{
    QList<ViewController*> popped;
    if (viewControllers().size() < 2)
        return popped;
    ViewController* from = topViewController();
    QList<QPointer<ViewController>> released;
    while (m_stack.size() > 1) {
        QPointer<ViewController> c = m_stack.takeLast();
        if (c) {
            popped.prepend(c);
            released.append(c);
        }
    }
    if (!isViewLoaded()) {
        for (auto& c : released)
            c->deleteLater();
        return popped;
    }
    turnForTopScreen();
    transition(from, topViewController(), animated, false, released);
    return popped;
}

void NavigationController::turnForTopScreen()
{
    // A screen that turned the interface (a picture viewer) may leave one on top that cannot show
    // that way. The window turns back before the new top screen is built or laid out, so it never
    // lays itself out for an orientation it does not support.
    if (m_state != State::Appeared && m_state != State::WillAppear)
        return;
    if (Window* window = Window::keyWindow())
        window->turnToSupportedOrientation();
}

void NavigationController::transition(ViewController* fromController, ViewController* toController,
                                      bool animated, bool forward, QList<QPointer<ViewController>> released)
{
    QPointer<ViewController> from(fromController);
    QPointer<ViewController> to(toController);
    const bool onScreen = m_state == State::Appeared || m_state == State::WillAppear;
    // The slide is drawn over the whole stack, bar included: a screen that shows or hides the bar as
    // it leaves or comes back changes the content's frame, and snapshots of the content alone would
    // move with it (the old screen dropping under the returning bar, the new one jumping up).
    QPixmap fromShot;
    if (animated && from && from->isViewLoaded() && m_content->isVisible())
        fromShot = m_view->grab();

    // A screen's view is loaded (viewDidLoad) before it is told it will appear, also a screen under
    // the top whose view was never built.
    if (to)
        to->view();
    if (onScreen) {
        if (from)
            from->beginAppearance(false, animated);
        if (to)
            to->beginAppearance(true, animated);
    }
    if (to) {
        QWidget* v = to->view();
        if (v->parentWidget() != m_content)
            v->setParent(m_content);
        v->setGeometry(QRect(QPoint(0, 0), m_content->size()));
        v->show();
        v->raise();
    }
    layoutContent();
    updateNavigationBar();
    if (from && from != to && from->isViewLoaded())
        from->view()->hide();

    m_transitioning = true;
    QPointer<NavigationController> self(this);
    auto finish = [self, from, to, animated, onScreen, released] {
        if (self)
            self->m_transitioning = false;
        if (onScreen) {
            if (from)
                from->endAppearance(false, animated);
            if (to)
                to->endAppearance(true, animated);
        }
        for (const auto& c : released) {
            if (c) {
                if (c->isViewLoaded())
                    c->view()->hide();
                c->deleteLater();
            }
        }
    };
    if (animated) {
        QPointer<QWidget> overlay;
        if (!fromShot.isNull()) {
            const QPixmap toShot = m_view->grab();
            overlay = new TransitionOverlay(m_view, fromShot, toShot,
                                            forward ? TransitionOverlay::PushFromRight
                                                    : TransitionOverlay::PopToRight,
                                            kTransitionSeconds);
        }
        Clock::shared().after(kTransitionSeconds, this, [finish, overlay] {
            delete overlay.data();
            finish();
        });
    } else {
        finish();
    }
}
