#include "platform/core/SystemOpener.h"

#include <QDesktopServices>
#include <QStandardPaths>
#include <QStringList>

namespace {
SystemOpener::Handler& handler()
{
    static SystemOpener::Handler h;
    return h;
}

// Whether the desktop has a program that Qt's opener would launch for `url`: xdg-open, the browser
// named by DEFAULT_BROWSER or BROWSER (web addresses), the desktops' own openers, or a known browser.
// Without one, Qt's opener only prints a warning that holds the whole address (a share text too).
bool desktopHasOpener(const QUrl& url)
{
    QStringList programs{QStringLiteral("xdg-open")};
    if (url.scheme().toLower() != u"mailto") {
        for (const char* variable : {"DEFAULT_BROWSER", "BROWSER"}) {
            const QString named = qEnvironmentVariable(variable);
            if (!named.isEmpty()) {
                programs << named;
                break;
            }
        }
    }
    programs << QStringLiteral("kde-open5") << QStringLiteral("kfmclient") << QStringLiteral("gnome-open")
             << QStringLiteral("google-chrome") << QStringLiteral("firefox") << QStringLiteral("mozilla")
             << QStringLiteral("opera");
    for (const QString& program : programs) {
        if (!QStandardPaths::findExecutable(program).isEmpty())
            return true;
    }
    return false;
}
} // namespace

bool SystemOpener::isAllowed(const QUrl& url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"mailto")
        return !url.path().isEmpty() ||
               !url.query().isEmpty(); // a message to be addressed in the mail program
    return !url.host().isEmpty() && (scheme == u"http" || scheme == u"https");
}

bool SystemOpener::openURL(const QUrl& url)
{
    if (!isAllowed(url))
        return false;
    if (handler())
        return handler()(url);
    if (!desktopHasOpener(url))
        return false;
    return QDesktopServices::openUrl(url);
}

void SystemOpener::setHandler(Handler h)
{
    handler() = std::move(h);
}
