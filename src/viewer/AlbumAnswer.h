#pragma once

#include "viewer/AlbumRecords.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

// The album request's address and the reading of its answer. The server writes no escape sequences:
// control characters and every backslash are removed from the body before it is parsed, so a line
// break inside a text vanishes and an escaped quote ends the text early (an unreadable answer).
class AlbumAnswer
{
public:
    // Entries an answer keeps (pictures, and members of each object): what follows is not read. The
    // largest albums hold 10,000 pictures.
    static constexpr qsizetype kMaxPictures = 20000;

    enum class Outcome {
        Unreadable, // not UTF-8, not JSON after cleaning, or not an object: handled like a failure
        NoPictures, // "counttotal" says the album is empty
        Pictures,   // the records follow (possibly none)
    };

    struct Result
    {
        Outcome outcome = Outcome::Unreadable;
        AlbumRecords records;
    };

    // "<server>/jiekou/albums/a<id>.html" with simplified characters on, "<server>/jiekou/album/a<id>.html"
    // with them off. The id is one percent-encoded path segment, so it can neither leave the album
    // folder nor add a query.
    static QUrl albumUrl(const QString& serverBase, const QString& albumid, bool jianti);

    // The body as UTF-8 text without BEL, BS, FF, LF, CR, TAB, VT and backslashes; *ok is false when
    // the body is not valid UTF-8.
    static QString cleanBody(const QByteArray& body, bool* ok = nullptr);

    // Reads a whole answer, whatever its HTTP status. An answer made of texts alone (the usual one)
    // is checked in one pass and its records are read when first asked for; any other goes through
    // the general JSON reader. Both readings give the same outcome and the same records. Both read
    // at most kMaxPictures pictures and cut texts as JsonText cuts them. The body is cleaned in place
    // when the caller hands over its only copy (std::move), so a large answer is never copied.
    static Result read(QByteArray body);
    // The general reading alone: every record read at once.
    static Result readGeneral(const QByteArray& body);
};
