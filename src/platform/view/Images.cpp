#include "platform/view/Images.h"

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
    pixmap.load(QStringLiteral(":/images/%1.png").arg(name));
    if (pixmap.isNull())
        return {};
    pixmap.setDevicePixelRatio(kScale);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}
