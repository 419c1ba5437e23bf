/*
 * Sets up a home-list test. It creates a ScreenTestFixture with a hidden window, copies the two
 * packaged stores, writes launch defaults and makes a TestContentServer the application's server.
 * The server gets default answers for the first list page, the online configuration and the ads.
 * showInWindow wraps a MainViewController in a navigation stack and shows it. The destructor
 * removes the screen, then the server, then the server setting.
 */
#include "HomeScreenFixture.h"

#include "PackagedStores.h"

#include "data/UserDefaultsKeys.h"
#include "home/MainViewController.h"
#include "platform/view/Window.h"
#include "settings/BuildSettings.h"
#include "ui/NavigationControllerPro.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

HomeScreenFixture::HomeScreenFixture(const DeviceProfile& device)
    : m_screen(std::make_unique<ScreenTestFixture>(device, ScreenTestFixture::HiddenWindow))
{
    // The copy results are kept and checked only at the end of the constructor.
    const bool listStore = PackagedStores::copyMainStore();
    const bool adStore = PackagedStores::copyAdStore();
    UserDefaultsKeys::writeLaunchDefaults();
    m_server = std::make_unique<TestContentServer>();
    BuildSettings::setServerUrl(m_server->baseUrl().toString());
    // The default first page has total 3, page 1 and albums a1 to a3, whose pictures point at port
    // 1.
    m_server->setBody(kPage1,
                      listPage(3, 1, {QStringLiteral("a1"), QStringLiteral("a2"), QStringLiteral("a3")}));
    m_server->setBody(
        kOnline,
        R"({"laiyuan":"L","laiyuanurl":"http://src.example/","laiyuanjieshao":"J","adeshonum":"2"})");
    m_server->setBody(kAds, R"({"total":"0"})");
    // Checked once everything is built, so a test that goes on after the failure finds a whole fixture.
    QVERIFY(listStore);
    QVERIFY(adStore);
}

HomeScreenFixture::~HomeScreenFixture()
{
    // The window and its screens go first, then the server they may still be talking to.
    m_screen.reset();
    m_server.reset();
    BuildSettings::setServerUrl({});
}

NavigationControllerPro* HomeScreenFixture::showInWindow(MainViewController* main)
{
    auto* stack = new NavigationControllerPro(main);
    window()->setRootViewController(stack);
    window()->makeKeyAndVisible();
    // Asking for the view builds it, which starts the list's first requests to the server.
    main->view();
    return stack;
}

QJsonObject HomeScreenFixture::album(const QString& id, const QString& title)
{
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("title"), title.isEmpty() ? QStringLiteral("title ") + id : title},
        {QStringLiteral("url"), QStringLiteral("http://127.0.0.1:1/") + id + QStringLiteral(".jpg")},
        {QStringLiteral("adshow"), QStringLiteral("NO")}};
}

QByteArray HomeScreenFixture::listPage(const QJsonValue& total, const QJsonValue& page,
                                       const QStringList& ids)
{
    QJsonArray albums;
    for (const QString& id : ids)
        albums.append(album(id));
    // total and page go out as given, numbers or strings, in compact JSON.
    return QJsonDocument(QJsonObject{{QStringLiteral("total"), total},
                                     {QStringLiteral("page"), page},
                                     {QStringLiteral("album"), albums}})
        .toJson(QJsonDocument::Compact);
}
