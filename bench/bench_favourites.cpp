// Favourites benchmark, offscreen at the device size.
//
// List first frame: the favourites list pushed (without animation) onto a navigation stack on a
// window, from its creation to its first frame painted: the store read, the table and its rows, the
// paint. A list of 1,000 favourites is compared with a list of 1; the pictures' addresses point at a
// loopback server that holds every request, so each frame is the list before any picture arrives, as
// a user sees it first. Both sizes run alternately, several times each, and the medians are compared.
//
// Viewer: in a process of its own (this program started again with --viewer), 1,000 favourites whose
// pictures are 1280 x 960 JPEGs served on loopback; the list is shown and its first rows' pictures
// arrive, then row 500 opens the favourites viewer, which pages forward through 50 pictures, each
// turn drawn frame by frame and settled, and each new current picture waited for. Printed: the most
// pages built at once after any settle, the peak resident memory above the list's alone over the
// three pages a viewer keeps, and the worst frame of a turn (the settle that builds and releases
// pages included).
#include "data/Database.h"
#include "data/DatabaseCopier.h"
#include "more/ShouCangListViewController.h"
#include "platform/view/ImageView.h"
#include "platform/view/ScrollView.h"
#include "platform/view/Transition.h"
#include "viewer/DetailedViewControllerS.h"
#include "viewer/PicturePage.h"

#include "BenchMemory.h"
#include "BenchPhotos.h"
#include "TestContentServer.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/Storage.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/ImageLoader.h"
#include "platform/view/TableView.h"
#include "platform/view/Window.h"
#include "ui/NavigationControllerPro.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QVariantMap>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kRuns = 9;

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A caches folder whose main store holds `count` favourites.
class FavouritesHome
{
public:
    FavouritesHome(int count, quint16 port) : m_caches(m_dir.filePath(QStringLiteral("Caches")))
    {
        Storage::setCachesFolderOverride(m_caches);
        DatabaseCopier::copyIfMissing(QStringLiteral("tavo12"), QStringLiteral("rdb"),
                                      QStringLiteral("tavo12.rdb"));
        use();
        for (int i = 0; i < count; ++i) {
            Database::sharedDatabase()->insertintoShoucangWithValues(
                {{QStringLiteral("id"), QString::number(100000 + i)},
                 {QStringLiteral("albumid"), QString::number(i / 20)},
                 {QStringLiteral("title"), QStringLiteral("收藏的图片 %1").arg(i)},
                 {QStringLiteral("content"), QStringLiteral("<p>一张收藏的照片，第 %1 张。</p>").arg(i)},
                 {QStringLiteral("thumb"),
                  QStringLiteral("http://127.0.0.1:%1/photo/%2.jpg").arg(port).arg(i)},
                 {QStringLiteral("type"), QStringLiteral("pic")}});
        }
    }
    // Makes this folder the caches folder, its store open before any timing starts.
    void use()
    {
        Storage::setCachesFolderOverride(m_caches);
        UserDefaults::setStorePath(m_dir.filePath(QStringLiteral("defaults.defaults")));
        Database::resetSharedDatabase();
        Database::sharedDatabase();
    }

private:
    QTemporaryDir m_dir;
    QString m_caches;
};

// Milliseconds from the list's creation to its first frame; `rows` gets the rows it showed.
double firstFrameMs(int& rows)
{
    Window window(DeviceProfile::current().bounds());
    window.setBackgroundColor(Qt::white);
    auto* stack = new NavigationControllerPro(new ViewController);
    window.setRootViewController(stack);
    window.makeKeyAndVisible();
    QApplication::processEvents();

    QElapsedTimer timer;
    timer.start();
    auto* list = new ShouCangListViewController;
    stack->pushViewControllerAnimated(list, false);
    const QPixmap frame = window.grab();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    rows = list->tujiLIstTable ? list->tujiLIstTable->numberOfRowsInSection(0) : 0;
    Q_UNUSED(frame)
    return ms;
}

constexpr int kFavourites = 1000;
constexpr int kOpenAt = 500;
constexpr int kTurns = 50;
constexpr int kDistinctPhotos = 6;

