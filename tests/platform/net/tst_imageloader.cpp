/*
 * Checks an image loader end to end against a local content server, a hand-driven clock and
 * temporary cache folders, all built afresh by init() and torn down by cleanup() around every
 * test. Each load goes through load(), which hands the loader a Recorder callback and raises a
 * flag for the span of setImageWithURL(). Every completion is therefore logged with its image, its
 * error, whether it came from a cache and whether it ran synchronously. Tests hold server answers
 * with stalls, move time with the clock and wait with QTRY macros. loadSentinel() relies on
 * answers being delivered in the order they were posted, so once its own answer is in, a
 * completion that has not arrived will not arrive later. The cases cover memory and disk caching,
 * shared downloads, cancellation, failures and limits, decode sizes, progressive display and the
 * view's load state.
 */
#include "platform/core/DeviceProfile.h"
#include "platform/net/ImageLoader.h"
#include "platform/view/ImageView.h"

#include "TempCaches.h"
#include "TestClock.h"
#include "TestContentServer.h"
#include "TestImages.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// A picture with a left and a right half of different colours, so orientation and scaling show.
QImage makePicture(int width, int height, const QColor& left, const QColor& right)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(left);
    QPainter painter(&image);
    // The right half starts at width / 2 and takes the remaining columns, so an odd width such as
    // 5 gives the left 2 columns and the right 3. For 40 x 30 the samples at x = 5 and x = 35 land
    // well inside each half.
    painter.fillRect(QRect(width / 2, 0, width - width / 2, height), right);
    return image;
}

QImage decode(const QByteArray& bytes)
{
    return QImage::fromData(bytes);
}

bool near(const QColor& a, const QColor& b)
{
    // Each channel may differ by up to 23, which absorbs JPEG loss and the blending a scaled
    // decode brings, as long as samples are taken away from the colour edge.
    return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 &&
           std::abs(a.blue() - b.blue()) < 24;
}

// Every completion of one load, and whether it came from inside setImageWithURL().
struct Recorder
{
    // One completion as the loader reported it, plus whether it arrived while load() was still
    // inside the call.
    struct Call
    {
        QImage image;
        QString error;
        bool fromCache;
        // True only when the callback ran while load() had the flag raised, that is synchronously
        // within setImageWithURL(). The tests expect false every time, cache hits included.
        bool insideCall;
    };

    // The callback captures this recorder by pointer, so the recorder must outlive every load it
    // is handed to. Each delivery appends one entry, which lets tests count completions exactly,
    // including unwanted second ones.
    ImageLoader::Completion completion()
    {
        return [this](const QImage& image, const QString& error, bool fromCache) {
            // The flag is read when the callback runs, not when it was made, so it reports where
            // delivery happened.
            calls.append({image, error, fromCache, *inside});
        };
    }

    QList<Call> calls;
    // Raised by load() only for the span of setImageWithURL().
    std::shared_ptr<bool> inside = std::make_shared<bool>(false);
};

// Funnels every load through one place so the flag brackets exactly the loader call. The defaults
// are a null placeholder pixmap and default options.
void load(ImageLoader& loader, ImageView* view, const QUrl& url, Recorder& recorder,
          const QPixmap& placeholder = {}, ImageLoader::Options options = {})
{
    *recorder.inside = true;
    loader.setImageWithURL(view, url, placeholder, options, recorder.completion());
    *recorder.inside = false;
}

QPixmap placeholderPixmap()
{
    // An 8 x 8 magenta square, a size and colour no served picture has, so isPlaceholder() can
    // tell it apart from any decode.
    QPixmap pixmap(8, 8);
    pixmap.fill(Qt::magenta);
    return pixmap;
}

bool isPlaceholder(const ImageView& view)
{
    // Both the size and the top-left colour are checked, so a decoded picture matching only one of
    // them is not mistaken for the placeholder.
    return view.image().size() == QSize(8, 8) &&
           view.image().toImage().pixelColor(0, 0) == QColor(Qt::magenta);
}

QString sha1Hex(const QByteArray& text)
{
    // Forty lowercase hex characters, the name the disk cache file is expected to carry for the
    // encoded address.
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha1).toHex());
}

QStringList filesUnder(const QString& folder)
{
    QStringList files;
    // Hidden files count and subfolders are walked, so a stray file anywhere under the folder
    // shows up in a comparison.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    // Sorted so comparisons against expected lists do not depend on the order the file system
    // returns entries.
    files.sort();
    return files;
}

} // namespace

// Each private slot is a test that QTest runs with init() before it and cleanup() after it. A slot
// ending in _data supplies the rows for the slot of the same name, which then runs once per row.
class tst_ImageLoader : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void loadsIntoTheViewAndTheDiskCache_data();
    void loadsIntoTheViewAndTheDiskCache();
    void secondLoadComesFromMemoryThenDisk();
    void memoryCacheIsCostedInDecodedBytes();
    void removingOneDecodeKeepsTheOthers();
    void oneDownloadServesEveryViewAskingAtOnce();
    void cancelledLoadNeverCompletes_data();
    void cancelledLoadNeverCompletes();
    void newLoadOnTheViewCancelsTheOldOne_data();
    void newLoadOnTheViewCancelsTheOldOne();
    void failedLoadCompletesOnceWithAnError_data();
    void failedLoadCompletesOnceWithAnError();
    void truncatedJpegFailsAndIsNotCached();
    void silentServerTimesOutOnTheClock();
    void oversizedPictureFailsUnbuffered_data();
    void oversizedPictureFailsUnbuffered();
    void tricklingPictureGivesUpItsTurnAtTheWholeLimit();
    void downloadsBeyondTheLimitWaitTheirTurn();
    void decodesAtTheSizeTheViewShows_data();
    void decodesAtTheSizeTheViewShows();
    void eachDecodeSizeIsCachedOnItsOwn();
    void diskCacheFileIsAHashInsideItsFolder_data();
    void diskCacheFileIsAHashInsideItsFolder();
    void diskCacheSizeAndClearing();
    void damagedDiskEntryIsFetchedAgain();
    void screenOfRowsAskingAtOnce();
    void viewDestroyedMidLoadIsLeftAlone_data();
    void viewDestroyedMidLoadIsLeftAlone();
    void progressiveJpegShowsCompleteScansWhileDownloading();
    void refusedFullDecodeKeepsTheFileAndThePicture_data();
    void refusedFullDecodeKeepsTheFileAndThePicture();
    void fullDecodeKeepsWithinHalfTheMemoryCache();
    void loadStateTellsAFailureForGood();

private:
    // Registers a status-200 answer with the given content type for path and returns the full
    // address to load.
    QUrl serve(const QString& path, const QByteArray& body, const QByteArray& type = "image/png");
    // Loads `url` into a throw-away view and waits for its one completion: once it is in, everything
    // posted before it has been delivered too.
    void loadSentinel(const QUrl& url);

    // The temporary folder holding the disk cache; the loader's cache folder is expected to be its
    // ImageCache subfolder.
    std::unique_ptr<TempCaches> m_caches;
    // Drives the loader's time limits: tests advance it by hand instead of waiting real seconds.
    std::unique_ptr<TestClock> m_clock;
    // Local server whose answers can stall, drop, be cut or sent chunked, and which counts
    // requests per path.
    std::unique_ptr<TestContentServer> m_server;
    std::unique_ptr<ImageLoader> m_loader;
    // The profile in force before the test, put back by cleanup() because several tests switch
    // device.
    DeviceProfile m_profile;
    // PNG encoding of m_picture, served by most tests as the ordinary picture and the sentinel.
    QByteArray m_png;
    // 40 x 30, red left and blue right; its decode costs 40 * 30 * 4 = 4800 bytes in the memory
    // cache.
    QImage m_picture;
};

void tst_ImageLoader::init()
{
    m_caches = std::make_unique<TempCaches>();
    m_clock = std::make_unique<TestClock>();
    m_server = std::make_unique<TestContentServer>();
    m_loader = std::make_unique<ImageLoader>();
    // Saved before any test calls DeviceProfile::setCurrent(), so cleanup() can restore it.
    m_profile = DeviceProfile::current();
    m_picture = makePicture(40, 30, Qt::red, Qt::blue);
    m_png = encodedImage(m_picture, "png");
}

void tst_ImageLoader::cleanup()
{
    // Teardown runs in the reverse order of creation, with the profile restored in between, so the
    // caches folder goes only after everything that might write into it.
    m_loader.reset();
    DeviceProfile::setCurrent(m_profile);
    m_server.reset();
    m_clock.reset();
    m_caches.reset();
}

QUrl tst_ImageLoader::serve(const QString& path, const QByteArray& body, const QByteArray& type)
{
    // Always answers with status 200; tests that need other statuses or behaviour build a Response
    // themselves.
    m_server->setBody(path, body, 200, type);
    return m_server->url(path);
}

