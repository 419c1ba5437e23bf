#include "more/AppRecommendAnswer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
QString textMember(const QJsonObject& object, const char* name)
{
    const QJsonValue value = object.value(QLatin1String(name));
    return value.isString() ? value.toString() : QString();
}
} // namespace

AppRecommendAnswer AppRecommendAnswer::parse(int statusCode, const QByteArray& body)
{
    AppRecommendAnswer answer;
    if (statusCode != 200) {
        answer.outcome = Outcome::BadStatus;
        return answer;
    }
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return answer;
    const QJsonObject root = document.object();
    // Only the text "0" means none: a number, or no "total" at all, still lets "ad" be read.
    const QJsonValue total = root.value(QLatin1String("total"));
    if (total.isString() && total.toString() == u"0")
        return answer;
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
