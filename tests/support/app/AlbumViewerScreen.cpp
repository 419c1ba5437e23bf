/*
 * Builds an album viewer test screen. The constructor points the application's server setting at a
 * new TestContentServer, writes launch defaults, copies the main store and makes a Home the root
 * of a navigation stack in the window. open serves an album answer at kAlbumPath, pushes a
 * DetailedViewController and can wait for its records. settleOn, rotate and advance then move the
 * pager, the window and the fixture's test clock. The destructor undoes the setup in a fixed
 * order.
 */
#include "AlbumViewerScreen.h"

#include "PackagedStores.h"
#include "TestImages.h"

#include "data/UserDefaultsKeys.h"
#include "platform/net/ImageLoader.h"
#include "platform/view/ScrollView.h"
#include "platform/view/Window.h"
#include "settings/BuildSettings.h"
#include "ui/NavigationControllerPro.h"
#include "ui/PortraitViewController.h"
#include "ui/WaitView.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QJsonDocument>
#include <QTest>

const QString AlbumViewerScreen::kAlbumPath = QStringLiteral("/jiekou/albums/a7.html");

AlbumViewerScreen::AlbumViewerScreen(const DeviceProfile& device)
    : m_fixture(std::make_unique<ScreenTestFixture>(device)), m_server(std::make_unique<TestContentServer>())
{
    // The server address is set before any screen is built, so every screen built below asks the
    // loopback server.
    BuildSettings::setServerUrl(m_server->baseUrl().toString(QUrl::StripTrailingSlash));
    UserDefaultsKeys::writeLaunchDefaults();
    PackagedStores::copyMainStore();
    m_home = new Home;
    m_nav = new NavigationControllerPro(m_home);
    m_fixture->window()->setRootViewController(m_nav);
    const bool shown = m_fixture->waitForWindow();
    Q_UNUSED(shown) // a window not yet exposed still takes the calls the tests make
}

AlbumViewerScreen::~AlbumViewerScreen()
{
    // Stalled answers are released first, so none is still held open when the screens that asked
    // for them are torn down.
    m_server->releaseStalled();
    // Queued toasts run out before their window goes.
    m_fixture->clock().advance(30);
    // What that ended (a request timed out, its reply given up with deleteLater) goes now: after the
    // last test no event loop runs again to delete it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The fixture, with its window and screens, goes before the server. The second flush deletes
    // what that teardown queued with deleteLater.
    m_fixture.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_server.reset();
    // The server setting is cleared last, so a later test does not see this server's address.
    BuildSettings::setServerUrl(QString());
}

QJsonObject AlbumViewerScreen::picture(int i, const QString& type, const QString& copyright)
{
    // Ids start at 100: i = 3 gives id "103", title "T3", content "C3" and a thumb on loopback
    // port 1 named none3.jpg.
    return QJsonObject{{"id", QString::number(100 + i)},
                       {"title", QStringLiteral("T%1").arg(i)},
                       {"content", QStringLiteral("C%1").arg(i)},
                       {"author", QString()},
                       {"lenspostlink", QString()},
                       {"thumb", QStringLiteral("http://127.0.0.1:1/none%1.jpg").arg(i)},
                       {"type", type},
                       {"weburl", QStringLiteral("about:blank")},
                       {"copyright", copyright}};
}

QJsonArray AlbumViewerScreen::pictures(int n)
{
    QJsonArray list;
    for (int i = 0; i < n; ++i)
        list.append(picture(i));
    return list;
}

QByteArray AlbumViewerScreen::album(const QJsonArray& pictures, const QString& count)
{
    // counttotal is a string, "1" by default, whatever the number of records in pictures.
    return QJsonDocument(QJsonObject{{"counttotal", count}, {"picture", pictures}}).toJson();
}

