/*
 * Draws the content server's advertising pictures, in two kinds. A poster paints text and a
 * rounded button over a generated photograph, behind a darkening gradient. An app icon is a
 * rounded gradient square with a translucent highlight circle and a centred glyph. Every position
 * and font size is a fraction of the image size, so one layout serves any size. The file-local
 * font() helper gives all the text the same family.
 */
#include "AdPainter.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

QFont font(int pixelSize, bool bold)
{
    // Qt substitutes a fallback font when this family is not installed.
    QFont f(QStringLiteral("WenQuanYi Micro Hei"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

} // namespace

QImage AdPainter::poster(QSize size, PhotoPainter::Scene scene, quint32 seed, const QString& headline,
                         const QString& subline, const QString& button)
{
    // The photograph itself is the canvas, and everything after this is painted over it.
    QImage img = PhotoPainter::paint(scene, size, seed);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const double w = size.width(), h = size.height();
    // Darken the lower part so the text reads on any photograph.
    QLinearGradient shade(0, h * 0.45, 0, h);
    shade.setColorAt(0, QColor(0, 0, 0, 0));
    shade.setColorAt(1, QColor(0, 0, 0, 190));
    p.fillRect(QRectF(0, 0, w, h), shade);

    p.setPen(QColor(255, 255, 255, 230));
    // Fonts scale with the width, and int() truncates. A 640-wide poster gets 28 px here and a 60
    // px headline (60.8).
    p.setFont(font(int(w * 0.045), true));
    p.drawText(QRectF(w * 0.06, h * 0.04, w * 0.88, w * 0.08), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Lumivista"));

    p.setPen(Qt::white);
    p.setFont(font(int(w * 0.095), true));
    // The headline box is bottom-aligned and ends at 0.72 h, and the subline's box starts at 0.73
    // h. So a wrapped headline grows upward instead of running into the subline.
    p.drawText(QRectF(w * 0.06, h * 0.58, w * 0.88, h * 0.14),
               Qt::AlignHCenter | Qt::AlignBottom | Qt::TextWordWrap, headline);
    p.setPen(QColor(255, 255, 255, 215));
    p.setFont(font(int(w * 0.045), false));
    p.drawText(QRectF(w * 0.06, h * 0.73, w * 0.88, h * 0.08),
               Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, subline);

    const QRectF pill(w * 0.25, h * 0.84, w * 0.5, w * 0.11);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0x8a, 0x3d));
    // A radius of half the height makes round ends. On a 640-wide poster the pill is 70.4 high,
    // with a 35.2 radius.
    p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    p.setPen(Qt::white);
    p.setFont(font(int(w * 0.042), true));
    p.drawText(pill, Qt::AlignCenter, button);

    p.setPen(QColor(255, 255, 255, 150));
    p.setFont(font(int(w * 0.026), false));
    p.drawText(QRectF(w * 0.8, h * 0.04, w * 0.16, w * 0.05), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("广告"));
    return img;
}

QImage AdPainter::appIcon(int size, const QColor& colour, const QString& glyph)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    // The transparent fill keeps the corners outside the rounded square see-through, since a new
    // QImage's pixels are not initialised.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient g(0, 0, size, size);
    g.setColorAt(0, colour.lighter(135));
    g.setColorAt(1, colour.darker(125));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    const QRectF r(0, 0, size, size);
    p.drawRoundedRect(r, size * 0.22, size * 0.22);
    p.setBrush(QColor(255, 255, 255, 45));
    p.drawEllipse(QPointF(size * 0.8, size * 0.2), size * 0.45, size * 0.45);
    p.setPen(Qt::white);
    // The glyph is drawn at half the icon's size and centred in the full square.
    p.setFont(font(int(size * 0.5), true));
    p.drawText(r, Qt::AlignCenter, glyph);
    return img;
}
