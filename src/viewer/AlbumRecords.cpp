#include "viewer/AlbumRecords.h"

#include "data/DetailedItemFields.h"
#include "data/JsonText.h"

#include <QByteArrayView>

#include <optional>

struct AlbumRecords::Data
{
    QByteArray body;
    std::vector<Span> spans;
    // Filled on first use; the records never move once read.
    mutable std::vector<std::unique_ptr<DetailedItem>> read;
};

AlbumRecords AlbumRecords::fromList(QList<DetailedItem> records)
{
    AlbumRecords result;
    result.d = std::make_shared<Data>();
    result.d->read.reserve(size_t(records.size()));
    for (DetailedItem& record : records)
        result.d->read.push_back(std::make_unique<DetailedItem>(std::move(record)));
    return result;
}

AlbumRecords AlbumRecords::fromSpans(QByteArray body, std::vector<Span> spans)
{
    AlbumRecords result;
    result.d = std::make_shared<Data>();
    result.d->body = std::move(body);
    result.d->read.resize(spans.size());
    result.d->spans = std::move(spans);
    return result;
}

qsizetype AlbumRecords::size() const
{
    return d ? qsizetype(d->read.size()) : 0;
}

const DetailedItem& AlbumRecords::at(qsizetype index) const
{
    Q_ASSERT(d && index >= 0 && index < size());
    std::unique_ptr<DetailedItem>& slot = d->read[size_t(index)];
    if (!slot) {
        const Span span = d->spans[size_t(index)];
        slot = std::make_unique<DetailedItem>(
            readPlainRecord(QByteArrayView(d->body).sliced(span.begin, span.end - span.begin)));
    }
    return *slot;
}

DetailedItem AlbumRecords::readPlainRecord(QByteArrayView object)
{
    // The object was checked whole when its span was taken: `{`, then `"key" : "text"` members
    // separated by commas, then `}`, with spaces anywhere between the parts. Every quote opens or
    // closes a text, so the texts alternate key, value.
    DetailedItem record;
    const char* const data = object.data();
    const qsizetype n = object.size();
    qsizetype at = 0;
    const auto nextText = [&](QByteArrayView* text) {
        const qsizetype open = object.indexOf('"', at);
        if (open < 0)
            return false;
        const qsizetype close = object.indexOf('"', open + 1);
        if (close < 0)
            return false;
        *text = QByteArrayView(data + open + 1, close - open - 1);
        at = close + 1;
        return true;
    };
    QByteArrayView key;
    QByteArrayView value;
    while (at < n && nextText(&key) && nextText(&value)) {
        if (const DetailedItemFields::Field* field = DetailedItemFields::byName(key))
            (record.*field->set)(JsonText::cut(QString::fromUtf8(value)));
    }
    return record;
}