void tst_ImageLoader::loadSentinel(const QUrl& url)
{
    // A fresh view of its own, so the sentinel cannot cancel or replace a load on a view the test
    // is watching.
    ImageView view;
    Recorder recorder;
    load(*m_loader, &view, url, recorder);
    // QTRY_COMPARE spins the event loop while it polls, so queued completions are delivered during
    // the wait.
    QTRY_COMPARE(recorder.calls.size(), 1);
    // Drains anything posted in the same pass as the sentinel's answer before the caller goes on
    // checking.
    QCoreApplication::processEvents();
}

void tst_ImageLoader::loadsIntoTheViewAndTheDiskCache_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<bool>("progressive");
    QTest::newRow("png") << QByteArray("png") << false;
    QTest::newRow("baseline jpeg") << QByteArray("jpeg") << false;
    // Progressive JPEG is also loaded with progressive download on, so partial decodes along the
    // way must not change the final result.
    QTest::newRow("progressive jpeg") << QByteArray("jpeg") << true;
}

void tst_ImageLoader::loadsIntoTheViewAndTheDiskCache()
{
    QFETCH(QByteArray, format);
    QFETCH(bool, progressive);
    // The third argument asks for a progressive encoding; it is false for the PNG and baseline
    // rows.
    const QByteArray bytes = encodedImage(m_picture, format.constData(), progressive);
    const QUrl url = serve(QStringLiteral("/pic/a"), bytes);

    ImageView view;
    Recorder recorder;
    ImageLoader::Options options;
    // Only the progressive row asks to see partial pictures while downloading.
    options.progressiveDownload = progressive;
    load(*m_loader, &view, url, recorder, placeholderPixmap(), options);
    // The placeholder is set synchronously, while the completion is still pending.
    QVERIFY(isPlaceholder(view)); // shown at once
    QVERIFY(recorder.calls.isEmpty());

    QTRY_COMPARE(recorder.calls.size(), 1);
    const Recorder::Call call = recorder.calls.first();
    // Even a fresh download must not complete inside setImageWithURL().
    QVERIFY(!call.insideCall);
    QVERIFY2(call.error.isEmpty(), qPrintable(call.error));
    QVERIFY(!call.fromCache);
    QCOMPARE(call.image.size(), QSize(40, 30));
    // Samples at x = 5 and x = 35 check the colours are not swapped or mirrored.
    QVERIFY(near(call.image.pixelColor(5, 15), Qt::red));
    QVERIFY(near(call.image.pixelColor(35, 15), Qt::blue));
    QCOMPARE(view.image().size(), QSize(40, 30));
    QVERIFY(near(view.image().toImage().pixelColor(35, 15), Qt::blue));

    // The bytes as served, under the hashed name.
    QFile file(ImageLoader::diskCacheFilePath(url));
    // The cache file is compared byte for byte with what was served, so it is not a re-encoding,
    // even for the JPEG rows.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), bytes);
    // One request: the load fetched once and nothing retried.
    QCOMPARE(m_server->requestCount(QStringLiteral("/pic/a")), 1);
}

void tst_ImageLoader::secondLoadComesFromMemoryThenDisk()
{
    const QUrl url = serve(QStringLiteral("/pic/a"), m_png);
    ImageView first;
    Recorder firstRecorder;
    load(*m_loader, &first, url, firstRecorder);
    QTRY_COMPARE(firstRecorder.calls.size(), 1);

    // Memory: the answer is known at once, and still arrives queued.
    ImageView second;
    Recorder fromMemory;
    load(*m_loader, &second, url, fromMemory, placeholderPixmap());
    // The answer is known at once but is not delivered synchronously, so the placeholder shows
    // first.
    QVERIFY(fromMemory.calls.isEmpty());
    QVERIFY(isPlaceholder(second));
    QTRY_COMPARE(fromMemory.calls.size(), 1);
    QVERIFY(!fromMemory.calls.first().insideCall);
    QVERIFY(fromMemory.calls.first().fromCache);
    QCOMPARE(second.image().size(), QSize(40, 30));

    // Disk: after the memory is cleared, and for a loader that has never seen the address.
    m_loader->clearMemory();
    // clearMemory() brings the cost back to 0, so the next load cannot be a memory hit.
    QCOMPARE(m_loader->memoryCacheCost(), 0);
    ImageView third;
    Recorder fromDisk;
    load(*m_loader, &third, url, fromDisk);
    QTRY_COMPARE(fromDisk.calls.size(), 1);
    // A disk hit also reports fromCache true.
    QVERIFY(fromDisk.calls.first().fromCache);
    QVERIFY(fromDisk.calls.first().error.isEmpty());
    QCOMPARE(third.image().size(), QSize(40, 30));

    // A second loader shares the disk folder but not the first loader's memory cache, so its hit
    // can only come from the disk.
    ImageLoader other;
    ImageView fourth;
    Recorder otherRecorder;
    load(other, &fourth, url, otherRecorder);
    QTRY_COMPARE(otherRecorder.calls.size(), 1);
    QVERIFY(otherRecorder.calls.first().fromCache);
    QVERIFY(near(fourth.image().toImage().pixelColor(5, 15), Qt::red));

    // Four loads, one request: only the first went to the network.
    QCOMPARE(m_server->requestCount(QStringLiteral("/pic/a")), 1);
}

void tst_ImageLoader::memoryCacheIsCostedInDecodedBytes()
{
    const QUrl small = serve(QStringLiteral("/small"), m_png);
    const QUrl large =
        serve(QStringLiteral("/large"), encodedImage(makePicture(100, 50, Qt::green, Qt::red), "png"));
    loadSentinel(small);
    // 40 * 30 * 4 = 4800 bytes; cost is the decoded size, not the PNG's byte count.
    QCOMPARE(m_loader->memoryCacheCost(), 40 * 30 * 4);
    loadSentinel(large);
    // 4800 + 100 * 50 * 4 = 4800 + 20000 = 24800.
    QCOMPARE(m_loader->memoryCacheCost(), 40 * 30 * 4 + 100 * 50 * 4);

    // Room for the large image alone: the least recently used one goes.
    m_loader->clearMemory();
    // A limit of 20000 fits the large decode alone. Loading the small one (4800) and then the
    // large one would total 24800, so the older small decode is evicted, leaving 20000.
    m_loader->setMemoryCacheLimit(100 * 50 * 4);
    QCOMPARE(m_loader->memoryCacheLimit(), 100 * 50 * 4);
    loadSentinel(small);
    loadSentinel(large);
    QCOMPARE(m_loader->memoryCacheCost(), 100 * 50 * 4);
}

void tst_ImageLoader::removingOneDecodeKeepsTheOthers()
{
    const QUrl url =
        serve(QStringLiteral("/large"), encodedImage(makePicture(100, 50, Qt::green, Qt::red), "png"));
    const QUrl other = serve(QStringLiteral("/small"), m_png);
    // The same address at two sizes: a small view's decode and every pixel (a view without a frame).
    ImageView small(QRectF(0, 0, 10, 5));
    ImageView whole;
    Recorder first;
    Recorder second;
    load(*m_loader, &small, url, first);
    load(*m_loader, &whole, url, second);
    QTRY_COMPARE(first.calls.size(), 1);
    QTRY_COMPARE(second.calls.size(), 1);
    // The sentinel adds a third, unrelated decode, so the removal can be seen to spare it.
    loadSentinel(other);
    // Read from the shown image rather than computed, since its exact size follows from the device
    // profile in force.
    const qint64 smallCost = qint64(small.image().toImage().sizeInBytes());
    QVERIFY(smallCost > 0 && smallCost < 100 * 50 * 4);
    // Three separate entries: the small decode, 20000 for the full one and 4800 for the sentinel.
    QCOMPARE(m_loader->memoryCacheCost(), smallCost + 100 * 50 * 4 + 40 * 30 * 4);

    // The view identifies which decode of the address to drop; the full-size entry for the same
    // address stays.
    m_loader->removeFromMemoryCache(small, url);
    // 20000 + 4800 = 24800 remain.
    QCOMPARE(m_loader->memoryCacheCost(), 100 * 50 * 4 + 40 * 30 * 4);
    // The downloaded bytes stay on disk.
    QCOMPARE(m_server->requestCount(QStringLiteral("/large")), 1);
    QVERIFY(QFile::exists(ImageLoader::diskCacheFilePath(url)));
}

