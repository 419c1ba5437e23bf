#include "platform/view/RichTextLimits.h"

#include <QStringList>
#include <QStringView>

namespace {

bool isVoidElement(QStringView name)
{
    static const QStringList names{QStringLiteral("area"),  QStringLiteral("base"),  QStringLiteral("br"),
                                   QStringLiteral("col"),   QStringLiteral("embed"), QStringLiteral("hr"),
                                   QStringLiteral("img"),   QStringLiteral("input"), QStringLiteral("link"),
                                   QStringLiteral("meta"),  QStringLiteral("param"), QStringLiteral("source"),
                                   QStringLiteral("track"), QStringLiteral("wbr")};
    return names.contains(name.toString(), Qt::CaseInsensitive);
}

// Elements whose end tag may be left out: a second one opened right inside the first closes it.
bool closesItsSibling(QStringView name)
{
    static const QStringList names{QStringLiteral("p"),  QStringLiteral("li"),    QStringLiteral("td"),
                                   QStringLiteral("th"), QStringLiteral("tr"),    QStringLiteral("dt"),
                                   QStringLiteral("dd"), QStringLiteral("option")};
    return names.contains(name.toString(), Qt::CaseInsensitive);
}

bool breaksLine(QStringView name)
{
    static const QStringList names{QStringLiteral("br"), QStringLiteral("p"),  QStringLiteral("div"),
                                   QStringLiteral("li"), QStringLiteral("tr"), QStringLiteral("table"),
                                   QStringLiteral("h1"), QStringLiteral("h2"), QStringLiteral("h3"),
                                   QStringLiteral("h4"), QStringLiteral("h5"), QStringLiteral("h6")};
    return names.contains(name.toString(), Qt::CaseInsensitive);
}

// One tag between '<' and '>'.
struct Tag
{
    QString name; // lower case; empty for comments, declarations and processing instructions
    bool closing = false;
    bool selfClosing = false;
};

// Reads the markup starting at html[i] == '<' and answers the index just past it.
qsizetype readTag(const QString& html, qsizetype i, Tag* tag)
{
    *tag = Tag();
    if (QStringView(html).mid(i).startsWith(u"<!--")) {
        const qsizetype end = html.indexOf(QStringLiteral("-->"), i + 4);
        return end < 0 ? html.size() : end + 3;
    }
    const qsizetype end = html.indexOf(u'>', i + 1);
    const qsizetype stop = end < 0 ? html.size() : end;
    qsizetype j = i + 1;
    if (j < stop && html.at(j) == u'/') {
        tag->closing = true;
        ++j;
    }
    const qsizetype nameStart = j;
    while (j < stop && (html.at(j).isLetterOrNumber() || html.at(j) == u'-'))
        ++j;
    tag->name = html.mid(nameStart, j - nameStart).toLower();
    tag->selfClosing = stop > i + 1 && html.at(stop - 1) == u'/';
    return end < 0 ? html.size() : end + 1;
}

// Where a line may break: white space, or an ideograph (Chinese, Japanese and Korean break anywhere).
bool endsAWord(QChar c)
{
    return c.isSpace() || c.unicode() >= 0x2E80;
}

} // namespace

bool RichTextLimits::fits(const QString& html)
{
    if (html.size() > kMaxHtmlLength)
        return false;
    QStringList open; // names of the elements open now, innermost last
    int tables = 0;
    int elements = 0;
    qsizetype text = 0;
    qsizetype word = 0;
    for (qsizetype i = 0; i < html.size();) {
        if (html.at(i) != u'<') {
            word = endsAWord(html.at(i)) ? 0 : word + 1;
            if (++text > kMaxTextLength || word > kMaxWordLength)
                return false;
            ++i;
            continue;
        }
        Tag tag;
        i = readTag(html, i, &tag);
        if (tag.name.isEmpty())
            continue;
        if (tag.closing) {
            const qsizetype at = open.lastIndexOf(tag.name);
            if (at < 0)
                continue;
            for (qsizetype k = at; k < open.size(); ++k)
                tables -= open.at(k) == u"table" ? 1 : 0;
            open.resize(at);
            continue;
        }
        if (++elements > kMaxElements)
            return false;
        if (isVoidElement(tag.name) || tag.selfClosing)
            continue;
        if (!open.isEmpty() && open.constLast() == tag.name && closesItsSibling(tag.name))
            open.removeLast();
        open.append(tag.name);
        if (tag.name == u"table" && ++tables > kMaxTableDepth)
            return false;
        if (open.size() > kMaxDepth)
            return false;
    }
    return true;
}

QString RichTextLimits::plainText(const QString& html)
{
    QString out;
    qsizetype word = 0;
    const auto append = [&](QChar c) {
        word = endsAWord(c) ? 0 : word + 1;
        if (word > kMaxWordLength) {
            out.append(u'\n');
            word = 1;
        }
        out.append(c);
    };
    for (qsizetype i = 0; i < html.size() && out.size() < kMaxTextLength;) {
        const QChar c = html.at(i);
        if (c == u'<') {
            Tag tag;
            i = readTag(html, i, &tag);
            if (!tag.name.isEmpty() && breaksLine(tag.name) && !out.isEmpty() && !out.endsWith(u'\n'))
                append(u'\n');
            continue;
        }
        if (c == u'&') {
            const qsizetype semicolon = html.indexOf(u';', i + 1);
            if (semicolon > i && semicolon - i <= 10) {
                const QStringView entity = QStringView(html).mid(i + 1, semicolon - i - 1);
                char32_t decoded = 0;
                if (entity == u"amp")
                    decoded = '&';
                else if (entity == u"lt")
                    decoded = '<';
                else if (entity == u"gt")
                    decoded = '>';
                else if (entity == u"quot")
                    decoded = '"';
                else if (entity == u"apos")
                    decoded = '\'';
                else if (entity == u"nbsp")
                    decoded = 0xA0;
                else if (entity.startsWith(u'#')) {
                    bool ok = false;
                    const uint value = entity.startsWith(u"#x", Qt::CaseInsensitive)
                                           ? entity.mid(2).toUInt(&ok, 16)
                                           : entity.mid(1).toUInt(&ok, 10);
                    if (ok && value > 0 && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF))
                        decoded = value;
                }
                if (decoded != 0) {
                    for (const QChar unit : QString::fromUcs4(&decoded, 1))
                        append(unit);
                    i = semicolon + 1;
                    continue;
                }
            }
        }
        append(c);
        ++i;
    }
    // Never end on half of a surrogate pair.
    if (out.size() > kMaxTextLength)
        out.truncate(kMaxTextLength);
    if (!out.isEmpty() && out.back().isHighSurrogate())
        out.chop(1);
    return out;
}
