#include "platform/net/ImageDecoder.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <cmath>

QString ImageDecoder::Target::key() const
{
    if (fit == Fit::Full || box.isEmpty())
        return QStringLiteral("full");
    return QStringLiteral("%1:%2x%3").arg(int(fit)).arg(box.width()).arg(box.height());
}

QSize ImageDecoder::decodeSize(const QSize& source, const Target& target)
{
    if (target.fit == Fit::Full || target.box.isEmpty() || source.isEmpty())
        return source;
    if (target.fit == Fit::Stretch)
        return source.boundedTo(target.box);
    const double sx = double(target.box.width()) / source.width();
    const double sy = double(target.box.height()) / source.height();
    const double scale = target.fit == Fit::AspectFit ? std::min(sx, sy) : std::max(sx, sy);
    if (scale >= 1.0)
        return source;
    return {std::max(1, int(std::lround(source.width() * scale))),
            std::max(1, int(std::lround(source.height() * scale)))};
}

ImageDecoder::Result ImageDecoder::decode(const QByteArray& bytes, const Target& target)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    QSize stored = reader.size();
    if (stored.isValid()) {
        // The box is upright; the stored pixels of a turned picture are on their side.
        const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
        const QSize shown = turned ? stored.transposed() : stored;
        const QSize size = decodeSize(shown, target);
        if (size != shown)
            reader.setScaledSize(turned ? size.transposed() : size);
    }
    QImage image = reader.read();
    if (image.isNull())
        return {{}, QStringLiteral("Not a readable image: %1").arg(reader.errorString())};
    const QImage::Format format =
        image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (image.format() != format)
        image = std::move(image).convertToFormat(format);
    return {std::move(image), {}};
}
