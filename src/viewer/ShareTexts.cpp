/*
 * Builds what a viewer hands to the sharing kit for one picture. description makes the shared text
 * from the title and the caption's plain text, capped at kLongest UTF-16 units. link joins the
 * server address, a fixed share path and the picture's id. album and favourites both start from
 * description and link. album asks the lookup for its words and adds a credit; favourites uses
 * fixed literals and no credit.
 */
#include "viewer/ShareTexts.h"

#include "viewer/CaptionHtml.h"

QString ShareTexts::description(const QString& title, const QString& content)
{
    // The caption is shared as its text: markup is no part of it, and the cut falls in the text.
    const QString s = CaptionHtml::fill(QStringLiteral("%@ %@"), {title, CaptionHtml::plainText(content)});
    if (s.size() <= kLongest)
        return s;
    // Example: a 100-unit string keeps units 0 to 69 and gains the three dots, 73 units in all. If
    // unit 69 is a high surrogate, the cut moves back to 69 and the result is 72 units.
    qsizetype cut = kLongest;
    // A high surrogate as the last unit kept would leave half a character.
    if (s.at(cut - 1).isHighSurrogate())
        --cut;
    return CaptionHtml::fill(QStringLiteral("%@..."), {s.left(cut)});
}

QUrl ShareTexts::link(const QString& serverUrl, const QString& ids)
{
    return QUrl(CaptionHtml::fill(QStringLiteral("%@%@"),
                                  {serverUrl + QStringLiteral("/index.php/Share/index/id/"), ids}));
}

ShareTexts::Content ShareTexts::album(const Source& source, const Lookup& lookup, const QString& shortLink,
                                      const QString& serverUrl)
{
    const QString s = description(source.title, source.content);
    // An empty title makes the shared title fall back to the whole description.
    const QString t = source.title.isEmpty() ? s : source.title;
    const QString photographer = lookup(QStringLiteral("摄影"));
    // The credit has three forms. With a source link it names the source, the link and the
    // photographer. With only an author it names just the photographer. With neither it stays
    // empty, and the empty credit still takes its slot in the text's template.
    QString credit;
    if (!source.lenspostlink.isEmpty())
        credit = CaptionHtml::fill(
            QStringLiteral("(%@: %@ %@:%@)"),
            {lookup(QStringLiteral("来源")), source.lenspostlink, photographer, source.author});
    else if (!source.author.isEmpty())
        credit = CaptionHtml::fill(QStringLiteral("(%@:%@)"), {photographer, source.author});
    Content content;
    content.defaultText = lookup(QStringLiteral("我喜欢看《Lumivista》"));
    content.text =
        CaptionHtml::fill(QStringLiteral("%@ %@ %@ %@"), {s, credit, content.defaultText, shortLink});
    content.image = QUrl(source.thumb);
    content.title = CaptionHtml::fill(QStringLiteral("%@%@"), {lookup(QStringLiteral("appname")), t});
    content.link = link(serverUrl, source.ids);
    content.description = s;
    return content;
}

ShareTexts::Content ShareTexts::favourites(const Source& source, const QString& shortLink,
                                           const QString& serverUrl)
{
    const QString s = description(source.title, source.content);
    // Unlike album, a missing title becomes a fixed phrase rather than the description.
    // defaultText is a literal that is written again inside text, not read back from the lookup.
    const QString t = source.title.isEmpty() ? QStringLiteral("太美了") : source.title;
    Content content;
    content.defaultText = QStringLiteral("我喜歡看《Lumivista》");
    content.text = CaptionHtml::fill(QStringLiteral("%@ 我喜歡看《Lumivista》%@"), {s, shortLink});
    content.image = QUrl(source.thumb);
    content.title = CaptionHtml::fill(QStringLiteral("《Lumivista》%@"), {t});
    content.link = link(serverUrl, source.ids);
    content.description = s;
    return content;
}
