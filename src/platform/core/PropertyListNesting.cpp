#include "platform/core/PropertyListNesting.h"

#include <QList>

#include <cstring>

namespace {

constexpr qsizetype kTrailerSize = 32;
constexpr qsizetype kHeaderSize = 8; // "bplist00"
// Nodes visited in a binary file's walk: far more than a settings file holds, far less than a graph
// of shared references can unfold into (the library parses a shared object once per reference).
constexpr qint64 kMaxVisits = 1'000'000;

// A big-endian unsigned integer of `size` (1 to 8) bytes at `at`; false when it is not inside `end`.
bool readUnsigned(const QByteArray& bytes, quint64 at, int size, quint64 end, quint64* value)
{
    if (size < 1 || size > 8 || at > end || end - at < quint64(size))
        return false;
    quint64 result = 0;
    for (int i = 0; i < size; ++i)
        result = (result << 8) | quint8(bytes.at(qsizetype(at) + i));
    *value = result;
    return true;
}

bool isXmlBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The XML format read the way the plist library reads it: one position moving forward, quotes
// honoured where the library honours them. Every step answers false where the library would stop
// with an error, so a file the check passes is one the library reads the same way.
class XmlWalk
{
public:
    explicit XmlWalk(const QByteArray& bytes) : m_data(bytes.constData()), m_end(bytes.size()) {}

    bool atEnd() const { return m_pos >= m_end; }
    char at() const { return m_data[m_pos]; }
    char peek(qsizetype ahead) const { return m_pos + ahead < m_end ? m_data[m_pos + ahead] : '\0'; }
    void skip(qsizetype count) { m_pos += count; }
    bool startsWith(const char* text) const
    {
        const auto length = qsizetype(std::strlen(text));
        return m_end - m_pos >= length && std::memcmp(m_data + m_pos, text, size_t(length)) == 0;
    }
    QByteArray slice(qsizetype from) const { return QByteArray(m_data + from, m_pos - from); }
    qsizetype pos() const { return m_pos; }

    void skipBlanks()
    {
        while (!atEnd() && isXmlBlank(at()))
            ++m_pos;
    }

    // Past a double-quoted run starting at the opening quote; false when it never closes.
    bool skipQuoted()
    {
        ++m_pos;
        while (!atEnd() && at() != '"')
            ++m_pos;
        if (atEnd())
            return false;
        ++m_pos;
        return true;
    }

    // To the first of `stops`, skipping double-quoted runs when `quotes`; false at the end.
    bool findAny(const char* stops, bool quotes)
    {
        while (!atEnd()) {
            if (quotes && at() == '"') {
                if (!skipQuoted())
                    return false;
                continue;
            }
            if (std::strchr(stops, at()))
                return true;
            ++m_pos;
        }
        return false;
    }

    // Past the next `text`, skipping double-quoted runs when `quotes`; false when it never comes.
    bool skipPast(const char* text, bool quotes)
    {
        const auto length = qsizetype(std::strlen(text));
        while (m_end - m_pos >= length) {
            if (std::memcmp(m_data + m_pos, text, size_t(length)) == 0) {
                m_pos += length;
                return true;
            }
            if (quotes && at() == '"') {
                if (!skipQuoted())
                    return false;
                continue;
            }
            ++m_pos;
        }
        return false;
    }

    // The text of a leaf element up to and past its end tag: character data, comments and CDATA
    // sections, nothing else.
    bool skipText(const QByteArray& name)
    {
        for (;;) {
            while (!atEnd() && at() != '<')
                ++m_pos;
            if (atEnd())
                return false;
            if (startsWith("<!--")) {
                m_pos += 4;
                if (!skipPast("-->", false))
                    return false;
            } else if (startsWith("<![CDATA[")) {
                m_pos += 9;
                if (!skipPast("]]>", false))
                    return false;
            } else if (startsWith("</")) {
                m_pos += 2;
                if (!startsWith(name.constData()))
                    return false;
                m_pos += name.size();
                skipBlanks();
                if (atEnd() || at() != '>')
                    return false;
                ++m_pos;
                return true;
            } else {
                return false;
            }
        }
    }

private:
    const char* m_data;
    qsizetype m_end;
    qsizetype m_pos = 0;
};

bool isLeafElement(const QByteArray& name)
{
    return name == "key" || name == "string" || name == "integer" || name == "real" || name == "date" ||
           name == "data" || name == "true" || name == "false";
}

} // namespace

bool PropertyListNesting::isWithin(const QByteArray& bytes, int maxDepth)
{
    // The library takes the binary format by these eight bytes and everything else as XML.
    if (bytes.startsWith("bplist00"))
        return binaryIsWithin(bytes, maxDepth);
    return xmlIsWithin(bytes, maxDepth);
}

