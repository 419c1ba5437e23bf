// Favourites benchmark, offscreen at the device size.
//
// List first frame: the favourites list pushed (without animation) onto a navigation stack on a
// window, from its creation to its first frame painted: the store read, the table and its rows, the
// paint. A list of 1,000 favourites is compared with a list of 1; the pictures' addresses point at a
// loopback server that holds every request, so each frame is the list before any picture arrives, as
// a user sees it first. Both sizes run alternately, several times each, and the medians are compared.
#include "data/Database.h"
#include "data/DatabaseCopier.h"
#include "more/ShouCangListViewController.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/Storage.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/ImageLoader.h"
#include "platform/view/TableView.h"
#include "platform/view/Window.h"
#include "ui/NavigationControllerPro.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QVariantMap>

#include <algorithm>
#include <cstdio>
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

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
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
    return 0;
}
