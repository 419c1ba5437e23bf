#include "platform/view/Window.h"

#include "platform/core/Application.h"
#include "platform/core/Clock.h"
#include "platform/view/AlertController.h"
#include "platform/view/ImageView.h"
#include "platform/view/Images.h"
#include "platform/view/NavigationController.h"
#include "platform/view/StatusBar.h"
#include "platform/view/View.h"
#include "platform/view/ViewController.h"

#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QShortcut>

namespace {
QPointer<Window> theKeyWindow;

// Whether a tap could reach `button` now: shown, enabled, and neither it nor a view holding it is
// transparent (alpha 0) or passes touches through.
bool reachable(const QAbstractButton* button, const QWidget* window)
{
    if (!button->isEnabled() || !button->isVisibleTo(window) || !window->isAncestorOf(button))
        return false;
    for (const QWidget* w = button; w && w != window; w = w->parentWidget()) {
        if (w->testAttribute(Qt::WA_TransparentForMouseEvents) || View::alpha(w) <= 0.01)
            return false;
    }
    return true;
}
} // namespace

Window::Window(const QRect& frame, QWidget* parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Lumivista"));
    setFixedSize(frame.size());
    setAutoFillBackground(true);
    // Web views draw through textures that the window composes with OpenGL. A window made without an
    // OpenGL surface is destroyed and made again when its first web view arrives: a black flash and a
    // frozen frame. Where OpenGL works, a hidden texture-drawing child from the start gives the window
    // that surface when it is first shown; it starts nothing of the web engine.
    if (const QOpenGLContext* shared = QOpenGLContext::globalShareContext(); shared && shared->isValid()) {
        auto* surface = new QOpenGLWidget(this);
        surface->hide();
    }
    m_statusBar = new StatusBar(this);
    layoutStatusBar();
    auto* rotateKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_R), this);
    rotateKey->setContext(Qt::WindowShortcut);
    connect(rotateKey, &QShortcut::activated, this, &Window::rotate);
    auto* memoryKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_M), this);
    memoryKey->setContext(Qt::WindowShortcut);
    connect(memoryKey, &QShortcut::activated, this, &Window::sendMemoryWarning);
    auto* escapeKey = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escapeKey->setContext(Qt::WindowShortcut);
    connect(escapeKey, &QShortcut::activated, this, [this] {
        if (AlertController* alert = showingAlert())
            alert->cancel();
        else
            pressBackButton();
    });
    auto* altLeftKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Left), this);
    altLeftKey->setContext(Qt::WindowShortcut);
    connect(altLeftKey, &QShortcut::activated, this, &Window::pressBackButton);
    if (Application* app = Application::shared()) {
        connect(app, &Application::statusBarChanged, this, &Window::layoutStatusBar);
    }
}

Window::~Window()
{
    delete m_root.data();
}

Window* Window::keyWindow()
{
    return theKeyWindow;
}

void Window::setRootViewController(ViewController* controller)
{
    if (m_root == controller)
        return;
    if (m_root) {
        m_root->beginAppearance(false, false);
        m_root->endAppearance(false, false);
        m_root->deleteLater();
    }
    m_root = controller;
    if (!controller)
        return;
    QWidget* v = controller->view();
    v->setParent(this);
    v->setGeometry(rect());
    v->show();
    v->lower();
    if (isVisible()) {
        controller->beginAppearance(true, false);
        controller->endAppearance(true, false);
    }
    layoutStatusBar();
}

void Window::setBackgroundColor(const QColor& color)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    setPalette(pal);
}

void Window::makeKeyAndVisible()
{
    theKeyWindow = this;
    show();
    if (m_root && !m_root->isAppeared()) {
        m_root->beginAppearance(true, false);
        m_root->endAppearance(true, false);
    }
}

void Window::showLaunchImage()
{
    if (m_launchImage)
        return;
    const QPixmap image = Images::imageNamed(QStringLiteral("LaunchImage"));
    if (image.isNull())
        return;
    auto* view = new ImageView(this);
    view->setContentMode(ImageView::ContentMode::ScaleAspectFill);
    view->setImage(image);
    view->setGeometry(rect());
    view->show();
    m_launchImage = view;
    layoutStatusBar();
}

void Window::hideLaunchImage()
{
    delete m_launchImage.data();
}

void Window::showPresented(QWidget* view, bool animated)
{
    Q_UNUSED(animated)
    m_presented.append(view);
    view->setParent(this);
    view->setGeometry(rect());
    view->show();
    view->raise();
    layoutStatusBar();
}

void Window::hidePresented(QWidget* view, bool animated)
{
    Q_UNUSED(animated)
    m_presented.removeAll(view);
    view->hide();
}

ViewController* Window::topViewController() const
{
    ViewController* top = m_root;
    while (top && top->presentedViewController())
        top = top->presentedViewController();
    return top;
}

