// Measures what the image cache's size costs the settings screen with a large disk cache (20,000 files
// in 256 folders): its first frame against the About screen's in the same run (the walk must not delay
// the screen), and the longest stretch the UI thread is busy from the push until the measured size
// shows in the cache row. For contrast it also prints how long the same walk takes when run in place.
#include "more/AboutViewController.h"
#include "more/SettingViewController.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/Storage.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/ImageLoader.h"
#include "platform/view/Label.h"
#include "platform/view/NavigationController.h"
#include "platform/view/TableView.h"
#include "platform/view/TableViewCell.h"
#include "platform/view/Window.h"
#include "ui/NavigationControllerPro.h"
#include "ui/PortraitViewController.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kFiles = 20000;
constexpr int kFolders = 256;
constexpr int kRuns = 15;

void fillCache()
{
    const QString root = ImageLoader::diskCachePath();
    const QByteArray bytes(2048, 'x');
    for (int i = 0; i < kFiles; ++i) {
        const QString folder = root + QStringLiteral("/%1").arg(i % kFolders, 2, 16, QLatin1Char('0'));
        if (i < kFolders)
            QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/%1").arg(i, 40, 16, QLatin1Char('0')));
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

// Runs the event loop until `screen`'s view has been painted once; answers the milliseconds from
// `timer`'s start.
class FirstPaint : public QObject
{
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !painted) {
            painted = true;
            loop.quit();
        }
        return false;
    }
    bool painted = false;
    QEventLoop loop;
};

double pushUntilPainted(NavigationController* nav, ViewController* screen)
{
    QElapsedTimer timer;
    timer.start();
    FirstPaint first;
    nav->pushViewControllerAnimated(screen, false);
    screen->view()->installEventFilter(&first);
    QTimer::singleShot(5000, &first.loop, &QEventLoop::quit);
    if (!first.painted)
        first.loop.exec();
    const double ms = timer.nsecsElapsed() / 1e6;
    screen->view()->removeEventFilter(&first);
    return first.painted ? ms : -1;
}

void popAndSettle(NavigationController* nav)
{
    nav->popToRootViewControllerAnimated(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// The longest gap between the ticks of a 1 ms timer, from the push until the cache row shows the
// measured size.
double longestBlockUntilMeasured(NavigationController* nav)
{
    QElapsedTimer timer;
    double last = 0;
    double longest = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const double now = timer.nsecsElapsed() / 1e6;
        longest = std::max(longest, now - last);
        last = now;
    });
    tick.start();
    timer.start();
    auto* settings = new SettingViewController;
    nav->pushViewControllerAnimated(settings, false);
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        TableViewCell* cell =
            settings->settingTable ? settings->settingTable->cellForRowAtIndexPath({1, 0}) : nullptr;
        if (cell && cell->detailTextLabel()->text() != QStringLiteral("0.00M"))
            loop.quit();
    });
    poll.start(5);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    const double now = timer.nsecsElapsed() / 1e6;
    longest = std::max(longest, now - last);
    tick.stop();
    popAndSettle(nav);
    return longest;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir home;
    Storage::setCachesFolderOverride(home.filePath(QStringLiteral("Library/Caches")));
    UserDefaults::setStorePath(home.filePath(QStringLiteral("Preferences/defaults.defaults")));
    fillCache();

    QElapsedTimer walk;
    walk.start();
    const qint64 bytes = ImageLoader::diskCacheSize();
    const double walkMs = walk.nsecsElapsed() / 1e6;

    Window window(DeviceProfile::current().bounds());
    auto* nav = new NavigationControllerPro(new PortraitViewController);
    window.setRootViewController(nav);
    window.makeKeyAndVisible();
    QCoreApplication::processEvents();

    std::vector<double> settingsMs;
    std::vector<double> aboutMs;
    for (int run = 0; run < kRuns; ++run) {
        settingsMs.push_back(pushUntilPainted(nav, new SettingViewController));
        popAndSettle(nav);
        aboutMs.push_back(pushUntilPainted(nav, new AboutViewController));
        popAndSettle(nav);
    }
    // The same screen over an empty cache: what the screen costs by itself, without any walk.
    QTemporaryDir emptyHome;
    Storage::setCachesFolderOverride(emptyHome.filePath(QStringLiteral("Library/Caches")));
    std::vector<double> emptyMs;
    for (int run = 0; run < kRuns; ++run) {
        emptyMs.push_back(pushUntilPainted(nav, new SettingViewController));
        popAndSettle(nav);
    }
    Storage::setCachesFolderOverride(home.filePath(QStringLiteral("Library/Caches")));

    std::vector<double> blocks;
    for (int run = 0; run < 5; ++run)
        blocks.push_back(longestBlockUntilMeasured(nav));

    const double settings = median(settingsMs);
    const double about = median(aboutMs);
    std::printf("disk cache: %d files in %d folders, %lld bytes; a walk in place takes %.1f ms\n", kFiles,
                kFolders, qlonglong(bytes), walkMs);
    std::printf("first frame: settings %.2f ms, About %.2f ms (medians of %d runs)\n", settings, about,
                kRuns);
    std::printf("settings-first-frame-ratio: %.2f\n", about > 0 ? settings / about : -1.0);
    const double empty = median(emptyMs);
    std::printf("settings first frame over an empty cache: %.2f ms (full cache against empty: %.2f)\n", empty,
                empty > 0 ? settings / empty : -1.0);
    std::printf("settings-ui-block-ms: %.2f (median of %zu runs, worst %.2f)\n", median(blocks),
                blocks.size(), *std::max_element(blocks.begin(), blocks.end()));
    return 0;
}
