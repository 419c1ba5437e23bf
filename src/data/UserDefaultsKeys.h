#pragma once

#include <QString>

// The user-defaults keys the application keeps, and the values written at every start when absent.
class UserDefaultsKeys
{
public:
    // Integer: how many times the album viewer was opened (drives the rating prompt).
    static QString kantushu() { return QStringLiteral("kantushu"); }
    // Boolean: the user agreed to rate the application.
    static QString pingfen() { return QStringLiteral("pingfen"); }
    // Boolean: content in simplified characters.
    static QString jianti() { return QStringLiteral("jianti"); }
    // Text: the version that last handed over to the home list.
    static QString newVersion() { return QStringLiteral("newVersion"); }

    // Writes "kantushu" 0, "pingfen" NO and "jianti" YES, each only when nothing is stored under it,
    // so a later start never resets what the user or the application changed.
    static void writeLaunchDefaults();
};
