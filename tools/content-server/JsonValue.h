#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// An ordered JSON value written the way the application reads this server's answers: members in the
// order they were added and no escape sequence at all, because the album reader deletes every
// backslash before it parses.
class JsonValue
{
public:
    static JsonValue text(const QString& value);
    static JsonValue number(qint64 value);
    static JsonValue array();
    static JsonValue object();

    // Adds an element to an array.
    JsonValue& append(JsonValue value);
    // Adds a member to an object; members keep the order of insertion.
    JsonValue& insert(const QString& key, JsonValue value);

    // The JSON text, indented with `indent`. Answers nothing when a text would need an escape: a
    // quotation mark, a backslash or a control character; with `rawBreaks` line breaks and tabs are
    // written as they stand inside texts (the album reader deletes them before parsing).
    std::optional<QByteArray> toJson(const QByteArray& indent, bool rawBreaks) const;

private:
    enum class Kind { Text, Number, Array, Object };
    explicit JsonValue(Kind kind) : m_kind(kind) {}
    bool write(QByteArray& out, const QByteArray& indent, int depth, bool rawBreaks) const;
    static bool writeText(QByteArray& out, const QString& value, bool rawBreaks);

    Kind m_kind;
    QString m_text;
    qint64 m_number = 0;
    std::vector<QString> m_keys;
    std::vector<JsonValue> m_values;
};
