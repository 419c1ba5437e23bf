// Measures the memory of the album viewer on an album of 100 web pages served on loopback, offscreen:
// the viewer is turned through every page, each page given time to load and a second on screen, and after
// each turn the resident memory of this process and of every web-engine process it started is summed from
// /proc. Prints the peak of that sum and the most web-engine processes seen at once. The engine's renderer
// processes are limited as the app limits them at start-up.
#include "data/UserDefaultsKeys.h"
#include "platform/core/DeviceProfile.h"
#include "platform/view/ScrollView.h"
#include "platform/view/Transition.h"
#include "platform/view/Window.h"
#include "platform/web/WebProfile.h"
#include "platform/web/WebView.h"
#include "settings/BuildSettings.h"
#include "ui/NavigationControllerPro.h"
#include "ui/PortraitViewController.h"
#include "viewer/DetailedViewController.h"

#include "BenchMemory.h"
#include "TempCaches.h"
#include "TestContentServer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr int kPages = 100;
// The limit the app sets at start-up.
constexpr int kRendererProcesses = 2;
// How long each page stays on screen once loaded, as a reader would look at it: pages released
// meanwhile give their memory back, or not.
constexpr int kDwellMs = 1000;

void spinUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

struct Memory
{
    double totalMb = 0;
    int children = 0;
};

double residentMb(qint64 pid)
{
    return statusFieldMb(QStringLiteral("/proc/%1/status").arg(pid), "VmRSS");
}

// This process and all processes descended from it.
Memory processTreeMemory()
{
    QHash<qint64, qint64> parentOf;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // The command name may hold spaces: the fields after it start past its closing bracket.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            parentOf.insert(pid, fields.at(1).toLongLong());
    }
    const qint64 self = QCoreApplication::applicationPid();
    Memory memory;
    memory.totalMb = residentMb(self);
    for (auto it = parentOf.constBegin(); it != parentOf.constEnd(); ++it) {
        qint64 up = it.value();
        for (int depth = 0; depth < 16 && up > 1 && up != self; ++depth)
            up = parentOf.value(up, 0);
        if (up == self && it.key() != self) {
            memory.totalMb += residentMb(it.key());
            ++memory.children;
        }
    }
    return memory;
}

QByteArray webPage(int i)
{
    // A page of some text and a script-drawn canvas, as an album's web page might be.
    QByteArray html = "<!doctype html><html><head><meta charset=utf-8><title>page " + QByteArray::number(i) +
                      "</title></head><body style='background:#223;color:#eee;font:16px sans-serif'>";
    for (int p = 0; p < 20; ++p)
        html += "<p>Paragraph " + QByteArray::number(p) + " of web page " + QByteArray::number(i) +
                ": text to lay out and draw.</p>";
    html += "<canvas id=c width=600 height=400></canvas><script>"
            "const g=document.getElementById('c').getContext('2d');"
            "for(let k=0;k<200;++k){g.fillStyle='hsl('+(k*7)%360+',60%,50%)';"
            "g.fillRect((k*37)%600,(k*53)%400,40,40);}</script></body></html>";
    return html;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // As start-up does: the renderer limit, unless the engine's flags were set by hand.
    if (!qEnvironmentVariableIsSet(WebProfile::flagsVariable()))
        qputenv(WebProfile::flagsVariable(), WebProfile::rendererLimitFlag(kRendererProcesses));
    QApplication app(argc, argv);
    TempCaches caches;
    TestContentServer server;
    DeviceProfile::setCurrent(*DeviceProfile::parse(QStringLiteral("375x667@750x1334")));
    UserDefaultsKeys::writeLaunchDefaults();
    BuildSettings::setServerUrl(server.baseUrl().toString(QUrl::StripTrailingSlash));

    QJsonArray list;
    for (int i = 0; i < kPages; ++i) {
        const QString path = QStringLiteral("/web/%1.html").arg(i);
        server.setBody(path, webPage(i), 200, "text/html");
        list.append(QJsonObject{{"id", QString::number(i)},
                                {"title", QStringLiteral("page %1").arg(i)},
                                {"content", QStringLiteral("caption %1").arg(i)},
                                {"thumb", ""},
                                {"type", "web"},
                                {"weburl", server.url(path).toString()},
                                {"copyright", ""}});
    }
    const QByteArray body =
        QJsonDocument(QJsonObject{{"counttotal", QString::number(kPages)}, {"picture", list}}).toJson();
    server.setBody(QStringLiteral("/jiekou/album/aweb.html"), body, 200, "application/octet-stream");
    server.setBody(QStringLiteral("/jiekou/albums/aweb.html"), body, 200, "application/octet-stream");

    Window window(DeviceProfile::current().bounds());
    auto* home = new PortraitViewController;
    auto* nav = new NavigationControllerPro(home);
    window.setRootViewController(nav);
    window.makeKeyAndVisible();
    QPointer<DetailedViewController> viewer =
        new DetailedViewController(QStringLiteral("web"), QString(), QString(), nullptr);
    nav->pushViewControllerAnimated(viewer, false);
    spinUntil([&] { return viewer && viewer->picListArray().size() == kPages; }, 30000);
    if (!viewer || viewer->picListArray().size() != kPages) {
        std::fprintf(stderr, "the album did not open\n");
        return 1;
    }

    Memory peak;
    int mostChildren = 0;
    ScrollView* pager = viewer->picScrollView();
    const qreal pitch = viewer->geometry().pitch(false);
    for (int i = 0; i < kPages; ++i) {
        // Turned and settled as a fling does. A page built at the turn before has started its load
        // already; one built now starts it shortly.
        const bool builtBefore = viewer->webPageAt(i) != nullptr;
        pager->setContentOffset(QPointF(i * pitch, 0));
        viewer->scrollViewDidEndDecelerating(pager);
        bool seenLoading = false;
        spinUntil(
            [&] {
                WebView* page = viewer->webPageAt(i);
                seenLoading = seenLoading || (page && page->isLoading());
                return page && (builtBefore || seenLoading) && !page->isLoading();
            },
            5000);
        spinUntil([] { return false; }, kDwellMs);
        const Memory now = processTreeMemory();
        peak.totalMb = std::max(peak.totalMb, now.totalMb);
        mostChildren = std::max(mostChildren, now.children);
    }
    std::printf("Album viewer over %d web pages, 375 x 667 points, offscreen, renderer limit %d\n", kPages,
                kRendererProcesses);
    std::printf("web-album-100-total-mb: %.1f\n", peak.totalMb);
    std::printf("web-engine-processes-most: %d\n", mostChildren);
    viewer->gohome();
    Transition::finishAll();
    spinUntil([&] { return viewer.isNull(); }, 5000);
    return 0;
}
