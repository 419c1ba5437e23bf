#pragma once

#include <QByteArray>
#include <QString>

// Keeps an ordinary run quiet on stderr: the web engine's own log and its informational report of
// the graphics set-up stay off unless the user asked for them. Run before the application object.
class StartupLogging
{
public:
    // The web engine's command-line flags, in QTWEBENGINE_CHROMIUM_FLAGS, unless the user set them.
    static QByteArray quietEngineFlags();
    // Rules for the web engine's logging categories; QT_LOGGING_RULES still overrides them.
    static QString quietLoggingRules();

    static void apply();
};
