#pragma once

#include "data/DetailedItem.h"

#include <QString>
#include <QStringList>
#include <QUrl>

// The album viewer's caption page for one picture, and which of its links leave for the in-app
// browser. The server's content keeps its markup (the caption view runs no script and fetches
// nothing); the photographer's name is escaped and the credit link is a quoted http or https address.
class CaptionHtml
{
public:
    enum class Template { ContentOnly, WithCredit, WithCreditLink };

    // Without an author: the content alone; with an author but no photographer page: the content and
    // the credit; with both: the credit as a link and the source line beneath. Only the empty text
    // counts as empty, a field the answer lacked does not.
    static Template templateFor(const DetailedItem& item);
    static QString html(const DetailedItem& item, const QString& creditWord, const QString& sourceLine);

    // The caption's text as a reader sees it, for where a caption is shown or shared as plain text:
    // without its markup (a link is its text), references decoded, runs of blanks one blank, no blank
    // at either end, at most RichTextLimits::kMaxTextLength characters.
    static QString plainText(const QString& content);

    // Fills a printf-style format in one pass: each "%@" takes the next argument, "%%" is one percent
    // sign. Text inside the arguments ("%1", "%@") is never substituted again.
    static QString fill(const QString& format, const QStringList& args);

    // A clicked caption link opens in the in-app browser when its scheme is exactly "http", "https" or
    // "mailto" (written in small letters); every other link does nothing.
    static bool opensInBrowser(const QString& href);
    // Addresses a picture or a web page may open: http and https with a host.
    static bool isWebAddress(const QString& text);
};
