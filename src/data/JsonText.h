#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVariant>

#include <optional>

// Turns loosely typed values (JSON members, dictionary values) into the texts that records and store
// rows hold. A text stays as it is (the empty text included); a number becomes its decimal text
// without exponent (1234567 -> "1234567", 3.8 -> "3.8"); a boolean becomes "1" or "0"; a missing
// member, null, an array or an object has no value.
class JsonText
{
public:
    static std::optional<QString> text(const QJsonObject& object, const QString& key);
    static std::optional<QString> text(const QJsonValue& value);
    static std::optional<QString> text(const QVariant& value);
};
