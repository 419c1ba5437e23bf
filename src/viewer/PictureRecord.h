#pragma once

#include <QString>

#include <optional>

class DetailedItem;
class ShoucangItem;

// What a picture page needs of its record, whichever viewer shows it: an album's record or a
// favourite read back from the store.
struct PictureRecord
{
    std::optional<QString> ids;
    std::optional<QString> thumb;
    // The address a single tap opens; the empty text (and only it) means the tap toggles the bars.
    std::optional<QString> copyright;

    static PictureRecord fromAlbum(const DetailedItem& item);
    // A favourite's single tap always toggles the bars.
    static PictureRecord fromFavourite(const ShoucangItem& item);

    bool tapOpensAddress() const { return copyright != QString(); }
};
