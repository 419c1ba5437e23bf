#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWidget>

class QMouseEvent;

// Makes touches land where a scaled view is drawn. A view drawn larger or smaller about its centre
// (View::setScale) keeps its unscaled frames, which Qt hit-tests; this router takes every mouse
// press on the view or its subviews, maps the point back through the scale, and hands the press and
// the moves and release that follow to the subview drawn under the finger, in that subview's
// unscaled coordinates. Only touches inside the view's own frame reach it. Owned by the scaled view.
class ScaledTouchRouter : public QObject
{
    Q_OBJECT
public:
    explicit ScaledTouchRouter(QWidget* view);

    // The point in the view's unscaled coordinates that is drawn at `drawn` (also view coordinates).
    QPointF unscaled(const QPointF& drawn) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QWidget* widget);
    void resend(QWidget* target, QMouseEvent* event, const QPointF& unscaledInView);

    QWidget* m_view;
    QPointer<QWidget> m_pressTarget;
    bool m_touching = false;
    bool m_resending = false;
};
