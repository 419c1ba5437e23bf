// Process entry: reads the command line, then runs the application main loop with the application
// delegate.
#include "app/AppDelegate.h"
#include "app/CommandLine.h"
#include "app/QtTranslations.h"
#include "app/StartupLogging.h"
#include "platform/core/Application.h"
#include "platform/web/WebProfile.h"
#include "settings/BuildSettings.h"

#include <QApplication>

namespace {
constexpr int kRendererProcesses = 2;
} // namespace

int main(int argc, char** argv)
{
    // Quiet, and the album viewer's web pages and the browser share a few renderer processes;
    // unless the user set the engine's flags, who then gets exactly theirs.
    StartupLogging::apply(WebProfile::rendererLimitFlag(kRendererProcesses));
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumivista"));
    QApplication::setOrganizationName(QStringLiteral("Lumivista"));
    QApplication::setApplicationVersion(BuildSettings::version());
    if (const auto exitCode = CommandLine::apply(QApplication::arguments()))
        return *exitCode;
    QtTranslations::install(&qapp);
    return Application::run([] { return new AppDelegate; });
}
