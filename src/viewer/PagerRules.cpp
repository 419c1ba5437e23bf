/*
 * Turns a resting pager offset into the current page and picture, return-button, bars and
 * favourite decisions, and decides whether a drag end leaves the viewer.
 */
#include "viewer/PagerRules.h"

#include <QtMath>

PagerRules::Settled PagerRules::settle(qreal x, qreal pitch, int records, bool endPage, bool landscape,
                                       const std::optional<QString>& typeAtPage, bool barsHidden)
{
    Settled s;
    // Rounds to the nearest page: an offset of 2.6 pitches rests on page 3; a pitch of zero or
    // less gives page 0.
    s.page = pitch > 0 ? qRound(x / pitch) : 0;
    s.current = s.page;
    // In landscape the end-of-album page counts as the last picture, so a turn back to portrait
    // shows that picture.
    if (landscape && s.page >= records)
        s.current = records > 0 ? records - 1 : 0;
    const int pages = records + (endPage ? 1 : 0);
    s.showHomeButton = s.current + 1 == pages;
    if (s.page >= 0 && s.page < records) {
        if (typeAtPage == QStringLiteral("web"))
            s.bars = Bars::Hide;
        else if (!barsHidden)
            s.bars = Bars::Show;
    }
    s.refreshFavourite = s.current >= 0 && s.current < records;
    return s;
}

bool PagerRules::dragEndLeaves(qreal x, qreal pitch, int records, bool endPage)
{
    // The last page's index: with 5 records and the end page it is 5, so a drag ending at 5
    // pitches or more leaves; no records and no end page give -1.
    const int last = endPage ? records : records - 1;
    if (last < 0)
        return false;
    return x >= pitch * last;
}
