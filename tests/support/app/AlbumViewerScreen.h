#pragma once

#include "ScreenTestFixture.h"
#include "TestContentServer.h"

#include "platform/core/DeviceProfile.h"
#include "ui/NavigationControllerPro.h"
#include "ui/PortraitViewController.h"
#include "viewer/DetailedViewController.h"
#include "viewer/DetailedViewControllerDelegate.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>

#include <memory>

// An album viewer pushed over a home list in the fixture's window, against album answers from a
// loopback server, with the moves its tests make: settle on a page, rotate, let animations run.
class AlbumViewerScreen
{
public:
    // The home list as the viewer sees it: the viewer's delegate, counting the calls it gets.
    class Home : public PortraitViewController, public DetailedViewControllerDelegate
    {
    public:
        int showAdeCalls = 0;
        void showAde() override { ++showAdeCalls; }
    };

    explicit AlbumViewerScreen(
        const DeviceProfile& device = *DeviceProfile::parse(QStringLiteral("320x568@640x1136")));
    ~AlbumViewerScreen();

    ScreenTestFixture& fixture() { return *m_fixture; }
    TestContentServer& server() { return *m_server; }
    TestClock& clock() { return m_fixture->clock(); }
    DetailedViewController* viewer() const { return m_viewer; }
    NavigationControllerPro* navigation() const { return m_nav; }
    Home* home() const { return m_home; }

    // A picture record i of the answer, "pic" by default, its picture at an address nothing answers.
    static QJsonObject picture(int i, const QString& type = QStringLiteral("pic"),
                               const QString& copyright = QString());
    static QJsonArray pictures(int n);
    static QByteArray album(const QJsonArray& pictures, const QString& count = QStringLiteral("1"));
    // n records whose pictures are 1280 x 960 JPEGs served by the server at /<prefix><i>.jpg, the
    // image caches emptied.
    QJsonArray photoAlbum(int n, const QString& prefix = QStringLiteral("photo"));
    // The JPEG file every picture of photoAlbum() is.
    QByteArray photoBytes() const { return m_photo; }

    // Serves `body` for the album and pushes the viewer; with `waitForRecords` >= 0 waits until the
    // answer has built that many records.
    DetailedViewController* open(const QByteArray& body, const QString& adshow = QString(),
                                 int waitForRecords = -1);
    // Pushes the viewer against whatever the server answers for the album now.
    DetailedViewController* push(const QString& adshow = QString());
    // Flings the pager one page at a time until it rests on `page`.
    [[nodiscard]] bool settleOn(int page);
    [[nodiscard]] bool rotate(DeviceProfile::Orientation orientation);
    // Lets every running animation and delayed call of the next `seconds` run.
    void advance(double seconds);

    static const QString kAlbumPath;

private:
    std::unique_ptr<ScreenTestFixture> m_fixture;
    std::unique_ptr<TestContentServer> m_server;
    QPointer<NavigationControllerPro> m_nav;
    QPointer<Home> m_home;
    QPointer<DetailedViewController> m_viewer;
    QByteArray m_photo;
};