void tst_ImageLoader::oneDownloadServesEveryViewAskingAtOnce()
{
    TestContentServer::Response response;
    response.body = m_png;
    response.contentType = "image/png";
    // A stalled response is held by the server until releaseStalled().
    response.stall = true;
    m_server->setResponse(QStringLiteral("/pic/shared"), response);
    const QUrl url = m_server->url(QStringLiteral("/pic/shared"));

    ImageView views[3];
    Recorder recorders[3];
    for (int i = 0; i < 3; ++i)
        load(*m_loader, &views[i], url, recorders[i]);
    // One stalled request proves the three loads were merged before the server saw anything.
    QTRY_COMPARE(m_server->stalledCount(), 1);
    ImageView late;
    Recorder lateRecorder;
    load(*m_loader, &late, url, lateRecorder); // joins the running download
    m_server->releaseStalled();

    QTRY_COMPARE(lateRecorder.calls.size(), 1);
    // The first three recorders are checked only after the sentinel, so any late second completion
    // would already have landed and been counted.
    loadSentinel(serve(QStringLiteral("/sentinel"), m_png));
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(recorders[i].calls.size(), 1);
        QVERIFY(recorders[i].calls.first().error.isEmpty());
        // Views that joined a download get fromCache false, just like the view that started it.
        QVERIFY(!recorders[i].calls.first().fromCache);
        QCOMPARE(views[i].image().size(), QSize(40, 30));
    }
    QCOMPARE(late.image().size(), QSize(40, 30));
    // One request served all four views.
    QCOMPARE(m_server->requestCount(QStringLiteral("/pic/shared")), 1);
}

void tst_ImageLoader::cancelledLoadNeverCompletes_data()
{
    QTest::addColumn<QString>("situation");
    QTest::newRow("only load, downloading") << QStringLiteral("alone");
    QTest::newRow("one of two loads of the address") << QStringLiteral("shared");
    QTest::newRow("memory hit not yet delivered") << QStringLiteral("memory");
}

void tst_ImageLoader::cancelledLoadNeverCompletes()
{
    QFETCH(QString, situation);
    TestContentServer::Response response;
    response.body = m_png;
    response.contentType = "image/png";
    // In the memory case the picture is loaded first without a stall, so the cancelled load is a
    // memory hit whose queued answer is still pending.
    response.stall = situation != QLatin1String("memory");
    m_server->setResponse(QStringLiteral("/pic/c"), response);
    const QUrl url = m_server->url(QStringLiteral("/pic/c"));
    if (situation == QLatin1String("memory"))
        loadSentinel(url);

    ImageView cancelled;
    Recorder cancelledRecorder;
    ImageView other;
    Recorder otherRecorder;
    load(*m_loader, &cancelled, url, cancelledRecorder, placeholderPixmap());
    if (situation == QLatin1String("shared"))
        load(*m_loader, &other, url, otherRecorder);
    if (response.stall)
        QTRY_COMPARE(m_server->stalledCount(), 1);
    m_loader->cancelCurrentImageLoad(&cancelled);
    m_loader->cancelCurrentImageLoad(&cancelled); // a second cancel is harmless
    // Releasing after the cancel sends the bytes either to a load nobody wants any more ("alone")
    // or to the other view only ("shared").
    m_server->releaseStalled();

    if (situation == QLatin1String("shared")) {
        QTRY_COMPARE(otherRecorder.calls.size(), 1);
        QCOMPARE(other.image().size(), QSize(40, 30));
    }
    loadSentinel(serve(QStringLiteral("/sentinel"), m_png));
    // No completion at all, not even an error, and the view keeps its placeholder.
    QCOMPARE(cancelledRecorder.calls.size(), 0);
    QVERIFY(isPlaceholder(cancelled));
    if (situation == QLatin1String("alone")) {
        // The abandoned download was dropped: nothing was stored, the next load asks again.
        QVERIFY(!QFile::exists(ImageLoader::diskCacheFilePath(url)));
        // setBody replaces the stalled response, so the repeated request is answered straight
        // away.
        m_server->setBody(QStringLiteral("/pic/c"), m_png, 200, "image/png");
        Recorder again;
        load(*m_loader, &cancelled, url, again);
        QTRY_COMPARE(again.calls.size(), 1);
        // Two requests: the abandoned one plus the new one.
        QCOMPARE(m_server->requestCount(QStringLiteral("/pic/c")), 2);
    }
}

void tst_ImageLoader::newLoadOnTheViewCancelsTheOldOne_data()
{
    QTest::addColumn<bool>("sameAddress");
    QTest::newRow("other address") << false;
    QTest::newRow("same address again") << true;
}

void tst_ImageLoader::newLoadOnTheViewCancelsTheOldOne()
{
    QFETCH(bool, sameAddress);
    TestContentServer::Response slow;
    slow.body = m_png;
    slow.contentType = "image/png";
    slow.stall = true;
    m_server->setResponse(QStringLiteral("/pic/slow"), slow);
    const QUrl slowUrl = m_server->url(QStringLiteral("/pic/slow"));
    const QUrl fastUrl =
        serve(QStringLiteral("/pic/fast"), encodedImage(makePicture(20, 20, Qt::green, Qt::green), "png"));

    ImageView view;
    Recorder first;
    Recorder second;
    load(*m_loader, &view, slowUrl, first);
    QTRY_COMPARE(m_server->stalledCount(), 1);
    // The second load on the same view replaces the first. With the same address it is expected to
    // join the held download rather than start another.
    load(*m_loader, &view, sameAddress ? slowUrl : fastUrl, second);
    m_server->releaseStalled();

    QTRY_COMPARE(second.calls.size(), 1);
    loadSentinel(serve(QStringLiteral("/sentinel"), m_png));
    // The replaced load never completes, even in the same-address case where its download
    // succeeded.
    QCOMPARE(first.calls.size(), 0);
    QVERIFY(second.calls.first().error.isEmpty());
    // 40 x 30 is the slow picture, 20 x 20 the fast one.
    QCOMPARE(view.image().size(), sameAddress ? QSize(40, 30) : QSize(20, 20));
    // Asking again for the same address keeps the download that is running.
    QCOMPARE(m_server->requestCount(QStringLiteral("/pic/slow")), 1);
}

void tst_ImageLoader::failedLoadCompletesOnceWithAnError_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("drop");
    QTest::addColumn<QString>("address"); // used instead of the path when not empty

    // A valid picture served with status 500, so failure must come from the status and not from
    // the bytes.
    const QByteArray png = encodedImage(makePicture(10, 10, Qt::red, Qt::red), "png");
    QTest::newRow("404 page") << "/missing" << 404 << QByteArray("<html>Not Found</html>") << false << "";
    QTest::newRow("500 with an image body") << "/error" << 500 << png << false << "";
    QTest::newRow("dropped connection") << "/dropped" << 200 << png << true << "";
    // The length 18 is passed explicitly, so the array holds exactly those bytes and no
    // terminator.
    QTest::newRow("garbage bytes") << "/garbage" << 200 << QByteArray("\x89PNG\r\n\x1a\nnot really", 18)
                                   << false << "";
    QTest::newRow("empty body") << "/empty" << 200 << QByteArray() << false << "";
    QTest::newRow("html page") << "/page" << 200 << QByteArray("<html><body>hi</body></html>") << false << "";
    // These rows have no path: the address is loaded as given and the server must never be asked.
    QTest::newRow("file address") << "" << 0 << QByteArray() << false << "file:///etc/passwd";
    QTest::newRow("ftp address") << "" << 0 << QByteArray() << false << "ftp://127.0.0.1/a.png";
    QTest::newRow("data address") << "" << 0 << QByteArray() << false << "data:image/png;base64,AAAA";
    // An empty string gives an empty QUrl.
    QTest::newRow("no address") << "" << 0 << QByteArray() << false << "";
}

void tst_ImageLoader::failedLoadCompletesOnceWithAnError()
{
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, drop);
    QFETCH(QString, address);

    // Replaced below by a server address whenever the row gives a path.
    QUrl url(address);
    if (!path.isEmpty()) {
        TestContentServer::Response response;
        response.status = status;
        response.body = body;
        response.contentType = "image/png";
        // drop makes the server close the connection instead of answering.
        response.drop = drop;
        m_server->setResponse(path, response);
        url = m_server->url(path);
    }

    ImageView view;
    Recorder recorder;
    load(*m_loader, &view, url, recorder, placeholderPixmap());
    // Errors are delivered queued too, never inside the call.
    QVERIFY(recorder.calls.isEmpty());
    QTRY_COMPARE(recorder.calls.size(), 1);
    loadSentinel(serve(QStringLiteral("/sentinel"), m_png));

    // Still exactly one after the sentinel, so no second error or retry completion followed.
    QCOMPARE(recorder.calls.size(), 1);
    const Recorder::Call call = recorder.calls.first();
    QVERIFY(!call.insideCall);
    QVERIFY(!call.error.isEmpty());
    QVERIFY(call.image.isNull());
    QVERIFY(!call.fromCache);
    QVERIFY(isPlaceholder(view));
    // No cache file is left, whether the address was served or never fetched.
    QVERIFY(!QFile::exists(ImageLoader::diskCacheFilePath(url)));
    if (!path.isEmpty()) {
        // Nothing was cached: the next load asks again. (The network layer itself tries a dropped
        // connection twice.)
        const int asked = m_server->requestCount(path);
        // The count is captured rather than fixed, so the next check needs only a rise.
        QVERIFY(asked >= 1);
        Recorder again;
        load(*m_loader, &view, url, again);
        QTRY_COMPARE(again.calls.size(), 1);
        QVERIFY(m_server->requestCount(path) > asked);
    } else {
        // Only the sentinel reached the server, so unsupported and empty addresses were never
        // sent.
        QCOMPARE(m_server->requestedPaths(), QStringList{QStringLiteral("/sentinel")});
    }
}