bool Window::rotateTo(DeviceProfile::Orientation orientation)
{
    DeviceProfile profile = DeviceProfile::current();
    const DeviceProfile::Orientation from = profile.orientation();
    if (orientation == from)
        return false;
    ViewController* top = topViewController();
    if (!top)
        return false;
    if (!top->shouldAutorotate() || !(top->supportedInterfaceOrientations() & (1 << orientation)))
        return false;
    turn(top, orientation);
    return true;
}

void Window::turnToSupportedOrientation()
{
    ViewController* top = topViewController();
    if (!top)
        return;
    const int supported = top->supportedInterfaceOrientations();
    if (supported & (1 << DeviceProfile::current().orientation()))
        return;
    for (const auto candidate : {DeviceProfile::Portrait, DeviceProfile::LandscapeRight,
                                 DeviceProfile::LandscapeLeft, DeviceProfile::PortraitUpsideDown}) {
        if (supported & (1 << candidate)) {
            turn(top, candidate);
            return;
        }
    }
}

void Window::turn(ViewController* top, DeviceProfile::Orientation orientation)
{
    DeviceProfile profile = DeviceProfile::current();
    const DeviceProfile::Orientation from = profile.orientation();
    top->willRotateToInterfaceOrientationDuration(orientation, kRotationSeconds);
    profile.setOrientation(orientation);
    DeviceProfile::setCurrent(profile);
    const QSize portrait = profile.portraitPoints();
    const QSize size = DeviceProfile::isLandscape(orientation) ? portrait.transposed() : portrait;
    setFixedSize(size);
    for (QObject* child : children()) {
        if (auto* w = qobject_cast<QWidget*>(child); w && w != m_statusBar)
            w->setGeometry(rect());
    }
    // The status bar lies along the new top edge before the screens lay out for the animation.
    layoutStatusBar();
    top->willAnimateRotationToInterfaceOrientationDuration(orientation, kRotationSeconds);
    QPointer<ViewController> target(top);
    Clock::shared().after(kRotationSeconds, this, [target, from] {
        if (target)
            target->didRotateFromInterfaceOrientation(from);
    });
}

AlertController* Window::showingAlert() const
{
    AlertController* alert = AlertController::current();
    return alert && isAncestorOf(alert) && alert->isVisible() ? alert : nullptr;
}

bool Window::pressBackButton()
{
    // Keys never reach the screens under an alert.
    if (showingAlert())
        return false;
    ViewController* screen = topViewController();
    while (screen) {
        // Touches wait while a stack slides its screens.
        if (auto* stack = qobject_cast<NavigationController*>(screen); stack && stack->isTransitioning())
            return false;
        ViewController* child = screen->appearanceChild();
        if (!child)
            break;
        screen = child;
    }
    QAbstractButton* button = screen ? screen->backButton() : nullptr;
    if (!button || !reachable(button, this))
        return false;
    button->click();
    return true;
}

void Window::rotate()
{
    const auto o = DeviceProfile::current().orientation();
    rotateTo(DeviceProfile::isLandscape(o) ? DeviceProfile::Portrait : DeviceProfile::LandscapeRight);
}

namespace {
// Screens held by `controller` (a stack's screens, presented screens) first, the latest first, then
// the controller itself.
void collectTopFirst(ViewController* controller, QList<ViewController*>& out)
{
    const auto held = controller->findChildren<ViewController*>(Qt::FindDirectChildrenOnly);
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        collectTopFirst(*it, out);
    out.append(controller);
}
} // namespace

QList<ViewController*> Window::memoryWarningOrder() const
{
    QList<ViewController*> out;
    if (m_root)
        collectTopFirst(m_root, out);
    return out;
}

void Window::sendMemoryWarning()
{
    // A screen's handling may release other screens: reach only those still alive.
    QList<QPointer<ViewController>> screens;
    for (ViewController* c : memoryWarningOrder())
        screens.append(c);
    for (const auto& c : screens) {
        if (c)
            c->didReceiveMemoryWarning();
    }
}

void Window::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutStatusBar();
    // The screen's size is the device's: a window manager that ignores the fixed size hints and
    // resizes the window anyway gets it back at once, so no blank strip ever shows beside the screens.
    if (isWindow() && minimumSize() == maximumSize() && size() != minimumSize()) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (size() != minimumSize())
                    resize(minimumSize());
            },
            Qt::QueuedConnection);
    }
}

void Window::layoutStatusBar()
{
    if (!m_statusBar)
        return;
    const bool hidden = Application::shared() && Application::shared()->isStatusBarHidden();
    // The launch image stays over the screens until it is taken away; the status bar is over all.
    if (m_launchImage)
        m_launchImage->raise();
    m_statusBar->setGeometry(0, 0, width(), 20);
    m_statusBar->setVisible(!hidden);
    m_statusBar->raise();
    m_statusBar->update();
}
