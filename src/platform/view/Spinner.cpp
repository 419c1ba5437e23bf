#include "platform/view/Spinner.h"

#include "platform/view/View.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kSpokes = 12;
constexpr int kStepMs = 1000 / kSpokes;
} // namespace

Spinner::Spinner(Style style, QWidget* parent) : QWidget(parent), m_style(style)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(sizeHint());
    m_timer.setInterval(kStepMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % kSpokes;
        update();
    });
    updateVisibility();
}

QSize Spinner::sizeHint() const
{
    return m_style == WhiteLarge ? QSize(37, 37) : QSize(20, 20);
}

void Spinner::startAnimating()
{
    if (m_animating)
        return;
    m_animating = true;
    m_timer.start();
    updateVisibility();
}

void Spinner::stopAnimating()
{
    if (!m_animating)
        return;
    m_animating = false;
    m_timer.stop();
    updateVisibility();
}

void Spinner::setHidesWhenStopped(bool hides)
{
    m_hidesWhenStopped = hides;
    updateVisibility();
}

void Spinner::setVisible(bool visible)
{
    m_wantsVisible = visible;
    QWidget::setVisible(visible && (m_animating || !m_hidesWhenStopped));
}

void Spinner::updateVisibility()
{
    // Only a child follows its own state; a top-level spinner is shown by whoever owns it.
    if (!parentWidget())
        return;
    const bool wanted = !View::isHidden(this) && View::alpha(this) > 0.01 && m_wantsVisible;
    QWidget::setVisible(wanted && (m_animating || !m_hidesWhenStopped));
}

void Spinner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor base = m_style == Gray ? QColor(128, 128, 128) : QColor(255, 255, 255);
    // The spokes keep the style's own size, centred in whatever frame the spinner was given.
    const qreal side = std::min<qreal>({qreal(sizeHint().width()), qreal(width()), qreal(height())});
    const qreal outer = side / 2;
    const qreal inner = outer * 0.45;
    const qreal thickness = std::max<qreal>(1.5, side / 11);
    p.translate(width() / 2.0, height() / 2.0);
    for (int i = 0; i < kSpokes; ++i) {
        // The spoke at the current step is the brightest; the ones behind it fade out.
        const int age = (m_step - i + kSpokes) % kSpokes;
        QColor c = base;
        c.setAlphaF(std::max(0.25, 1.0 - age / qreal(kSpokes)));
        QPen pen(c, thickness, Qt::SolidLine, Qt::RoundCap);
        p.setPen(pen);
        p.save();
        p.rotate(i * 360.0 / kSpokes);
        p.drawLine(QPointF(0, -inner), QPointF(0, -outer + thickness / 2));
        p.restore();
    }
}
