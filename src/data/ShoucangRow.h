#pragma once

#include "data/DetailedItem.h"

#include <QVariantMap>

#include <optional>

// The favourites row a picture is stored as (the values Database::insertintoShoucangWithValues takes):
// every field of the picture that the favourites table has a column for, under the column's name. A
// field without value is left out, so its column stays NULL.
class ShoucangRow
{
public:
    // `author` is stored in place of the picture's own author (the viewer stores its credit text).
    static QVariantMap fromPicture(const DetailedItem& picture, const std::optional<QString>& author);
};
