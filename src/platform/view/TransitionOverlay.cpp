/*
 * Paints a slide between two fixed snapshots over its parent, driven by its own animation from 0
 * to 1. Each animation value is stored as the progress and triggers a repaint, and paintEvent
 * places both pixmaps for the chosen kind.
 */
#include "platform/view/TransitionOverlay.h"

#include <QPainter>

TransitionOverlay::TransitionOverlay(QWidget* parent, const QPixmap& from, const QPixmap& to, Kind kind,
                                     double seconds)
    : QWidget(parent), m_from(from), m_to(to), m_kind(kind)
{
    // Clicks and touches pass through the overlay to the live views beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(parent->rect());
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    // The animation takes milliseconds, so 0.35 seconds becomes 350 and fractions of a millisecond
    // are dropped.
    m_animation.setDuration(int(seconds * 1000));
    m_animation.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_progress = v.toReal();
        update();
    });
    m_animation.start();
    raise();
    show();
}

void TransitionOverlay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int w = width();
    const int h = height();
    switch (m_kind) {
    case PushFromRight:
        // The old snapshot drifts left by up to 30% of the width while the new one enters from the
        // right edge; at width 320 and progress 0.5 they are drawn at x = -48 and x = 160.
        p.drawPixmap(int(-0.3 * w * m_progress), 0, m_from);
        p.drawPixmap(int(w * (1 - m_progress)), 0, m_to);
        break;
    case PopToRight:
        p.drawPixmap(int(-0.3 * w * (1 - m_progress)), 0, m_to);
        p.drawPixmap(int(w * m_progress), 0, m_from);
        break;
    case CoverFromBottom:
        p.drawPixmap(0, 0, m_from);
        p.drawPixmap(0, int(h * (1 - m_progress)), m_to);
        break;
    case UncoverToBottom:
        p.drawPixmap(0, 0, m_to);
        p.drawPixmap(0, int(h * m_progress), m_from);
        break;
    }
}
