#include "platform/net/ImageLoader.h"

#include "platform/core/Clock.h"
#include "platform/core/Storage.h"
#include "platform/net/HttpRequest.h"
#include "platform/view/ImageView.h"

#include <QBuffer>
#include <QCache>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>
#include <QThreadPool>

#include <algorithm>
#include <unordered_map>

namespace {

// The view's current load, so a new load or a cancel can find it without a table keyed by pointers.
const char* const kLoadToken = "lv_imageLoadToken";
constexpr qint64 kDefaultMemoryLimit = 128LL * 1024 * 1024;
// A bound on one download, so a server cannot make the process hold an unlimited body.
constexpr qint64 kMaxImageBytes = 64LL * 1024 * 1024;
constexpr double kDefaultTimeOutSeconds = 15.0;

bool isSupported(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QString cacheKey(const QUrl& url)
{
    return url.toString(QUrl::FullyEncoded);
}

qint64 decodedCost(const QImage& image)
{
    return qint64(image.width()) * image.height() * 4;
}

struct Decoded
{
    QImage image;
    QString error;
};

// Worker threads only.
Decoded decodeImage(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        return {{}, QStringLiteral("Not a readable image: %1").arg(reader.errorString())};
    // Converted here, so painting on the UI thread needs no conversion.
    const QImage::Format format =
        image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (image.format() != format)
        image = std::move(image).convertToFormat(format);
    return {std::move(image), {}};
}

// Follows the marker structure of a JPEG as its bytes arrive and records where the last complete scan
// ends. Inside a scan, 0xFF is only ever followed by 0x00 (stuffing) or a restart marker, so the next
// other marker ends it; markers inside header segments (an embedded thumbnail) are skipped by length.
struct JpegScans
{
    qsizetype pos = 0;
    bool started = false;
    bool inScan = false;
    bool progressive = false;
    bool unusable = false;
    bool ended = false;
    int complete = 0;
    qsizetype lastScanEnd = 0;

    void feed(const QByteArray& data)
    {
        if (unusable || ended)
            return;
        const auto* b = reinterpret_cast<const uchar*>(data.constData());
        const qsizetype n = data.size();
        if (!started) {
            if (n < 2)
                return;
            if (b[0] != 0xFF || b[1] != 0xD8) {
                unusable = true;
                return;
            }
            started = true;
            pos = 2;
        }
        for (;;) {
            if (inScan) {
                while (pos + 1 < n) {
                    if (b[pos] != 0xFF) {
                        ++pos;
                        continue;
                    }
                    const uchar next = b[pos + 1];
                    if (next == 0x00 || (next >= 0xD0 && next <= 0xD7))
                        pos += 2;
                    else if (next == 0xFF)
                        ++pos;
                    else
                        break;
                }
                if (pos + 1 >= n)
                    return;
                inScan = false;
                ++complete;
                lastScanEnd = pos;
            }
            if (pos + 1 >= n)
                return;
            if (b[pos] != 0xFF) {
                unusable = true;
                return;
            }
            const uchar marker = b[pos + 1];
            if (marker == 0xFF) { // fill byte before a marker
                ++pos;
                continue;
            }
            if (marker == 0xD9) {
                ended = true;
                return;
            }
            if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
                pos += 2;
                continue;
            }
            if (pos + 3 >= n)
                return;
            const int length = (int(b[pos + 2]) << 8) | int(b[pos + 3]);
            if (length < 2) {
                unusable = true;
                return;
            }
            const bool startOfFrame =
                marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
            if (startOfFrame)
                progressive = marker == 0xC2; // progressive, Huffman-coded
            if (marker == 0xDA)
                inScan = true;
            pos += 2 + length;
        }
    }

    // The scans received so far as a JPEG of their own.
    QByteArray completeScansImage(const QByteArray& data) const
    {
        return data.left(lastScanEnd) + QByteArray("\xFF\xD9", 2);
    }
};

} // namespace

struct ImageLoader::Waiter
{
    QPointer<ImageView> view;
    Completion completion;
    Options options;
    QString key; // the job this waiter waits on; empty once its answer is known
    quint64 jobId = 0;
    QMetaObject::Connection viewDestroyed;
};

struct ImageLoader::Job
{
    enum class Stage { DiskLookup, Queued, Downloading, Decoding };

