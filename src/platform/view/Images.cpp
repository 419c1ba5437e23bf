#include "platform/view/Images.h"

QPixmap Images::imageNamed(const QString& name)
{
    if (name.isEmpty())
        return {};
    QPixmap pixmap(QStringLiteral(":/images/%1.png").arg(name));
    if (!pixmap.isNull())
        pixmap.setDevicePixelRatio(kScale);
    return pixmap;
}
