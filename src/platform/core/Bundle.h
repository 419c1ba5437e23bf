#pragma once

#include <QString>
#include <QVariantMap>

// The application package: files shipped inside the executable (Qt resources), the string table of
// the texts shown to the user, and the version string.
class Bundle
{
public:
    // The resource path of the packaged file `name`.`type` (":/databases/tavo12.rdb" style), or an
    // empty text when the package has no such file.
    static QString pathForResource(const QString& name, const QString& type);

    // The string table's entry for `key`; the key itself when the table has no entry.
    static QString localizedString(const QString& key);
    // Replaces the packaged table (tests); an empty map restores it.
    static void setStringTableOverride(const QVariantMap& table);

    // The application's short version string ("1.0.0"), as the application set it on start-up.
    static QString shortVersionString();
};