    quint64 id = 0;
    QUrl url;
    QString key;
    QString filePath;
    Stage stage = Stage::DiskLookup;
    QList<quint64> waiters;

    QPointer<QNetworkReply> reply;
    QByteArray data;
    quint64 activity = 0; // bumped on every sign of life: earlier time-outs are stale
    JpegScans scans;
    int shownScans = 0;
    bool partialDecoding = false;
};

struct ImageLoader::Private
{
    QCache<QString, QImage> memory{kDefaultMemoryLimit};
    QHash<quint64, Waiter> waiters;
    std::unordered_map<QString, std::unique_ptr<Job>> jobs;
    QList<QString> queue; // keys of jobs waiting for a download slot, in order of asking
    int activeDownloads = 0;
    quint64 nextJobId = 1;
    double timeOut = kDefaultTimeOutSeconds;
    QThreadPool pool;
};

ImageLoader& ImageLoader::shared()
{
    // A child of the application, so it goes away with it (and before the network manager's replies
    // could outlive their event loop).
    static QPointer<ImageLoader> instance;
    if (!instance)
        instance = new ImageLoader(QCoreApplication::instance());
    return *instance;
}

ImageLoader::ImageLoader(QObject* parent) : QObject(parent), d(std::make_unique<Private>())
{
    d->pool.setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 2, 4));
}

ImageLoader::~ImageLoader()
{
    // Workers post back to this object: none may still run once it is gone. Results they already
    // posted are discarded with the object.
    d->pool.clear();
    d->pool.waitForDone();
    for (auto& [key, job] : d->jobs)
        detachReply(*job, true);
    for (const Waiter& waiter : std::as_const(d->waiters))
        disconnect(waiter.viewDestroyed);
}

void ImageLoader::setImageWithURL(ImageView* view, const QUrl& url, const QPixmap& placeholder,
                                  Options options, Completion completion)
{
    if (!view) {
        if (completion) {
            QMetaObject::invokeMethod(
                this, [completion] { completion({}, QStringLiteral("No image view"), false); },
                Qt::QueuedConnection);
        }
        return;
    }

    const quint64 previous = view->property(kLoadToken).toULongLong();
    // Unique across loaders too, so a token on the view never names another loader's load.
    static quint64 nextToken = 1;
    const quint64 token = nextToken++;
    Waiter waiter;
    waiter.view = view;
    waiter.completion = std::move(completion);
    waiter.options = options;
    // A destroyed view ends its load like a cancel: its completion may refer to screens that went with it.
    // The view must not be touched then: QWidget announces its end from its own destructor, when the
    // guard still answers the pointer but the ImageView part is already gone.
    waiter.viewDestroyed =
        connect(view, &QObject::destroyed, this, [this, token] { cancelToken(token, ViewState::Gone); });

    const QString key = cacheKey(url);
    QImage cached;
    Job* newJob = nullptr;
    if (!isSupported(url)) {
        // Answered below, after the previous load is gone.
    } else if (const QImage* image = d->memory.object(key)) {
        cached = *image;
    } else {
        // Joined before the previous load is cancelled, so a view asking again for the same address
        // keeps the download that is already running.
        auto it = d->jobs.find(key);
        if (it == d->jobs.end()) {
            auto job = std::make_unique<Job>();
            job->id = d->nextJobId++;
            job->url = url;
            job->key = key;
            job->filePath = diskCacheFilePath(url);
            newJob = job.get();
            it = d->jobs.emplace(key, std::move(job)).first;
        }
        it->second->waiters.append(token);
        waiter.key = key;
        waiter.jobId = it->second->id;
    }
    d->waiters.insert(token, waiter);

    if (previous)
        cancelToken(previous);
    view->setProperty(kLoadToken, token);
    view->setImage(placeholder);

    if (!isSupported(url))
        post(token, {}, QStringLiteral("Unsupported address: %1").arg(url.toDisplayString()), false);
    else if (!cached.isNull())
        post(token, cached, {}, true);
    else if (newJob)
        lookUpDisk(*newJob);
}

void ImageLoader::cancelCurrentImageLoad(ImageView* view)
{
    if (!view)
        return;
    if (const quint64 token = view->property(kLoadToken).toULongLong())
        cancelToken(token);
}

void ImageLoader::post(quint64 token, const QImage& image, const QString& error, bool fromCache)
{
    QMetaObject::invokeMethod(
        this, [this, token, image, error, fromCache] { deliver(token, image, error, fromCache); },
        Qt::QueuedConnection);
}

