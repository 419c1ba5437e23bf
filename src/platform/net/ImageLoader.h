#pragma once

#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class ImageView;

// How one image load behaves. Outside the loader's class so it can be a default argument.
struct ImageLoadOptions
{
    // Show the picture while it downloads. Qt's decoders cannot read a cut-off file, so this works on
    // whole scans: a progressive JPEG is decoded again after each scan that has arrived completely (the
    // scans so far plus an end-of-image marker are a valid, coarser JPEG). Any other image, baseline
    // JPEGs included, appears when it is complete.
    bool progressiveDownload = false;
    // Decode every pixel of the picture, for a view that shows it larger than its frame (a picture the
    // user zooms into), as far as the memory budget allows (fullDecodeBytes()). Otherwise the picture
    // is decoded at the size the view shows it.
    bool fullResolution = false;
    // The picture is loaded ahead of being looked at (a page far from the one on screen). In the memory
    // cache it gives way before every picture asked for without this flag, so loads ahead never push
    // out what is on screen; asked for again without it, it counts as looked at.
    bool ahead = false;
};

// The process-wide image loader: sets image views from web addresses through a memory cache and a disk
// cache in a folder of its own under the caches folder. One download per address however many views
// ask; downloads go through HttpRequest; decoding and disk reads happen on worker threads.
//
// A picture is decoded at the size its view shows it, in device pixels: the view's frame in points
// times the device profile's pixel scale, placed by the view's content mode, never larger than the
// picture itself (a view with an empty frame gets every pixel). The memory cache holds the decoded
// images, costed in their bytes and kept per address and decode size, so a view of another size never
// gets an image decoded for a smaller one; the disk cache holds the downloaded bytes, which serve any
// size. Only a whole answer with a 2xx status that decodes is ever written to the disk cache.
//
// UI thread only, except the static disk-cache functions. Every completion is queued on the UI thread:
// never called from inside setImageWithURL, exactly once per load, and never for a load that was
// cancelled (cancelCurrentImageLoad, a newer load on the same view, or the view being destroyed).
class ImageLoader : public QObject
{
    Q_OBJECT
public:
    using Options = ImageLoadOptions;
    // `image` is null and `error` says why when the load failed; `fromCache` is true when the image came
    // from the memory or the disk cache.
    using Completion = std::function<void(const QImage& image, const QString& error, bool fromCache)>;

    static ImageLoader& shared();

    // A loader of its own (tests); the application uses shared(). Every loader uses the same disk cache.
    explicit ImageLoader(QObject* parent = nullptr);
    ~ImageLoader() override;
    ImageLoader(const ImageLoader&) = delete;
    ImageLoader& operator=(const ImageLoader&) = delete;

    // Cancels the view's current load, shows `placeholder` (a null one clears the view), then loads
    // `url` and shows the image when it arrives. Only http and https addresses load; anything else
    // completes with an error. A failed load leaves the placeholder in place. The decode size is taken
    // from the view's frame and content mode now: set them before asking.
    void setImageWithURL(ImageView* view, const QUrl& url, const QPixmap& placeholder = {},
                         Options options = {}, Completion completion = {});
    // The view's load ends silently: no image and no completion.
    void cancelCurrentImageLoad(ImageView* view);

    // The picture's bytes as the server sent them (for saving it whole): those a load holds now,
    // else the disk-cache file (read on a worker), else downloaded again, joining a view's download of
    // the same address. `answer` runs once, queued on the UI thread, while `context` lives; its bytes
    // are empty when there are none (an address that does not load, a download that failed). Bytes
    // downloaded only for this are not written to the disk cache (nothing has decoded them).
    using DataAnswer = std::function<void(const QByteArray& bytes)>;
    void fetchOriginalData(const QUrl& url, QObject* context, DataAnswer answer);

    // "<caches folder>/ImageCache": the loader's own folder, never the caches folder itself.
    static QString diskCachePath();
    // The file that holds the cached bytes of `url`: the SHA-1 of the whole address, in hex, inside
    // diskCachePath(). Nothing of the address itself ever becomes part of a path.
    static QString diskCacheFilePath(const QUrl& url);
    // Sum of the sizes of the files in the disk cache (0 when it does not exist); folders weigh
    // nothing and links are neither counted nor followed. Any thread.
    static qint64 diskCacheSize();
    // Removes everything inside the disk-cache folder; the caches folder and its other files stay. A
    // download that is being decoded at that moment may still store its file afterwards, and caching
    // goes on in a new folder. True when nothing was left behind. Any thread.
    static bool clearDisk();

