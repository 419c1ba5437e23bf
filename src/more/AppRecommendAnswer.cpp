/*
 * Turns the recommendations server's status code and body into an AppRecommendAnswer. The status
 * is checked first. The body is then read through JsonText as one JSON object with at most
 * kMaxApps entries, and each object in its "ad" array becomes one AppItem.
 */
#include "more/AppRecommendAnswer.h"

#include "data/JsonText.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {
QString textMember(const QJsonObject& object, const char* name)
{
    // A member that is missing or is not text gives an empty QString, so the entry is still kept.
    return JsonText::string(object, QLatin1String(name)).value_or(QString());
}
} // namespace

AppRecommendAnswer AppRecommendAnswer::parse(int statusCode, const QByteArray& body)
{
    AppRecommendAnswer answer;
    // Checked before the body is looked at: a non-200 answer is reported even when its body would
    // parse.
    if (statusCode != 200) {
        answer.outcome = Outcome::BadStatus;
        return answer;
    }
    const std::optional<QJsonObject> document = JsonText::object(body, kMaxApps);
    // A body that is not a JSON object leaves the outcome at its default, Nothing.
    if (!document)
        return answer;
    const QJsonObject& root = *document;
    // Only the text "0" means none: a number, or no "total" at all, still lets "ad" be read.
    const QJsonValue total = root.value(QLatin1String("total"));
    if (total.isString() && total.toString() == u"0")
        return answer;
    // Set before the loop, so an "ad" with no usable objects still gives Apps, with an empty list.
    answer.outcome = Outcome::Apps;
    const QJsonArray entries = root.value(QLatin1String("ad")).toArray();
    for (const QJsonValue& entry : entries) {
        if (!entry.isObject())
            continue;
        const QJsonObject object = entry.toObject();
        answer.apps.append(AppItem{textMember(object, "id"), textMember(object, "adtitle"),
                                   textMember(object, "adimg"), textMember(object, "adurl1"),
                                   textMember(object, "adintroduce")});
    }
    return answer;
}
