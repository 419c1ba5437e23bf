#include "platform/net/ImageDecoder.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>

#include <algorithm>
#include <cmath>

namespace {
constexpr qint64 kBytesPerPixel = 4; // the decoded formats: RGB32 and ARGB32_Premultiplied

qint64 bytesOf(const QSize& size)
{
    return qint64(size.width()) * size.height() * kBytesPerPixel;
}
} // namespace

QString ImageDecoder::Target::key() const
{
    QString key = fit == Fit::Full || box.isEmpty()
                      ? QStringLiteral("full")
                      : QStringLiteral("%1:%2x%3").arg(int(fit)).arg(box.width()).arg(box.height());
    if (maxBytes > 0)
        key += QStringLiteral("<=%1").arg(maxBytes);
    return key;
}

QSize ImageDecoder::decodeSize(const QSize& source, const Target& target)
{
    QSize size = source;
    if (target.fit != Fit::Full && !target.box.isEmpty() && !source.isEmpty()) {
        if (target.fit == Fit::Stretch) {
            size = source.boundedTo(target.box);
        } else {
            const double sx = double(target.box.width()) / source.width();
            const double sy = double(target.box.height()) / source.height();
            const double scale = target.fit == Fit::AspectFit ? std::min(sx, sy) : std::max(sx, sy);
            if (scale < 1.0)
                size = {std::max(1, int(std::lround(source.width() * scale))),
                        std::max(1, int(std::lround(source.height() * scale)))};
        }
    }
    // Too large for the budget: halve until it fits. A JPEG decoder scales by 1/2, 1/4 and 1/8 in
    // the decode itself, so these sizes never need the whole picture in memory first.
    const qint64 budget = byteBudget(target);
    if (budget > 0 && !source.isEmpty() && bytesOf(size) > budget) {
        for (int shift = 1; shift < 16; ++shift) {
            const QSize halved(std::max(1, source.width() >> shift), std::max(1, source.height() >> shift));
            if (bytesOf(halved) <= budget || halved == QSize(1, 1))
                return halved.boundedTo(size);
        }
    }
    return size;
}

qint64 ImageDecoder::byteBudget(const Target& target)
{
    const qint64 limit = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
    if (limit > 0 && target.maxBytes > 0)
        return std::min(limit, target.maxBytes);
    return limit > 0 ? limit : target.maxBytes;
}

void ImageDecoder::convertToSRgb(QImage& image)
{
    const QColorSpace colorSpace = image.colorSpace();
    if (!colorSpace.isValid() || colorSpace == QColorSpace(QColorSpace::SRgb))
        return;
    image.convertToColorSpace(QColorSpace::SRgb);
}

ImageDecoder::Result ImageDecoder::decode(const QByteArray& bytes, const Target& target)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    // What the reader holds at once: the decode size, or the whole picture when it cannot decode scaled.
    QSize held = stored;
    if (stored.isValid()) {
        // The box is upright; the stored pixels of a turned picture are on their side.
        const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
        const QSize shown = turned ? stored.transposed() : stored;
        const QSize size = decodeSize(shown, target);
        if (size != shown) {
            reader.setScaledSize(turned ? size.transposed() : size);
            if (reader.supportsOption(QImageIOHandler::ScaledSize))
                held = size;
        }
    }
    // Refused before reading: the reader would reject the allocation anyway, after parsing for it.
    const qint64 limit = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
    const auto tooLarge = [&stored] {
        return Result{
            {},
            QStringLiteral("Too large to decode: %1 x %2 pixels").arg(stored.width()).arg(stored.height()),
            Failure::TooLarge};
    };
    if (stored.isValid() && limit > 0 && bytesOf(held) > limit)
        return tooLarge();
    QImage image = reader.read();
    if (image.isNull()) {
        if (stored.isValid() && reader.error() == QImageReader::InvalidDataError && limit > 0 &&
            bytesOf(stored) > limit)
            return tooLarge(); // a scaled decode that still needed more than the limit on the way
        return {
            {}, QStringLiteral("Not a readable image: %1").arg(reader.errorString()), Failure::Unreadable};
    }
    const QImage::Format format =
        image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (image.format() != format)
        image = std::move(image).convertToFormat(format);
    convertToSRgb(image);
    return {std::move(image), {}, Failure::None};
}
