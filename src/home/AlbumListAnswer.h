#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// The album-list pages: their addresses under the content server and the reading of one page.
class AlbumListAnswer
{
public:
    // Albums on a full page; the server chooses it, the address does not carry it.
    static constexpr qint64 kAlbumsPerPage = 15;
    // Entries a page answer keeps (albums, and members of each object): what follows is not read.
    static constexpr qsizetype kMaxAlbums = 100;

    struct Page
    {
        qint64 total = 0; // albums on the server, all pages together
        qint64 page = 0;  // the number of this page
        QList<QJsonObject> albums;
    };

    // "<server>/jiekou/main/p<page>.html", or under "mains" with simplified characters on.
    static QString listAddress(const QString& serverBase, qint64 page, bool jianti);
    // Pages of a list of `total` albums, a full page each (0 for 0 or less).
    static qint64 pageCountForTotal(qint64 total);
    // A readable page is a status 200 answer whose body is an object with "album" an array (its
    // elements that are not objects are left out) or without "album", which is a page of no albums.
    // Anything else (another status, not JSON, an array, "album" of another kind, null included) has
    // no value: the list and the cached page stay as they are. At most kMaxAlbums albums are read, in
    // order; texts are cut as JsonText cuts them.
    static std::optional<Page> read(int status, const QByteArray& body);
};
