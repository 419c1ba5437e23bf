/*
 * Turns a picture into a favourites row map keyed by column name.
 */
#include "data/ShoucangRow.h"

#include "data/DetailedItemFields.h"

QVariantMap ShoucangRow::fromPicture(const DetailedItem& picture, const std::optional<QString>& author)
{
    QVariantMap row;
    for (const DetailedItemFields::Field& field : DetailedItemFields::all) {
        if (!field.favouriteColumn)
            continue;
        // Fields are matched by getter pointer, so the author column takes the caller's value.
        const std::optional<QString>& value =
            field.get == &DetailedItem::author ? author : (picture.*field.get)();
        if (value)
            row.insert(QString(field.name), *value);
    }
    return row;
}
