#include "platform/view/Images.h"

#include <QImageReader>
#include <QPixmapCache>

QPixmap Images::imageNamed(const QString& name)
{
    if (name.isEmpty())
        return {};
    // Packaged images are decoded once and shared: a full-screen placeholder costs milliseconds to
    // decode, and screens ask for the same few images again and again.
    const QString key = QStringLiteral("lumivista-image:") + name;
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    // Read as PNG, which Qt decodes itself: left to guess, the reader loads every image format plugin
    // (and the libraries behind them) to ask each whether it reads PNG, the largest cost of the home
    // list's first frame.
    QImageReader reader(QStringLiteral(":/images/%1.png").arg(name), "png");
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    if (image.isNull())
        return {};
    pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(kScale);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}