void ImageLoader::deliver(quint64 token, const QImage& image, const QString& error, bool fromCache)
{
    const auto it = d->waiters.find(token);
    if (it == d->waiters.end())
        return; // cancelled after the answer was posted
    const Waiter waiter = it.value();
    d->waiters.erase(it);
    disconnect(waiter.viewDestroyed);
    ImageView* view = waiter.view;
    if (!view)
        return;
    if (view->property(kLoadToken).toULongLong() == token)
        view->setProperty(kLoadToken, QVariant());
    if (!image.isNull())
        view->setImage(image);
    if (waiter.completion)
        waiter.completion(image, error, fromCache);
}

void ImageLoader::cancelToken(quint64 token, ViewState viewState)
{
    const auto it = d->waiters.find(token);
    if (it == d->waiters.end())
        return;
    const Waiter waiter = it.value();
    d->waiters.erase(it);
    disconnect(waiter.viewDestroyed);
    if (viewState == ViewState::Alive && waiter.view &&
        waiter.view->property(kLoadToken).toULongLong() == token)
        waiter.view->setProperty(kLoadToken, QVariant());

    Job* job = findJob(waiter.key, waiter.jobId);
    if (!job)
        return;
    job->waiters.removeAll(token);
    if (!job->waiters.isEmpty())
        return;
    // Nobody waits any more: a download that has not started or is still running is dropped. A disk
    // lookup or a decode runs to its end and fills the caches for the next time.
    if (job->stage == Job::Stage::Queued) {
        d->queue.removeAll(job->key);
        dropJob(job->key);
    } else if (job->stage == Job::Stage::Downloading) {
        detachReply(*job, true);
        --d->activeDownloads;
        dropJob(job->key);
        pumpDownloads();
    }
}

ImageLoader::Job* ImageLoader::findJob(const QString& key, quint64 jobId) const
{
    if (key.isEmpty())
        return nullptr;
    const auto it = d->jobs.find(key);
    if (it == d->jobs.end() || it->second->id != jobId)
        return nullptr;
    return it->second.get();
}

void ImageLoader::dropJob(const QString& key)
{
    d->jobs.erase(key);
}

void ImageLoader::lookUpDisk(Job& job)
{
    const QString key = job.key;
    const quint64 jobId = job.id;
    const QString path = job.filePath;
    d->pool.start([this, key, jobId, path] {
        QImage image;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            Decoded decoded = decodeImage(file.readAll());
            file.close();
            if (decoded.image.isNull())
                QFile::remove(path); // a damaged entry would fail every time: fetch it again
            image = std::move(decoded.image);
        }
        QMetaObject::invokeMethod(
            this, [this, key, jobId, image] { onDiskLookedUp(key, jobId, image); }, Qt::QueuedConnection);
    });
}

void ImageLoader::onDiskLookedUp(const QString& key, quint64 jobId, const QImage& image)
{
    Job* job = findJob(key, jobId);
    if (!job)
        return;
    if (!image.isNull()) {
        d->memory.insert(key, new QImage(image), decodedCost(image));
        finishJob(key, image, {}, true);
        return;
    }
    if (job->waiters.isEmpty()) {
        dropJob(key);
        return;
    }
    job->stage = Job::Stage::Queued;
    d->queue.append(key);
    pumpDownloads();
}

void ImageLoader::pumpDownloads()
{
    while (d->activeDownloads < kMaxConcurrentDownloads && !d->queue.isEmpty()) {
        const QString key = d->queue.takeFirst();
        const auto it = d->jobs.find(key);
        if (it == d->jobs.end() || it->second->stage != Job::Stage::Queued)
            continue;
        startDownload(*it->second);
    }
}

