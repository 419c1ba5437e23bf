#pragma once

#include <QString>

#include <optional>

// What the album viewer does when its pager comes to rest and when a drag of it ends: which page is
// current, whether the return button shows, what happens to the bars and whether the favourite state
// is looked up again. Pure decisions, so every album length and orientation can be checked directly.
class PagerRules
{
public:
    enum class Bars {
        Keep, // the current flags decide, nothing is set at once
        Hide, // a web page: bars and buttons to alpha 0 at once
        Show, // a picture with the bars of this orientation shown: alpha 1 at once
    };

    struct Settled
    {
        int page = 0;    // the page the pager rests on (n is the end-of-album page)
        int current = 0; // the current picture index kept by the viewer
        bool showHomeButton = false;
        bool refreshFavourite = false;
        Bars bars = Bars::Keep;
    };

    // `x` the pager's offset, `pitch` its page pitch, `records` n, `endPage` whether the end-of-album
    // page follows the records, `typeAtPage` the type of the record the pager rests on (nothing past
    // the records), `barsHidden` the bars flag of the current orientation.
    static Settled settle(qreal x, qreal pitch, int records, bool endPage, bool landscape,
                          const std::optional<QString>& typeAtPage, bool barsHidden);

    // A drag of the pager that ends at or beyond the start of its last page leaves the viewer. Without
    // records and without the end-of-album page there is no last page.
    static bool dragEndLeaves(qreal x, qreal pitch, int records, bool endPage);
};
