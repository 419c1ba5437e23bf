/*
 * Keeps the on/off state in QAbstractButton's checked flag and draws it from m_thumb, a position
 * from 0 to 1. setOn and a click, through nextCheckState, both end in slideTo, which either jumps
 * or starts a chain of Clock callbacks that run slideStep once per frame. The generation counter
 * makes every chain from an earlier slide stop. paintEvent blends the track colours by the same
 * thumb position, and a press anywhere in the widget counts as a hit.
 */
#include "platform/view/Switch.h"

#include "platform/core/Clock.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr double kFrameSeconds = 1.0 / 60.0;
const QColor kOffRim(229, 229, 229);
} // namespace

Switch::Switch(QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setFixedSize(kSize);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    // User clicks only: toggled() would also fire for setOn.
    connect(this, &QAbstractButton::clicked, this, [this](bool checked) { emit valueChanged(checked); });
}

void Switch::setOn(bool on, bool animated)
{
    if (on != isChecked())
        setChecked(on);
    slideTo(on ? 1.0 : 0.0, animated);
}

void Switch::setOnTintColor(const QColor& color)
{
    m_onTint = color;
    update();
}

void Switch::nextCheckState()
{
    setOn(!isChecked(), true);
}

bool Switch::hitButton(const QPoint& pos) const
{
    return rect().contains(pos);
}

void Switch::slideTo(qreal target, bool animated)
{
    // Bumping the counter first makes any pending slideStep from an earlier slide return at once,
    // even when this call jumps without animating.
    ++m_slideGeneration;
    if (!animated || qFuzzyCompare(m_thumb, target)) {
        m_thumb = target;
        update();
        return;
    }
    m_slideFrom = m_thumb;
    m_slideTarget = target;
    m_slideElapsed = 0;
    const quint64 generation = m_slideGeneration;
    Clock::shared().after(kFrameSeconds, this, [this, generation] { slideStep(generation); });
}

void Switch::slideStep(quint64 generation)
{
    if (generation != m_slideGeneration)
        return;
    m_slideElapsed += kFrameSeconds;
    // Example: after 9 frames elapsed is 0.15 s, so t = 0.6 and eased = 1 − 0.4 × 0.4 = 0.84 of
    // the way to the target.
    const double t = std::min(1.0, m_slideElapsed / kSlideSeconds);
    // Ease out: fast start, soft landing.
    const double eased = 1 - (1 - t) * (1 - t);
    m_thumb = m_slideFrom + (m_slideTarget - m_slideFrom) * eased;
    update();
    // At t = 1 the chain ends, and the thumb is pinned exactly to the target so no rounding is
    // left over.
    if (t < 1.0)
        Clock::shared().after(kFrameSeconds, this, [this, generation] { slideStep(generation); });
    else
        m_thumb = m_slideTarget;
}

void Switch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        p.setOpacity(0.5);
    const QRectF track = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    const qreal radius = track.height() / 2;
    // The track: the rim colour blends into the tint as the thumb travels.
    const qreal t = m_thumb;
    // The fill runs from white at t = 0 to the tint at t = 1, one colour component at a time.
    const QColor fill =
        QColor::fromRgbF(float(1 + (m_onTint.redF() - 1) * t), float(1 + (m_onTint.greenF() - 1) * t),
                         float(1 + (m_onTint.blueF() - 1) * t));
    const QColor rim = QColor::fromRgbF(float(kOffRim.redF() + (m_onTint.redF() - kOffRim.redF()) * t),
                                        float(kOffRim.greenF() + (m_onTint.greenF() - kOffRim.greenF()) * t),
                                        float(kOffRim.blueF() + (m_onTint.blueF() - kOffRim.blueF()) * t));
    p.setPen(QPen(rim, 1.5));
    p.setBrush(fill);
    p.drawRoundedRect(track, radius, radius);
    // The thumb: a white disc with a soft shadow, inset 2 points from the track's ends.
    const qreal d = height() - 4.0;
    // At the fixed 31-point height the diameter is 27, so x runs from 2 when off to 2 + (51 − 4 −
    // 27) = 22 when on.
    const qreal x = 2 + (width() - 4 - d) * t;
    const QRectF thumb(x, 2, d, d);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawEllipse(thumb.translated(0, 1.5));
    p.setBrush(Qt::white);
    p.setPen(QPen(QColor(0, 0, 0, 25), 0.5));
    p.drawEllipse(thumb);
}
