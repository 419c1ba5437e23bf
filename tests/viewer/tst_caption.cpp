// The album caption: which template a picture gets, what of the server's text goes in as it is and
// what is escaped, and which clicked links leave for the in-app browser.
#include "viewer/CaptionHtml.h"

#include <QtTest>

using Template = CaptionHtml::Template;
// Registers the enum with the meta-type system so that `QTest::addColumn<Template>` and `QFETCH`
// can carry it as a data column.
Q_DECLARE_METATYPE(CaptionHtml::Template)

namespace {
// Turns the marker text "<missing>" into an absent field and keeps every other text, the empty one
// included, as a present value. The data rows can then tell a field the answer lacked from one it
// sent empty.
std::optional<QString> field(const QString& text)
{
    return text == QLatin1String("<missing>") ? std::nullopt : std::optional<QString>(text);
}

// Returns the text between the first "<body>" and the last "</body>", where 6 is the length of
// "<body>". It expects both tags to be in the html.
QString body(const QString& html)
{
    const qsizetype start = html.indexOf(QLatin1String("<body>"));
    return html.mid(start + 6, html.lastIndexOf(QLatin1String("</body>")) - start - 6);
}
} // namespace

class tst_Caption : public QObject
{
    Q_OBJECT

private slots:
    void templates_data();
    void templates();
    void serverTextFilledOnce();
    void links_data();
    void links();
    void webAddresses_data();
    void webAddresses();
};

// The chosen template follows the author: with no author, `ContentOnly` is chosen whatever the
// link; with an author, the link picks between `WithCredit` and `WithCreditLink`. Author text is
// escaped, and only a usable address gets an `href`.
void tst_Caption::templates_data()
{
    QTest::addColumn<QString>("author");
    QTest::addColumn<QString>("link");
    QTest::addColumn<Template>("chosen");
    QTest::addColumn<QString>("body");

    QTest::newRow("no author, no link") << ""
                                        << "" << Template::ContentOnly << "C";
    QTest::newRow("no author, a link") << ""
                                       << "http://p/1" << Template::ContentOnly << "C";
    QTest::newRow("author, no link") << "Li"
                                     << "" << Template::WithCredit << "C (摄影:Li)";
    QTest::newRow("author and link")
        << "Li"
        << "http://p/1" << Template::WithCreditLink
        << "C <a href=\"http://p/1\" target=_blank>(摄影:Li)</a><br><br><a href=x>src</a>";
    QTest::newRow("author escaped") << "<script>x</script>&"
                                    << "" << Template::WithCredit
                                    << "C (摄影:&lt;script&gt;x&lt;/script&gt;&amp;)";
    QTest::newRow("link quoted and escaped")
        << "Li"
        << "https://p/a?b=1&c=2" << Template::WithCreditLink
        << "C <a href=\"https://p/a?b=1&amp;c=2\" target=_blank>(摄影:Li)</a><br><br><a href=x>src</a>";
    // A link holding a quote, or one with a script scheme, keeps its anchor and credit but gets no
    // `href`, so the credit shows unlinked.
    QTest::newRow("link breaking out of its attribute links nowhere")
        << "Li"
        << "http://p/\" onmouseover=\"x" << Template::WithCreditLink
        << "C <a target=_blank>(摄影:Li)</a><br><br><a href=x>src</a>";
    QTest::newRow("script link links nowhere") << "Li"
                                               << "javascript:alert(1)" << Template::WithCreditLink
                                               << "C <a target=_blank>(摄影:Li)</a><br><br><a href=x>src</a>";
    // The address is checked and linked as one trimmed text: no empty link for a leading blank, no
    // "%20" for a trailing one.
    QTest::newRow("link with blanks around it")
        << "Li"
        << " http://a.example/p \t" << Template::WithCreditLink
        << "C <a href=\"http://a.example/p\" target=_blank>(摄影:Li)</a><br><br><a href=x>src</a>";
    // A field the answer lacked is not the empty text, so it does not pick a shorter template.
    QTest::newRow("author missing") << "<missing>"
                                    << "" << Template::WithCredit << "C (摄影:)";
    // The contrast with the empty-link row above: an absent link still picks `WithCreditLink`,
    // while an empty one drops to `WithCredit`.
    QTest::newRow("link missing") << "Li"
                                  << "<missing>" << Template::WithCreditLink
                                  << "C <a target=_blank>(摄影:Li)</a><br><br><a href=x>src</a>";
}

