// Process entry: reads the command line, then runs the application main loop with the application
// delegate.
#include "app/AppDelegate.h"
#include "app/CommandLine.h"
#include "app/StartupLogging.h"
#include "platform/core/Application.h"
#include "settings/BuildSettings.h"

#include <QApplication>

int main(int argc, char** argv)
{
    StartupLogging::apply();
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumivista"));
    QApplication::setOrganizationName(QStringLiteral("Lumivista"));
    QApplication::setApplicationVersion(BuildSettings::version());
    if (const auto exitCode = CommandLine::apply(QApplication::arguments()))
        return *exitCode;
    return Application::run([] { return new AppDelegate; });
}
