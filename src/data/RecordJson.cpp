/*
 * Builds TujiItem, DetailedItem and AdeItem records from JSON objects, reading each member through
 * JsonText::text so numbers and booleans become texts too.
 */
#include "data/RecordJson.h"

#include "data/DetailedItemFields.h"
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
    for (const DetailedItemFields::Field& field : DetailedItemFields::all) {
        // A missing member skips the setter; a present null, array or object calls it with no
        // value.
        const auto member = picture.constFind(field.name);
        if (member != picture.constEnd())
            (item.*field.set)(JsonText::text(member.value()));
    }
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
