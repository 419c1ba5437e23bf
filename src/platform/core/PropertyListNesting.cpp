#include "platform/core/PropertyListNesting.h"

#include <QList>

namespace {

constexpr qsizetype kTrailerSize = 32;
// Nodes visited in a binary file's walk: far more than a settings file holds, far less than a graph
// of shared references can unfold into.
constexpr qint64 kMaxVisits = 1'000'000;

// A big-endian unsigned integer of `size` bytes at `at`; false when it does not fit in the data.
bool readUnsigned(const QByteArray& bytes, qint64 at, int size, quint64* value)
{
    if (size < 1 || size > 8 || at < 0 || at + size > bytes.size())
        return false;
    quint64 result = 0;
    for (int i = 0; i < size; ++i)
        result = (result << 8) | quint8(bytes.at(at + i));
    *value = result;
    return true;
}

} // namespace

bool PropertyListNesting::isWithin(const QByteArray& bytes, int maxDepth)
{
    if (bytes.startsWith("bplist"))
        return binaryIsWithin(bytes, maxDepth);
    return xmlIsWithin(bytes, maxDepth);
}

bool PropertyListNesting::binaryIsWithin(const QByteArray& bytes, int maxDepth)
{
    if (bytes.size() < 8 + kTrailerSize)
        return true;
    const qint64 trailer = bytes.size() - kTrailerSize;
    const int offsetSize = quint8(bytes.at(trailer + 6));
    const int refSize = quint8(bytes.at(trailer + 7));
    quint64 objectCount = 0;
    quint64 top = 0;
    quint64 tableOffset = 0;
    if (!readUnsigned(bytes, trailer + 8, 8, &objectCount) || !readUnsigned(bytes, trailer + 16, 8, &top) ||
        !readUnsigned(bytes, trailer + 24, 8, &tableOffset))
        return true;
    if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8 || objectCount == 0 ||
        top >= objectCount || tableOffset >= quint64(bytes.size()) ||
        objectCount > (quint64(bytes.size()) - tableOffset) / quint64(offsetSize))
        return true;

    struct Pending
    {
        quint64 object;
        int depth;
    };
    QList<Pending> stack{{top, 1}};
    qint64 visits = 0;
    while (!stack.isEmpty()) {
        const Pending next = stack.takeLast();
        if (++visits > kMaxVisits)
            return false;
        quint64 offset = 0;
        if (!readUnsigned(bytes, qint64(tableOffset + next.object * quint64(offsetSize)), offsetSize,
                          &offset) ||
            offset >= quint64(bytes.size()))
            continue;
        const quint8 marker = quint8(bytes.at(qint64(offset)));
        const int kind = marker >> 4;
        // Arrays, sets and dictionaries hold references to other objects; nothing else does.
        if (kind != 0xA && kind != 0xC && kind != 0xD)
            continue;
        if (next.depth > maxDepth)
            return false;
        quint64 count = marker & 0x0F;
        qint64 refs = qint64(offset) + 1;
        if (count == 0x0F) {
            // The count follows as an integer object: marker 0x1n, then 2^n bytes.
            if (refs >= bytes.size() || (quint8(bytes.at(refs)) >> 4) != 0x1)
                continue;
            const int size = 1 << (quint8(bytes.at(refs)) & 0x0F);
            if (!readUnsigned(bytes, refs + 1, size, &count))
                continue;
            refs += 1 + size;
        }
        // A dictionary's keys are texts: only its values can nest.
        if (kind == 0xD)
            refs += qint64(count) * refSize;
        if (count > quint64(bytes.size()) || refs + qint64(count) * refSize > bytes.size())
            continue;
        for (quint64 i = 0; i < count; ++i) {
            quint64 child = 0;
            if (readUnsigned(bytes, refs + qint64(i) * refSize, refSize, &child) && child < objectCount)
                stack.append({child, next.depth + 1});
        }
    }
    return true;
}

bool PropertyListNesting::xmlIsWithin(const QByteArray& bytes, int maxDepth)
{
    // The nesting elements of the format are <array> and <dict>; the root <plist> element is not
    // counted. Comments and character data may hold anything and are skipped.
    int depth = 0;
    qsizetype i = 0;
    while ((i = bytes.indexOf('<', i)) >= 0) {
        const QByteArrayView rest = QByteArrayView(bytes).sliced(i);
        if (rest.startsWith("<!--")) {
            const qsizetype end = bytes.indexOf("-->", i + 4);
            if (end < 0)
                return true;
            i = end + 3;
            continue;
        }
        if (rest.startsWith("<![CDATA[")) {
            const qsizetype end = bytes.indexOf("]]>", i + 9);
            if (end < 0)
                return true;
            i = end + 3;
            continue;
        }
        const qsizetype end = bytes.indexOf('>', i + 1);
        if (end < 0)
            return true;
        const QByteArrayView tag = QByteArrayView(bytes).sliced(i + 1, end - i - 1).trimmed();
        i = end + 1;
        const bool closing = tag.startsWith('/');
        const QByteArrayView name = closing ? tag.sliced(1).trimmed() : tag;
        const bool nests = name.startsWith("array") || name.startsWith("dict");
        if (!nests || name.endsWith('/'))
            continue;
        if (closing) {
            depth = std::max(0, depth - 1);
        } else if (++depth > maxDepth) {
            return false;
        }
    }
    return true;
}
