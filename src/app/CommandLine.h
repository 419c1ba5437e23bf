#pragma once

#include <QStringList>

#include <optional>

// The application's command line: --server (content-server address) and --device (phone profile).
class CommandLine
{
public:
    // Reads the arguments and applies them to the build settings and the device profile. Returns an
    // exit code when the process should stop (help, version, or a bad value, told on stderr).
    static std::optional<int> apply(const QStringList& arguments);
};
