#pragma once

#include "data/AdeItem.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The end-page advertisement answer: its address and the advertisements it brings.
class EndPageAdAnswer
{
public:
    // Entries an answer keeps (advertisements, and members of each object): what follows is not read.
    static constexpr qsizetype kMaxAds = 50;

    // "<server>/jiekou/endpage/ad1.html".
    static QString address(const QString& serverBase);
    // The advertisements of the answer's "ad" array (elements that are not objects, or an "ad" that
    // is no array, bring none). No value when the body is not a JSON object or its "total" is the
    // text "0": such an answer changes nothing at all. At most kMaxAds advertisements are read.
    static std::optional<QList<AdeItem>> read(const QByteArray& body);
};