void ImageLoader::startDownload(Job& job)
{
    job.stage = Job::Stage::Downloading;
    ++d->activeDownloads;

    QNetworkRequest request(job.url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setRawHeader("Accept", "image/*,*/*;q=0.8");
    QNetworkReply* reply = HttpRequest::networkManager()->get(request);
    job.reply = reply;

    const QString key = job.key;
    const quint64 jobId = job.id;
    const auto alive = [this, key, jobId] {
        if (Job* j = findJob(key, jobId))
            armTimeOut(*j);
    };
    connect(reply, &QNetworkReply::readyRead, this, [this, key, jobId] { onReadyRead(key, jobId); });
    connect(reply, &QNetworkReply::metaDataChanged, this, alive);
    connect(reply, &QNetworkReply::redirected, this, alive);
    connect(reply, &QNetworkReply::finished, this, [this, key, jobId] { onDownloadFinished(key, jobId); });
    connect(reply, &QObject::destroyed, this, [this, key, jobId] {
        // The network manager went away with its replies (application exit).
        if (Job* j = findJob(key, jobId); j && j->stage == Job::Stage::Downloading) {
            j->reply = nullptr;
            failDownload(key, jobId, QStringLiteral("The download was cut off"));
        }
    });
    armTimeOut(job);
}

void ImageLoader::armTimeOut(Job& job)
{
    const quint64 activity = ++job.activity;
    if (d->timeOut <= 0)
        return;
    const QString key = job.key;
    const quint64 jobId = job.id;
    Clock::shared().after(d->timeOut, this, [this, key, jobId, activity] {
        Job* j = findJob(key, jobId);
        if (j && j->stage == Job::Stage::Downloading && j->activity == activity)
            failDownload(key, jobId, QStringLiteral("No answer for %1 s").arg(d->timeOut));
    });
}

void ImageLoader::onReadyRead(const QString& key, quint64 jobId)
{
    Job* job = findJob(key, jobId);
    if (!job || !job->reply)
        return;
    job->data += job->reply->readAll();
    if (job->data.size() > kMaxImageBytes) {
        failDownload(key, jobId, QStringLiteral("Image larger than %1 bytes").arg(kMaxImageBytes));
        return;
    }
    armTimeOut(*job);

    const bool wanted = std::any_of(job->waiters.cbegin(), job->waiters.cend(), [this](quint64 token) {
        return d->waiters.value(token).options.progressiveDownload;
    });
    if (!wanted)
        return;
    // An error page is not the picture: only a successful answer is shown as it arrives.
    const int status = job->reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status >= 300)
        return;
    job->scans.feed(job->data);
    if (!job->partialDecoding)
        decodePartial(*job);
}

void ImageLoader::decodePartial(Job& job)
{
    const JpegScans& scans = job.scans;
    if (!scans.progressive || scans.unusable || scans.complete <= job.shownScans)
        return;
    job.partialDecoding = true;
    const QString key = job.key;
    const quint64 jobId = job.id;
    const int complete = scans.complete;
    const QByteArray bytes = scans.completeScansImage(job.data);
    d->pool.start([this, key, jobId, complete, bytes] {
        const Decoded decoded = decodeImage(bytes);
        const QImage image = decoded.image;
        QMetaObject::invokeMethod(
            this, [this, key, jobId, complete, image] { onPartialDecoded(key, jobId, complete, image); },
            Qt::QueuedConnection);
    });
}

void ImageLoader::onPartialDecoded(const QString& key, quint64 jobId, int scans, const QImage& image)
{
    Job* job = findJob(key, jobId);
    if (!job)
        return;
    job->partialDecoding = false;
    // Once the download has ended the whole image is on its way: a coarser one must not follow it.
    if (job->stage != Job::Stage::Downloading)
        return;
    job->shownScans = scans; // also after a failed decode, so the same bytes are not tried again
    if (!image.isNull()) {
        for (const quint64 token : std::as_const(job->waiters)) {
            const Waiter waiter = d->waiters.value(token);
            if (waiter.options.progressiveDownload && waiter.view)
                waiter.view->setImage(image);
        }
    }
    decodePartial(*job);
}

