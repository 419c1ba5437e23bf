#include "platform/net/ImageLoader.h"

#include "platform/core/DeviceProfile.h"
#include "platform/net/ImageDecoder.h"
#include "platform/net/ImageDiskCache.h"
#include "platform/net/ImageDownloadQueue.h"
#include "platform/net/ImageMemoryCache.h"
#include "platform/net/JpegScanParser.h"
#include "platform/view/ImageView.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QHash>
#include <QImageReader>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <unordered_map>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// The view's current load, so a new load or a cancel can find it without a table keyed by pointers.
constexpr qint64 kDefaultMemoryLimit = 128LL * 1024 * 1024;
constexpr double kDefaultTimeOutSeconds = 15.0;
// However steadily a picture trickles in, its download ends by then, so it cannot hold a download
// slot (and the pictures queued behind it) for ever.
constexpr double kDefaultWholeTimeOutSeconds = 60.0;

// Decoded pictures are large buffers that live briefly, made on worker threads and let go on the UI
// thread. Left to itself, glibc raises its mmap threshold to the size of the first such buffer freed,
// and every later picture is then carved from a thread's heap arena, where its pages stay resident
// after it is freed, so paging through pictures kept adding resident memory well past what the pages
// on screen hold. With the threshold fixed, each picture's pages go back to the system when it is freed.
// It holds for the whole process: every buffer of 256 KB or more (a window snapshot too) is a fresh
// mapping whose pages are touched anew, a fraction of a millisecond for a full-screen one.
void keepLargeBuffersMapped()
{
#if defined(__GLIBC__)
    static const bool done = [] { return mallopt(M_MMAP_THRESHOLD, 256 * 1024) == 1; }();
    Q_UNUSED(done)
#endif
}

// Whether the bytes begin as a picture the readers know (the header alone, no decode).
bool isPicture(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return reader.canRead();
}

bool isSupported(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// Posted to start the disk reads asked for since control last returned to the event loop.
QEvent::Type startDiskReadsEvent()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

// The size the view shows its image at, in device pixels. A full-resolution decode takes at most
// `fullBytes`: a picture larger than that is decoded at the largest size within it.
ImageDecoder::Target targetFor(const ImageView& view, const ImageLoadOptions& options, qint64 fullBytes)
{
    if (options.fullResolution) {
        ImageDecoder::Target full;
        full.maxBytes = fullBytes;
        return full;
    }
    const DeviceProfile& device = DeviceProfile::current();
    const double scale = device.portraitPoints().width() > 0
                             ? double(device.pixels().width()) / device.portraitPoints().width()
                             : 1.0;
    const QSizeF points = View::frame(&view).size();
    const QSize box(int(std::ceil(points.width() * scale - 1e-6)),
                    int(std::ceil(points.height() * scale - 1e-6)));
    ImageDecoder::Target target;
    target.box = box;
    switch (view.contentMode()) {
    case ImageView::ContentMode::ScaleAspectFit:
        target.fit = ImageDecoder::Fit::AspectFit;
        break;
    case ImageView::ContentMode::ScaleAspectFill:
        target.fit = ImageDecoder::Fit::AspectFill;
        break;
    case ImageView::ContentMode::ScaleToFill:
        target.fit = ImageDecoder::Fit::Stretch;
        break;
    }
    return target;
}

// One decoded image in the memory cache: an address at one decode size ('\n' never occurs in an
// encoded address).
QString memoryKey(const QString& key, const QString& target)
{
    return key + u'\n' + target;
}

} // namespace

struct ImageLoader::Waiter
{
    QPointer<ImageView> view;
    QUrl url;
    Completion completion;
    Options options;
    ImageDecoder::Target target;
    QString targetKey;
    QString key; // the job this waiter waits on; empty once its answer is known
    quint64 jobId = 0;
    QMetaObject::Connection viewDestroyed;
};

struct ImageLoader::DataWaiter
{
    QPointer<QObject> context;
    DataAnswer answer;
};

struct ImageLoader::Job
{
    enum class Stage { DiskRead, Downloading, Decoding };

    quint64 id = 0;
    QUrl url;
    QString key;
    QString filePath;
    Stage stage = Stage::DiskRead;
    QList<quint64> waiters;
    // Asked for the bytes themselves (fetchOriginalData): they keep the job's disk read and download
    // going without any view.
    std::vector<DataWaiter> dataWaiters;

