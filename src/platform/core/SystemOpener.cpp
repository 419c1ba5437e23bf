#include "platform/core/SystemOpener.h"

#include <QDesktopServices>

namespace {
SystemOpener::Handler& handler()
{
    static SystemOpener::Handler h;
    return h;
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
    return QDesktopServices::openUrl(url);
}

void SystemOpener::setHandler(Handler h)
{
    handler() = std::move(h);
}
