/*
 * Runs the program and holds process-wide state. main builds the Qt application, checks the
 * command-line options, picks a CJK font, then creates the delegate, calls its launch handler and
 * enters the event loop. A single file-scope pointer tracks the live Application so that shared()
 * can reach it. Each setter stores its value and emits a change signal.
 */
#include "platform/Application.h"

#include "platform/ApplicationDelegate.h"
#include "platform/BuildSettings.h"
#include "platform/DeviceProfile.h"
#include "platform/SystemOpener.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFont>
#include <QFontDatabase>

#include <cstdio>
#include <memory>

namespace {
Application* theApplication = nullptr;
}

Application::Application(QObject* parent) : QObject(parent)
{
    // The most recently built instance becomes the shared one; the destructor clears the pointer
    // only while it still points here, so destroying an older instance leaves a newer one in
    // place.
    theApplication = this;
}

Application::~Application()
{
    if (theApplication == this)
        theApplication = nullptr;
}

Application* Application::shared()
{
    return theApplication;
}

void Application::setStatusBarStyle(int style)
{
    m_statusBarStyle = style;
    emit statusBarChanged();
}

void Application::setStatusBarHidden(bool hidden)
{
    m_statusBarHidden = hidden;
    emit statusBarChanged();
}

void Application::setApplicationIconBadgeNumber(int badge)
{
    m_badge = badge;
    emit badgeChanged(badge);
}

bool Application::openURL(const QUrl& url)
{
    return SystemOpener::openURL(url);
}

int Application::main(int argc, char** argv, const std::function<ApplicationDelegate*()>& makeDelegate)
{
    // The Qt application has to exist before the parser, the font database or any widget is used.
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumivista"));
    QApplication::setOrganizationName(QStringLiteral("Lumivista"));
    QApplication::setApplicationVersion(BuildSettings::version());

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Lumivista photo-album browser"));
    parser.addHelpOption();
    parser.addVersionOption();
    QCommandLineOption server(QStringLiteral("server"), QStringLiteral("Content-server base address."),
                              QStringLiteral("url"));
    QCommandLineOption device(
        QStringLiteral("device"),
        QStringLiteral("Device profile: WxH[@PWxPH][,version], e.g. 320x480@640x960,7.1."),
        QStringLiteral("profile"));
    parser.addOption(server);
    parser.addOption(device);
    // process() handles the help and version options itself and ends the program there.
    parser.process(qapp);

    if (parser.isSet(server)) {
        const QUrl url(parser.value(server));
        // The server address must parse, use http or https, and name a host; otherwise the program
        // stops with exit code 2 before any window is shown.
        if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https") || url.host().isEmpty()) {
            std::fprintf(stderr, "lumivista: --server needs an http or https address\n");
            return 2;
        }
        // A trailing slash is removed before the address is stored.
        BuildSettings::setServerUrl(url.toString(QUrl::StripTrailingSlash));
    }
    if (parser.isSet(device)) {
        const auto profile = DeviceProfile::parse(parser.value(device));
        // An unreadable profile string also ends the program with exit code 2.
        if (!profile) {
            std::fprintf(stderr, "lumivista: unknown device profile '%s'\n",
                         qPrintable(parser.value(device)));
            return 2;
        }
        DeviceProfile::setCurrent(*profile);
    }

    // Chinese texts need a CJK face; prefer the one the setup installs.
    const QStringList families = QFontDatabase::families();
    // The first family in the list that is installed wins; when neither is installed, the default
    // font is kept.
    for (const QString& name : {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC")}) {
        if (families.contains(name)) {
            QFont f(name);
            f.setPixelSize(14);
            QApplication::setFont(f);
            break;
        }
    }

    // The Application lives on this stack frame, so shared() returns it only while the event loop
    // runs. The delegate is destroyed before it.
    Application application;
    std::unique_ptr<ApplicationDelegate> delegate(makeDelegate());
    application.setDelegate(delegate.get());
    // The launch handler's result is not checked.
    delegate->applicationDidFinishLaunchingWithOptions(&application, QVariantMap());
    return qapp.exec();
}
