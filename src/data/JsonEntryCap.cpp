#include "data/JsonEntryCap.h"

#include <cstring>
#include <vector>

namespace {

struct Level
{
    char close;
    qsizetype commas;
};

// Index of the quote that closes the text opened at `open`, or -1. A backslash takes the next byte
// with it, so an escaped quote does not close the text.
qsizetype textEnd(const char* data, qsizetype size, qsizetype open)
{
    qsizetype at = open + 1;
    while (at < size) {
        const void* quote = std::memchr(data + at, '"', size_t(size - at));
        if (!quote)
            return -1;
        const qsizetype q = static_cast<const char*>(quote) - data;
        qsizetype backslashes = 0;
        while (q - 1 - backslashes > open && data[q - 1 - backslashes] == '\\')
            ++backslashes;
        if (backslashes % 2 == 0)
            return q;
        at = q + 1;
    }
    return -1;
}

} // namespace

std::optional<QByteArray> JsonEntryCap::apply(const QByteArray& body, qsizetype maxEntries)
{
    Q_ASSERT(maxEntries >= 1);
    const char* const data = body.constData();
    const qsizetype size = body.size();
    std::vector<Level> open;
    QByteArray out;                // filled only once something is cut
    qsizetype copied = 0;          // bytes of `body` that `out` holds already (or stands for)
    std::size_t skippingBelow = 0; // while non-zero: the level whose remaining entries are skipped
    bool cut = false;
    for (qsizetype at = 0; at < size; ++at) {
        const char c = data[at];
        switch (c) {
        case '"':
            at = textEnd(data, size, at);
            if (at < 0)
                return std::nullopt;
            break;
        case '[':
        case '{':
            open.push_back({c == '[' ? ']' : '}', 0});
            break;
        case ']':
        case '}':
            if (open.empty() || open.back().close != c)
                return std::nullopt;
            if (skippingBelow == open.size()) {
                // The skipped entries end here: the container closes right after the last one kept.
                out.append(c);
                copied = at + 1;
                skippingBelow = 0;
            }
            open.pop_back();
            break;
        case ',':
            if (skippingBelow == 0 && !open.empty() && ++open.back().commas >= maxEntries) {
                // This comma follows the last entry kept: leave out everything up to the close.
                if (!cut)
                    out.reserve(size);
                cut = true;
                out.append(data + copied, at - copied);
                skippingBelow = open.size();
            }
            break;
        default:
            break;
        }
    }
    if (!open.empty())
        return std::nullopt;
    if (!cut)
        return body;
    out.append(data + copied, size - copied);
    return out;
}
