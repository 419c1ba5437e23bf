#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVariant>

#include <optional>

// Reads the content server's JSON answers the way the application has always read them.
// text(): turns loosely typed values (JSON members, dictionary values) into the texts that records and
// store rows hold. A text stays as it is (the empty text included); a number becomes its decimal text
// without exponent (1234567 -> "1234567", 3.8 -> "3.8"); a boolean becomes "1" or "0"; a missing
// member, null, an array or an object has no value. A text read from an answer keeps at most
// kMaxTextLength UTF-16 units (cut()): no field of an answer is longer, and a longer one would cost
// seconds each time it is laid out or stored.
class JsonText
{
public:
    static constexpr qsizetype kMaxTextLength = 8192;

    static std::optional<QString> text(const QJsonObject& object, const QString& key);
    static std::optional<QString> text(const QJsonValue& value);
    static std::optional<QString> text(const QVariant& value);

    // The body as a JSON object; no value for anything else (not JSON, an array, a bare value).
    static std::optional<QJsonObject> object(const QByteArray& body);
    // The same with every array and object of the body cut to `maxEntries` entries before it is
    // parsed (see JsonEntryCap): an answer of millions of entries reads as fast as one of a few.
    static std::optional<QJsonObject> object(const QByteArray& body, qsizetype maxEntries);
    // `text` cut to kMaxTextLength UTF-16 units; a surrogate pair the cut would split goes whole.
    static QString cut(QString text);
    // A member that must be a text: any other kind, and a missing member, has no value.
    static std::optional<QString> string(const QJsonObject& object, const QString& key);
    // An integer member as number or text: a number is truncated, a text gives its leading integer
    // ("3.8" is 3), both saturate; a missing member or any other kind reads 0.
    static qint64 integer(const QJsonObject& object, const QString& key);
    // A member put into a text the way the platform's formats write an object: a text as it is, a
    // number as by text(), anything else (missing, null, a boolean, an array, an object) "(null)".
    static QString formatText(const QJsonObject& object, const QString& key);
};
