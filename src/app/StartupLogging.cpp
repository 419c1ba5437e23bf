#include "app/StartupLogging.h"

#include <QLoggingCategory>

QByteArray StartupLogging::quietEngineFlags()
{
    // Only fatal messages from the engine's processes reach stderr.
    return QByteArrayLiteral("--disable-logging --log-level=3");
}

QString StartupLogging::quietLoggingRules()
{
    // The engine's start-up report of its graphics set-up is informational.
    return QStringLiteral("qt.webenginecontext.debug=false\nqt.webenginecontext.info=false");
}

void StartupLogging::apply()
{
    // A user who sets the flags gets exactly theirs.
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", quietEngineFlags());
    QLoggingCategory::setFilterRules(quietLoggingRules());
}
