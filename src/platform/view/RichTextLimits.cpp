#include "platform/view/RichTextLimits.h"

#include <QStringList>
#include <QStringView>

namespace {

// Elements the rich-text engine never lets hold anything; every other element, known or not, stays
// open until it is closed.
bool isVoidElement(QStringView name)
{
    return name == u"img" || name == u"hr" || name == u"br" || name == u"meta";
}

// Elements the engine closes when a second one is opened right inside the first.
bool closesItsSibling(QStringView name)
{
    return name == u"p" || name == u"li" || name == u"td" || name == u"th" || name == u"tr";
}

bool breaksLine(QStringView name)
{
    static const QStringList names{QStringLiteral("br"), QStringLiteral("p"),  QStringLiteral("div"),
                                   QStringLiteral("li"), QStringLiteral("tr"), QStringLiteral("table"),
                                   QStringLiteral("h1"), QStringLiteral("h2"), QStringLiteral("h3"),
                                   QStringLiteral("h4"), QStringLiteral("h5"), QStringLiteral("h6")};
    return names.contains(name.toString(), Qt::CaseInsensitive);
}

// Elements whose text the engine never shows.
bool holdsNoText(QStringView name)
{
    return name == u"script" || name == u"style" || name == u"title";
}

// White space of the markup itself, which the engine shows as one blank however long the run.
bool isCollapsedSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

// One tag, read the way the rich-text engine's HTML reader reads it.
struct Tag
{
    QString name; // lower case; empty for comments, declarations and tags without a name
    bool closing = false;
    bool selfClosing = false;
    bool unsure = false; // the name holds a character reference: the engine may read it as any name
};

// The engine's reader, step by step: where a tag ends decides what the layout nests, so this follows
// it exactly (blanks after '<', quoted and unquoted attribute values, "<!" declarations and comments,
// a '/' anywhere after the attributes closing the element).
class TagReader
{
public:
    TagReader(const QString& html, qsizetype pos) : m_html(html), m_pos(pos), m_len(html.size()) {}
    qsizetype pos() const { return qMin(m_pos, m_len); }

    void read(Tag* tag)
    {
        *tag = Tag();
        eatSpace();
        if (has(u'!')) {
            ++m_pos;
            if (has(u'-') && has(u'-', 1)) {
                m_pos += 2;
                const qsizetype end = m_html.indexOf(QStringLiteral("-->"), m_pos);
                m_pos = end < 0 ? m_len : end + 3;
            } else {
                skipPast(u'>');
            }
            return;
        }
        if (has(u'/')) {
            ++m_pos;
            tag->closing = true;
            tag->name = word(&tag->unsure).toLower().trimmed();
            skipPast(u'>');
            return;
        }
        tag->name = word(&tag->unsure).toLower();
        attributes();
        while (m_pos < m_len && m_html.at(m_pos) != u'>') {
            if (m_html.at(m_pos) == u'/')
                tag->selfClosing = true;
            ++m_pos;
        }
        ++m_pos;
    }

private:
    bool has(QChar c, qsizetype ahead = 0) const
    {
        return m_pos + ahead < m_len && m_html.at(m_pos + ahead) == c;
    }
    void eatSpace()
    {
        while (m_pos < m_len && m_html.at(m_pos).isSpace() && m_html.at(m_pos) != QChar::ParagraphSeparator)
            ++m_pos;
    }
    void skipPast(QChar c)
    {
        while (m_pos < m_len && m_html.at(m_pos++) != c) {
        }
    }
    // A quoted or unquoted word. A character reference never spans a quote or a stop character, so
    // the position is the engine's whether or not it decodes one; the word itself is then unsure.
    QString word(bool* unsure)
    {
        const qsizetype start = m_pos;
        if (has(u'"') || has(u'\'')) {
            const QChar quote = m_html.at(m_pos++);
            const qsizetype end = m_html.indexOf(quote, m_pos);
            m_pos = end < 0 ? m_len : end + 1;
            const QString text = m_html.mid(start + 1, (end < 0 ? m_len : end) - start - 1);
            *unsure = quote == u'"' && text.contains(u'&');
            return text;
        }
        while (m_pos < m_len) {
            const QChar c = m_html.at(m_pos);
            if (c == u'>' || (c == u'/' && has(u'>', 1)) || c == u'<' || c == u'=' || c.isSpace())
                break;
            ++m_pos;
        }
        const QString text = m_html.mid(start, m_pos - start);
        *unsure = text.contains(u'&');
        return text;
    }
    void attributes()
    {
        while (m_pos < m_len) {
            eatSpace();
            if (has(u'>') || has(u'/'))
                break;
            bool unsure = false;
            if (word(&unsure).isEmpty())
                break;
            eatSpace();
            if (has(u'=')) {
                ++m_pos;
                eatSpace();
                word(&unsure);
            }
        }
    }

