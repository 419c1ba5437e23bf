#pragma once

#include "data/AdeItem.h"

#include <QList>
#include <QString>

class Databasead;

// The daily limit of the end-page advertisements and the counting of their showings, kept in the ad
// store per advertisement and day.
class EndPageAdPick
{
public:
    // Leaves in `ads` those that may still show `today` (a "yyyy-MM-dd" date): one shown `perDay`
    // times or more today goes. An advertisement new to the store gets its row dated today; one last
    // counted on another day starts today again at 0.
    static void keepShowableToday(QList<AdeItem>& ads, Databasead* store, const QString& today,
                                  qint64 perDay);
    // Counts one more showing of `ad`.
    static void countShowing(Databasead* store, const AdeItem& ad);
};