    // Progressive display while downloading.
    JpegScanParser scans;
    int shownScans = 0;
    bool partialDecoding = false;

    // The whole picture, once read from disk or downloaded, kept while decodes for it may still start.
    QByteArray bytes;
    bool fromDisk = false;
    // Downloaded bytes: the first decode that succeeds, whichever size it is for, writes them to disk
    // (a decode refused for its size says nothing against the bytes). Shared with the decodes.
    std::shared_ptr<std::atomic<bool>> pendingStore;
    quint64 bytesGeneration = 0; // bumped whenever `bytes` change: decodes of older bytes are stale
    QStringList decoding;        // decode targets running now
};

struct ImageLoader::DiskRead
{
    QString key;
    quint64 jobId = 0;
    QString path;
};

struct ImageLoader::Private
{
    QThreadPool pool;
    std::vector<DiskRead> pendingReads; // asked for since control last returned to the event loop
    bool readPassOpen = false;          // a read started in this pass; the pass's end is posted
    ImageMemoryCache memory{kDefaultMemoryLimit};
    QHash<quint64, Waiter> waiters;
    std::unordered_map<QString, std::unique_ptr<Job>> jobs;
    quint64 nextJobId = 1;
    std::unique_ptr<ImageDownloadQueue> downloads;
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
    keepLargeBuffersMapped();
    d->pool.setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 2, 4));
    ImageDownloadQueue::Handlers handlers;
    handlers.received = [this](const QString& key, const QByteArray& data) { onDataReceived(key, data); };
    handlers.finished = [this](const QString& key, const QByteArray& data) { onDownloaded(key, data); };
    handlers.failed = [this](const QString& key, const QString& error) { failJob(key, error); };
    d->downloads = std::make_unique<ImageDownloadQueue>(std::move(handlers));
    d->downloads->setTimeOut(kDefaultTimeOutSeconds);
    d->downloads->setWholeTimeOut(kDefaultWholeTimeOutSeconds);
}

ImageLoader::~ImageLoader()
{
    // Workers post back to this object: none may still run once it is gone. Results they already
    // posted are discarded with the object.
    d->pool.clear();
    d->pool.waitForDone();
    d->downloads.reset();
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

    const quint64 previous = view->loadToken();
    // Unique across loaders too, so a token on the view never names another loader's load.
    static quint64 nextToken = 1;
    const quint64 token = nextToken++;
    Waiter waiter;
    waiter.view = view;
    waiter.url = url;
    waiter.completion = std::move(completion);
    waiter.options = options;
    waiter.target = targetFor(*view, options, fullDecodeBytes());
    waiter.targetKey = waiter.target.key();
    // A destroyed view ends its load like a cancel: its completion may refer to screens that went with it.
    // The view must not be touched then: QWidget announces its end from its own destructor, when the
    // guard still answers the pointer but the ImageView part is already gone.
    waiter.viewDestroyed =
        connect(view, &QObject::destroyed, this, [this, token] { cancelToken(token, ViewState::Gone); });

    const QString key = ImageDiskCache::key(url);
    QImage cached;
    Job* job = nullptr;
    bool newJob = false;
    if (!isSupported(url)) {
        // Answered below, after the previous load is gone.
    } else if (const QImage* image = d->memory.object(memoryKey(key, waiter.targetKey), options.ahead)) {
        cached = *image;
    } else {
        // Joined before the previous load is cancelled, so a view asking again for the same address
        // keeps the download that is already running.
        auto it = d->jobs.find(key);
        if (it == d->jobs.end()) {
            auto created = std::make_unique<Job>();
            created->id = d->nextJobId++;
            created->url = url;
            created->key = key;
            created->filePath = ImageDiskCache::filePath(url);
            newJob = true;
            it = d->jobs.emplace(key, std::move(created)).first;
        }
        job = it->second.get();
        job->waiters.append(token);
        waiter.key = key;
        waiter.jobId = job->id;
    }
    d->waiters.insert(token, waiter);

    // A picture of this address stays shown when it is the placeholder (a sharper decode of it).
    const bool keepsPicture = view->shownUrl() == url && !placeholder.isNull() &&
                              placeholder.cacheKey() == view->image().cacheKey();
    if (previous)
        cancelToken(previous);
    view->setLoadToken(token);
    view->setImage(placeholder);
    if (keepsPicture)
        view->setLoadState(ImageView::LoadState::Shown, url);
    else
        view->setLoadState(ImageView::LoadState::Loading, {});

    if (!isSupported(url))
        post(token, {}, QStringLiteral("Unsupported address: %1").arg(url.toDisplayString()), false);
    else if (!cached.isNull())
        post(token, cached, {}, true);
    else if (newJob)
        readDisk(*job);
    else if (job->stage == Job::Stage::Decoding)
        startDecodes(*job); // the bytes are here: decode for this view's size if nobody does yet
}