    const QString& m_html;
    qsizetype m_pos;
    qsizetype m_len;
};

// Reads the markup starting at html[i] == '<' and answers the index just past it.
qsizetype readTag(const QString& html, qsizetype i, Tag* tag)
{
    TagReader reader(html, i + 1);
    reader.read(tag);
    return reader.pos();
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
    // The elements open now, innermost last. Where the engine's own rules might close more than this
    // list does (a closing tag for an element further out, implicit ends), the list keeps them open:
    // it may count more nesting than the engine builds, never less.
    QStringList open;
    int elements = 0;
    qsizetype text = 0;
    qsizetype word = 0;
    const auto tables = [&open] { return open.count(QStringLiteral("table")); };
    const auto push = [&](const QString& name) {
        open.append(name);
        return open.size() <= kMaxDepth && tables() <= kMaxTableDepth;
    };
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
        if (tag.closing) {
            // Only the innermost element is closed: closing one further out may or may not close
            // the ones inside it in the engine.
            if (!tag.unsure && !open.isEmpty() && open.constLast() == tag.name)
                open.removeLast();
            continue;
        }
        if (tag.name.isEmpty())
            continue; // comments, declarations, and nameless tags, which never hold anything
        if (++elements > kMaxElements)
            return false;
        // A name the engine may decode into any other counts as the costliest one.
        const QString name = tag.unsure ? QStringLiteral("table") : tag.name;
        // A row ends the cell and the row it follows, as the engine's rows attach to their table.
        if (name == u"tr") {
            while (!open.isEmpty() && (open.constLast() == u"td" || open.constLast() == u"th"))
                open.removeLast();
        }
        if (!open.isEmpty() && open.constLast() == name && closesItsSibling(name))
            open.removeLast();
        // A row or cell outside its table makes the engine build the table (and row) around it.
        if ((name == u"td" || name == u"th") && (open.isEmpty() || open.constLast() != u"tr")) {
            if (!push(QStringLiteral("table")) || !push(QStringLiteral("tr")))
                return false;
        } else if (name == u"tr" &&
                   (open.isEmpty() || (open.constLast() != u"table" && open.constLast() != u"tbody" &&
                                       open.constLast() != u"thead" && open.constLast() != u"tfoot"))) {
            if (!push(QStringLiteral("table")))
                return false;
        }
        if (isVoidElement(name) || tag.selfClosing)
            continue;
        if (!push(name))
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
            if (!tag.closing && !tag.selfClosing && holdsNoText(tag.name)) {
                // A script's or a style sheet's text is never shown: skip to the element's end.
                const qsizetype end = html.indexOf(QStringLiteral("</") + tag.name, i, Qt::CaseInsensitive);
                i = end < 0 ? html.size() : end;
                continue;
            }
            if (!tag.name.isEmpty() && breaksLine(tag.name) && !out.isEmpty() && !out.endsWith(u'\n'))
                append(u'\n');
            continue;
        }
        if (isCollapsedSpace(c)) {
            // Runs of white space in the markup show as one blank, and none at the start of a line.
            if (!out.isEmpty() && !out.endsWith(u' ') && !out.endsWith(u'\n'))
                append(u' ');
            ++i;
            continue;
        }
        if (c == u'&') {
            // A reference is short: look for its end a few characters ahead, never to the end of
            // the text (a caption of ampersands alone would take quadratic time).
            const qsizetype semicolon = QStringView(html).mid(i + 1, 10).indexOf(u';') + i + 1;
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
