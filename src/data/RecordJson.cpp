#include "data/RecordJson.h"

#include "data/JsonText.h"

TujiItem RecordJson::tujiItem(const QJsonObject& album)
{
    TujiItem item;
    item.setIds(JsonText::text(album, QStringLiteral("id")));
    item.setPicTitle(JsonText::text(album, QStringLiteral("title")));
    item.setPicUrl(JsonText::text(album, QStringLiteral("url")));
    item.setAdshow(JsonText::text(album, QStringLiteral("adshow")));
    return item;
}

DetailedItem RecordJson::detailedItem(const QJsonObject& picture)
{
    DetailedItem item;
    item.setIds(JsonText::text(picture, QStringLiteral("id")));
    item.setTitle(JsonText::text(picture, QStringLiteral("title")));
    item.setContent(JsonText::text(picture, QStringLiteral("content")));
    item.setUrl(JsonText::text(picture, QStringLiteral("url")));
    item.setAuthor(JsonText::text(picture, QStringLiteral("author")));
    item.setThumb(JsonText::text(picture, QStringLiteral("thumb")));
    item.setType(JsonText::text(picture, QStringLiteral("type")));
    item.setWeburl(JsonText::text(picture, QStringLiteral("weburl")));
    item.setAlbumid(JsonText::text(picture, QStringLiteral("albumid")));
    item.setSize(JsonText::text(picture, QStringLiteral("size")));
    item.setEncoded(JsonText::text(picture, QStringLiteral("encoded")));
    item.setLenspostlink(JsonText::text(picture, QStringLiteral("lenspostlink")));
    item.setCopyright(JsonText::text(picture, QStringLiteral("copyright")));
    return item;
}

AdeItem RecordJson::adeItem(const QJsonObject& ad)
{
    AdeItem item;
    item.setIds(JsonText::text(ad, QStringLiteral("id")));
    item.setAdimg1(JsonText::text(ad, QStringLiteral("adimg1")));
    item.setAdurl(JsonText::text(ad, QStringLiteral("adurl")));
    return item;
}