void ImageLoader::cancelCurrentImageLoad(ImageView* view)
{
    if (!view)
        return;
    if (const quint64 token = view->loadToken())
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
    if (view->loadToken() == token)
        view->setLoadToken(0);
    if (!image.isNull()) {
        view->setImage(image);
        view->setLoadState(ImageView::LoadState::Shown, waiter.url);
    } else if (view->shownUrl().isEmpty()) {
        view->setLoadState(ImageView::LoadState::Failed, {});
    }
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
    if (viewState == ViewState::Alive && waiter.view && waiter.view->loadToken() == token) {
        waiter.view->setLoadToken(0);
        const QUrl shown = waiter.view->shownUrl();
        waiter.view->setLoadState(shown.isEmpty() ? ImageView::LoadState::None : ImageView::LoadState::Shown,
                                  shown);
    }

    Job* job = findJob(waiter.key, waiter.jobId);
    if (!job)
        return;
    job->waiters.removeAll(token);
    if (!job->waiters.isEmpty())
        return;
    // Nobody waits any more: a download that is queued or running is dropped. A disk read or a decode
    // runs to its end and fills the caches for the next time.
    if (job->stage == Job::Stage::Downloading && job->dataWaiters.empty()) {
        d->downloads->cancel(job->key);
        d->jobs.erase(job->key);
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

void ImageLoader::readDisk(Job& job)
{
    job.stage = Job::Stage::DiskRead;
    d->pendingReads.push_back({job.key, job.id, job.filePath});
    if (d->readPassOpen)
        return;
    // The first read of a pass of the event loop (most often the picture on screen) starts at once.
    // The others asked for before control returns to the loop (a table building a screen of rows,
    // a viewer its neighbouring pages) go to one worker together then: waking a thread for each
    // costs the frame being built more than the reads themselves. The event that ends the pass goes
    // ahead of the other posted events, a repaint among them.
    d->readPassOpen = true;
    startDiskReads();
    QCoreApplication::postEvent(this, new QEvent(startDiskReadsEvent()), Qt::HighEventPriority);
}

void ImageLoader::startDiskReads()
{
    std::vector<DiskRead> reads = std::exchange(d->pendingReads, {});
    if (reads.empty())
        return;
    d->pool.start([this, reads = std::move(reads)] {
        // Each answer goes back as soon as its file is read.
        for (const DiskRead& read : reads) {
            const QByteArray bytes = ImageDiskCache::read(read.path);
            QMetaObject::invokeMethod(
                this, [this, key = read.key, jobId = read.jobId, bytes] { onDiskRead(key, jobId, bytes); },
                Qt::QueuedConnection);
        }
    });
}

bool ImageLoader::event(QEvent* event)
{
    if (event->type() == startDiskReadsEvent()) {
        d->readPassOpen = false;
        startDiskReads();
        return true;
    }
    return QObject::event(event);
}

void ImageLoader::onDiskRead(const QString& key, quint64 jobId, const QByteArray& bytes)
{
    Job* job = findJob(key, jobId);
    if (!job)
        return;
    if (!bytes.isEmpty() && !job->dataWaiters.empty() && !isPicture(bytes)) {
        // Whoever saves the picture needs its bytes whole: a damaged entry is fetched again (as the
        // first decode of it would find anyway).
        const QString path = job->filePath;
        d->pool.start([path] { ImageDiskCache::remove(path); });
        startDownload(*job);
        return;
    }
    if (!bytes.isEmpty()) {
        answerData(*job, bytes);
        job->stage = Job::Stage::Decoding;
        job->bytes = bytes;
        job->fromDisk = true;
        job->pendingStore.reset();
        ++job->bytesGeneration;
        startDecodes(*job);
        dropJobIfIdle(key); // read for nobody: nothing to decode
        return;
    }
    if (job->waiters.isEmpty() && job->dataWaiters.empty()) {
        d->jobs.erase(key);
        return;
    }
    startDownload(*job);
}

void ImageLoader::startDownload(Job& job)
{
    job.stage = Job::Stage::Downloading;
    job.bytes.clear();
    job.fromDisk = false;
    job.scans = {};
    job.shownScans = 0;
    d->downloads->enqueue(job.key, job.url, job.id); // job ids follow the order of asking
}

void ImageLoader::onDataReceived(const QString& key, const QByteArray& data)
{
    const auto it = d->jobs.find(key);
    if (it == d->jobs.end() || it->second->stage != Job::Stage::Downloading)
        return;
    Job& job = *it->second;
    // `data` is the download's own buffer: holding it here would make every later chunk copy it.
    const bool wanted = std::any_of(job.waiters.cbegin(), job.waiters.cend(), [this](quint64 token) {
        return d->waiters.value(token).options.progressiveDownload;
    });
    if (!wanted)
        return;
    job.scans.feed(data);
    if (!job.partialDecoding)
        decodePartial(job, data);
}

void ImageLoader::decodePartial(Job& job, const QByteArray& data)
{
    // Downloading: a download's data is only read here, from the request's body so far.
    if (!job.scans.isUsableProgressive() || job.scans.completeScans() <= job.shownScans)
        return;
    const auto progressive = std::find_if(job.waiters.cbegin(), job.waiters.cend(), [this](quint64 token) {
        return d->waiters.value(token).options.progressiveDownload;
    });
    if (progressive == job.waiters.cend())
        return;
    job.partialDecoding = true;
    const QString key = job.key;
    const quint64 jobId = job.id;
    const int complete = job.scans.completeScans();
    const ImageDecoder::Target target = d->waiters.value(*progressive).target;
    const QByteArray bytes = job.scans.completeScansImage(data);
    d->pool.start([this, key, jobId, complete, bytes, target] {
        const QImage image = ImageDecoder::decode(bytes, target).image;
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
    decodePartial(*job, d->downloads->receivedData(key));
}

void ImageLoader::onDownloaded(const QString& key, const QByteArray& data)
{
    const auto it = d->jobs.find(key);
    if (it == d->jobs.end() || it->second->stage != Job::Stage::Downloading)
        return;
    Job& job = *it->second;
    answerData(job, data);
    job.stage = Job::Stage::Decoding;
    job.bytes = data;
    job.fromDisk = false;
    job.pendingStore = std::make_shared<std::atomic<bool>>(true);
    ++job.bytesGeneration;
    startDecodes(job);
    dropJobIfIdle(key); // downloaded for its bytes alone: nothing to decode
}

void ImageLoader::startDecodes(Job& job)
{
    for (const quint64 token : std::as_const(job.waiters)) {
        const Waiter waiter = d->waiters.value(token);
        if (job.decoding.contains(waiter.targetKey))
            continue;
        job.decoding.append(waiter.targetKey);
        const QString key = job.key;
        const quint64 jobId = job.id;
        const quint64 generation = job.bytesGeneration;
        const QString targetKey = waiter.targetKey;
        const ImageDecoder::Target target = waiter.target;
        const QByteArray bytes = job.bytes;
        // The downloaded bytes themselves are kept, once, and only when they make a picture.
        const QString storePath = job.pendingStore ? job.filePath : QString();
        const std::shared_ptr<std::atomic<bool>> pendingStore = job.pendingStore;
        d->pool.start([this, key, jobId, generation, targetKey, target, bytes, storePath, pendingStore] {
            ImageDecoder::Result decoded = ImageDecoder::decode(bytes, target);
            if (pendingStore && !decoded.image.isNull() && pendingStore->exchange(false))
                ImageDiskCache::store(storePath, bytes);
            const QImage image = decoded.image;
            const QString error = decoded.error;
            const bool unreadable = decoded.failure == ImageDecoder::Failure::Unreadable;
            QMetaObject::invokeMethod(
                this,
                [this, key, jobId, generation, targetKey, image, error, unreadable] {
                    onDecoded(key, jobId, generation, targetKey, image, error, unreadable);
                },
                Qt::QueuedConnection);
        });
    }
}

void ImageLoader::onDecoded(const QString& key, quint64 jobId, quint64 bytesGeneration, const QString& target,
                            const QImage& image, const QString& error, bool unreadable)
{
    Job* job = findJob(key, jobId);
    if (!job || job->bytesGeneration != bytesGeneration || job->stage != Job::Stage::Decoding)
        return;
    job->decoding.removeAll(target);
    if (image.isNull() && job->fromDisk && unreadable) {
        // A damaged entry would fail every time: fetch the picture again. Decodes of the same bytes
        // still running are stale from here on. A picture refused only for its size is a good file:
        // it stays, and serves its other sizes and whoever saves it.
        const QString path = job->filePath;
        d->pool.start([path] { ImageDiskCache::remove(path); });
        ++job->bytesGeneration;
        job->decoding.clear();
        if (job->waiters.isEmpty())
            d->jobs.erase(key);
        else
            startDownload(*job);
        return;
    }
    if (!image.isNull()) {
        // Kept in earnest when any view waiting for this size asked in earnest.
        const bool ahead = std::none_of(job->waiters.cbegin(), job->waiters.cend(), [&](quint64 token) {
            const auto waiter = d->waiters.constFind(token);
            return waiter != d->waiters.cend() && waiter->targetKey == target && !waiter->options.ahead;
        });
        d->memory.insert(memoryKey(key, target), image, ahead);
    }
    answer(*job, target, image, error);
}

void ImageLoader::answer(Job& job, const QString& target, const QImage& image, const QString& error)
{
    const QString key = job.key;
    const bool fromCache = job.fromDisk;
    QList<quint64> answered;
    for (const quint64 token : std::as_const(job.waiters)) {
        const auto waiter = d->waiters.find(token);
        if (waiter == d->waiters.end() || (!target.isEmpty() && waiter->targetKey != target))
            continue;
        // The answer is known: cancelling from now on only stops the queued delivery.
        waiter->key.clear();
        waiter->jobId = 0;
        answered.append(token);
    }
    job.waiters.removeIf([&](quint64 token) { return answered.contains(token); });
    for (const quint64 token : std::as_const(answered))
        post(token, image, error, fromCache);
    dropJobIfIdle(key);
}

void ImageLoader::failJob(const QString& key, const QString& error)
{
    const auto it = d->jobs.find(key);
    if (it == d->jobs.end() || it->second->stage != Job::Stage::Downloading)
        return;
    answerData(*it->second, {});
    answer(*it->second, {}, {}, error);
    d->jobs.erase(key);
}

void ImageLoader::fetchOriginalData(const QUrl& url, QObject* context, DataAnswer answer)
{
    DataWaiter waiter{context, std::move(answer)};
    const QString key = ImageDiskCache::key(url);
    const auto it = isSupported(url) ? d->jobs.find(key) : d->jobs.end();
    if (!isSupported(url) || (it != d->jobs.end() && it->second->stage == Job::Stage::Decoding)) {
        // Nothing to fetch, or the bytes are here already.
        const QByteArray bytes = it != d->jobs.end() ? it->second->bytes : QByteArray();
        QMetaObject::invokeMethod(
            this,
            [waiter, bytes] {
                if (waiter.context && waiter.answer)
                    waiter.answer(bytes);
            },
            Qt::QueuedConnection);
        return;
    }
    if (it != d->jobs.end()) {
        it->second->dataWaiters.push_back(std::move(waiter));
        return;
    }
    auto created = std::make_unique<Job>();
    created->id = d->nextJobId++;
    created->url = url;
    created->key = key;
    created->filePath = ImageDiskCache::filePath(url);
    created->dataWaiters.push_back(std::move(waiter));
    Job& job = *d->jobs.emplace(key, std::move(created)).first->second;
    readDisk(job);
}

void ImageLoader::answerData(Job& job, const QByteArray& bytes)
{
    for (DataWaiter& waiter : std::exchange(job.dataWaiters, {})) {
        QMetaObject::invokeMethod(
            this,
            [waiter = std::move(waiter), bytes] {
                if (waiter.context && waiter.answer)
                    waiter.answer(bytes);
            },
            Qt::QueuedConnection);
    }
}

void ImageLoader::dropJobIfIdle(const QString& key)
{
    const auto it = d->jobs.find(key);
    if (it != d->jobs.end() && it->second->stage == Job::Stage::Decoding && it->second->waiters.isEmpty() &&
        it->second->decoding.isEmpty())
        d->jobs.erase(it);
}

QString ImageLoader::diskCachePath()
{
    return ImageDiskCache::path();
}

QString ImageLoader::diskCacheFilePath(const QUrl& url)
{
    return ImageDiskCache::filePath(url);
}

qint64 ImageLoader::diskCacheSize()
{
    return ImageDiskCache::size();
}

bool ImageLoader::clearDisk()
{
    return ImageDiskCache::clear();
}

namespace {
// One worker for the disk-cache folder's long walks, so they run in the order they were asked.
QThreadPool& diskCacheWorker()
{
    static QThreadPool* pool = [] {
        auto* created = new QThreadPool(QCoreApplication::instance());
        created->setMaxThreadCount(1);
        return created;
    }();
    return *pool;
}

// Runs `work` on the worker and hands its result to `answer` on the UI thread while `context` lives.
// The worker holds only a guard: it never reads or writes the context itself.
template <class Result>
void runOnDiskCacheWorker(QObject* context, std::function<Result()> work, std::function<void(Result)> answer)
{
    QPointer<QObject> guard(context);
    QPointer<QCoreApplication> app(QCoreApplication::instance());
    diskCacheWorker().start([guard, app, work = std::move(work), answer = std::move(answer)]() mutable {
        const Result result = work();
        if (!app)
            return;
        QMetaObject::invokeMethod(
            app.data(),
            [guard, answer = std::move(answer), result] {
                if (guard && answer)
                    answer(result);
            },
            Qt::QueuedConnection);
    });
}
} // namespace

void ImageLoader::measureDiskCache(QObject* context, SizeAnswer answer)
{
    runOnDiskCacheWorker<qint64>(context, &ImageDiskCache::size, std::move(answer));
}

void ImageLoader::clearDiskInBackground(QObject* context, ClearAnswer answer)
{
    runOnDiskCacheWorker<bool>(context, &ImageDiskCache::clear, std::move(answer));
}

void ImageLoader::clearMemory()
{
    d->memory.clear();
}

void ImageLoader::removeFromMemoryCache(const ImageView& view, const QUrl& url, Options options)
{
    d->memory.remove(memoryKey(ImageDiskCache::key(url), targetFor(view, options, fullDecodeBytes()).key()));
}

qint64 ImageLoader::memoryCacheLimit() const
{
    return d->memory.maxCost();
}

void ImageLoader::setMemoryCacheLimit(qint64 bytes)
{
    d->memory.setMaxCost(bytes);
}

qint64 ImageLoader::fullDecodeBytes() const
{
    // Half the memory cache, so a zoomed picture leaves room for the pages around it.
    return std::max<qint64>(1, d->memory.maxCost() / 2);
}

qint64 ImageLoader::memoryCacheCost() const
{
    return d->memory.totalCost();
}

double ImageLoader::downloadTimeOut() const
{
    return d->downloads->timeOut();
}

void ImageLoader::setDownloadTimeOut(double seconds)
{
    d->downloads->setTimeOut(seconds);
}

double ImageLoader::downloadWholeTimeOut() const
{
    return d->downloads->wholeTimeOut();
}

void ImageLoader::setDownloadWholeTimeOut(double seconds)
{
    d->downloads->setWholeTimeOut(seconds);
}

qint64 ImageLoader::maxDownloadBytes() const
{
    return d->downloads->maxBytes();
}

void ImageLoader::setMaxDownloadBytes(qint64 bytes)
{
    d->downloads->setMaxBytes(bytes);
}

int ImageLoader::maxConcurrentDownloads() const
{
    return d->downloads->maxConcurrent();
}

void ImageLoader::setMaxConcurrentDownloads(int count)
{
    d->downloads->setMaxConcurrent(count);
}
