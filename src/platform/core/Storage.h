#pragma once

#include <QString>

// Where the application keeps its files: the user's caches folder, which tests can move elsewhere.
class Storage
{
public:
    // The caches folder (the platform's cache location unless overridden), created when missing: a
    // fresh machine may not have it yet. Answers the path even when it could not be created, so a
    // later write fails on its own instead of landing somewhere else.
    static QString cachesFolder();

    // A non-empty path replaces the cache location (tests); an empty one restores it.
    static void setCachesFolderOverride(const QString& path);
    static QString cachesFolderOverride();
};
