// Measures how long the image loader takes to bring photo-sized JPEGs into full-screen image views from
// its disk cache (read + decode off the UI thread + hand-back) and from its memory cache, the two paths
// a pager of full-screen pictures depends on, and how many decoded bytes each picture then holds.
#include "platform/core/DeviceProfile.h"
#include "platform/core/Storage.h"
#include "platform/net/ImageDecoder.h"
#include "platform/net/ImageLoader.h"
#include "platform/view/ImageView.h"

#include "BenchPhotos.h"

#include <QApplication>
#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Loads every URL into its own view and returns the milliseconds until all completed; adds the bytes
// of the decoded images handed back to `decodedBytes`.
double loadAll(ImageLoader& loader, const std::vector<QUrl>& urls,
               std::vector<std::unique_ptr<ImageView>>& views, ImageLoader::Options options, int* failures,
               qint64* decodedBytes)
{
    // The local event loop lets the completion callbacks arrive while this call waits; exec()
    // below returns only once the count of outstanding callbacks reaches zero.
    QEventLoop loop;
    int remaining = int(urls.size());
    QElapsedTimer timer;
    timer.start();
    for (size_t i = 0; i < urls.size(); ++i) {
        // Views are matched to URLs by position, so `views` needs at least as many entries as
        // `urls`. The callback captures these locals by reference, and they stay alive because
        // loop.exec() waits for the last callback.
        loader.setImageWithURL(views[i].get(), urls[i], {}, options,
                               [&](const QImage& image, const QString&, bool) {
                                   // A null image counts as a failure, but its size is still
                                   // added; a null QImage reports zero bytes.
                                   if (image.isNull())
                                       ++*failures;
                                   *decodedBytes += image.sizeInBytes();
                                   // Only the last completion quits the loop, so the timer covers
                                   // the whole batch and not the first picture.
                                   if (--remaining == 0)
                                       loop.quit();
                               });
    }
    loop.exec();
    // Nanoseconds divided by 1e6 give milliseconds with sub-millisecond precision.
    return double(timer.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // With an even count this takes the upper middle value: 48 timings give index 24, the 25th
    // smallest. An empty list gives 0.
    return values.empty() ? 0.0 : values[values.size() / 2];
}

QByteArray jpegOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Every variant is encoded at quality 85, so the tagged and untagged copies of a photo differ
    // only in their colour space tag.
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

// What converting to sRGB adds to a display-size decode: the same photos decoded once tagged Display P3
// (converted) and once untagged (nothing to convert), alternately, on this thread.
void measureSRgbConversion()
{
    constexpr int kPhotos = 6;
    constexpr int kRounds = 8;
    std::vector<QByteArray> tagged;
    std::vector<QByteArray> untagged;
    for (int i = 0; i < kPhotos; ++i) {
        // Photos 100 to 105 are used here, while main uses 0 to 23.
        QImage image = QImage::fromData(photoJpeg(100 + i));
        untagged.push_back(jpegOf(image));
        // setColorSpace only tags the image and leaves its pixels alone, so the decoder, not the
        // input data, does the extra work.
        image.setColorSpace(QColorSpace::DisplayP3);
        tagged.push_back(jpegOf(image));
    }
    // The target is the full-screen view size of 750 x 1334 pixels that main sets up.
    const ImageDecoder::Target target{ImageDecoder::Fit::AspectFit, QSize(750, 1334)};
    std::vector<double> withConversion;
    std::vector<double> without;
    for (int round = 0; round < kRounds; ++round) {
        for (int i = 0; i < kPhotos; ++i) {
            // Each tagged decode is paired with the untagged decode of the same photo, so drift
            // over the run affects both lists alike.
            for (const auto& [bytes, times] :
                 {std::pair{&tagged[i], &withConversion}, std::pair{&untagged[i], &without}}) {
                QElapsedTimer timer;
                timer.start();
                const ImageDecoder::Result result = ImageDecoder::decode(*bytes, target);
                times->push_back(double(timer.nsecsElapsed()) / 1e6);
                if (result.image.isNull())
                    std::printf("sRGB conversion: a decode FAILED\n");
            }
        }
    }
    const double base = median(without);
    const double converted = median(withConversion);
    std::printf("display-size decode of a 1280 x 960 JPEG: %.2f ms untagged, %.2f ms Display P3 (median)\n",
                base, converted);
    // The share is the relative extra time: 4.00 ms untagged and 5.00 ms tagged give 0.250. A zero
    // base prints 0.
    std::printf("srgb-convert-share: %.3f\n", base > 0 ? (converted - base) / base : 0.0);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir caches;
    Storage::setCachesFolderOverride(caches.path());
    // 375 x 667 points at 2x: full-screen views of 750 x 1334 pixels.
    DeviceProfile::setCurrent(*DeviceProfile::parse(QStringLiteral("375x667@750x1334")));

    constexpr int kPictures = 24;
    std::vector<QUrl> urls;
    qint64 bytes = 0;
    // The cache folder must exist before the QSaveFile writes into it.
    QDir().mkpath(ImageLoader::diskCachePath());
    for (int i = 0; i < kPictures; ++i) {
        urls.emplace_back(QStringLiteral("http://127.0.0.1:9/photos/p%1.jpg").arg(i));
        const QByteArray jpeg = photoJpeg(i);
        bytes += jpeg.size();
        // Each JPEG is written to the file the loader uses for that URL, so the first pass reads
        // the picture from the disk cache.
        QSaveFile file(ImageLoader::diskCacheFilePath(urls.back()));
        file.open(QIODevice::WriteOnly);
        file.write(jpeg);
        file.commit();
    }
    std::vector<std::unique_ptr<ImageView>> views;
    for (int i = 0; i < kPictures; ++i) {
        // There is one view per URL, because loadAll pairs them by index.
        views.push_back(std::make_unique<ImageView>(QRectF(0, 0, 375, 667)));
        views.back()->setContentMode(ImageView::ContentMode::ScaleAspectFit);
    }

    std::printf("%d JPEGs of 1280 x 960, %.1f MB on disk, shown in views of 375 x 667 points at 2x\n",
                kPictures, double(bytes) / 1e6);
    ImageLoader::Options fullResolution;
    fullResolution.fullResolution = true;
    for (const auto& [name, options] :
         {std::pair{"display size", ImageLoader::Options{}}, std::pair{"full resolution", fullResolution}}) {
        qint64 decoded = 0;
        for (int round = 0; round < 3; ++round) {
            // Each round gets a fresh loader. Its first pass reads from disk, and its second pass
            // repeats the same URLs on the same loader.
            ImageLoader loader;
            int failures = 0;
            // This is reset every round, so after the loop `decoded` holds only the last round's
            // disk pass. The memory pass is counted separately in `fromMemory`.
            decoded = 0;
            const double disk = loadAll(loader, urls, views, options, &failures, &decoded);
            qint64 fromMemory = 0;
            const double memory = loadAll(loader, urls, views, options, &failures, &fromMemory);
            std::printf(
                "%s, round %d: disk cache %.1f ms (%.2f ms a picture), memory cache %.1f ms (%.3f ms a "
                "picture), memory cache holds %.1f MB%s\n",
                name, round + 1, disk, disk / kPictures, memory, memory / kPictures,
                double(loader.memoryCacheCost()) / 1e6, failures ? " FAILURES" : "");
        }
        // For example, 24 pictures that decode to 96,000,000 bytes in total print 4.00.
        if (options.fullResolution)
            std::printf("full-resolution decoded-mb-per-picture: %.2f\n", double(decoded) / kPictures / 1e6);
        else
            std::printf("decoded-mb-per-picture: %.2f\n", double(decoded) / kPictures / 1e6);
    }
    measureSRgbConversion();
    Storage::setCachesFolderOverride(QString());
    return 0;
}
