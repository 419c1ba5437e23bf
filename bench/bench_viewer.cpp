// Measures the album viewer against albums of 1, 10, 100 and 10,000 photo-sized JPEGs served on loopback, on
// the 375 x 667 profile (750 x 1334 pixels), offscreen: the time from the push to the first picture
// painted, the peak resident memory once every picture has loaded, the worst frame of a turn to an
// adjacent loaded picture, and, for a second visit of the same album, the image requests made and the
// first-picture time; the worst frame while the bars fade out and in, and the longest the window's
// thread is busy while the current picture is saved to the photo album. Each album size runs in a process of
// its own (this program started again with
// --album N), so one run's memory never counts in another's.
#include "data/UserDefaultsKeys.h"
#include "platform/core/DeviceProfile.h"
#include "platform/kits/PhotoAlbum.h"
#include "platform/net/ImageLoader.h"
#include "platform/view/ImageView.h"
#include "platform/view/ScrollView.h"
#include "platform/view/Transition.h"
#include "platform/view/Window.h"
#include "settings/BuildSettings.h"
#include "ui/NavigationControllerPro.h"
#include "ui/PortraitViewController.h"
#include "ui/ToastView.h"
#include "viewer/DetailedViewController.h"

#include "TempCaches.h"
#include "TestContentServer.h"

#include "BenchMemory.h"
#include "BenchPhotos.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kDistinctPhotos = 6;
constexpr int kRuns = 5;

// Records when a page's image view first paints something other than the placeholder.
class PaintWatch : public QObject
{
public:
    PaintWatch(ImageView* view, qint64 placeholderKey, QElapsedTimer* clock)
        : QObject(view), m_view(view), m_placeholderKey(placeholderKey), m_clock(clock)
    {
        view->installEventFilter(this);
    }
    double paintedMs = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_view && event->type() == QEvent::Paint && paintedMs < 0) {
            const QPixmap shown = m_view->image();
            if (!shown.isNull() && shown.cacheKey() != m_placeholderKey)
                paintedMs = double(m_clock->nsecsElapsed()) / 1e6;
        }
        return false;
    }

private:
    QPointer<ImageView> m_view;
    qint64 m_placeholderKey;
    QElapsedTimer* m_clock;
};

void spinUntil(const std::function<bool()>& done, int timeoutMs = 60000)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

struct Visit
{
    double firstPictureMs = -1;
    int imageRequests = 0;
};

class Bench
{
public:
    explicit Bench(int pictures) : m_pictures(pictures)
    {
        DeviceProfile::setCurrent(*DeviceProfile::parse(QStringLiteral("375x667@750x1334")));
        UserDefaultsKeys::writeLaunchDefaults();
        BuildSettings::setServerUrl(m_server.baseUrl().toString(QUrl::StripTrailingSlash));
        std::vector<QByteArray> photos;
        for (int i = 0; i < kDistinctPhotos; ++i)
            photos.push_back(photoJpeg(i + 1));
        serveAlbum(QStringLiteral("warm"), 1, photos);
        serveAlbum(QStringLiteral("bench"), pictures, photos);
        m_window = std::make_unique<Window>(DeviceProfile::current().bounds());
        m_home = new PortraitViewController;
        m_nav = new NavigationControllerPro(m_home);
        m_window->setRootViewController(m_nav);
        m_window->makeKeyAndVisible();
    }

    int imageRequests() const { return int(m_server.requestedPaths().filter(QStringLiteral(".jpg")).size()); }

    // Pushes the viewer for `albumid` and waits for its first picture to be painted.
    Visit visit(const QString& albumid, int pictures)
    {
        const int requestsBefore = imageRequests();
        QElapsedTimer clock;
        clock.start();
        m_viewer = new DetailedViewController(albumid, QString(), QString(), nullptr);
        m_nav->pushViewControllerAnimated(m_viewer, false);
        PaintWatch* watch = nullptr;
        spinUntil([&] {
            if (!watch && m_viewer->imageViewAt(0))
                watch = new PaintWatch(m_viewer->imageViewAt(0), m_viewer->bigwait().cacheKey(), &clock);
            return watch && watch->paintedMs >= 0;
        });
        Visit v;
        v.firstPictureMs = watch ? watch->paintedMs : -1;
        // Every picture loaded: no spinner left.
        spinUntil([&] {
            for (int i = 0; i < pictures; ++i) {
                if (m_viewer->spinnerAt(i))
                    return false;
            }
            return true;
        });
        Transition::finishAll();
        v.imageRequests = imageRequests() - requestsBefore;
        return v;
    }

