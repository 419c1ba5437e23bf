// Home list benchmark, offscreen at the device size.
//
// Cold start: a fresh process that builds the home list in a navigation stack on a window (no splash,
// no advertisement) until its first row is painted from the cached first page, while the content
// server holds every answer so only the cache can paint. It is compared with a fresh process that
// shows a bare Qt Widgets window until its first paint; both are timed from the start of the process
// to the first paint, alternately, several times, and the medians are compared. The home list's
// process also reports whether the web engine started on the way (it must not).
//
// Scrolling: the home list served three pages of 15 albums with thumbnails by a local server, flung
// down page after page as a finger would; each frame is the events that arrived since the last one
// (answers, decoded thumbnails), the scroll step and the paint of the window.
#include "data/Database.h"
#include "data/DatabaseCopier.h"
#include "home/MainViewController.h"
#include "home/TujiCell.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/Storage.h"
#include "platform/core/UserDefaults.h"
#include "platform/view/TableView.h"
#include "platform/view/Window.h"
#include "settings/BuildSettings.h"
#include "ui/NavigationControllerPro.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QWebEngineProfile>

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

namespace {

constexpr int kAlbumsPerPage = 15;
constexpr int kPages = 3;
constexpr int kColdRuns = 7;

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

QByteArray thumbnailJpeg()
{
    QImage image(640, 440, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, image.width(), image.height());
    g.setColorAt(0, QColor(90, 140, 200));
    g.setColorAt(1, QColor(230, 180, 90));
    p.fillRect(image.rect(), g);
    p.setPen(Qt::white);
    for (int i = 0; i < 40; ++i)
        p.drawEllipse(QPoint(i * 17 % 640, i * 29 % 440), 30 + i, 20 + i);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

QJsonObject album(int index, const QString& base)
{
    return QJsonObject{{QStringLiteral("id"), QString::number(1000 + index)},
                       {QStringLiteral("title"), QStringLiteral("相册 %1 · 风景").arg(index)},
                       {QStringLiteral("url"), base + QStringLiteral("/thumb/%1.jpg").arg(index)},
                       {QStringLiteral("adshow"), QStringLiteral("0")}};
}

// A loopback HTTP server on its own thread. With `serve` it answers the list pages (three pages of
// albums) and the thumbnails; every other request, and every request without `serve`, is held
// unanswered for good.
class BenchServer : public QObject
{
public:
    explicit BenchServer(bool serve) : m_serve(serve), m_jpeg(thumbnailJpeg()) {}

    void start()
    {
        m_server = new QTcpServer(this);
        m_server->listen(QHostAddress::LocalHost);
        QObject::connect(m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server->nextPendingConnection()) {
                socket->setParent(this);
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onRead(socket); });
            }
        });
    }
    quint16 port() const { return m_server->serverPort(); }

private:
    void onRead(QTcpSocket* socket)
    {
        QByteArray& pending = m_pending[socket];
        pending += socket->readAll();
        for (qsizetype end = pending.indexOf("\r\n\r\n"); end >= 0; end = pending.indexOf("\r\n\r\n")) {
            const QByteArray head = pending.left(end);
            pending.remove(0, end + 4);
            const QList<QByteArray> words = head.left(head.indexOf("\r\n")).split(' ');
            answer(socket, words.size() > 1 ? words.at(1) : QByteArray());
        }
    }

    void answer(QTcpSocket* socket, const QByteArray& path)
    {
        if (!m_serve)
            return;
        QByteArray body;
        QByteArray type = "text/html; charset=utf-8";
        if (path.startsWith("/thumb/")) {
            body = m_jpeg;
            type = "image/jpeg";
        } else if (path.startsWith("/jiekou/mains/p") || path.startsWith("/jiekou/main/p")) {
            const int page = path.mid(path.lastIndexOf('p') + 1).split('.').value(0).toInt();
            if (page < 1 || page > kPages)
                return;
            const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port());
            QJsonArray albums;
            for (int i = 0; i < kAlbumsPerPage; ++i)
                albums.append(album((page - 1) * kAlbumsPerPage + i, base));
            body = QJsonDocument(QJsonObject{{QStringLiteral("total"), kAlbumsPerPage * kPages},
                                             {QStringLiteral("page"), page},
                                             {QStringLiteral("album"), albums}})
                       .toJson(QJsonDocument::Compact);
        } else {
            return; // held
        }
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: " + type +
                      "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    }

    bool m_serve;
    QByteArray m_jpeg;
    QTcpServer* m_server = nullptr;
    QHash<QTcpSocket*, QByteArray> m_pending;
};

