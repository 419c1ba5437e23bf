#pragma once

#include <QByteArray>

#include <optional>

// Bounds what a JSON reader builds from an answer: every array and every object of the body keeps at
// most a given number of entries (elements, members), the rest is left out before any value is made.
// One pass over the bytes follows only texts and brackets, so a body of millions of entries costs a
// scan, not millions of values. Entries past the bound are skipped unread (a fault inside them goes
// unseen); a body whose texts or brackets do not close is no JSON at all and gives no value.
class JsonEntryCap
{
public:
    // `body` with every array and object cut after `maxEntries` entries (at least 1); the same bytes
    // when nothing is cut. No value when a text or a bracket is left open or a bracket closes the
    // wrong kind: any JSON reader refuses such a body too.
    static std::optional<QByteArray> apply(const QByteArray& body, qsizetype maxEntries);
};