    // The worst frame, in milliseconds, of a turn from page 0 to page 1: each frame moves the pager and
    // paints the window at once.
    double adjacentTurnWorstMs()
    {
        if (m_pictures < 2)
            return 0;
        ScrollView* pager = m_viewer->picScrollView();
        const qreal pitch = m_viewer->geometry().pitch(false);
        constexpr int kFrames = 18; // 0.3 s at 60 frames a second
        double worst = 0;
        for (int pass = 0; pass < 2; ++pass) {
            for (int f = 1; f <= kFrames; ++f) {
                const qreal t = qreal(f) / kFrames;
                const qreal eased = t * t * (3 - 2 * t);
                const qreal x = pass == 0 ? pitch * eased : pitch * (1 - eased);
                QElapsedTimer frame;
                frame.start();
                pager->setContentOffset(QPointF(x, 0));
                m_window->repaint();
                worst = std::max(worst, double(frame.nsecsElapsed()) / 1e6);
                QCoreApplication::processEvents();
            }
        }
        return worst;
    }

    // The worst frame, in milliseconds, while the bars fade out and back in after two taps: each
    // frame runs what is due (the fades step on the clock's timers) and paints the window.
    double barsFadeWorstMs()
    {
        double worst = 0;
        for (int tap = 0; tap < 2; ++tap) {
            QElapsedTimer tapped;
            tapped.start();
            m_viewer->xianshiYincangTopBottom();
            worst = std::max(worst, double(tapped.nsecsElapsed()) / 1e6);
            QElapsedTimer fade;
            fade.start();
            while (fade.elapsed() < 600) {
                QElapsedTimer frame;
                frame.start();
                QCoreApplication::processEvents();
                m_window->repaint();
                worst = std::max(worst, double(frame.nsecsElapsed()) / 1e6);
                QThread::msleep(4);
            }
        }
        return worst;
    }

    // The longest time, in milliseconds, the window's thread is busy from the save tap until its toast
    // shows, while the current 1280 x 960 picture is written to the photo album.
    double saveUiBlockMs()
    {
        QTemporaryDir album;
        PhotoAlbum::setFolderOverride(album.path());
        double worst = 0;
        QElapsedTimer tapped;
        tapped.start();
        m_viewer->savePhotoButtonClick();
        worst = double(tapped.nsecsElapsed()) / 1e6;
        QElapsedTimer waited;
        waited.start();
        while (ToastView::queuedToasts().isEmpty() && waited.elapsed() < 10000) {
            QElapsedTimer turn;
            turn.start();
            QCoreApplication::processEvents();
            worst = std::max(worst, double(turn.nsecsElapsed()) / 1e6);
            QThread::msleep(1);
        }
        if (ToastView::queuedToasts().isEmpty() || QDir(album.path()).isEmpty(QDir::Files))
            worst = -1; // nothing was saved: no figure
        PhotoAlbum::setFolderOverride(QString());
        return worst;
    }

    void leave()
    {
        QPointer<DetailedViewController> viewer = m_viewer;
        viewer->gohome();
        Transition::finishAll();
        spinUntil([&] { return viewer.isNull(); }, 5000);
    }

private:
    void serveAlbum(const QString& id, int pictures, const std::vector<QByteArray>& photos)
    {
        QJsonArray list;
        for (int i = 0; i < pictures; ++i) {
            const QString path = QStringLiteral("/photos/%1/%2.jpg").arg(id).arg(i);
            m_server.setBody(path, photos[size_t(i) % photos.size()], 200, "image/jpeg");
            list.append(QJsonObject{{"id", QString::number(i)},
                                    {"title", QStringLiteral("picture %1").arg(i)},
                                    {"content", QStringLiteral("caption %1").arg(i)},
                                    {"thumb", m_server.url(path).toString()},
                                    {"type", "pic"},
                                    {"copyright", ""}});
        }
        const QByteArray body =
            QJsonDocument(QJsonObject{{"counttotal", QString::number(pictures)}, {"picture", list}}).toJson();
        // Sent as it is: the test server compresses text answers with brotli at its slowest setting,
        // which costs it ~30 ms for the 100-picture answer on every request, a cost of the test server
        // and not of the viewer (the viewer reads the body whatever its content type).
        const QByteArray type = "application/octet-stream";
        m_server.setBody(QStringLiteral("/jiekou/album/a%1.html").arg(id), body, 200, type);
        m_server.setBody(QStringLiteral("/jiekou/albums/a%1.html").arg(id), body, 200, type);
    }

    int m_pictures;
    TempCaches m_caches;
    TestContentServer m_server;
    std::unique_ptr<Window> m_window;
    QPointer<PortraitViewController> m_home;
    QPointer<NavigationControllerPro> m_nav;
    QPointer<DetailedViewController> m_viewer;
};

