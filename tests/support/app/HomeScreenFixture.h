#pragma once

#include "ScreenTestFixture.h"
#include "TestContentServer.h"

#include "platform/core/DeviceProfile.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <memory>

class MainViewController;
class NavigationControllerPro;

// What the home list needs around it in a test, on top of ScreenTestFixture: the application's two
// databases copied into the temporary home, the launch defaults written, and a loopback content server
// set as the application's server. The server answers the list's first page (three albums, the last
// page), the online configuration and the end-page advertisements (none) until a test sets other
// answers. The window starts hidden: the home list appears when showInWindow shows it.
class HomeScreenFixture
{
public:
    explicit HomeScreenFixture(const DeviceProfile& device = DeviceProfile());
    ~HomeScreenFixture();
    HomeScreenFixture(const HomeScreenFixture&) = delete;
    HomeScreenFixture& operator=(const HomeScreenFixture&) = delete;

    ScreenTestFixture& screen() { return *m_screen; }
    TestClock& clock() { return m_screen->clock(); }
    TempCaches& caches() { return m_screen->caches(); }
    TestContentServer& server() { return *m_server; }
    Window* window() const { return m_screen->window(); }
    // Every address handed to the system opener, in order.
    const QList<QUrl>& opened() const { return m_screen->opened; }

    // Puts `main` at the root of a navigation stack in the window (which keeps it), shows the window
    // and builds the list's view, so its first requests are under way. Returns the stack.
    NavigationControllerPro* showInWindow(MainViewController* main);

    // The addresses the home list asks the server for. Inline, so a suite's own constants made from
    // them at start-up find them already made.
    static inline const QString kPage1 = QStringLiteral("/jiekou/mains/p1.html");
    static inline const QString kPage2 = QStringLiteral("/jiekou/mains/p2.html");
    static inline const QString kOnline = QStringLiteral("/jiekou/online.html");
    static inline const QString kAds = QStringLiteral("/jiekou/endpage/ad1.html");

    // An album row of a list answer, its picture at an address nothing answers.
    static QJsonObject album(const QString& id, const QString& title = {});
    // A list answer with "total", "page" and one album row for each id.
    static QByteArray listPage(const QJsonValue& total, const QJsonValue& page, const QStringList& ids);

private:
    std::unique_ptr<ScreenTestFixture> m_screen;
    std::unique_ptr<TestContentServer> m_server;
};
