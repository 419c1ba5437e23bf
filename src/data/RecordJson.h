#pragma once

#include "data/AdeItem.h"
#include "data/DetailedItem.h"
#include "data/TujiItem.h"

#include <QJsonObject>

// Fills records from the objects of the content server's answers, member by member (see JsonText for
// how a member that is not a text is read).
class RecordJson
{
public:
    // An album of the album-list answer: "id", "title", "url", "adshow".
    static TujiItem tujiItem(const QJsonObject& album);
    // A picture of the album answer: the members DetailedItemFields names.
    static DetailedItem detailedItem(const QJsonObject& picture);
    // An end-page advertisement: "id", "adimg1", "adurl".
    static AdeItem adeItem(const QJsonObject& ad);
};
