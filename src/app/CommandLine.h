#pragma once

#include <QStringList>

#include <optional>

// The application's command line: --server (content-server address), --device (phone profile) and
// --screen (a screen that no button opens, pushed over the home list).
class CommandLine
{
public:
    // Screens that --screen can open.
    enum class StartScreen { None, Recommendations };

    // Reads the arguments and applies them to the build settings and the device profile. Returns an
    // exit code when the process should stop (help, version, or a bad value, told on stderr).
    static std::optional<int> apply(const QStringList& arguments);

    // What --screen asked for (None until apply has read it).
    static StartScreen startScreen();
    static void setStartScreen(StartScreen screen);
};
