#include "platform/view/GestureRecognizer.h"

#include "platform/core/Clock.h"
#include "platform/view/View.h"

#include <QMouseEvent>
#include <QWindow>

namespace {
// Below this alpha a view takes no touches (as View::setAlpha draws and hit-tests it).
constexpr qreal kInvisibleAlpha = 0.01;
} // namespace

GestureRecognizer::GestureRecognizer(QWidget* view) : QObject(view), m_view(view)
{
    Q_ASSERT(view);
    view->installEventFilter(this);
}

GestureRecognizer::~GestureRecognizer()
{
    if (m_window)
        m_window->removeEventFilter(this);
}

void GestureRecognizer::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    if (!enabled) {
        stop();
        m_touchDown = false;
    }
    m_enabled = enabled;
}

QPointF GestureRecognizer::locationInView(const QWidget* view) const
{
    if (view)
        return view->mapFromGlobal(m_location);
    if (m_view)
        return m_view->window()->mapFromGlobal(m_location);
    return m_location;
}

void GestureRecognizer::requireGestureRecognizerToFail(GestureRecognizer* other)
{
    if (!other || other == this)
        return;
    m_required.append(other);
    connect(other, &GestureRecognizer::stateChanged, this,
            [this](GestureRecognizer::State state) { onRequiredStateChanged(state); });
    // A recogniser that goes away can no longer recognise: it counts as failed.
    connect(other, &QObject::destroyed, this, [this] { onRequiredStateChanged(State::Failed); });
}

void GestureRecognizer::setState(State state)
{
    if ((state == State::Began || state == State::Ended) && anyRequiredUndecided()) {
        m_waiting = true;
        m_waitingState = state;
        return;
    }
    if (m_waiting && state == State::Changed)
        return;
    m_waiting = false;
    apply(state);
}

void GestureRecognizer::startTimer(double seconds, std::function<void()> fn)
{
    const quint64 generation = ++m_timerGeneration;
    Clock::shared().after(seconds, this, [this, generation, fn = std::move(fn)] {
        if (generation == m_timerGeneration)
            fn();
    });
}

bool GestureRecognizer::isUndecided() const
{
    return m_enabled && m_following && m_state == State::Possible;
}

bool GestureRecognizer::anyRequiredUndecided() const
{
    for (const auto& other : m_required) {
        if (other && other->isUndecided())
            return true;
    }
    return false;
}

void GestureRecognizer::onRequiredStateChanged(State state)
{
    if (!m_waiting)
        return;
    if (state == State::Began || state == State::Ended) {
        // The other recogniser took the touches, the held press included.
        m_waiting = false;
        m_heldPress.reset();
        apply(State::Failed);
    } else if ((state == State::Failed || state == State::Cancelled) && !anyRequiredUndecided()) {
        m_waiting = false;
        apply(m_waitingState);
    }
}

void GestureRecognizer::apply(State state)
{
    const QPointer<GestureRecognizer> self(this);
    m_state = state;
    emit stateChanged(state);
    if (!self)
        return;
    if (state != State::Failed && state != State::Possible) {
        emit triggered(this);
        if (!self)
            return;
    }
    if (state == State::Ended || state == State::Failed || state == State::Cancelled) {
        reset();
        // A press that came while the recognition was held back begins the next gesture now.
        if (m_heldPress && m_touchDown && m_enabled && followsTouches()) {
            const QPointF press = *m_heldPress;
            m_heldPress.reset();
            m_following = true;
            touchBegan(press);
        }
        m_heldPress.reset();
    }
}

void GestureRecognizer::reset()
{
    m_state = State::Possible;
    m_following = false;
    m_waiting = false;
    cancelTimer();
    resetGesture();
}

void GestureRecognizer::stop()
{
    if (m_state == State::Began || m_state == State::Changed)
        apply(State::Cancelled);
    else if (m_following || m_waiting)
        apply(State::Failed);
}

void GestureRecognizer::watchWindow()
{
    QWindow* window = m_view ? m_view->window()->windowHandle() : nullptr;
    if (window == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window)
        m_window->installEventFilter(this);
}

bool GestureRecognizer::takesTouches() const
{
    for (const QWidget* w = m_view; w; w = w->parentWidget()) {
        if (!w->isVisible() || w->testAttribute(Qt::WA_TransparentForMouseEvents) ||
            View::alpha(w) < kInvisibleAlpha)
            return false;
        if (w->isWindow())
            break;
    }
    return true;
}

bool GestureRecognizer::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        // The rest of a touch is followed through the window as well, so a view that takes the
        // mouse over (a scroll view dragging) does not hide the release from the recogniser.
        mouseEvent(static_cast<QMouseEvent*>(event), watched != m_view);
        return false;
    case QEvent::Hide:
        if (watched == m_view) {
            stop();
            m_touchDown = false;
        }
        return false;
    default:
        break;
    }
    if (watched != m_view || !m_enabled || !takesTouches())
        return false;
    return otherEvent(event);
}

bool GestureRecognizer::mouseEvent(QMouseEvent* event, bool fromWindow)
{
    if (!m_enabled)
        return false;
    const QPointF global = event->globalPosition();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // Presses count only where Qt delivered them to the view (or a subview that passed them on).
        if (fromWindow || event->button() != Qt::LeftButton)
            return false;
        // A double click right after its press is the same touch; alone it is the second tap.
        if (event->type() == QEvent::MouseButtonDblClick && m_touchDown)
            return false;
        if (!takesTouches())
            return false;
        m_touchDown = true;
        watchWindow();
        if (!followsTouches())
            return false;
        if (m_waiting) {
            // Decided but held back: this press starts the next gesture once that is settled.
            m_heldPress = global;
            return false;
        }
        m_following = true;
        touchBegan(global);
        return false;
    case QEvent::MouseMove:
        // The window and then the view pass on the same move: take it once.
        if (event->timestamp() == m_lastMoveTimestamp && global == m_lastMove)
            return false;
        m_lastMoveTimestamp = event->timestamp();
        m_lastMove = global;
        if (m_touchDown && (event->buttons() & Qt::LeftButton) && m_following && !m_waiting)
            touchMoved(global);
        return false;
    case QEvent::MouseButtonRelease:
        if (!m_touchDown || event->button() != Qt::LeftButton)
            return false;
        m_touchDown = false;
        m_heldPress.reset();
        if (m_following && !m_waiting)
            touchEnded(global);
        return false;
    default:
        return false;
    }
}
