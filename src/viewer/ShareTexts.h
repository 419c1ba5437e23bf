#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// The texts, title, link and picture a viewer hands to the sharing kit for its current picture. The
// album viewer credits the photographer and its source and looks its words up in the string table; the
// favourites viewer uses fixed words in traditional characters and no credit.
class ShareTexts
{
public:
    // What the caption keeps of the current picture for sharing.
    struct Source
    {
        QString title; // the title label's text
        QString content;
        QString author;
        QString lenspostlink;
        QString ids;
        QString thumb;
    };
    struct Content
    {
        QString text;
        QString defaultText;
        QUrl image;
        QString title;
        QUrl link;
        QString description;
    };
    using Lookup = std::function<QString(const QString&)>;

    // The description: the title and the content's text without its markup, cut to 70 UTF-16 units
    // followed by "..." when longer (never inside a surrogate pair).
    static QString description(const QString& title, const QString& content);
    static constexpr int kLongest = 70;

    static Content album(const Source& source, const Lookup& lookup, const QString& shortLink,
                         const QString& serverUrl);
    static Content favourites(const Source& source, const QString& shortLink, const QString& serverUrl);

private:
    static QUrl link(const QString& serverUrl, const QString& ids);
};
