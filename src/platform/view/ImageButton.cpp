/*
 * A QAbstractButton that paints only a pixmap stretched to its whole rect, choosing the
 * highlighted one while pressed; Qt's clicked signal is forwarded as touchUpInside.
 */
#include "platform/view/ImageButton.h"

#include "platform/view/View.h"

#include <QPainter>

ImageButton::ImageButton(QWidget* parent) : QAbstractButton(parent)
{
    // Phone buttons take no keyboard focus; the keyboard stays with whatever the screen gave it to.
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractButton::clicked, this, &ImageButton::touchUpInside);
}

ImageButton::ImageButton(const QRectF& frame, QWidget* parent) : ImageButton(parent)
{
    View::setFrame(this, frame);
}

void ImageButton::setBackgroundImage(const QPixmap& image, State state)
{
    (state == Highlighted ? m_highlighted : m_normal) = image;
    // The size hint follows the normal image, so the layout is told it may have changed.
    updateGeometry();
    update();
}

QPixmap ImageButton::backgroundImage(State state) const
{
    return state == Highlighted ? m_highlighted : m_normal;
}

QPixmap ImageButton::currentBackgroundImage() const
{
    // With no highlighted image, a pressed button keeps showing the normal one.
    return isDown() && !m_highlighted.isNull() ? m_highlighted : m_normal;
}

QSize ImageButton::sizeHint() const
{
    // Device-independent size: a 48x48 pixmap at ratio 2 gives a 24x24 hint; with no image the
    // hint is 24x24 too.
    return m_normal.isNull() ? QSize(24, 24) : m_normal.deviceIndependentSize().toSize();
}

void ImageButton::paintEvent(QPaintEvent*)
{
    const QPixmap image = currentBackgroundImage();
    if (image.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(rect(), image);
}
