#include "home/EndPageAdPick.h"

#include "data/Databasead.h"

void EndPageAdPick::keepShowableToday(QList<AdeItem>& ads, Databasead* store, const QString& today,
                                      qint64 perDay)
{
    // One transaction for the whole answer: one disk sync, not several for each advertisement.
    store->inOneTransaction([&] {
        for (qsizetype i = 0; i < ads.size();) {
            const std::optional<QString> id = ads.at(i).ids();
            if (store->selectCountWithAdid(id) < 1) {
                store->insertintoAdDataAndDate(id, today);
                ++i;
                continue;
            }
            const std::optional<QString> date = store->selectDateWithAdid(id);
            if (date && *date == today) {
                if (store->selectAdCountWithAdid(id) >= perDay) {
                    // The entry that moves into this place is looked at next.
                    ads.removeAt(i);
                    continue;
                }
            } else {
                store->updateAdCountWhereAdid(0, id);
                store->updateAdDateWhereAdid(today, id);
            }
            ++i;
        }
    });
}

void EndPageAdPick::countShowing(Databasead* store, const AdeItem& ad)
{
    store->updateAdCountWhereAdid(store->selectAdCountWithAdid(ad.ids()) + 1, ad.ids());
}