// Runs a BenchServer on a thread of its own for as long as it lives.
class ServerThread
{
public:
    explicit ServerThread(bool serve) : m_server(new BenchServer(serve))
    {
        m_server->moveToThread(&m_thread);
        QObject::connect(&m_thread, &QThread::finished, m_server, &QObject::deleteLater);
        m_thread.start();
        QMetaObject::invokeMethod(
            m_server, [this] { m_server->start(); }, Qt::BlockingQueuedConnection);
    }
    ~ServerThread()
    {
        m_thread.quit();
        m_thread.wait();
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server->port()); }

private:
    QThread m_thread;
    BenchServer* m_server;
};

// A temporary home for the caches folder and the user defaults.
void useFolder(const QString& folder)
{
    Storage::setCachesFolderOverride(folder + QStringLiteral("/Library/Caches"));
    UserDefaults::setStorePath(folder + QStringLiteral("/Preferences/defaults.defaults"));
}

QWidget* buildHome(std::unique_ptr<Window>& window, MainViewController*& home)
{
    window = std::make_unique<Window>(DeviceProfile::current().bounds());
    window->setBackgroundColor(Qt::white);
    home = new MainViewController;
    window->setRootViewController(new NavigationControllerPro(home));
    window->makeKeyAndVisible();
    return window.get();
}

// Ends the process at the first paint of a widget for which `counts` answers true, after printing
// "painted" (and anything `report` adds).
class FirstPaint : public QObject
{
public:
    FirstPaint(std::function<bool(QObject*)> counts, std::function<void()> report)
        : m_counts(std::move(counts)), m_report(std::move(report))
    {
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_done && m_counts(watched)) {
            m_done = true;
            if (m_report)
                m_report();
            std::printf("painted\n");
            std::fflush(stdout);
            std::_Exit(0); // the time to tear down is not part of the start
        }
        return false;
    }

private:
    std::function<bool(QObject*)> m_counts;
    std::function<void()> m_report;
    bool m_done = false;
};

int childBare(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(DeviceProfile::current().bounds().size());
    FirstPaint first([&](QObject* o) { return o == &window; }, {});
    window.installEventFilter(&first);
    window.show();
    return app.exec();
}

int childHome(int argc, char** argv, const QString& folder, const QString& server)
{
    QApplication app(argc, argv);
    useFolder(folder);
    BuildSettings::setServerUrl(server);
    FirstPaint first(
        [](QObject* o) {
            for (; o; o = o->parent()) {
                if (qobject_cast<TujiCell*>(o))
                    return true;
            }
            return false;
        },
        [&app] {
            // The shared web profile is a child of the application once anything asked for it.
            std::printf("web-profiles: %lld\n", qlonglong(app.findChildren<QWebEngineProfile*>().size()));
        });
    app.installEventFilter(&first);
    std::unique_ptr<Window> window;
    MainViewController* home = nullptr;
    buildHome(window, home);
    return app.exec();
}

// Runs this program in `mode`; answers the time from the start of the process to its "painted" line in
// milliseconds, or a negative number when it never came.
double timeChild(const QStringList& arguments, QString* output)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    child.start(QCoreApplication::applicationFilePath(), arguments);
    QByteArray text;
    double ms = -1;
    while (child.waitForReadyRead(20000)) {
        text += child.readAllStandardOutput();
        if (text.contains("painted\n")) {
            ms = double(timer.nsecsElapsed()) / 1e6;
            break;
        }
    }
    child.waitForFinished(20000);
    text += child.readAllStandardOutput();
    if (output)
        *output = QString::fromUtf8(text);
    return ms;
}

void benchColdStart()
{
    QTemporaryDir folder;
    useFolder(folder.path());
    ServerThread server(false);
    BuildSettings::setServerUrl(server.base());
    // The cached first page, as the last run left it.
    DatabaseCopier::copyIfMissing(QStringLiteral("tavo12"), QStringLiteral("rdb"),
                                  QStringLiteral("tavo12.rdb"));
    QList<QJsonObject> albums;
    for (int i = 0; i < kAlbumsPerPage; ++i)
        albums.append(album(i, server.base()));
    Database::sharedDatabase()->replacePicListWithValues(QStringLiteral("piclist"), albums);
    Database::resetSharedDatabase();

    std::vector<double> bare;
    std::vector<double> home;
    QString homeOutput;
    // One of each first, not counted: the file caches of the system are warm for both after it.
    timeChild({QStringLiteral("--bare")}, nullptr);
    timeChild({QStringLiteral("--home"), folder.path(), server.base()}, nullptr);
    for (int i = 0; i < kColdRuns; ++i) {
        bare.push_back(timeChild({QStringLiteral("--bare")}, nullptr));
        home.push_back(timeChild({QStringLiteral("--home"), folder.path(), server.base()}, &homeOutput));
    }
    const double bareMs = median(bare);
    const double homeMs = median(home);
    const bool painted = *std::min_element(home.begin(), home.end()) >= 0;
    std::printf("cold-start: bare window %.1f ms, home list %.1f ms (medians of %d runs)%s\n", bareMs, homeMs,
                kColdRuns, painted ? "" : ", the home list never painted a row");
    for (const QString& line : homeOutput.split(u'\n')) {
        if (line.startsWith(QStringLiteral("web-profiles:")))
            std::printf("cold-start-%s\n", qPrintable(line));
    }
    std::printf("cold-start-ratio: %.2f\n", painted && bareMs > 0 ? homeMs / bareMs : -1.0);
    std::fflush(stdout);
}