void tst_ImageLoader::truncatedJpegFailsAndIsNotCached()
{
    // A 320 x 240 picture, so half its bytes ends in the middle of the image data.
    const QByteArray jpeg = encodedImage(makePicture(320, 240, Qt::red, Qt::blue), "jpeg");
    TestContentServer::Response cut;
    cut.body = jpeg;
    cut.contentType = "image/jpeg";
    // The server sends only the first half of the body and then ends the answer.
    cut.cutAfterBytes = int(jpeg.size() / 2);
    m_server->setResponse(QStringLiteral("/pic/cut.jpg"), cut);
    const QUrl url = m_server->url(QStringLiteral("/pic/cut.jpg"));

    ImageView view;
    Recorder recorder;
    ImageLoader::Options options;
    options.progressiveDownload = true; // the bytes that did arrive are seen on the way
    load(*m_loader, &view, url, recorder, placeholderPixmap(), options);
    QTRY_COMPARE(recorder.calls.size(), 1);
    loadSentinel(serve(QStringLiteral("/sentinel"), m_png));

    QCOMPARE(recorder.calls.size(), 1);
    QVERIFY(!recorder.calls.first().error.isEmpty());
    QVERIFY(recorder.calls.first().image.isNull());
    QVERIFY(isPlaceholder(view));
    QVERIFY(!QFile::exists(ImageLoader::diskCacheFilePath(url)));
    // 4800 bytes, so no partial decode of the cut picture was kept.
    QCOMPARE(m_loader->memoryCacheCost(), qint64(40 * 30 * 4)); // the sentinel alone

    // Nothing of the half picture stayed anywhere: the next load downloads the whole one.
    const int asked = m_server->requestCount(QStringLiteral("/pic/cut.jpg"));
    m_server->setBody(QStringLiteral("/pic/cut.jpg"), jpeg, 200, "image/jpeg");
    Recorder again;
    load(*m_loader, &view, url, again);
    QTRY_COMPARE(again.calls.size(), 1);
    QVERIFY2(again.calls.first().error.isEmpty(), qPrintable(again.calls.first().error));
    QVERIFY(!again.calls.first().fromCache);
    // Exactly one new request, because no cached half answered it.
    QCOMPARE(m_server->requestCount(QStringLiteral("/pic/cut.jpg")), asked + 1);
    QFile file(ImageLoader::diskCacheFilePath(url));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The disk now holds the whole served file.
    QCOMPARE(file.readAll(), jpeg);
}

void tst_ImageLoader::silentServerTimesOutOnTheClock()
{
    TestContentServer::Response response;
    // Stalls with no body, so only the time limit can end the load.
    response.stall = true;
    m_server->setResponse(QStringLiteral("/pic/silent"), response);
    const QUrl url = m_server->url(QStringLiteral("/pic/silent"));
    // The default per-download limit is 15 seconds.
    QCOMPARE(m_loader->downloadTimeOut(), 15.0);

    ImageView view;
    Recorder recorder;
    load(*m_loader, &view, url, recorder, placeholderPixmap());
    QTRY_COMPARE(m_server->stalledCount(), 1);
    // 14.9 s is just under the 15 s limit, so the load must still be pending.
    m_clock->advance(14.9);
    // Anything the clock set off is posted before the sentinel's answer, and so arrives before it.
    loadSentinel(serve(QStringLiteral("/sentinel"), m_png));
    QVERIFY(recorder.calls.isEmpty());
    // 0.2 s more brings the clock to 15.1 s, past the limit, and the failure is delivered.
    m_clock->advance(0.2);
    QTRY_COMPARE(recorder.calls.size(), 1);
    QVERIFY(!recorder.calls.first().error.isEmpty());
    QVERIFY(isPlaceholder(view));
    // The held answer is released after the time-out; the second sentinel shows its late bytes
    // bring no second completion.
    m_server->releaseStalled();
    loadSentinel(serve(QStringLiteral("/sentinel2"), m_png));
    QCOMPARE(recorder.calls.size(), 1);
}

void tst_ImageLoader::oversizedPictureFailsUnbuffered_data()
{
    QTest::addColumn<bool>("chunked"); // no Content-Length: only the received length tells
    QTest::newRow("declared length past the limit") << false;
    QTest::newRow("received length crosses the limit") << true;
}

void tst_ImageLoader::oversizedPictureFailsUnbuffered()
{
    QFETCH(bool, chunked);
    // The default limit is 64 MiB, 67,108,864 bytes.
    QCOMPARE(m_loader->maxDownloadBytes(), qint64(64) * 1024 * 1024);
    // 2000 bytes, well under the served body of the PNG plus 20000 zero bytes.
    m_loader->setMaxDownloadBytes(2000);
    // A valid start of a picture, padded far past the limit; the server holds what follows the part
    // it sends first (nothing of it when the length is declared).
    TestContentServer::Response response;
    response.body = m_png + QByteArray(20000, '\0');
    response.contentType = "image/png";
    response.chunked = chunked;
    // In the chunked row 4000 bytes, twice the limit, go out before the hold, so the received
    // count crosses 2000 while the server still holds the rest.
    response.stallAfterBytes = chunked ? 4000 : 0;
    m_server->setResponse(QStringLiteral("/pic/huge.png"), response);
    const QUrl url = m_server->url(QStringLiteral("/pic/huge.png"));

    ImageView view;
    Recorder recorder;
    ImageLoader::Options options;
    // Progressive download lets the loader see bytes as they arrive rather than only at the end.
    options.progressiveDownload = true;
    load(*m_loader, &view, url, recorder, placeholderPixmap(), options);
    QTRY_COMPARE(recorder.calls.size(), 1);
    QVERIFY(!recorder.calls.first().error.isEmpty());
    QVERIFY(recorder.calls.first().image.isNull());
    QVERIFY(isPlaceholder(view));
    // The load gave up while the server was still holding the rest of the body.
    QCOMPARE(m_server->stalledCount(), 1);
    // Nothing of the oversized body reaches the disk cache.
    QVERIFY(!QFile::exists(ImageLoader::diskCacheFilePath(url)));
}

void tst_ImageLoader::tricklingPictureGivesUpItsTurnAtTheWholeLimit()
{
    // One download at a time: a picture that trickles in must not hold the ones behind it for ever.
    QCOMPARE(m_loader->downloadWholeTimeOut(), 60.0);
    // A single slot, so a second download can only start once the first ends.
    m_loader->setMaxConcurrentDownloads(1);
    m_loader->setDownloadWholeTimeOut(20);
    m_loader->setDownloadTimeOut(0); // only the whole-load limit can end it
    TestContentServer::Response trickle;
    trickle.body = m_png;
    trickle.contentType = "image/png";
    trickle.stall = true;
    // With stall and stallAfterBytes both set, the first release sends half the PNG and the rest
    // stays held.
    trickle.stallAfterBytes = int(m_png.size() / 2);
    m_server->setResponse(QStringLiteral("/pic/trickle.png"), trickle);

    ImageView first;
    Recorder firstRecorder;
    load(*m_loader, &first, m_server->url(QStringLiteral("/pic/trickle.png")), firstRecorder);
    QTRY_COMPARE(m_server->stalledCount(), 1);
    // Asked for once the first holds the only download slot: it waits its turn.
    ImageView second;
    Recorder secondRecorder;
    // Queued behind the first, since the only slot is taken.
    load(*m_loader, &second, serve(QStringLiteral("/pic/next.png"), m_png), secondRecorder);

    // Half the picture goes out at t = 10; the rest is held.
    m_clock->advance(10);
    m_server->releaseStalled();
    // 19.9 s after the start is still under the 20 s whole-load limit, and with the per-read limit
    // switched off nothing else can end the load.
    m_clock->advance(9.9); // t = 19.9
    // One pass of the event loop lets any time-out already due deliver before the checks.
    QCoreApplication::processEvents();
    QVERIFY(firstRecorder.calls.isEmpty());
    QVERIFY(secondRecorder.calls.isEmpty());

    // 20.1 s crosses the whole-load limit: the first load fails and its slot passes to the second.
    m_clock->advance(0.2); // t = 20.1
    QTRY_COMPARE(firstRecorder.calls.size(), 1);
    QVERIFY(!firstRecorder.calls.first().error.isEmpty());
    QTRY_COMPARE(secondRecorder.calls.size(), 1);
    // The second load, which waited, still succeeds, so its waiting time was not charged to it.
    QVERIFY2(secondRecorder.calls.first().error.isEmpty(), qPrintable(secondRecorder.calls.first().error));
}