bool spinUntil(const std::function<bool()>& done, int timeoutMs = 60000)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// The viewer run, in its own process; prints one line of figures for the parent to read.
int viewerRun()
{
    TestContentServer server;
    std::vector<QByteArray> photos;
    for (int i = 0; i < kDistinctPhotos; ++i)
        photos.push_back(photoJpeg(i + 1));
    for (int i = 0; i < kFavourites; ++i)
        server.setBody(QStringLiteral("/photo/%1.jpg").arg(i), photos[size_t(i % kDistinctPhotos)], 200,
                       "image/jpeg");
    FavouritesHome home(kFavourites, server.port());
    home.use();

    Window window(DeviceProfile::current().bounds());
    auto* stack = new NavigationControllerPro(new ViewController);
    window.setRootViewController(stack);
    window.makeKeyAndVisible();
    auto* list = new ShouCangListViewController;
    stack->pushViewControllerAnimated(list, false);
    window.repaint();
    // The list as a user sees it, its first rows' pictures there.
    spinUntil([&] { return server.requestedPaths().size() >= 2; }, 10000);
    for (int i = 0; i < 30; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    window.repaint();
    const double listPeak = peakResidentMb();

    list->tujiLIstTable->tapRowAtIndexPath({0, kOpenAt});
    auto* viewer = qobject_cast<DetailedViewControllerS*>(stack->topViewController());
    if (!viewer)
        return 1;
    Transition::finishAll();
    const auto currentLoaded = [viewer] {
        PicturePage* page = viewer->pageAt(viewer->currentIndex());
        return page && page->isLoaded();
    };
    spinUntil(currentLoaded);
    const double openedPeak = peakResidentMb();

    ScrollView* pager = viewer->picScrollView();
    const qreal pitch = viewer->geometry().pitch(false);
    constexpr int kFrames = 18; // 0.3 s at 60 frames a second
    int builtMax = int(viewer->builtPages().size());
    double worst = 0;
    double worstSettle = 0;
    for (int turn = 0; turn < kTurns; ++turn) {
        const qreal from = pager->contentOffset().x();
        for (int f = 1; f <= kFrames; ++f) {
            const qreal t = qreal(f) / kFrames;
            const qreal eased = t * t * (3 - 2 * t);
            QElapsedTimer frame;
            frame.start();
            pager->setContentOffset(QPointF(from + pitch * eased, 0));
            if (f == kFrames)
                viewer->scrollViewDidEndDecelerating(pager);
            window.repaint();
            const double ms = double(frame.nsecsElapsed()) / 1e6;
            worst = std::max(worst, ms);
            if (f == kFrames)
                worstSettle = std::max(worstSettle, ms);
            QCoreApplication::processEvents();
        }
        builtMax = std::max(builtMax, int(viewer->builtPages().size()));
        spinUntil(currentLoaded);
    }
    // Every neighbour's picture there too, for the peak.
    spinUntil([viewer] {
        for (int index : viewer->builtPages()) {
            if (!viewer->pageAt(index)->isLoaded())
                return false;
        }
        return true;
    });
    const double peak = peakResidentMb();
    std::printf("viewer %d %.2f %.2f %.2f %d %.2f %.2f\n", builtMax, listPeak, peak, worst,
                viewer->currentIndex(), openedPeak, worstSettle);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (app.arguments().contains(QStringLiteral("--viewer")))
        return viewerRun();
    QTcpServer holding; // accepts and never answers
    holding.listen(QHostAddress::LocalHost);

    FavouritesHome one(1, holding.serverPort());
    FavouritesHome thousand(1000, holding.serverPort());
    std::vector<double> oneMs;
    std::vector<double> thousandMs;
    int oneRows = 0;
    int thousandRows = 0;
    // One run of each first, untimed: the first window, fonts and packaged images cost once.
    for (int run = -1; run < kRuns; ++run) {
        one.use();
        const double a = firstFrameMs(oneRows);
        thousand.use();
        const double b = firstFrameMs(thousandRows);
        ImageLoader::shared().clearMemory();
        if (run >= 0) {
            oneMs.push_back(a);
            thousandMs.push_back(b);
        }
    }
    const double small = median(oneMs);
    const double large = median(thousandMs);
    std::printf("list first frame: %d row(s) %.2f ms, %d rows %.2f ms (medians of %d runs)\n", oneRows, small,
                thousandRows, large, kRuns);
    std::printf("favourites-list-first-frame-ratio: %.2f\n", small > 0 ? large / small : -1.0);
    Database::resetSharedDatabase();

    // The viewer in a fresh process: the runs above count in nobody's memory there.
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--viewer")});
    child.waitForFinished(300000);
    const QStringList figures = QString::fromUtf8(child.readAllStandardOutput()).trimmed().split(u' ');
    if (figures.size() != 8 || figures.first() != u"viewer") {
        std::printf("favourites viewer run failed\n");
        return 1;
    }
    const double listPeak = figures.at(2).toDouble();
    const double peak = figures.at(3).toDouble();
    std::printf(
        "viewer: list alone %.1f MB, viewer opened %.1f MB, after %d turns from %d %.1f MB, ended on %s\n",
        listPeak, figures.at(6).toDouble(), kTurns, kOpenAt, peak, qPrintable(figures.at(5)));
    std::printf("viewer: worst settling frame (a page built and one released) %.2f ms\n",
                figures.at(7).toDouble());
    std::printf("favourites-built-pages-max: %d\n", figures.at(1).toInt());
    std::printf("favourites-mb-per-visible-page: %.2f\n", (peak - listPeak) / 3.0);
    std::printf("favourites-turn-worst-ms: %.2f\n", figures.at(4).toDouble());
    return 0;
}
