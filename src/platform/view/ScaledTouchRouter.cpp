/*
 * Makes touches land where a scaled view draws its subviews. The router filters mouse events for
 * the view and every descendant, adding children as they arrive. It maps each press, double-click,
 * move and release back to unscaled view coordinates, picks the child under the press, and
 * re-sends the events of that touch to it. m_pressTarget and m_touching tie one touch to one
 * widget, and m_resending keeps the router from routing its own re-sent events.
 */
#include "platform/view/ScaledTouchRouter.h"

#include "platform/view/View.h"

#include <QApplication>
#include <QChildEvent>
#include <QMouseEvent>

ScaledTouchRouter::ScaledTouchRouter(QWidget* view) : QObject(view), m_view(view)
{
    watch(view);
}

void ScaledTouchRouter::watch(QWidget* widget)
{
    widget->installEventFilter(this);
    const auto children = widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children)
        watch(child);
}

// Undoes a scale about the view's centre. For example, with scale 2 and a 100x100 view, drawn (70,
// 50) maps to 50 + 20 / 2, giving (60, 50). A zero scale leaves the point unchanged.
QPointF ScaledTouchRouter::unscaled(const QPointF& drawn) const
{
    const qreal scale = View::scale(m_view);
    if (qFuzzyIsNull(scale))
        return drawn;
    const QPointF centre = QRectF(m_view->rect()).center();
    return centre + (drawn - centre) / scale;
}

bool ScaledTouchRouter::eventFilter(QObject* watched, QEvent* event)
{
    // Subviews added later are routed too.
    if (event->type() == QEvent::ChildAdded) {
        if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
            watch(child);
        return false;
    }
    // The re-sent event passes this filter again on its target; without this check it would be
    // routed once more.
    if (m_resending)
        return false;
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
        type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || (widget != m_view && !m_view->isAncestorOf(widget)))
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPointF inView = unscaled(widget->mapTo(m_view, mouse->position()));
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
        // childAt gives the deepest child at the unscaled point; the view itself takes presses on
        // empty space.
        QWidget* target = m_view->childAt(inView.toPoint());
        m_pressTarget = target ? target : m_view;
        m_touching = true;
    }
    // Moves without a touch (hovering) and the end of a touch that began before the view was scaled
    // are not ours.
    if (!m_touching)
        return false;
    // Taken before a release clears m_pressTarget, so the release still reaches the pressed
    // widget.
    QPointer<QWidget> target = m_pressTarget;
    if (type == QEvent::MouseButtonRelease) {
        m_pressTarget = nullptr;
        m_touching = false;
    }
    if (!target) {
        // The view the touch began on is gone: the rest of the touch goes nowhere.
        event->accept();
        return true;
    }
    resend(target, mouse, inView);
    event->setAccepted(true);
    return true;
}

void ScaledTouchRouter::resend(QWidget* target, QMouseEvent* event, const QPointF& unscaledInView)
{
    const QPointF local = target->mapFrom(m_view, unscaledInView);
    // Only the local position changes; the scene and global positions stay as they were.
    QMouseEvent routed(event->type(), local, event->scenePosition(), event->globalPosition(), event->button(),
                       event->buttons(), event->modifiers(), event->pointingDevice());
    m_resending = true;
    // sendEvent may destroy the router, so the flag is reset only while it still exists.
    QPointer<ScaledTouchRouter> self(this);
    QApplication::sendEvent(target, &routed);
    if (self)
        m_resending = false;
}
