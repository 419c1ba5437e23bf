/*
 * Builds the album viewer's caption page for one picture as a single HTML string, and decides
 * which clicked links open in the browser. templateFor picks one of three bodies from which fields
 * hold empty text. html then joins the shared style head to that body through fill, which puts the
 * arguments in order. The content and source line go in as they are, while the credit word and
 * author are HTML-escaped. isWebAddress decides whether the credit link gets an href, and
 * opensInBrowser judges links once the page is shown.
 */
#include "viewer/CaptionHtml.h"

#include "platform/view/RichTextLimits.h"

namespace {

// The head is also passed to fill as part of the format, so "138%%" in the style comes out as
// "138%". creditLink only picks the link colours.
QString head(bool creditLink)
{
    const QString links =
        creditLink ? QStringLiteral("a:link {text-decoration: none;color: #AAA;}a:visited {color: #FFFFFF;}"
                                    "a:hover {color: #FFFFFF;}a:active {color: #FFFFFF;}")
                   : QStringLiteral("a:link {text-decoration: none;}a:visited {text-decoration: none;color: "
                                    "#FFFFFF;}a:hover {text-decoration: none;color: #FFFFFF;}a:active "
                                    "{text-decoration: none;color: #FFFFFF;}");
    return QStringLiteral("<html><head><meta http-equiv=Content-Type content=text/html; charset=utf-8/>"
                          "<style type=text/css>body,td,th {font-size: 15px;color: #FFFFFF;"
                          "line-height:138%%;}body {margin-left: 0px;margin-top: 0px;margin-right: 0px;"
                          "margin-bottom: 0px;}a {font-size: 15px;color: #FFFFFF;}") +
           links + QStringLiteral("</style></head>");
}

QString text(const std::optional<QString>& value)
{
    return value.value_or(QString());
}

// An absent field is not empty. An item with no author field and no photographer-page field still
// gets WithCreditLink.
bool isEmptyText(const std::optional<QString>& value)
{
    return value.has_value() && value->isEmpty();
}

} // namespace

CaptionHtml::Template CaptionHtml::templateFor(const DetailedItem& item)
{
    if (isEmptyText(item.author()))
        return Template::ContentOnly;
    if (isEmptyText(item.lenspostlink()))
        return Template::WithCredit;
    return Template::WithCreditLink;
}

QString CaptionHtml::html(const DetailedItem& item, const QString& creditWord, const QString& sourceLine)
{
    const QString content = text(item.content());
    const QString author = text(item.author()).toHtmlEscaped();
    // Each template's "%@" count matches its argument list, in order: ContentOnly takes 1,
    // WithCredit 3, WithCreditLink 5.
    switch (templateFor(item)) {
    case Template::ContentOnly:
        return fill(head(false) + QStringLiteral("<body>%@</body></html>"), {content});
    case Template::WithCredit:
        return fill(head(false) + QStringLiteral("<body>%@ (%@:%@)</body></html>"),
                    {content, creditWord.toHtmlEscaped(), author});
    case Template::WithCreditLink:
        break;
    }
    // The address goes in quotes, escaped, and only when it is a web address; otherwise the credit
    // keeps its place and colour but links nowhere. The same trimmed text is checked and linked.
    const QString link = text(item.lenspostlink()).trimmed();
    // The href text carries its own trailing space, so when it is empty "<a %@target" becomes "<a
    // target".
    const QString href = isWebAddress(link) ? QStringLiteral("href=\"") +
                                                  QUrl(link).toString(QUrl::FullyEncoded).toHtmlEscaped() +
                                                  QStringLiteral("\" ")
                                            : QString();
    return fill(head(true) +
                    QStringLiteral("<body>%@ <a %@target=_blank>(%@:%@)</a><br><br>%@</body></html>"),
                {content, href, creditWord.toHtmlEscaped(), author, sourceLine});
}

QString CaptionHtml::plainText(const QString& content)
{
    return RichTextLimits::plainText(content).trimmed();
}

QString CaptionHtml::fill(const QString& format, const QStringList& args)
{
    QString out;
    out.reserve(format.size());
    qsizetype next = 0;
    // Example: "a%@b%%c%" with {"X"} gives "aXb%c%". The lone final percent has no character after
    // it and is copied.
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == u'%' && i + 1 < format.size()) {
            const QChar d = format.at(i + 1);
            if (d == u'%') {
                out += u'%';
                ++i;
                continue;
            }
            if (d == u'@') {
                // A "%@" past the last argument adds nothing, but it still moves the count on.
                if (next < args.size())
                    out += args.at(next);
                ++next;
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

bool CaptionHtml::opensInBrowser(const QString& href)
{
    const qsizetype colon = href.indexOf(u':');
    // A colon at index 0 means an empty scheme, and -1 means there is no colon; both are rejected.
    if (colon <= 0)
        return false;
    const QString scheme = href.left(colon).trimmed();
    // The comparison is case-sensitive, so "HTTP:" is rejected.
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
           scheme == QLatin1String("mailto");
}

bool CaptionHtml::isWebAddress(const QString& text)
{
    // Strict parsing marks malformed addresses invalid instead of repairing them as tolerant
    // parsing would.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    return url.isValid() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) &&
           !url.host().isEmpty();
}
