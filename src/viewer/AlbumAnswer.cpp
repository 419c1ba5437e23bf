#include "viewer/AlbumAnswer.h"

#include "data/JsonText.h"
#include "data/RecordJson.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringDecoder>

QUrl AlbumAnswer::albumUrl(const QString& serverBase, const QString& albumid, bool jianti)
{
    QString base = serverBase;
    while (base.endsWith(u'/'))
        base.chop(1);
    const QString folder = jianti ? QStringLiteral("/jiekou/albums/") : QStringLiteral("/jiekou/album/");
    // Everything outside the unreserved characters is encoded: "/", "?", "#", "%" and ".." stay
    // inside the one segment.
    const QByteArray segment =
        QUrl::toPercentEncoding(QStringLiteral("a") + albumid + QStringLiteral(".html"));
    return QUrl(base + folder + QString::fromLatin1(segment), QUrl::StrictMode);
}

QString AlbumAnswer::cleanBody(const QByteArray& body, bool* ok)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(body);
    if (ok)
        *ok = !decoder.hasError();
    static const char16_t removed[] = {0x07, 0x08, 0x0C, 0x0A, 0x0D, 0x09, 0x0B, 0x5C};
    for (char16_t c : removed)
        text.remove(QChar(c));
    return text;
}

AlbumAnswer::Result AlbumAnswer::read(const QByteArray& body)
{
    Result result;
    bool utf8 = false;
    const QString text = cleanBody(body, &utf8);
    if (!utf8)
        return result;
    const std::optional<QJsonObject> document = JsonText::object(text.toUtf8());
    if (!document)
        return result;
    const QJsonObject& answer = *document;
    // The member is a text; a number 0 says the same thing and is read the same way.
    if (JsonText::text(answer, QStringLiteral("counttotal")) == QStringLiteral("0")) {
        result.outcome = Outcome::NoPictures;
        return result;
    }
    result.outcome = Outcome::Pictures;
    // A "picture" that is not an array, and elements that are not objects, add nothing.
    const QJsonArray pictures = answer.value(QStringLiteral("picture")).toArray();
    for (const QJsonValue& picture : pictures) {
        if (picture.isObject())
            result.records.append(RecordJson::detailedItem(picture.toObject()));
    }
    return result;
}
