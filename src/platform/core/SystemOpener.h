#pragma once

#include <QUrl>

#include <functional>

// Opens an address outside the application: the desktop's browser for http and https addresses, the
// user's mail program for mailto addresses. Any other scheme is refused. Tests install a handler that
// records instead of opening.
class SystemOpener
{
public:
    using Handler = std::function<bool(const QUrl&)>;

    // False when the address is refused or the desktop has no program to open it (nothing printed).
    static bool openURL(const QUrl& url);
    // http or https with a host, or mailto with an address or a prepared message (subject, body).
    static bool isAllowed(const QUrl& url);
    // Replaces the desktop opener (nullptr-equivalent empty handler restores it).
    static void setHandler(Handler handler);
};
