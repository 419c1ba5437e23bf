#include "platform/net/ImageDecoder.h"

#include <QBuffer>
#include <QColorSpace>
#include <QColorTransform>
#include <QImageReader>
#include <QMutex>
#include <QRgba64>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace {
constexpr qint64 kBytesPerPixel = 4; // the decoded formats: RGB32 and ARGB32_Premultiplied

qint64 bytesOf(const QSize& size)
{
    return qint64(size.width()) * size.height() * kBytesPerPixel;
}

// An opaque picture's conversion to sRGB as tables: each channel's curve to linear light, the 3 x 3
// mix of linear light between the two colour spaces' primaries, and the sRGB curve back. Per pixel
// that is a few look-ups and nine multiplications, several times quicker than the general transform,
// so a display-size decode pays little for it. Built from Qt's own transforms, once per colour space.
// Integers throughout the per-pixel work: linear light in units of 2^-16, the mix in units of 2^-10,
// their sums shifted down to the encode table's 4096 steps.
struct SRgbTables
{
    std::array<std::array<qint32, 256>, 3> toLinear{};
    std::array<qint32, 9> mix{}; // row-major: sRGB linear channel i = sum over j of mix[3 i + j] * in j
};

constexpr int kEncodeSteps = 4096;
constexpr int kLinearBits = 16;
constexpr int kMixBits = 10;
constexpr int kEncodeBits = 12; // kEncodeSteps == 1 << kEncodeBits
constexpr int kSumShift = kLinearBits + kMixBits - kEncodeBits;
static_assert(kEncodeSteps == 1 << kEncodeBits);

const std::array<quint8, kEncodeSteps + 1>& sRgbEncodeTable()
{
    static const auto table = [] {
        std::array<quint8, kEncodeSteps + 1> t{};
        for (int i = 0; i <= kEncodeSteps; ++i) {
            const double linear = double(i) / kEncodeSteps;
            const double v = linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
            t[size_t(i)] = quint8(std::lround(std::clamp(v, 0.0, 1.0) * 255));
        }
        return t;
    }();
    return table;
}

std::shared_ptr<const SRgbTables> makeTables(const QColorSpace& colorSpace)
{
    auto tables = std::make_shared<SRgbTables>();
    const QColorSpace linear = colorSpace.withTransferFunction(QColorSpace::TransferFunction::Linear);
    // Same primaries, linear light: each channel alone goes through its own curve only.
    const QColorTransform curves = colorSpace.transformationToColorSpace(linear);
    for (int v = 0; v < 256; ++v) {
        const quint16 in = quint16(v * 257);
        const auto fixed = [](quint16 value) {
            return qint32(std::lround(value / 65535.0 * (1 << kLinearBits)));
        };
        tables->toLinear[0][size_t(v)] = fixed(curves.map(QRgba64::fromRgba64(in, 0, 0, 65535)).red());
        tables->toLinear[1][size_t(v)] = fixed(curves.map(QRgba64::fromRgba64(0, in, 0, 65535)).green());
        tables->toLinear[2][size_t(v)] = fixed(curves.map(QRgba64::fromRgba64(0, 0, in, 65535)).blue());
    }
    // The mix, measured around mid grey, where small steps stay inside both gamuts.
    const QColorTransform mix = linear.transformationToColorSpace(
        QColorSpace(QColorSpace::SRgb).withTransferFunction(QColorSpace::TransferFunction::Linear));
    constexpr quint16 kBase = 32768;
    constexpr quint16 kStep = 6554;
    const QRgba64 base = mix.map(QRgba64::fromRgba64(kBase, kBase, kBase, 65535));
    for (int j = 0; j < 3; ++j) {
        const QRgba64 stepped =
            mix.map(QRgba64::fromRgba64(j == 0 ? kBase + kStep : kBase, j == 1 ? kBase + kStep : kBase,
                                        j == 2 ? kBase + kStep : kBase, 65535));
        // A coefficient stays within +-8, so three products of it and linear light fit in 32 bits.
        const auto fixed = [](int delta) {
            return qint32(std::clamp(std::lround(double(delta) / kStep * (1 << kMixBits)), -8L << kMixBits,
                                     8L << kMixBits));
        };
        tables->mix[size_t(j)] = fixed(int(stepped.red()) - int(base.red()));
        tables->mix[size_t(3 + j)] = fixed(int(stepped.green()) - int(base.green()));
        tables->mix[size_t(6 + j)] = fixed(int(stepped.blue()) - int(base.blue()));
    }
    return tables;
}

// Photographs come in a handful of colour spaces: the last few tables are kept.
std::shared_ptr<const SRgbTables> tablesFor(const QColorSpace& colorSpace)
{
    static QMutex mutex;
    static std::vector<std::pair<QColorSpace, std::shared_ptr<const SRgbTables>>> cache;
    {
        const QMutexLocker lock(&mutex);
        for (const auto& [space, tables] : cache) {
            if (space == colorSpace)
                return tables;
        }
    }
    auto tables = makeTables(colorSpace);
    const QMutexLocker lock(&mutex);
    if (cache.size() >= 4)
        cache.erase(cache.begin());
    cache.emplace_back(colorSpace, tables);
    return tables;
}

void convertOpaqueToSRgb(QImage& image, const SRgbTables& tables)
{
    const auto& encode = sRgbEncodeTable();
    const auto& m = tables.mix;
    const auto toIndex = [](qint32 sum) {
        return size_t(std::clamp((sum + (1 << (kSumShift - 1))) >> kSumShift, 0, kEncodeSteps));
    };
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            const qint32 r = tables.toLinear[0][size_t(qRed(p))];
            const qint32 g = tables.toLinear[1][size_t(qGreen(p))];
            const qint32 b = tables.toLinear[2][size_t(qBlue(p))];
            line[x] = qRgb(encode[toIndex(m[0] * r + m[1] * g + m[2] * b)],
                           encode[toIndex(m[3] * r + m[4] * g + m[5] * b)],
                           encode[toIndex(m[6] * r + m[7] * g + m[8] * b)]);
        }
    }
    image.setColorSpace(QColorSpace::SRgb);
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
    if (image.format() == QImage::Format_RGB32)
        convertOpaqueToSRgb(image, *tablesFor(colorSpace));
    else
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
