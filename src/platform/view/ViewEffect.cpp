/*
 * A single graphics effect that carries both opacity and scale. The setters ignore values that are
 * nearly equal to the current ones; otherwise they store the value and request a redraw.
 * boundingRectFor widens the area only for scales above 1. At opacity 1 and scale 1, draw paints
 * the source directly; otherwise it renders the source to a pixmap and paints it faded and scaled
 * about its centre.
 */
#include "platform/view/ViewEffect.h"

#include <QPainter>

ViewEffect::ViewEffect(QObject* parent) : QGraphicsEffect(parent) {}

void ViewEffect::setOpacity(qreal opacity)
{
    if (qFuzzyCompare(m_opacity, opacity))
        return;
    m_opacity = opacity;
    update();
}

void ViewEffect::setScale(qreal scale)
{
    if (qFuzzyCompare(m_scale, scale))
        return;
    m_scale = scale;
    // The drawn area changes with the scale, so the bounding rectangle must be asked again.
    updateBoundingRect();
    update();
}

QRectF ViewEffect::boundingRectFor(const QRectF& rect) const
{
    // A scale of 1 or less draws within the original rectangle. A 100x50 rectangle at scale 1.2
    // becomes 120x60 on the same centre, reaching 10 further left and 5 higher.
    if (m_scale <= 1.0)
        return rect;
    const QPointF c = rect.center();
    const QSizeF s = rect.size() * m_scale;
    return QRectF(c.x() - s.width() / 2, c.y() - s.height() / 2, s.width(), s.height());
}

void ViewEffect::draw(QPainter* painter)
{
    if (qFuzzyCompare(m_opacity, 1.0) && qFuzzyCompare(m_scale, 1.0)) {
        drawSource(painter);
        return;
    }
    // The whole subtree is drawn into one pixmap first, so overlapping subviews fade as one layer.
    QPoint offset;
    // The pixmap's offset is in device coordinates unless the source is itself a pixmap. In that
    // case the world transform is reset before drawing, so the offset is not transformed a second
    // time.
    const Qt::CoordinateSystem system = sourceIsPixmap() ? Qt::LogicalCoordinates : Qt::DeviceCoordinates;
    const QPixmap pixmap = sourcePixmap(system, &offset, QGraphicsEffect::NoPad);
    if (pixmap.isNull())
        return;
    painter->save();
    if (system == Qt::DeviceCoordinates)
        painter->setWorldTransform(QTransform());
    // The opacity is multiplied with the painter's current opacity, so a 0.5 view inside a 0.5
    // view ends up at 0.25.
    painter->setOpacity(painter->opacity() * m_opacity);
    if (!qFuzzyCompare(m_scale, 1.0)) {
        // Translating to the centre, scaling, then translating back scales about the centre: a
        // 100x50 pixmap at (0,0) scaled 1.2 covers (-10,-5) to (110,55).
        const QPointF c = QRectF(offset, pixmap.deviceIndependentSize()).center();
        painter->translate(c);
        painter->scale(m_scale, m_scale);
        painter->translate(-c);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
    }
    painter->drawPixmap(offset, pixmap);
    painter->restore();
}