bool PropertyListNesting::binaryIsWithin(const QByteArray& bytes, int maxDepth)
{
    if (bytes.size() < kHeaderSize + kTrailerSize)
        return false;
    const quint64 trailer = quint64(bytes.size() - kTrailerSize);
    const int offsetSize = quint8(bytes.at(qsizetype(trailer) + 6));
    const int refSize = quint8(bytes.at(qsizetype(trailer) + 7));
    quint64 objectCount = 0;
    quint64 top = 0;
    quint64 table = 0;
    const quint64 size = quint64(bytes.size());
    if (!readUnsigned(bytes, trailer + 8, 8, size, &objectCount) ||
        !readUnsigned(bytes, trailer + 16, 8, size, &top) ||
        !readUnsigned(bytes, trailer + 24, 8, size, &table))
        return false;
    // Sizes wider than eight bytes are read by the library in a way of its own: not judged, refused.
    if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8 || objectCount == 0 ||
        top >= objectCount || table < quint64(kHeaderSize) || table >= trailer ||
        objectCount > (trailer - table) / quint64(offsetSize))
        return false;

    // Everything an object holds lies before the offset table.
    const quint64 end = table;
    struct Pending
    {
        quint64 object;
        int depth;
        bool mustBeText; // a dictionary key
    };
    QList<Pending> stack{{top, 1, false}};
    qint64 visits = 0;
    while (!stack.isEmpty()) {
        const Pending next = stack.takeLast();
        if (++visits > kMaxVisits || next.depth > maxDepth)
            return false;
        quint64 offset = 0;
        if (!readUnsigned(bytes, table + next.object * quint64(offsetSize), offsetSize, trailer, &offset) ||
            offset < quint64(kHeaderSize) || offset >= end)
            return false;
        const quint8 marker = quint8(bytes.at(qsizetype(offset)));
        const int kind = marker >> 4;
        quint64 count = marker & 0x0F;
        quint64 body = offset + 1;
        const bool sized =
            kind == 0x4 || kind == 0x5 || kind == 0x6 || kind == 0xA || kind == 0xC || kind == 0xD;
        if (sized && count == 0x0F) {
            // The count follows as an integer object: marker 0x1n, then 2^n bytes (1 to 8 judged).
            if (body >= end || (quint8(bytes.at(qsizetype(body))) >> 4) != 0x1)
                return false;
            const int width = quint8(bytes.at(qsizetype(body))) & 0x0F;
            if (width > 3 || !readUnsigned(bytes, body + 1, 1 << width, end, &count))
                return false;
            body += 1 + quint64(1 << width);
        }
        if (next.mustBeText && kind != 0x5 && kind != 0x6)
            return false;
        const quint64 room = end - qMin(end, body);
        switch (kind) {
        case 0x0: // false, true
            if (count != 0x8 && count != 0x9)
                return false;
            break;
        case 0x1: // integers of 1, 2, 4, 8 or 16 bytes
            if (count > 4 || room < (quint64(1) << count))
                return false;
            break;
        case 0x2: // reals of 4 or 8 bytes
            if ((count != 2 && count != 3) || room < (quint64(1) << count))
                return false;
            break;
        case 0x3: // dates
            if (count != 3 || room < 8)
                return false;
            break;
        case 0x4: // data
            if (count > room)
                return false;
            break;
        case 0x5: // ASCII text
            if (count > room || std::memchr(bytes.constData() + body, 0, size_t(count)))
                return false;
            break;
        case 0x6: // UTF-16 text
            if (count > room / 2)
                return false;
            for (quint64 i = 0; i < count; ++i) {
                if (bytes.at(qsizetype(body + 2 * i)) == 0 && bytes.at(qsizetype(body + 2 * i + 1)) == 0)
                    return false;
            }
            break;
        case 0xA: // arrays and sets hold references; dictionaries their keys, then their values
        case 0xC:
        case 0xD: {
            const quint64 refs = kind == 0xD ? 2 : 1;
            // Every reference is a visit to come: more than the walk may make is refused now.
            if (count > room / quint64(refSize) / refs ||
                quint64(visits) + quint64(stack.size()) + count * refs > quint64(kMaxVisits))
                return false;
            for (quint64 i = 0; i < count * refs; ++i) {
                quint64 child = 0;
                if (!readUnsigned(bytes, body + i * quint64(refSize), refSize, end, &child) ||
                    child >= objectCount)
                    return false;
                stack.append({child, next.depth + 1, kind == 0xD && i < count});
            }
            break;
        }
        default: // identifiers and kinds the library does not know
            return false;
        }
    }
    return true;
}

bool PropertyListNesting::xmlIsWithin(const QByteArray& bytes, int maxDepth)
{
    // A key or text with U+0000 in it trips the library; no XML document holds one anyway.
    if (bytes.contains('\0'))
        return false;
    XmlWalk walk(bytes);
    QList<QByteArray> open; // the arrays and dictionaries open now, innermost last
    for (;;) {
        walk.skipBlanks();
        if (walk.atEnd())
            return true;
        if (walk.at() != '<')
            return false;
        walk.skip(1);
        if (walk.atEnd())
            return false;
        if (walk.at() == '?') {
            if (!walk.skipPast("?>", true))
                return false;
            continue;
        }
        if (walk.startsWith("!--")) {
            walk.skip(3);
            if (!walk.skipPast("-->", false))
                return false;
            continue;
        }
        if (walk.startsWith("!DOCTYPE")) {
            // A document type with declarations of its own is skipped by the library in a way this
            // check does not follow: refused. Our files never have one.
            walk.skip(8);
            if (!walk.findAny("[>", true) || walk.at() == '[')
                return false;
            walk.skip(1);
            continue;
        }
        if (walk.at() == '!')
            return false;

        const qsizetype nameStart = walk.pos();
        if (!walk.findAny(" \r\n\t<>", false))
            return false;
        QByteArray name = walk.slice(nameStart);
        if (walk.at() != '>' && !walk.findAny("<>", true))
            return false;
        if (walk.at() != '>')
            return false;
        const bool empty = walk.pos() > nameStart && bytes.at(walk.pos() - 1) == '/';
        if (empty && name.endsWith('/'))
            name.chop(1);
        walk.skip(1);

        if (name == "plist" || name == "/plist")
            continue;
        if (name == "array" || name == "dict") {
            if (empty)
                continue;
            open.append(name);
            if (open.size() > maxDepth)
                return false;
            continue;
        }
        if (name == "/array" || name == "/dict") {
            if (open.isEmpty() || open.constLast() != name.sliced(1))
                return false;
            open.removeLast();
            continue;
        }
        if (!isLeafElement(name))
            return false;
        if (!empty && !walk.skipText(name))
            return false;
    }
}