void ImageLoader::onDownloadFinished(const QString& key, quint64 jobId)
{
    Job* job = findJob(key, jobId);
    if (!job || !job->reply)
        return;
    QNetworkReply* reply = job->reply;
    job->data += reply->readAll();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    // Errors below 100 are the transport's own: whatever status line arrived, the body did not arrive
    // whole. An HTTP error status is an answer, but its body is not the picture.
    if (!status.isValid() ||
        (error != QNetworkReply::NoError && error < QNetworkReply::ProxyConnectionRefusedError)) {
        failDownload(key, jobId, reply->errorString());
        return;
    }
    if (status.toInt() >= 400) {
        failDownload(key, jobId, QStringLiteral("HTTP status %1").arg(status.toInt()));
        return;
    }
    if (job->data.size() > kMaxImageBytes) {
        failDownload(key, jobId, QStringLiteral("Image larger than %1 bytes").arg(kMaxImageBytes));
        return;
    }

    detachReply(*job, false);
    --d->activeDownloads;
    job->stage = Job::Stage::Decoding;
    const QByteArray bytes = std::exchange(job->data, QByteArray());
    const QString path = job->filePath;
    d->pool.start([this, key, jobId, bytes, path] {
        Decoded decoded = decodeImage(bytes);
        if (!decoded.image.isNull()) {
            // The downloaded bytes themselves are kept, written whole or not at all. Failing to keep
            // them only costs a download next time.
            QDir().mkpath(QFileInfo(path).absolutePath());
            QSaveFile file(path);
            if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size())
                file.commit();
        }
        const QImage image = decoded.image;
        const QString error = decoded.error;
        QMetaObject::invokeMethod(
            this, [this, key, jobId, image, error] { onDecoded(key, jobId, image, error); },
            Qt::QueuedConnection);
    });
    pumpDownloads();
}

void ImageLoader::failDownload(const QString& key, quint64 jobId, const QString& error)
{
    Job* job = findJob(key, jobId);
    if (!job || job->stage != Job::Stage::Downloading)
        return;
    detachReply(*job, true);
    --d->activeDownloads;
    finishJob(key, {}, error, false);
    pumpDownloads();
}

void ImageLoader::detachReply(Job& job, bool abort)
{
    QNetworkReply* reply = job.reply;
    job.reply = nullptr;
    if (!reply)
        return;
    // abort() emits finished(): cut the connections first so it is not taken for an answer.
    disconnect(reply, nullptr, this, nullptr);
    if (abort)
        reply->abort();
    reply->deleteLater();
}

void ImageLoader::onDecoded(const QString& key, quint64 jobId, const QImage& image, const QString& error)
{
    if (!findJob(key, jobId))
        return;
    if (!image.isNull())
        d->memory.insert(key, new QImage(image), decodedCost(image));
    finishJob(key, image, error, false);
}

void ImageLoader::finishJob(const QString& key, const QImage& image, const QString& error, bool fromCache)
{
    const auto it = d->jobs.find(key);
    if (it == d->jobs.end())
        return;
    const QList<quint64> tokens = it->second->waiters;
    d->jobs.erase(it);
    for (const quint64 token : tokens) {
        const auto waiter = d->waiters.find(token);
        if (waiter == d->waiters.end())
            continue;
        // The answer is known: cancelling from now on only stops the queued delivery.
        waiter->key.clear();
        waiter->jobId = 0;
        post(token, image, error, fromCache);
    }
}

QString ImageLoader::diskCachePath()
{
    return Storage::cachesFolder() + QStringLiteral("/ImageCache");
}

QString ImageLoader::diskCacheFilePath(const QUrl& url)
{
    const QByteArray hash = QCryptographicHash::hash(cacheKey(url).toUtf8(), QCryptographicHash::Sha1);
    return diskCachePath() + u'/' + QString::fromLatin1(hash.toHex());
}

qint64 ImageLoader::diskCacheSize()
{
    qint64 total = 0;
    QDirIterator it(diskCachePath(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

void ImageLoader::clearDisk()
{
    const QString folder = diskCachePath();
    const QString caches = QDir(Storage::cachesFolder()).canonicalPath();
    QDir dir(folder);
    // Guards the one folder that must never go: the caches folder holds the databases and settings.
    if (!dir.exists() || dir.canonicalPath() == caches || dir.canonicalPath().isEmpty())
        return;
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.absoluteFilePath()).removeRecursively();
        else
            QFile::remove(entry.absoluteFilePath());
    }
}

void ImageLoader::clearMemory()
{
    d->memory.clear();
}

qint64 ImageLoader::memoryCacheLimit() const
{
    return d->memory.maxCost();
}

void ImageLoader::setMemoryCacheLimit(qint64 bytes)
{
    d->memory.setMaxCost(qsizetype(std::max<qint64>(0, bytes)));
}

qint64 ImageLoader::memoryCacheCost() const
{
    return d->memory.totalCost();
}

double ImageLoader::downloadTimeOut() const
{
    return d->timeOut;
}

void ImageLoader::setDownloadTimeOut(double seconds)
{
    d->timeOut = seconds;
}
