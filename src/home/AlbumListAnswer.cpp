/*
 * Builds the album-list page addresses and turns one HTTP answer into a Page, rejecting any answer
 * that would wrongly empty the list.
 */
#include "home/AlbumListAnswer.h"

#include "data/JsonText.h"

#include <QJsonArray>

QString AlbumListAnswer::listAddress(const QString& serverBase, qint64 page, bool jianti)
{
    // Example: page 3 with jianti on gives "<base>/jiekou/mains/p3.html"; with it off the "s" is
    // left out.
    return serverBase + QStringLiteral("/jiekou/main") + (jianti ? QStringLiteral("s") : QString()) +
           QStringLiteral("/p") + QString::number(page) + QStringLiteral(".html");
}

qint64 AlbumListAnswer::pageCountForTotal(qint64 total)
{
    if (total <= 0)
        return 0;
    // Rounds up: 30 albums give exactly 2 pages, and 31 give 2 full pages plus 1, so 3.
    return total / kAlbumsPerPage + (total % kAlbumsPerPage ? 1 : 0);
}

std::optional<AlbumListAnswer::Page> AlbumListAnswer::read(int status, const QByteArray& body)
{
    // An error page must not empty the list and its cache, whatever its body says.
    if (status != 200)
        return std::nullopt;
    const std::optional<QJsonObject> answer = JsonText::object(body, kMaxAlbums);
    if (!answer)
        return std::nullopt;
    const bool noAlbums = !answer->contains(QStringLiteral("album"));
    // A present "album" that is null, an object or a text rejects the whole answer; only an absent
    // key stands for an empty page.
    if (!noAlbums && !answer->value(QStringLiteral("album")).isArray())
        return std::nullopt;
    Page result;
    result.total = JsonText::integer(*answer, QStringLiteral("total"));
    result.page = JsonText::integer(*answer, QStringLiteral("page"));
    const QJsonArray array = answer->value(QStringLiteral("album")).toArray();
    result.albums.reserve(array.size());
    for (const QJsonValue& value : array) {
        if (value.isObject())
            result.albums.append(value.toObject());
    }
    return result;
}