    // The same two on a worker thread of their own, in the order asked (a measurement asked after a
    // clearing sees the cleared folder). The answer comes on the UI thread, queued, and only while
    // `context` lives; the worker never touches `context`.
    using SizeAnswer = std::function<void(qint64 bytes)>;
    using ClearAnswer = std::function<void(bool cleared)>;
    static void measureDiskCache(QObject* context, SizeAnswer answer);
    static void clearDiskInBackground(QObject* context, ClearAnswer answer);

    void clearMemory();
    // Gives up the image of `url` decoded for `view` as it is now (its frame, content mode and the
    // options' decode size), when the memory cache holds it. Other addresses, the same address at other
    // sizes and the disk cache stay: a screen that lets a picture go frees its decode and nothing more.
    void removeFromMemoryCache(const ImageView& view, const QUrl& url, Options options = {});
    qint64 memoryCacheLimit() const;
    // Bytes of decoded images the memory cache may hold; least recently used images go first, those
    // loaded ahead before the others.
    void setMemoryCacheLimit(qint64 bytes);
    qint64 memoryCacheCost() const;
    // The most bytes a full-resolution decode takes: half the memory cache limit. A larger picture
    // (and one beyond QImageReader's allocation limit) is decoded at a half, a quarter, ... of its
    // size, the largest that fits.
    qint64 fullDecodeBytes() const;

    // The longest time without any activity on a download before it fails, on the shared Clock.
    // 0 or less means no bound. Default 15 s. Applies to downloads that start afterwards.
    double downloadTimeOut() const;
    void setDownloadTimeOut(double seconds);
    // The longest time one download may take as a whole, however steadily it trickles. 0 or less
    // means no bound. Default 60 s. Applies to downloads that start afterwards.
    double downloadWholeTimeOut() const;
    void setDownloadWholeTimeOut(double seconds);
    // The largest picture body taken; a larger one fails its load without being buffered whole.
    // 0 or less means no bound. Default 64 MB. Applies to downloads that start afterwards.
    qint64 maxDownloadBytes() const;
    void setMaxDownloadBytes(qint64 bytes);

    // Downloads that run at once (default 6); the others wait in order of asking, off the clock.
    int maxConcurrentDownloads() const;
    void setMaxConcurrentDownloads(int count);

protected:
    bool event(QEvent* event) override;

private:
    struct Waiter;
    struct DataWaiter;
    struct Job;
    struct DiskRead;
    struct Private;

    void post(quint64 token, const QImage& image, const QString& error, bool fromCache);
    void deliver(quint64 token, const QImage& image, const QString& error, bool fromCache);
    enum class ViewState { Alive, Gone };
    void cancelToken(quint64 token, ViewState viewState = ViewState::Alive);

    Job* findJob(const QString& key, quint64 jobId) const;
    void readDisk(Job& job);
    void startDiskReads();
    void onDiskRead(const QString& key, quint64 jobId, const QByteArray& bytes);
    void startDownload(Job& job);
    void onDataReceived(const QString& key, const QByteArray& data);
    void onDownloaded(const QString& key, const QByteArray& data);
    void decodePartial(Job& job, const QByteArray& data);
    void onPartialDecoded(const QString& key, quint64 jobId, int scans, const QImage& image);
    void startDecodes(Job& job);
    // `unreadable`: the bytes are no picture at all, as opposed to one refused for its size.
    void onDecoded(const QString& key, quint64 jobId, quint64 bytesGeneration, const QString& target,
                   const QImage& image, const QString& error, bool unreadable);
    // Answers the job's waiters for `target` (all of them when empty) and drops the job once nobody
    // waits and nothing runs for it any more.
    void answer(Job& job, const QString& target, const QImage& image, const QString& error);
    void failJob(const QString& key, const QString& error);
    // Answers everyone waiting for the job's bytes, and forgets them.
    void answerData(Job& job, const QByteArray& bytes);
    void dropJobIfIdle(const QString& key);

    std::unique_ptr<Private> d;
};