void tst_ImageLoader::downloadsBeyondTheLimitWaitTheirTurn()
{
    // Below the network layer's own limit of connections a host, so any waiting is the loader's.
    m_loader->setMaxConcurrentDownloads(2);
    constexpr int count = 4;
    TestContentServer::Response response;
    response.body = m_png;
    response.contentType = "image/png";
    response.stall = true;
    // Views are held by pointer so each keeps the address handed to the loader while the vector
    // grows.
    std::vector<std::unique_ptr<ImageView>> views;
    // Sized once up front, so no reallocation moves a Recorder whose callback captured its
    // address.
    std::vector<Recorder> recorders(count);
    for (int i = 0; i < count; ++i) {
        m_server->setResponse(QStringLiteral("/q/%1").arg(i), response);
        views.push_back(std::make_unique<ImageView>());
        load(*m_loader, views.back().get(), m_server->url(QStringLiteral("/q/%1").arg(i)), recorders[i]);
    }
    // Exactly two stalled: the limit of 2 held the other two back.
    QTRY_COMPARE(m_server->stalledCount(), 2);
    // A request asked for later, outside this loader's queue, has been answered: the two waiting ones
    // were never sent.
    {
        // A separate loader is not bound by this loader's queue, so its answer shows the server
        // was reachable.
        ImageLoader other;
        ImageView view;
        Recorder sentinel;
        load(other, &view, serve(QStringLiteral("/sentinel"), m_png), sentinel);
        QTRY_COMPARE(sentinel.calls.size(), 1);
    }
    QStringList first = m_server->requestedPaths();
    // The sentinel appears exactly once and is removed, leaving only this loader's paths.
    QVERIFY(first.removeAll(QStringLiteral("/sentinel")) == 1);
    QCOMPARE(first.size(), 2);
    QList<int> running;
    QList<int> waiting;
    for (int i = 0; i < count; ++i)
        (first.contains(QStringLiteral("/q/%1").arg(i)) ? running : waiting).append(i);
    QCOMPARE(running.size(), 2);

    // A waiting download is not on the clock yet: time passing while it waits does not fail it.
    m_clock->advance(10);
    m_server->releaseStalled();
    // The two running downloads finish once released.
    for (const int i : std::as_const(running))
        QTRY_COMPARE(recorders[i].calls.size(), 1);
    // Both answers have left their stalls, so the stalls counted now are the next two downloads.
    QTRY_COMPARE(m_server->stalledCount(), 2);
    // The waiting two have only just started, so they have no completion yet.
    for (const int i : std::as_const(waiting))
        QVERIFY(recorders[i].calls.isEmpty());
    // A further 10 s is still under the 15 s default for downloads that started after the first
    // advance.
    m_clock->advance(10);
    m_server->releaseStalled();
    for (int i = 0; i < count; ++i) {
        QTRY_COMPARE(recorders[i].calls.size(), 1);
        QVERIFY2(recorders[i].calls.first().error.isEmpty(), qPrintable(recorders[i].calls.first().error));
    }
    // Five requests, the four loads and the sentinel, each asked once.
    QCOMPARE(m_server->requestedPaths().size(), count + 1);
}

void tst_ImageLoader::decodesAtTheSizeTheViewShows_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QSizeF>("frame"); // points
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("fullResolution");
    QTest::addColumn<QSize>("decoded");

    // Modes are stored as ints because the data column holds plain values.
    const int fit = int(ImageView::ContentMode::ScaleAspectFit);
    const int fill = int(ImageView::ContentMode::ScaleAspectFill);
    const int stretch = int(ImageView::ContentMode::ScaleToFill);
    const QString retina = QStringLiteral("375x667@750x1334");
    // The picture is 400 x 300 pixels.
    QTest::newRow("aspect fit, 2x") << retina << QSizeF(100, 100) << fit << false << QSize(200, 150);
    // Row named 3x: 100 points are 300 pixels, so 400 x 300 scales by 0.75 to 300 x 225.
    QTest::newRow("aspect fit, 3x") << QStringLiteral("414x736@1242x2208") << QSizeF(100, 100) << fit << false
                                    << QSize(300, 225);
    // Row named 1x: 100 x 100 pixels, so a scale of 0.25 gives 100 x 75.
    QTest::newRow("aspect fit, 1x") << QStringLiteral("320x480@320x480") << QSizeF(100, 100) << fit << false
                                    << QSize(100, 75);
    // Aspect fill uses the larger ratio, max(200/400, 200/300) = 0.667, giving 266.7 x 200, or 267
    // x 200 as a whole size.
    QTest::newRow("aspect fill") << retina << QSizeF(100, 100) << fill << false << QSize(267, 200);
    // Stretching scales each axis on its own: 50 x 100 points are 100 x 200 pixels.
    QTest::newRow("stretched") << retina << QSizeF(50, 100) << stretch << false << QSize(100, 200);
    // The frame is far larger than the picture, which is not scaled up and stays 400 x 300.
    QTest::newRow("view larger than the picture")
        << retina << QSizeF(375, 667) << fit << false << QSize(400, 300);
    // Full resolution ignores the frame and decodes every pixel.
    QTest::newRow("full resolution asked for")
        << retina << QSizeF(100, 100) << fit << true << QSize(400, 300);
    // With a zero frame there is nothing to size against, so every pixel is decoded.
    QTest::newRow("no frame yet") << retina << QSizeF(0, 0) << fit << false << QSize(400, 300);
}

void tst_ImageLoader::decodesAtTheSizeTheViewShows()
{
    QFETCH(QString, device);
    QFETCH(QSizeF, frame);
    QFETCH(int, mode);
    QFETCH(bool, fullResolution);
    QFETCH(QSize, decoded);
    // Every row gives a well-formed device string, so the parse result is dereferenced directly.
    DeviceProfile::setCurrent(*DeviceProfile::parse(device));
    const QUrl url = serve(QStringLiteral("/big.jpg"),
                           encodedImage(makePicture(400, 300, Qt::red, Qt::blue), "jpeg"), "image/jpeg");

    ImageView view(QRectF(QPointF(0, 0), frame));
    view.setContentMode(ImageView::ContentMode(mode));
    Recorder recorder;
    ImageLoader::Options options;
    options.fullResolution = fullResolution;
    load(*m_loader, &view, url, recorder, {}, options);
    QTRY_COMPARE(recorder.calls.size(), 1);
    const QImage image = recorder.calls.first().image;
    QCOMPARE(image.size(), decoded);
    QCOMPARE(view.image().size(), decoded);
    // Samples at one eighth and seven eighths of the width stay clear of the colour edge in the
    // middle.
    QVERIFY(near(image.pixelColor(decoded.width() / 8, decoded.height() / 2), Qt::red));
    QVERIFY(near(image.pixelColor(decoded.width() * 7 / 8, decoded.height() / 2), Qt::blue));
    // The memory cache holds what was decoded, and is costed in its bytes.
    QCOMPARE(m_loader->memoryCacheCost(), image.sizeInBytes());
    // The same check in numbers: for 200 x 150 that is 120,000 bytes.
    QCOMPARE(m_loader->memoryCacheCost(), qint64(decoded.width()) * decoded.height() * 4);
}

