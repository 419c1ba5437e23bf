/*
 * Builds the end-page advertisement address and reads a body into advertisements; the status code
 * is never looked at.
 */
#include "home/EndPageAdAnswer.h"

#include "data/JsonText.h"
#include "data/RecordJson.h"

#include <QJsonArray>

QString EndPageAdAnswer::address(const QString& serverBase)
{
    return serverBase + QStringLiteral("/jiekou/endpage/ad1.html");
}

std::optional<QList<AdeItem>> EndPageAdAnswer::read(const QByteArray& body)
{
    const std::optional<QJsonObject> answer = JsonText::object(body, kMaxAds);
    if (!answer)
        return std::nullopt;
    const QJsonValue total = answer->value(QStringLiteral("total"));
    // Only the string "0" stops here; a numeric 0 or a missing total goes on to read the "ad"
    // array.
    if (total.isString() && total.toString() == u"0")
        return std::nullopt;
    QList<AdeItem> ads;
    const QJsonArray array = answer->value(QStringLiteral("ad")).toArray();
    for (const QJsonValue& ad : array) {
        if (ad.isObject())
            ads.append(RecordJson::adeItem(ad.toObject()));
    }
    return ads;
}