// One album size in this process: prints "first second requests peak turn".
int runAlbum(int pictures)
{
    Bench bench(pictures);
    // Fonts, styles and the loader's threads warm up on an album of its own.
    bench.visit(QStringLiteral("warm"), 1);
    // So are the bars' fades and a save, whose first use builds effects, the wait view and a worker.
    bench.barsFadeWorstMs();
    bench.saveUiBlockMs();
    bench.leave();
    const Visit first = bench.visit(QStringLiteral("bench"), pictures);
    const double peak = peakResidentMb();
    const double turn = bench.adjacentTurnWorstMs();
    const double fade = bench.barsFadeWorstMs();
    const double save = bench.saveUiBlockMs();
    bench.leave();
    const Visit second = bench.visit(QStringLiteral("bench"), pictures);
    bench.leave();
    std::printf("%.3f %.3f %d %.3f %.3f %.3f %.3f\n", first.firstPictureMs, second.firstPictureMs,
                second.imageRequests, peak, turn, fade, save);
    return 0;
}

struct Figures
{
    double first = 0, second = 0, peak = 0, turn = 0, fade = 0, save = 0;
    int requests = 0;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

Figures measure(const QString& program, int pictures)
{
    std::vector<double> first, second, peak, turn, fade, save;
    int requests = 0;
    for (int run = 0; run < kRuns; ++run) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(program, {QStringLiteral("--album"), QString::number(pictures)});
        child.waitForFinished(300000);
        const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
        if (parts.size() != 7) {
            std::fprintf(stderr, "album of %d: the run gave no figures\n", pictures);
            continue;
        }
        first.push_back(parts[0].toDouble());
        second.push_back(parts[1].toDouble());
        requests = std::max(requests, parts[2].toInt());
        peak.push_back(parts[3].toDouble());
        turn.push_back(parts[4].toDouble());
        fade.push_back(parts[5].toDouble());
        save.push_back(parts[6].toDouble());
    }
    if (first.empty())
        return {};
    return {median(first),
            median(second),
            median(peak),
            *std::max_element(turn.begin(), turn.end()),
            *std::max_element(fade.begin(), fade.end()),
            *std::max_element(save.begin(), save.end()),
            requests};
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (const qsizetype at = args.indexOf(QStringLiteral("--album")); at >= 0 && at + 1 < args.size())
        return runAlbum(args.at(at + 1).toInt());

    const QString program = QCoreApplication::applicationFilePath();
    std::printf("Album viewer, 375 x 667 points (750 x 1334 pixels), 1280 x 960 JPEGs on loopback, "
                "median of %d processes per album\n",
                kRuns);
    std::printf("%8s %14s %14s %10s %12s %12s %12s %12s\n", "pictures", "first-pic ms", "second-pic ms",
                "requests", "peak MB", "turn ms", "fade ms", "save ms");
    Figures one, hundred, tenThousand;
    double worstTurn = 0;
    double worstSave = 0;
    int secondRequests = 0;
    double worstSecondRatio = 0;
    for (int pictures : {1, 10, 100, 10000}) {
        const Figures f = measure(program, pictures);
        std::printf("%8d %14.1f %14.1f %10d %12.1f %12.2f %12.2f %12.2f\n", pictures, f.first, f.second,
                    f.requests, f.peak, f.turn, f.fade, f.save);
        std::fflush(stdout);
        if (pictures == 1)
            one = f;
        if (pictures == 100)
            hundred = f;
        if (pictures == 10000)
            tenThousand = f;
        worstTurn = std::max(worstTurn, f.turn);
        worstSave = std::max(worstSave, f.save);
        secondRequests += f.requests;
        if (f.first > 0)
            worstSecondRatio = std::max(worstSecondRatio, f.second / f.first);
    }
    std::printf("first-picture-ratio-100-to-1: %.2f\n", one.first > 0 ? hundred.first / one.first : 0.0);
    std::printf("mb-per-picture: %.2f\n", (hundred.peak - one.peak) / 99.0);
    // A very long album builds only the pages near the current one: it opens about as fast as a
    // hundred pictures do and holds little more memory than one picture does.
    std::printf("open-10000-ratio: %.2f\n", hundred.first > 0 ? tenThousand.first / hundred.first : 0.0);
    std::printf("mb-10000: %.1f\n", tenThousand.peak - one.peak);
    std::printf("adjacent-turn-worst-ms: %.2f\n", worstTurn);
    std::printf("second-visit-image-requests: %d\n", secondRequests);
    std::printf("second-visit-ratio: %.2f\n", worstSecondRatio);
    std::printf("bars-fade-worst-frame-ms: %.2f\n", hundred.fade);
    std::printf("save-ui-block-ms: %.2f\n", worstSave);
    return 0;
}
