#pragma once

#include "more/AppItem.h"

#include <QByteArray>
#include <QList>

// What the recommendations answer means for the list: an answer whose status is not 200 is a data
// fault the user is told of; one that is not a JSON object, or whose "total" is the text "0", adds
// nothing and says nothing; otherwise every object of its "ad" array is one application, in order.
// An "ad" that is not an array gives none; entries that are not objects are skipped, and members that
// are not text read as empty. At most kMaxApps applications are read; texts are cut as JsonText cuts
// them.
class AppRecommendAnswer
{
public:
    // Entries an answer keeps (applications, and members of each object): what follows is not read.
    static constexpr qsizetype kMaxApps = 100;

    enum class Outcome { BadStatus, Nothing, Apps };

    static AppRecommendAnswer parse(int statusCode, const QByteArray& body);

    Outcome outcome = Outcome::Nothing;
    QList<AppItem> apps;
};
