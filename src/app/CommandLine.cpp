/*
 * Parses the command line with QCommandLineParser and applies each option as it is read: --server
 * to BuildSettings, --device to DeviceProfile, and --screen to a process-wide start-screen choice.
 * The return value is an exit code when the caller should stop: 0 after printing help or version,
 * 2 after an error printed on stderr. An empty result means carry on. Options are applied in the
 * order server, device, screen, so an error in a later one leaves the earlier ones already
 * applied.
 */
#include "app/CommandLine.h"

#include "platform/core/DeviceProfile.h"
#include "settings/BuildSettings.h"

#include <QCommandLineParser>
#include <QUrl>

#include <cstdio>

namespace {
CommandLine::StartScreen& chosenScreen()
{
    // A function-local static, shared by startScreen and setStartScreen, that stays None until
    // something sets it.
    static CommandLine::StartScreen screen = CommandLine::StartScreen::None;
    return screen;
}
} // namespace

CommandLine::StartScreen CommandLine::startScreen()
{
    return chosenScreen();
}

void CommandLine::setStartScreen(StartScreen screen)
{
    chosenScreen() = screen;
}

std::optional<int> CommandLine::apply(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Lumivista photo-album browser"));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption server(QStringLiteral("server"), QStringLiteral("Content-server base address."),
                                    QStringLiteral("url"));
    const QCommandLineOption device(
        QStringLiteral("device"),
        QStringLiteral("Device profile: WxH[@PWxPH][,version], e.g. 320x480@640x960,7.1."),
        QStringLiteral("profile"));
    const QCommandLineOption screen(
        QStringLiteral("screen"),
        QStringLiteral("A screen to push over the home list at start: recommendations."),
        QStringLiteral("name"));
    parser.addOption(server);
    parser.addOption(device);
    parser.addOption(screen);
    // Using parse rather than process means unknown options and missing values come back here as
    // exit code 2 with the parser's error text.
    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "lumivista: %s\n", qPrintable(parser.errorText()));
        return 2;
    }
    // Help wins over version, and both are checked before any value is applied, so asking for
    // either changes no settings.
    if (parser.isSet(help)) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    if (parser.isSet(version)) {
        std::printf("lumivista %s\n", qPrintable(BuildSettings::version()));
        return 0;
    }
    if (parser.isSet(server)) {
        const QUrl url(parser.value(server));
        if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https") || url.host().isEmpty()) {
            std::fprintf(stderr, "lumivista: --server needs an http or https address\n");
            return 2;
        }
        BuildSettings::setServerUrl(url.toString(QUrl::StripTrailingSlash));
    }
    if (parser.isSet(device)) {
        // An empty result means the text does not fit a known profile, which ends the run with
        // code 2.
        const auto profile = DeviceProfile::parse(parser.value(device));
        if (!profile) {
            std::fprintf(stderr, "lumivista: unknown device profile '%s'\n",
                         qPrintable(parser.value(device)));
            return 2;
        }
        DeviceProfile::setCurrent(*profile);
    }
    if (parser.isSet(screen)) {
        // Only the exact, case-sensitive name "recommendations" is accepted.
        if (parser.value(screen) != u"recommendations") {
            std::fprintf(stderr, "lumivista: unknown screen '%s' (known: recommendations)\n",
                         qPrintable(parser.value(screen)));
            return 2;
        }
        setStartScreen(StartScreen::Recommendations);
    }
    return std::nullopt;
}
