#pragma once

#include "data/DetailedItem.h"

#include <QByteArray>
#include <QList>

#include <memory>
#include <vector>

// The records of an album answer, by index. A plain answer keeps its body and where each record
// stands in it, and reads a record the first time it is asked for: an album of 10,000 pictures opens
// without building 10,000 records the pages around the current one never show. Copies share the
// records; a record, once read, stays at the same address for as long as any copy lives.
class AlbumRecords
{
public:
    // Where one record object stands in the body: [begin, end), its braces included.
    struct Span
    {
        qsizetype begin = 0;
        qsizetype end = 0;
    };

    AlbumRecords() = default;
    // Records read already.
    static AlbumRecords fromList(QList<DetailedItem> records);
    // Records read on demand from `body`, each span an object whose members are all texts, with no
    // escape sequence and no white space but spaces.
    static AlbumRecords fromSpans(QByteArray body, std::vector<Span> spans);

    qsizetype size() const;
    bool isEmpty() const { return size() == 0; }
    const DetailedItem& at(qsizetype index) const;
    const DetailedItem& first() const { return at(0); }
    void clear() { d.reset(); }

    // Reads a record object of the plain kind `fromSpans` takes; a member named twice keeps its last
    // value, as the general reader does.
    static DetailedItem readPlainRecord(QByteArrayView object);

private:
    struct Data;
    std::shared_ptr<Data> d;
};
