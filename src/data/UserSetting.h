#pragma once

#include <QString>
#include <QVariantMap>

// The settings file "userSetting.plist" in the caches folder: a dictionary of "YES"/"NO" texts under
// "picJianjieShow" (a viewer turned to landscape shows its caption and bars) and "lockScren" (the
// viewers do not rotate), and how each screen reads it.
class UserSetting
{
public:
    static QString fileName() { return QStringLiteral("userSetting.plist"); }
    static QString picJianjieShowKey() { return QStringLiteral("picJianjieShow"); }
    static QString lockScrenKey() { return QStringLiteral("lockScren"); }

    static QString path();
    // True when a file, or anything else (a folder), is at the path.
    static bool exists();

    // Writes both keys as "NO", atomically, when nothing is at the path yet. True when it wrote.
    static bool createIfMissing();
    // The dictionary; empty when the file is missing or cannot be read.
    static QVariantMap read();
    // Sets `key` to "YES" or "NO" and rewrites the whole dictionary atomically. Nothing is written
    // when the file is missing or cannot be read. True when it wrote.
    static bool setValue(const QString& key, bool on);

    // The settings screen's switch for `key`: off when the file is missing, otherwise on unless the
    // value is "NO" (a missing key or an unreadable file reads as on).
    static bool switchIsOn(const QString& key);
    // The viewers: landscape caption and bars start shown when the file is missing, otherwise only when
    // "picJianjieShow" is "YES".
    static bool landscapeBarsShown();
    // The viewers: rotation is allowed when the file is missing, otherwise locked unless "lockScren"
    // is "NO".
    static bool rotationLocked();
};
