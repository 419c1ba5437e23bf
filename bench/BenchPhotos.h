/*
 * Draws a reproducible synthetic photograph from `seed` and returns it JPEG-encoded: a two-hue
 * vertical gradient, 400 translucent random ellipses, then per-pixel noise, with every random
 * choice drawn from one generator seeded by `seed`.
 */
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

// A detailed 1280 x 960 picture, so the JPEG costs what a photograph costs to decode.
inline QByteArray photoJpeg(int seed)
{
    QImage image(1280, 960, QImage::Format_RGB32);
    QRandomGenerator rng{quint32(seed)};
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, 960);
    sky.setColorAt(0, QColor::fromHsv(seed * 37 % 360, 120, 230));
    sky.setColorAt(1, QColor::fromHsv(seed * 71 % 360, 160, 90));
    p.fillRect(image.rect(), sky);
    for (int i = 0; i < 400; ++i) {
        p.setBrush(QColor::fromHsv(rng.bounded(360), rng.bounded(255), rng.bounded(255), 160));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(rng.bounded(1280), rng.bounded(960)), double(rng.bounded(4, 80)),
                      double(rng.bounded(4, 80)));
    }
    // The painter must end before the scan lines are written directly below.
    p.end();
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // bounded(24) gives 0 to 23, so each pixel shifts by -12 to +11; qBound keeps channels
            // in range, e.g. red 250 + 11 stays 255.
            const int n = int(rng.bounded(24)) - 12;
            const QRgb c = line[x];
            line[x] = qRgb(qBound(0, qRed(c) + n, 255), qBound(0, qGreen(c) + n, 255),
                           qBound(0, qBlue(c) + n, 255));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}
