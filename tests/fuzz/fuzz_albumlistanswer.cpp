// One page of the album list, read as the home list reads it: the page, its page count and its albums.

#include "FuzzSupport.h"

#include "data/RecordJson.h"
#include "home/AlbumListAnswer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray body = FuzzSupport::bytes(data, size);
    if (AlbumListAnswer::read(404, body))
        FuzzSupport::fail("an answer of another status than 200 was read as a page");
    const std::optional<AlbumListAnswer::Page> page = AlbumListAnswer::read(200, body);
    if (!page)
        return 0;
    if (AlbumListAnswer::pageCountForTotal(page->total) < 0)
        FuzzSupport::fail("a negative page count");
    for (const QJsonObject& album : page->albums)
        RecordJson::tujiItem(album);
    return 0;
}
