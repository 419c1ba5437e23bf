// The bounds checked before the rich-text engine lays out a caption: tags are read the way the
// engine's HTML reader reads them, so markup cannot look closed to the check while the engine keeps it
// open; and the plain-text fallback takes linear time whatever the markup.
#include "platform/view/RichTextLimits.h"

#include <QtTest>

class tst_RichTextLimits : public QObject
{
    Q_OBJECT

private slots:
    void nestingIsCountedAsTheEngineBuildsIt_data();
    void nestingIsCountedAsTheEngineBuildsIt();
    void plainTextOfHostileMarkup_data();
    void plainTextOfHostileMarkup();
};

void tst_RichTextLimits::nestingIsCountedAsTheEngineBuildsIt_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<bool>("fits");

    const auto repeated = [](const char* piece, int times) {
        return QString::fromUtf8(piece).repeated(times);
    };
    // Sixteen of these froze the screen for 27 s: the '>' inside the quotes does not end the tag.
    QTest::newRow("quoted '>' hides an end tag")
        << repeated("<table><tr><td><i t=\"></table>\">", 16) << false;
    QTest::newRow("single-quoted '>' hides an end tag")
        << repeated("<table><tr><td><i t='></table>'>", 16) << false;
    QTest::newRow("quoted key hides an end tag") << repeated("<table><tr><td><i \"></table>\">", 16) << false;
    // "<!" declarations end at the first '>', whatever looks like a comment or CDATA inside.
    QTest::newRow("CDATA-like text ends at its first '>'")
        << repeated("<![CDATA[ > <table><tr><td> ]]>", 16) << false;
    QTest::newRow("comment hides nothing after its end")
        << repeated("<!-- x --><table><tr><td>", 16) << false;
    QTest::newRow("blanks after '<'") << repeated("< table>< tr>< td>", 16) << false;
    QTest::newRow("upper case") << repeated("<TABLE><TR><TD>", 16) << false;
    QTest::newRow("end tag without a match closes nothing")
        << repeated("<table><tr><td></b></td >", 16) << false;
    QTest::newRow("end tag of an outer element") << repeated("<div><table><tr><td></div>", 16) << false;
    // Cells outside a row make the engine build a table around them.
    QTest::newRow("cells under captions") << "<table>" + repeated("<caption><td>", 16) << false;
    QTest::newRow("self-closed cells under captions") << "<table>" + repeated("<caption><td/>", 16) << false;
    QTest::newRow("rows without tables") << repeated("<div><tr>", 16) << false;
    QTest::newRow("a name written as a character reference") << repeated("<t&#97;ble>", 16) << false;
    QTest::newRow("unknown elements hold their content") << repeated("<x>", 17) << false;
    QTest::newRow("quotes never closed") << QStringLiteral("<i t=\"") + repeated("<table>", 16) << true;

    // Captions as servers write them stay rich.
    QTest::newRow("paragraphs and a link")
        << "<p>说明<br><a href=\"http://e.invalid/?a=1&amp;b=>\">链接</a></p>" << true;
    QTest::newRow("a quoted '>' in a plain attribute") << "<p title=\"a > b\">text</p><p>more" << true;
    QTest::newRow("two nested tables")
        << "<table><tr><td><table><tr><td>cell</td></tr></table></td></tr></table>" << true;
    QTest::newRow("cells and rows without end tags") << "<table><tr><td>a<td>b<tr><td>c<td>d</table>" << true;
    QTest::newRow("a table with a body") << "<table><tbody><tr><td>a</td></tr></tbody></table>" << true;
    QTest::newRow("self-closed breaks") << repeated("line<br/>", 50) << true;
    QTest::newRow("comments") << "<!-- <table><table><table><table> -->text" << true;
}

void tst_RichTextLimits::nestingIsCountedAsTheEngineBuildsIt()
{
    QFETCH(QString, html);
    QFETCH(bool, fits);
    QCOMPARE(RichTextLimits::fits(html), fits);
}

void tst_RichTextLimits::plainTextOfHostileMarkup_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("starts");

    // Each '&' once looked for its ';' to the end of the text: 15 MB took 16 s.
    QTest::newRow("16 MB of '&'") << QString(16 * 1024 * 1024, u'&') << QString(64, u'&');
    QTest::newRow("references far apart") << "&amp" + QString(100, u'x') + ";&lt;"
                                          << "&ampxxx";
    QTest::newRow("references") << "&amp;&lt;&#x4e2d;&#25991;&nbsp;" << QString::fromUtf8("&<中文\u00a0");
    QTest::newRow("a quoted '>' is not text") << "<i t=\"> hidden\">shown"
                                              << "shown";
    QTest::newRow("scripts, style sheets and titles hold no text")
        << "<title>T</title><style>p {}</style><SCRIPT>x()</script>shown"
        << "shown";
    QTest::newRow("a script of a million '<'") << "<script>" + QString(1024 * 1024, u'<') + "</script>after"
                                               << "after";
    QTest::newRow("blanks of the markup are one") << " a \n\t b&nbsp; c" << QString::fromUtf8("a b\u00a0 c");
    QTest::newRow("tags never closed") << "text<i t=\"" + QString(1024 * 1024, u'>') << "text";
}

void tst_RichTextLimits::plainTextOfHostileMarkup()
{
    QFETCH(QString, html);
    QFETCH(QString, starts);
    const QString text = RichTextLimits::plainText(html);
    QVERIFY2(text.startsWith(starts), qPrintable(text.left(80)));
    QVERIFY(text.size() <= RichTextLimits::kMaxTextLength);
}

QTEST_GUILESS_MAIN(tst_RichTextLimits)
#include "tst_richtextlimits.moc"