void benchScroll()
{
    QTemporaryDir folder;
    useFolder(folder.path());
    Database::resetSharedDatabase();
    ServerThread server(true);
    BuildSettings::setServerUrl(server.base());
    DatabaseCopier::copyIfMissing(QStringLiteral("tavo12"), QStringLiteral("rdb"),
                                  QStringLiteral("tavo12.rdb"));

    std::unique_ptr<Window> window;
    MainViewController* home = nullptr;
    buildHome(window, home);
    TableView* table = home->tujiLIstTable();
    QImage frame(window->size(), QImage::Format_RGB32);
    auto paint = [&] {
        QPainter painter(&frame);
        window->render(&painter);
    };

    // Page 1 and its first thumbnails, before the finger moves.
    QElapsedTimer wait;
    wait.start();
    while ((home->tujiListArray().size() < kAlbumsPerPage || home->requesting()) && wait.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    paint();

    std::vector<double> frames;
    QElapsedTimer timer;
    // Per frame: the events, the move and the paint, in milliseconds (printed for slow frames).
    std::vector<std::array<double, 3>> parts;
    auto step = [&](const std::function<void()>& move) {
        timer.start();
        QCoreApplication::processEvents();
        const double events = double(timer.nsecsElapsed()) / 1e6;
        move();
        const double moved = double(timer.nsecsElapsed()) / 1e6;
        paint();
        frames.push_back(double(timer.nsecsElapsed()) / 1e6);
        parts.push_back({events, moved - events, frames.back() - moved});
    };
    const qreal rowHeight = qreal(home->hanggao());
    const qreal end = qreal(kAlbumsPerPage * kPages) * rowHeight - View::frame(table).height();
    int flings = 0;
    while (table->contentOffset().y() < end - 1 && flings < 200) {
        ++flings;
        table->beginDrag();
        for (int i = 0; i < 12; ++i)
            step([&] { table->dragBy(QPointF(0, -37)); });
        table->endDrag(QPointF(0, -1500));
        while (table->isDecelerating())
            step([&] { table->finishScrolling(); });
        // The finger rests between flings: frames with nothing moving, while pages arrive.
        for (int i = 0; i < 6; ++i)
            step([] {});
    }
    std::printf(
        "list-scroll: %lld albums of %lld loaded, %zu frames in %d flings, final offset %.0f of %.0f, "
        "median frame %.3f ms\n",
        qlonglong(home->tujiListArray().size()), qlonglong(kAlbumsPerPage * kPages), frames.size(), flings,
        table->contentOffset().y(), end, median(frames));
    if (qEnvironmentVariableIsSet("BENCH_VERBOSE")) {
        for (size_t i = 0; i < frames.size(); ++i) {
            if (frames[i] > 8)
                std::printf("  frame %zu: %.3f ms (events %.3f, move %.3f, paint %.3f)\n", i, frames[i],
                            parts[i][0], parts[i][1], parts[i][2]);
        }
    }
    if (qEnvironmentVariableIsSet("BENCH_SAVE_FRAME"))
        frame.save(qEnvironmentVariable("BENCH_SAVE_FRAME"));
    std::printf("list-scroll-worst-frame-ms: %.3f\n",
                frames.empty() ? 0.0 : *std::max_element(frames.begin(), frames.end()));
    window.reset();
    Database::resetSharedDatabase();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--bare") == 0)
        return childBare(argc, argv);
    if (argc > 3 && qstrcmp(argv[1], "--home") == 0)
        return childHome(argc, argv, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    QApplication app(argc, argv);
    // "--scroll" runs the scrolling part alone (for a profiler).
    if (!(argc > 1 && qstrcmp(argv[1], "--scroll") == 0))
        benchColdStart();
    benchScroll();
    return 0;
}
