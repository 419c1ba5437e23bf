#pragma once

#include "data/DetailedItem.h"

#include <QByteArrayView>
#include <QLatin1String>

#include <array>
#include <optional>

// The 13 fields of a picture record (DetailedItem), written once: the member name each has in the
// album answer, which is also the name of the favourites column it is stored in, and its accessors.
// The answer readers (RecordJson, the viewer's AlbumRecords) and the favourites row (ShoucangRow)
// walk this list, so a field is added or renamed in one place.
class DetailedItemFields
{
public:
    using Getter = const std::optional<QString>& (DetailedItem::*)() const;
    using Setter = void (DetailedItem::*)(const std::optional<QString>&);

    struct Field
    {
        QLatin1String name;
        Getter get;
        Setter set;
        // The favourites table has a column of this name (all but "copyright").
        bool favouriteColumn;
    };

    static constexpr std::array<Field, 13> all = {{
        {QLatin1String("id"), &DetailedItem::ids, &DetailedItem::setIds, true},
        {QLatin1String("title"), &DetailedItem::title, &DetailedItem::setTitle, true},
        {QLatin1String("content"), &DetailedItem::content, &DetailedItem::setContent, true},
        {QLatin1String("url"), &DetailedItem::url, &DetailedItem::setUrl, true},
        {QLatin1String("author"), &DetailedItem::author, &DetailedItem::setAuthor, true},
        {QLatin1String("thumb"), &DetailedItem::thumb, &DetailedItem::setThumb, true},
        {QLatin1String("type"), &DetailedItem::type, &DetailedItem::setType, true},
        {QLatin1String("weburl"), &DetailedItem::weburl, &DetailedItem::setWeburl, true},
        {QLatin1String("albumid"), &DetailedItem::albumid, &DetailedItem::setAlbumid, true},
        {QLatin1String("size"), &DetailedItem::size, &DetailedItem::setSize, true},
        {QLatin1String("encoded"), &DetailedItem::encoded, &DetailedItem::setEncoded, true},
        {QLatin1String("lenspostlink"), &DetailedItem::lenspostlink, &DetailedItem::setLenspostlink, true},
        {QLatin1String("copyright"), &DetailedItem::copyright, &DetailedItem::setCopyright, false},
    }};

    // The field whose member name is `name` (UTF-8), or none.
    static const Field* byName(QByteArrayView name);
};
