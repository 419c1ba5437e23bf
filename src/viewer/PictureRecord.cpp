#include "viewer/PictureRecord.h"

#include "data/DetailedItem.h"
#include "data/ShoucangItem.h"

PictureRecord PictureRecord::fromAlbum(const DetailedItem& item)
{
    return PictureRecord{item.ids(), item.thumb(), item.copyright()};
}

PictureRecord PictureRecord::fromFavourite(const ShoucangItem& item)
{
    return PictureRecord{item.ids(), item.thumb(), QString()};
}
