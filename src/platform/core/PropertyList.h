#pragma once

#include <QString>
#include <QVariantMap>

// Property-list files (XML or binary) read into and written from Qt values. Texts become QString,
// booleans bool, integers qint64, reals double, data QByteArray, arrays QVariantList and
// dictionaries QVariantMap; dates and other kinds are left out.
class PropertyList
{
public:
    // The dictionary stored at `path`. A missing, unreadable, malformed or non-dictionary file (or a
    // folder at the path) gives an empty map and sets *ok to false.
    static QVariantMap readDictionary(const QString& path, bool* ok = nullptr);

    // Writes `dictionary` as an XML property list, atomically: the old file stays whole until the new
    // one is complete. Values of other types than those above are left out. False on failure, and
    // false without writing when a key or text would not read back as it stands (U+0000, a lone
    // surrogate) or when the path is not a regular file or a link to one.
    static bool writeDictionary(const QString& path, const QVariantMap& dictionary);
};