void tst_Caption::templates()
{
    QFETCH(QString, author);
    QFETCH(QString, link);
    QFETCH(Template, chosen);
    QFETCH(QString, body);
    DetailedItem item;
    item.setContent(QStringLiteral("C"));
    item.setAuthor(field(author));
    item.setLenspostlink(field(link));
    // `templateFor` is checked on its own, apart from what `html` then renders with the same item.
    QCOMPARE(CaptionHtml::templateFor(item), chosen);
    const QString html = CaptionHtml::html(item, QStringLiteral("摄影"), QStringLiteral("<a href=x>src</a>"));
    QCOMPARE(::body(html), body);
    // The line-height style is in every template, but the grey colour appears only when the credit
    // is a link.
    QVERIFY(html.contains(QLatin1String("line-height:138%;")));
    QCOMPARE(html.contains(QLatin1String("color: #AAA")), chosen == Template::WithCreditLink);
}

void tst_Caption::serverTextFilledOnce()
{
    // The server's content keeps its markup, and format-like text in it is never filled again.
    DetailedItem item;
    item.setContent(QStringLiteral("<b>50%</b> %@ %1 %%"));
    item.setAuthor(QStringLiteral("%@"));
    item.setLenspostlink(QStringLiteral("http://p/%25"));
    const QString html = CaptionHtml::html(item, QStringLiteral("摄影"), QStringLiteral("%@ %2"));
    QCOMPARE(body(html), QStringLiteral("<b>50%</b> %@ %1 %% <a href=\"http://p/%25\" "
                                        "target=_blank>(摄影:%@)</a><br><br>%@ %2"));
    // `fill` puts its arguments in order into each "%@", turns "%%" into "%" and leaves "%d"
    // alone. An argument is never filled again: the first one here is "%@", so it stays literal
    // and "x" still takes the second slot, giving "%@/x 100% %d".
    QCOMPARE(CaptionHtml::fill(QStringLiteral("%@/%@ 100%% %d"), {QStringLiteral("%@"), QStringLiteral("x")}),
             QStringLiteral("%@/x 100% %d"));
    // A "%@" with no argument left becomes empty: "%@ %@" with one argument "a" gives "a ".
    QCOMPARE(CaptionHtml::fill(QStringLiteral("%@ %@"), {QStringLiteral("a")}), QStringLiteral("a "));
}

// Only lower-case http, https and mailto open in the browser; the "capital HTTP" row shows that
// the scheme match is case-sensitive.
void tst_Caption::links_data()
{
    QTest::addColumn<QString>("href");
    QTest::addColumn<bool>("opens");

    QTest::newRow("http") << "http://p/1" << true;
    QTest::newRow("https") << "https://p/1" << true;
    QTest::newRow("mailto") << "mailto:a@b.c" << true;
    QTest::newRow("capital HTTP") << "HTTP://p/1" << false;
    QTest::newRow("ftp") << "ftp://p/1" << false;
    QTest::newRow("tel") << "tel:123" << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    QTest::newRow("relative") << "page.html" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_Caption::links()
{
    QFETCH(QString, href);
    QFETCH(bool, opens);
    QCOMPARE(CaptionHtml::opensInBrowser(href), opens);
}

void tst_Caption::webAddresses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("web");

    QTest::newRow("http") << "http://h/p" << true;
    QTest::newRow("https") << "https://h" << true;
    QTest::newRow("no host") << "http:///p" << false;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    QTest::newRow("mailto") << "mailto:a@b.c" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_Caption::webAddresses()
{
    QFETCH(QString, text);
    QFETCH(bool, web);
    QCOMPARE(CaptionHtml::isWebAddress(text), web);
}

// Creates a `QCoreApplication` with no GUI, since these tests only look at strings and HTML.
QTEST_GUILESS_MAIN(tst_Caption)
#include "tst_caption.moc"
