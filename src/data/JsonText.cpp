/*
 * Converts JSON members and variants into stored texts, parses answer bodies into objects
 * (optionally after JsonEntryCap bounds every container), and reads single members as strict
 * texts, integers or formatted texts. Strings read from JSON values are capped by cut(); a
 * QVariant's own string is returned uncut.
 */
#include "data/JsonText.h"

#include "data/JsonEntryCap.h"

#include "platform/core/TextNumber.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QLocale>

#include <cmath>

namespace {

QString decimalText(double value)
{
    // Non-finite values skip the fixed-point form and use QString::number's default formatting.
    if (!std::isfinite(value))
        return QString::number(value);
    // 'f' with the shortest round-tripping precision never uses an exponent: 1e20 stays all digits.
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

} // namespace

std::optional<QString> JsonText::text(const QJsonObject& object, const QString& key)
{
    const auto it = object.constFind(key);
    if (it == object.constEnd())
        return std::nullopt;
    return text(it.value());
}

std::optional<QString> JsonText::text(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return cut(value.toString());
    case QJsonValue::Double: {
        // Integers the parser kept exact (beyond 2^53 too) are printed from the integer itself.
        const QVariant number = value.toVariant();
        if (number.typeId() == QMetaType::LongLong)
            return QString::number(number.toLongLong());
        return decimalText(value.toDouble());
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return std::nullopt;
    }
}

std::optional<QString> JsonText::text(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    // Signed integer kinds widen to qint64 and unsigned ones to quint64, so no value of these
    // types loses digits or sign.
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
        return QString::number(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::UShort:
        return QString::number(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return decimalText(value.toDouble());
    // A QJsonValue wrapped in a variant is read by the JSON overload, so its strings are cut
    // there.
    case QMetaType::QJsonValue:
        return text(value.toJsonValue());
    default:
        return std::nullopt;
    }
}

std::optional<QJsonObject> JsonText::object(const QByteArray& body)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // A parse error, a top-level array or a bare value all give no object.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

std::optional<QJsonObject> JsonText::object(const QByteArray& body, qsizetype maxEntries)
{
    const std::optional<QByteArray> bounded = JsonEntryCap::apply(body, maxEntries);
    if (!bounded)
        return std::nullopt;
    return object(*bounded);
}

QString JsonText::cut(QString text)
{
    if (text.size() <= kMaxTextLength)
        return text;
    qsizetype length = kMaxTextLength;
    // If the cut would leave a high surrogate last with its low surrogate just past it, one unit
    // less is kept: with kMaxTextLength 8192, a pair at 0-based units 8191 and 8192 is dropped
    // whole, leaving 8191 units.
    if (text.at(length - 1).isHighSurrogate() && text.at(length).isLowSurrogate())
        --length;
    text.truncate(length);
    return text;
}

std::optional<QString> JsonText::string(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    return cut(value.toString());
}

qint64 JsonText::integer(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    // Integers the parser kept as qint64 come back exactly; other numbers are truncated and
    // clamped by TextNumber::saturatedInteger.
    if (value.isDouble()) {
        const QVariant number = value.toVariant();
        if (number.typeId() == QMetaType::LongLong)
            return number.toLongLong();
        return TextNumber::saturatedInteger(value.toDouble());
    }
    if (value.isString())
        return TextNumber::leadingInteger(value.toString());
    return 0;
}

QString JsonText::formatText(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    // text() always has a value for a string or a number, so the optional is read without a check.
    if (value.isString() || value.isDouble())
        return *text(value);
    return QStringLiteral("(null)");
}