void tst_ImageLoader::eachDecodeSizeIsCachedOnItsOwn()
{
    DeviceProfile::setCurrent(*DeviceProfile::parse(QStringLiteral("375x667@750x1334")));
    TestContentServer::Response response;
    response.body = encodedImage(makePicture(400, 300, Qt::red, Qt::blue), "jpeg");
    response.contentType = "image/jpeg";
    // Held, so both views ask while one download is running.
    response.stall = true;
    m_server->setResponse(QStringLiteral("/pic/s.jpg"), response);
    const QUrl url = m_server->url(QStringLiteral("/pic/s.jpg"));
    const auto makeView = [](qreal side) {
        auto view = std::make_unique<ImageView>(QRectF(0, 0, side, side));
        view->setContentMode(ImageView::ContentMode::ScaleAspectFit);
        return view;
    };

    // Two sizes asking during one download: one request, each view gets its own decode.
    auto small = makeView(50);
    auto large = makeView(100);
    Recorder smallRecorder;
    Recorder largeRecorder;
    load(*m_loader, small.get(), url, smallRecorder);
    QTRY_COMPARE(m_server->stalledCount(), 1);
    load(*m_loader, large.get(), url, largeRecorder);
    m_server->releaseStalled();
    QTRY_COMPARE(smallRecorder.calls.size(), 1);
    QTRY_COMPARE(largeRecorder.calls.size(), 1);
    QCOMPARE(smallRecorder.calls.first().image.size(), QSize(100, 75));
    QCOMPARE(largeRecorder.calls.first().image.size(), QSize(200, 150));
    // 30,000 + 120,000 = 150,000 bytes for the two decodes.
    QCOMPARE(m_loader->memoryCacheCost(), qint64(100 * 75 * 4 + 200 * 150 * 4));

    // A size the memory cache does not hold comes from the disk, never as a smaller decode.
    auto zoomed = makeView(100);
    Recorder zoomedRecorder;
    ImageLoader::Options full;
    full.fullResolution = true;
    // No 400 x 300 entry is in memory, so this load must decode from the disk file rather than
    // reuse a smaller decode.
    load(*m_loader, zoomed.get(), url, zoomedRecorder, {}, full);
    QTRY_COMPARE(zoomedRecorder.calls.size(), 1);
    QVERIFY(zoomedRecorder.calls.first().fromCache);
    QCOMPARE(zoomedRecorder.calls.first().image.size(), QSize(400, 300));

    // The same size again is a memory hit.
    auto again = makeView(50);
    Recorder againRecorder;
    load(*m_loader, again.get(), url, againRecorder);
    QTRY_COMPARE(againRecorder.calls.size(), 1);
    QVERIFY(againRecorder.calls.first().fromCache);
    QCOMPARE(againRecorder.calls.first().image.size(), QSize(100, 75));
    // 30,000 + 120,000 + 480,000: the full decode is now cached beside the other two.
    QCOMPARE(m_loader->memoryCacheCost(), qint64(100 * 75 * 4 + 200 * 150 * 4 + 400 * 300 * 4));
    // All of it came from one request.
    QCOMPARE(m_server->requestCount(QStringLiteral("/pic/s.jpg")), 1);
}

void tst_ImageLoader::diskCacheFileIsAHashInsideItsFolder_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("plain") << QStringLiteral("/pic/plain.jpg");
    // Rows with dot segments, encoded separators and unusual characters all have to end as one
    // hashed file in the cache folder.
    QTest::newRow("dot segments") << QStringLiteral("/pic/../../../ImageCache/../tavo12.rdb");
    QTest::newRow("dot segments in the query") << QStringLiteral("/pic/x?f=../../../tavo12.rdb");
    QTest::newRow("encoded slashes and dots") << QStringLiteral("/pic/%2E%2E%2F%2E%2E%2Fad.rdb");
    QTest::newRow("odd characters") << QStringLiteral("/pic/%E5%9B%BE%20a%22b%3C%3E%7C*.png?x=1&y=~");
}

void tst_ImageLoader::diskCacheFileIsAHashInsideItsFolder()
{
    QFETCH(QString, path);
    const QUrl url = m_server->url(path);
    const QString cacheFolder = ImageLoader::diskCachePath();
    // The cache folder is a fixed subfolder of the temporary caches folder.
    QCOMPARE(cacheFolder, m_caches->path() + QStringLiteral("/ImageCache"));

    const QString file = ImageLoader::diskCacheFilePath(url);
    // The file sits directly in the cache folder, whatever the address holds.
    QCOMPARE(QFileInfo(file).absolutePath(), cacheFolder);
    // The name is the hash of the whole encoded address, query included.
    QCOMPARE(QFileInfo(file).fileName(), sha1Hex(url.toEncoded()));

    // The server sees the path decoded, and dot segments resolved by the network layer.
    m_server->setBody(url.path(QUrl::FullyDecoded), m_png, 200, "image/png");
    // The normalised form is registered too, so the load succeeds whichever form reaches the
    // server.
    m_server->setBody(url.adjusted(QUrl::NormalizePathSegments).path(QUrl::FullyDecoded), m_png, 200,
                      "image/png");
    ImageView view;
    Recorder recorder;
    load(*m_loader, &view, url, recorder);
    QTRY_COMPARE(recorder.calls.size(), 1);
    QVERIFY2(recorder.calls.first().error.isEmpty(), qPrintable(recorder.calls.first().error));
    // The one new file in the whole caches folder is the hashed one.
    QCOMPARE(filesUnder(m_caches->path()),
             QStringList{QStringLiteral("ImageCache/") + QFileInfo(file).fileName()});
}

void tst_ImageLoader::diskCacheSizeAndClearing()
{
    // Zero while the cache folder does not yet exist.
    QCOMPARE(ImageLoader::diskCacheSize(), 0); // no folder yet
    // A file beside the cache folder, which clearing the disk cache must not touch.
    QFile sibling(m_caches->filePath(QStringLiteral("tavo12.rdb")));
    QVERIFY(sibling.open(QIODevice::WriteOnly));
    sibling.write("database");
    sibling.close();

    const QByteArray jpeg = encodedImage(makePicture(64, 48, Qt::yellow, Qt::black), "jpeg");
    const QUrl first = serve(QStringLiteral("/a.png"), m_png);
    const QUrl second = serve(QStringLiteral("/b.jpg"), jpeg, "image/jpeg");
    loadSentinel(first);
    loadSentinel(second);
    // The size is the sum of the stored files, which are the served bytes.
    QCOMPARE(ImageLoader::diskCacheSize(), qint64(m_png.size() + jpeg.size()));

    ImageLoader::clearDisk();
    QCOMPARE(ImageLoader::diskCacheSize(), 0);
    // The cache folder is empty after clearing.
    QCOMPARE(filesUnder(ImageLoader::diskCachePath()), QStringList());
    QVERIFY(QFileInfo(m_caches->path()).isDir());
    QVERIFY(sibling.exists());
    // The sibling file is the only thing left in the caches folder.
    QCOMPARE(filesUnder(m_caches->path()), QStringList{QStringLiteral("tavo12.rdb")});
    // A second clear with nothing left must not remove the sibling either.
    ImageLoader::clearDisk(); // nothing left to clear
    QVERIFY(sibling.exists());

    // The memory cache is not touched; once it is cleared too, the image is fetched again and the disk
    // cache fills again in its folder.
    ImageView view;
    Recorder fromMemory;
    // Still a memory hit: clearing the disk did not touch the memory cache.
    load(*m_loader, &view, first, fromMemory);
    QTRY_COMPARE(fromMemory.calls.size(), 1);
    QVERIFY(fromMemory.calls.first().fromCache);
    m_loader->clearMemory();
    Recorder fetched;
    load(*m_loader, &view, first, fetched);
    QTRY_COMPARE(fetched.calls.size(), 1);
    QVERIFY(!fetched.calls.first().fromCache);
    // Two requests: the original and this refetch.
    QCOMPARE(m_server->requestCount(QStringLiteral("/a.png")), 2);
    // Only the refetched file is on disk again.
    QCOMPARE(ImageLoader::diskCacheSize(), qint64(m_png.size()));
}

void tst_ImageLoader::damagedDiskEntryIsFetchedAgain()
{
    const QUrl url = serve(QStringLiteral("/pic/d"), m_png);
    // The folder does not exist yet at the start of the test, so it is created before the damaged
    // file is written.
    QDir().mkpath(ImageLoader::diskCachePath());
    QFile damaged(ImageLoader::diskCacheFilePath(url));
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    // Bytes that do not decode, stored under the address's hashed name.
    damaged.write("half a picture");
    damaged.close();

    ImageView view;
    Recorder recorder;
    load(*m_loader, &view, url, recorder);
    QTRY_COMPARE(recorder.calls.size(), 1);
    QVERIFY(recorder.calls.first().error.isEmpty());
    // The damaged entry is not reported as a hit; the picture is downloaded instead.
    QVERIFY(!recorder.calls.first().fromCache);
    QCOMPARE(m_server->requestCount(QStringLiteral("/pic/d")), 1);
    QVERIFY(damaged.open(QIODevice::ReadOnly));
    // The damaged file has been replaced with the served bytes.
    QCOMPARE(damaged.readAll(), m_png);
}