QJsonArray AlbumViewerScreen::photoAlbum(int n, const QString& prefix)
{
    // Each call makes one solid 1280 by 960 JPEG and serves it at every path. m_photo keeps the
    // latest one for photoBytes.
    QImage photo(1280, 960, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    const QByteArray jpeg = encodedImage(photo, "JPEG");
    m_photo = jpeg;
    QJsonArray list;
    for (int i = 0; i < n; ++i) {
        // With the default prefix, i = 2 gives "/photo2.jpg".
        const QString path = QStringLiteral("/%1%2.jpg").arg(prefix).arg(i);
        m_server->setBody(path, jpeg, 200, "image/jpeg");
        QJsonObject record = picture(i);
        record["thumb"] = m_server->url(path).toString();
        list.append(record);
    }
    // Both image caches are emptied, so the viewer fetches each picture from this server and not
    // from what an earlier test left behind.
    ImageLoader::shared().clearMemory();
    ImageLoader::clearDisk();
    return list;
}

DetailedViewController* AlbumViewerScreen::open(const QByteArray& body, const QString& adshow,
                                                int waitForRecords)
{
    // Any earlier answer for kAlbumPath is replaced before the push, because the viewer asks for
    // the album as its view loads.
    m_server->setBody(kAlbumPath, body, 200, "application/json");
    push(adshow);
    if (waitForRecords >= 0) {
        // The answer has been read once its wait view is gone (it starts as the view loads).
        const bool arrived = QTest::qWaitFor(
            [this, waitForRecords] {
                // Ready means three things: waitA exists, its greenBack is gone or has no parent,
                // and picListArray holds exactly waitForRecords entries. For example,
                // album(pictures(3)) with 3 waits for three records.
                if (!m_viewer || !m_viewer->waitA())
                    return false;
                View* box = m_viewer->waitA()->greenBack();
                return (!box || !box->parentWidget()) && m_viewer->picListArray().size() == waitForRecords;
            },
            10000);
        // A 10-second timeout gives nullptr. Otherwise one clock second lets what the answer
        // started run.
        if (!arrived)
            return nullptr;
        advance(1);
    }
    return m_viewer;
}

DetailedViewController* AlbumViewerScreen::push(const QString& adshow)
{
    // m_viewer is a QPointer, so it reads null once the viewer is deleted.
    m_viewer = new DetailedViewController(QStringLiteral("7"), adshow, QString(), m_home.data());
    m_nav->pushViewControllerAnimated(m_viewer, false);
    return m_viewer;
}

bool AlbumViewerScreen::settleOn(int page)
{
    ScrollView* pager = m_viewer->picScrollView();
    const qreal pitch = m_viewer->geometry().pitch(m_viewer->hengPing());
    for (int step = 0; step < 100; ++step) {
        // The current page is the pager's x offset divided by the pitch for the current hengPing,
        // rounded. A negative drag moves toward a higher page. With a pitch of 320, offset 0 and a
        // target of page 2, each step drags by -106.7, flings at -600 and runs the clock two
        // seconds. It stops after at most 100 flings.
        const int current = qRound(pager->contentOffset().x() / pitch);
        if (current == page)
            break;
        const qreal direction = page > current ? -1 : 1;
        pager->beginDrag();
        pager->dragBy(QPointF(direction * pitch / 3, 0));
        pager->endDrag(QPointF(direction * 600, 0));
        clock().advance(2);
    }
    // One is added to both sides because qFuzzyCompare cannot match a value against zero, which
    // page 0 would need.
    return qFuzzyCompare(pager->contentOffset().x() + 1, page * pitch + 1);
}

bool AlbumViewerScreen::rotate(DeviceProfile::Orientation orientation)
{
    // One clock second lets the new orientation's layout run before the window's result is
    // returned.
    const bool turned = m_fixture->window()->rotateTo(orientation);
    clock().advance(1);
    return turned;
}

void AlbumViewerScreen::advance(double seconds)
{
    clock().advance(seconds);
}
