/*
 * Builds an ordered JSON tree from the four factories plus append and insert, then prints it with
 * toJson. toJson walks the tree recursively through write and passes every key and text to
 * writeText. A value's kind is fixed when it is made, and objects keep keys and values in two
 * parallel vectors matched by index. One refused text anywhere turns the whole result into
 * std::nullopt, so a partly written document is never returned.
 */
#include "JsonValue.h"

JsonValue JsonValue::text(const QString& value)
{
    JsonValue v(Kind::Text);
    v.m_text = value;
    return v;
}

JsonValue JsonValue::number(qint64 value)
{
    JsonValue v(Kind::Number);
    v.m_number = value;
    return v;
}

JsonValue JsonValue::array()
{
    return JsonValue(Kind::Array);
}

JsonValue JsonValue::object()
{
    return JsonValue(Kind::Object);
}

// Returns *this so calls chain, as in array().append(a).append(b).
JsonValue& JsonValue::append(JsonValue value)
{
    Q_ASSERT(m_kind == Kind::Array);
    m_values.push_back(std::move(value));
    return *this;
}

// Keeps m_keys and m_values the same length so write can pair them by index; a repeated key is
// stored a second time, not replaced.
JsonValue& JsonValue::insert(const QString& key, JsonValue value)
{
    Q_ASSERT(m_kind == Kind::Object);
    m_keys.push_back(key);
    m_values.push_back(std::move(value));
    return *this;
}

std::optional<QByteArray> JsonValue::toJson(const QByteArray& indent, bool rawBreaks) const
{
    QByteArray out;
    if (!write(out, indent, 0, rawBreaks))
        return std::nullopt;
    out += '\n';
    return out;
}

bool JsonValue::write(QByteArray& out, const QByteArray& indent, int depth, bool rawBreaks) const
{
    const auto newline = [&](int level) {
        out += '\n';
        for (int i = 0; i < level; ++i)
            out += indent;
    };
    switch (m_kind) {
    case Kind::Text:
        return writeText(out, m_text, rawBreaks);
    case Kind::Number:
        out += QByteArray::number(m_number);
        return true;
    case Kind::Array:
    case Kind::Object: {
        const bool isObject = m_kind == Kind::Object;
        out += isObject ? '{' : '[';
        // Every element after the first gets its comma before the line break. With indent "  ", an
        // object holding a=1 and b=2 prints each member on its own line two spaces in, the first
        // ending in a comma.
        for (size_t i = 0; i < m_values.size(); ++i) {
            if (i > 0)
                out += ',';
            newline(depth + 1);
            if (isObject) {
                // Keys are checked with rawBreaks off, so a key holding a line break or tab fails
                // the document even when texts may keep theirs.
                if (!writeText(out, m_keys[i], false))
                    return false;
                out += ": ";
            }
            if (!m_values[i].write(out, indent, depth + 1, rawBreaks))
                return false;
        }
        // An empty container prints as {} or [] with nothing between the brackets.
        if (!m_values.empty())
            newline(depth);
        out += isObject ? '}' : ']';
        return true;
    }
    }
    return false;
}

bool JsonValue::writeText(QByteArray& out, const QString& value, bool rawBreaks)
{
    for (const QChar c : value) {
        if (c == u'"' || c == u'\\')
            return false;
        // With rawBreaks, a text holding a tab is copied as it stands; any other control
        // character, or 0x7f, still answers false.
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            if (!rawBreaks || (c != u'\n' && c != u'\t'))
                return false;
        }
    }
    out += '"';
    out += value.toUtf8();
    out += '"';
    return true;
}