// A table builds a screen of rows in one go: their disk reads are answered together, each from
// its own file, and a row asking again before the reads start gets only its new picture.
void tst_ImageLoader::screenOfRowsAskingAtOnce()
{
    // Green on the left, so a row that read the wrong file shows the wrong colour at the sample
    // point.
    const QImage green = makePicture(40, 30, Qt::green, Qt::blue);
    const QUrl onDisk = serve(QStringLiteral("/rows/on-disk"), m_png);
    const QUrl alsoOnDisk = serve(QStringLiteral("/rows/also-on-disk"), encodedImage(green, "png"));
    const QUrl notOnDisk = serve(QStringLiteral("/rows/not-on-disk"), m_png);
    QDir().mkpath(ImageLoader::diskCachePath());
    for (const QUrl& url : {onDisk, alsoOnDisk}) {
        QFile file(ImageLoader::diskCacheFilePath(url));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Each cached file holds its own picture: red for onDisk, green for alsoOnDisk.
        file.write(url == onDisk ? m_png : encodedImage(green, "png"));
    }

    ImageView rows[5];
    Recorder recorders[5];
    Recorder dropped;
    load(*m_loader, &rows[0], onDisk, recorders[0]);
    load(*m_loader, &rows[1], alsoOnDisk, recorders[1]);
    load(*m_loader, &rows[2], notOnDisk, recorders[2]);
    load(*m_loader, &rows[3], onDisk, recorders[3]);
    // Row 4 asks for alsoOnDisk and then at once for notOnDisk; the first of these must never
    // complete.
    load(*m_loader, &rows[4], alsoOnDisk, dropped);
    load(*m_loader, &rows[4], notOnDisk, recorders[4]);
    // Disk hits are queued too: nothing completes inside the calls.
    for (const Recorder& recorder : recorders)
        QVERIFY(recorder.calls.isEmpty());

    for (const Recorder& recorder : recorders)
        QTRY_COMPARE(recorder.calls.size(), 1);
    // onDisk is now in memory, so the sentinel's answer is posted after the rows'.
    loadSentinel(onDisk);
    QVERIFY(dropped.calls.isEmpty());
    const QList<QUrl> asked{onDisk, alsoOnDisk, notOnDisk, onDisk, notOnDisk};
    for (int i = 0; i < 5; ++i) {
        const Recorder::Call& call = recorders[i].calls.first();
        QVERIFY2(call.error.isEmpty(), qPrintable(call.error));
        // fromCache is true for the rows served from disk and false for the one downloaded.
        QCOMPARE(call.fromCache, asked[i] != notOnDisk);
        QVERIFY(!call.insideCall);
        // The colour at (5, 15) tells which picture each row shows.
        const QColor expected = asked[i] == alsoOnDisk ? QColor(Qt::green) : QColor(Qt::red);
        QVERIFY2(near(rows[i].image().toImage().pixelColor(5, 15), expected), qPrintable(QString::number(i)));
    }
    QCOMPARE(m_server->requestCount(QStringLiteral("/rows/on-disk")), 0);
    QCOMPARE(m_server->requestCount(QStringLiteral("/rows/also-on-disk")), 0);
    // Only the address missing from the disk reached the server, once, for both rows asking for
    // it.
    QCOMPARE(m_server->requestCount(QStringLiteral("/rows/not-on-disk")), 1);
}

void tst_ImageLoader::viewDestroyedMidLoadIsLeftAlone_data()
{
    QTest::addColumn<bool>("answerQueued");
    QTest::newRow("while downloading") << false;
    QTest::newRow("answer already queued") << true;
}

void tst_ImageLoader::viewDestroyedMidLoadIsLeftAlone()
{
    QFETCH(bool, answerQueued);
    TestContentServer::Response response;
    response.body = m_png;
    response.contentType = "image/png";
    // In the queued row no stall is needed, since the answer comes from memory.
    response.stall = !answerQueued;
    m_server->setResponse(QStringLiteral("/pic/v"), response);
    const QUrl url = m_server->url(QStringLiteral("/pic/v"));
    if (answerQueued)
        loadSentinel(url); // in memory now: the next answer is queued at once

    // The view is owned by a parent widget, so deleting the parent destroys the view while its
    // load is pending.
    auto* parent = new QWidget;
    auto* view = new ImageView(parent);
    ImageView survivor;
    Recorder recorder;
    Recorder survivorRecorder;
    load(*m_loader, view, url, recorder);
    load(*m_loader, &survivor, url, survivorRecorder);
    if (!answerQueued)
        QTRY_COMPARE(m_server->stalledCount(), 1);
    // The view is gone before the answer can arrive, whether it is still downloading or already
    // queued.
    delete parent;
    m_server->releaseStalled();

    QTRY_COMPARE(survivorRecorder.calls.size(), 1);
    loadSentinel(serve(QStringLiteral("/sentinel"), m_png));
    // The destroyed view's load never completes.
    QCOMPARE(recorder.calls.size(), 0);
    // The other view on the same address still gets its picture.
    QCOMPARE(survivor.image().size(), QSize(40, 30));
}

void tst_ImageLoader::progressiveJpegShowsCompleteScansWhileDownloading()
{
    const QImage picture = makePicture(320, 240, Qt::red, Qt::blue);
    const QByteArray jpeg = encodedImage(picture, "jpeg", true);
    // Hold the answer back in the middle of the scan that follows the third start-of-scan marker.
    QList<int> scanStarts;
    // Byte pairs 0xFF 0xDA mark where each scan starts.
    for (int i = 0; i + 1 < jpeg.size(); ++i) {
        if (uchar(jpeg[i]) == 0xFF && uchar(jpeg[i + 1]) == 0xDA)
            scanStarts.append(i);
    }
    // More than four, so the fourth marker exists and more scans follow it.
    QVERIFY(scanStarts.size() > 4);
    TestContentServer::Response response;
    response.body = jpeg;
    response.contentType = "image/jpeg";
    // at(3) is the fourth marker; stopping 20 bytes past it leaves the three scans before it
    // complete.
    response.stallAfterBytes = scanStarts.at(3) + 20;
    m_server->setResponse(QStringLiteral("/pic/p.jpg"), response);
    const QUrl url = m_server->url(QStringLiteral("/pic/p.jpg"));

    ImageView progressive;
    ImageView whole;
    Recorder progressiveRecorder;
    Recorder wholeRecorder;
    ImageLoader::Options options;
    options.progressiveDownload = true;
    load(*m_loader, &progressive, url, progressiveRecorder, placeholderPixmap(), options);
    // The second view asks without progressive download and shares the same request.
    load(*m_loader, &whole, url, wholeRecorder, placeholderPixmap());

    // The three complete scans show, full size, with the colours in place, before the end.
    QTRY_COMPARE(progressive.image().size(), QSize(320, 240));
    const QImage partial = progressive.image().toImage();
    QVERIFY(near(partial.pixelColor(40, 120), Qt::red));
    QVERIFY(near(partial.pixelColor(280, 120), Qt::blue));
    QVERIFY(progressiveRecorder.calls.isEmpty());
    QVERIFY(isPlaceholder(whole)); // did not ask for it
    // Nothing is written to disk until the whole file has arrived.
    QVERIFY(!QFile::exists(ImageLoader::diskCacheFilePath(url)));

    m_server->releaseStalled();
    QTRY_COMPARE(progressiveRecorder.calls.size(), 1);
    QTRY_COMPARE(wholeRecorder.calls.size(), 1);
    // The whole file decoded directly, as RGB32, is the reference for the final picture.
    const QImage expected = decode(jpeg).convertToFormat(QImage::Format_RGB32);
    // The partial picture differs from the final one, so it really came from fewer scans.
    QVERIFY(partial.convertToFormat(QImage::Format_RGB32) != expected); // coarser than the whole
    QCOMPARE(progressiveRecorder.calls.first().image, expected);
    QCOMPARE(progressive.image().toImage().convertToFormat(QImage::Format_RGB32), expected);
    QCOMPARE(whole.image().toImage().convertToFormat(QImage::Format_RGB32), expected);
    // One request served both views and every partial picture.
    QCOMPARE(m_server->requestCount(QStringLiteral("/pic/p.jpg")), 1);
}

// A picture too large for the reader's allocation limit, zoomed into after its display-size decode:
// the refusal is the picture's size, not damaged bytes. The cached file stays as downloaded (saving
// reads it), the display-size picture stays shown, and nothing is downloaded again.
void tst_ImageLoader::refusedFullDecodeKeepsTheFileAndThePicture_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QSize>("full"); // what the full decode gives: empty when refused
    // 1200 x 900 pixels take 4.3 MB decoded; the reader may allocate 1 MB.
    QTest::newRow("webp: refused") << QByteArray("webp") << QSize();
    // 1200 / 2 = 600 x 450 would need 1,080,000 bytes, over the 1 MB limit; halving again gives
    // 300 x 225 at 270,000 bytes.
    QTest::newRow("jpeg: the largest half that fits") << QByteArray("jpeg") << QSize(300, 225);
    QTest::newRow("png: the largest half that fits") << QByteArray("png") << QSize(300, 225);
}

