#pragma once

#include <QString>

// Puts a database shipped in the application package into the caches folder when no copy is there
// yet. An existing copy is never replaced (it holds the user's data), and a failed copy leaves nothing
// behind that would stop the next start from trying again.
class DatabaseCopier
{
public:
    // Copies the packaged `resourceName`.`type` to "<caches folder>/<fileName>". True when it copied;
    // false when a file was already there, the package has no such file, or the copy failed.
    static bool copyIfMissing(const QString& resourceName, const QString& type, const QString& fileName);
};