void tst_ImageLoader::refusedFullDecodeKeepsTheFileAndThePicture()
{
    QFETCH(QByteArray, format);
    QFETCH(QSize, full);
    DeviceProfile::setCurrent(*DeviceProfile::parse(QStringLiteral("375x667@750x1334")));
    const QByteArray bytes = encodedImage(makePicture(1200, 900, Qt::red, Qt::blue), format.constData());
    const QUrl url = serve(QStringLiteral("/big"), bytes);
    // The limit is process-wide, so the guard restores it when the test leaves, failed or not.
    const int limit = QImageReader::allocationLimit();
    const auto restore = qScopeGuard([limit] { QImageReader::setAllocationLimit(limit); });

    ImageView view(QRectF(0, 0, 100, 100));
    view.setContentMode(ImageView::ContentMode::ScaleAspectFit);
    Recorder shown;
    load(*m_loader, &view, url, shown);
    QTRY_COMPARE(shown.calls.size(), 1);
    // 100 points fitted at 2x give 200 x 150, decoded before the limit is lowered.
    QCOMPARE(shown.calls.first().image.size(), QSize(200, 150));
    // From here on the reader may allocate 1 MB, far less than the 4.3 MB a full decode would
    // take.
    QImageReader::setAllocationLimit(1);

    // Zoomed in: asked for every pixel, twice (the second time the bytes come from the disk cache
    // rather than the download), with the picture shown as the placeholder as a zooming page does.
    for (int round = 0; round < 2; ++round) {
        // Round 1 clears memory, so the bytes come from the disk file.
        if (round == 1)
            m_loader->clearMemory();
        Recorder zoomed;
        ImageLoader::Options options;
        options.fullResolution = true;
        // The current picture is passed as the placeholder, so a refusal can leave it showing.
        load(*m_loader, &view, url, zoomed, view.image(), options);
        QTRY_COMPARE(zoomed.calls.size(), 1);
        loadSentinel(serve(QStringLiteral("/sentinel"), m_png));
        QCOMPARE(zoomed.calls.size(), 1);
        QCOMPARE(zoomed.calls.first().image.isNull(), !full.isValid());
        if (full.isValid())
            QCOMPARE(zoomed.calls.first().image.size(), full);
        // An error is reported exactly when nothing usable was decoded.
        QCOMPARE(zoomed.calls.first().error.isEmpty(), full.isValid());
        // On refusal the view keeps the 200 x 150 picture; otherwise it shows the halved decode.
        QCOMPARE(view.image().size(), full.isValid() ? full : QSize(200, 150));
        // The state stays Shown even when the full decode is refused.
        QCOMPARE(view.loadState(), ImageView::LoadState::Shown);
        QFile file(ImageLoader::diskCacheFilePath(url));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The cached file still holds the bytes as served.
        QCOMPARE(file.readAll(), bytes);
        // The refusal never sent the loader back to the network.
        QCOMPARE(m_server->requestCount(QStringLiteral("/big")), 1);
    }
}

// Half the memory cache is the most a zoomed picture takes, so the pictures around it keep their place.
void tst_ImageLoader::fullDecodeKeepsWithinHalfTheMemoryCache()
{
    const QUrl url = serve(QStringLiteral("/big.jpg"),
                           encodedImage(makePicture(800, 600, Qt::red, Qt::blue), "jpeg"), "image/jpeg");
    // A memory cache limit of 2,000,000 bytes.
    m_loader->setMemoryCacheLimit(2 * 1000 * 1000);
    // Half of it, 1,000,000 bytes, is the most a full decode may take.
    QCOMPARE(m_loader->fullDecodeBytes(), qint64(1000 * 1000));
    ImageView view;
    Recorder recorder;
    ImageLoader::Options options;
    options.fullResolution = true;
    load(*m_loader, &view, url, recorder, {}, options);
    QTRY_COMPARE(recorder.calls.size(), 1);
    // 800 x 600 would take 1,920,000 bytes, over 1,000,000; halved to 400 x 300 it takes 480,000.
    QCOMPARE(recorder.calls.first().image.size(), QSize(400, 300));
    QVERIFY(near(recorder.calls.first().image.pixelColor(50, 150), Qt::red));
    QVERIFY(near(recorder.calls.first().image.pixelColor(350, 150), Qt::blue));
    // The memory cache holds the halved decode alone.
    QCOMPARE(m_loader->memoryCacheCost(), qint64(400 * 300 * 4));
}

// The view tells a load that failed for good (nothing of its picture shows) from one still running
// and from a sharper decode that failed while the picture itself shows.
void tst_ImageLoader::loadStateTellsAFailureForGood()
{
    // An HTML body served under an image content type, so only decoding can reveal the failure.
    m_server->setBody(QStringLiteral("/broken.jpg"), "<html>not a picture</html>", 200, "image/jpeg");
    const QUrl broken = m_server->url(QStringLiteral("/broken.jpg"));
    const QUrl good = serve(QStringLiteral("/good.png"), m_png);
    ImageView view;
    QCOMPARE(view.loadState(), ImageView::LoadState::None);
    // Counts every state change from here on.
    QSignalSpy states(&view, &ImageView::loadStateChanged);

    Recorder failed;
    load(*m_loader, &view, broken, failed, placeholderPixmap());
    // The state moves to Loading synchronously within the call.
    QCOMPARE(view.loadState(), ImageView::LoadState::Loading);
    QTRY_COMPARE(failed.calls.size(), 1);
    // No picture of the address shows, so the failure is for good.
    QCOMPARE(view.loadState(), ImageView::LoadState::Failed);
    QVERIFY(isPlaceholder(view));
    // No address counts as shown after a failure.
    QVERIFY(view.shownUrl().isEmpty());

    // Tried again, with the picture now there.
    m_server->setBody(QStringLiteral("/broken.jpg"), m_png, 200, "image/png");
    Recorder retried;
    load(*m_loader, &view, broken, retried, placeholderPixmap());
    QCOMPARE(view.loadState(), ImageView::LoadState::Loading);
    QTRY_COMPARE(retried.calls.size(), 1);
    QCOMPARE(view.loadState(), ImageView::LoadState::Shown);
    QCOMPARE(view.shownUrl(), broken);
    // Four changes so far: Loading, Failed, Loading, Shown.
    QCOMPARE(states.size(), 4);

    // A sharper decode of the picture shown that fails leaves the picture and its state.
    QFile::remove(ImageLoader::diskCacheFilePath(broken));
    // With both the file and the memory entry gone, the sharper load has to ask the server, which
    // answers 404.
    m_loader->clearMemory();
    m_server->setBody(QStringLiteral("/broken.jpg"), "gone", 404, "text/plain");
    Recorder sharper;
    ImageLoader::Options options;
    options.fullResolution = true;
    // The picture shown is passed as the placeholder for the sharper decode.
    load(*m_loader, &view, broken, sharper, view.image(), options);
    // Stays Shown while the sharper decode runs, rather than going to Loading.
    QCOMPARE(view.loadState(), ImageView::LoadState::Shown);
    QTRY_COMPARE(sharper.calls.size(), 1);
    QVERIFY(sharper.calls.first().image.isNull());
    QCOMPARE(view.loadState(), ImageView::LoadState::Shown);
    // The failed sharper decode leaves the 40 x 30 picture in place.
    QCOMPARE(view.image().size(), QSize(40, 30));

    // Another address: its placeholder is no picture of it. Cancelled before it arrives: nothing shows.
    TestContentServer::Response stalled;
    // Held with no body, so the load is still running when it is cancelled.
    stalled.stall = true;
    m_server->setResponse(QStringLiteral("/slow.png"), stalled);
    Recorder cancelled;
    // The placeholder is a picture of another address, so it does not count as showing this one.
    load(*m_loader, &view, m_server->url(QStringLiteral("/slow.png")), cancelled, view.image());
    QCOMPARE(view.loadState(), ImageView::LoadState::Loading);
    m_loader->cancelCurrentImageLoad(&view);
    // Cancelled before anything of the new address arrived, the view shows no picture of its
    // address and goes back to None.
    QCOMPARE(view.loadState(), ImageView::LoadState::None);

    // An address that never loads fails for good too.
    Recorder unsupported;
    // An ftp address is never fetched and completes with an error.
    load(*m_loader, &view, QUrl(QStringLiteral("ftp://127.0.0.1/a.png")), unsupported);
    QTRY_COMPARE(unsupported.calls.size(), 1);
    QCOMPARE(view.loadState(), ImageView::LoadState::Failed);
    Recorder fine;
    load(*m_loader, &view, good, fine);
    QTRY_COMPARE(fine.calls.size(), 1);
    // A good load after a failure returns the view to Shown.
    QCOMPARE(view.loadState(), ImageView::LoadState::Shown);
}

// Provides main(), which creates the application object the tests need and runs every slot.
QTEST_MAIN(tst_ImageLoader)
#include "tst_imageloader.moc"
