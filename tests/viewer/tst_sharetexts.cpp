// The share texts of both viewers: the cut description, the credit, the titles and the link.
#include "viewer/ShareTexts.h"

#include <QTest>

namespace {
// The string table as a test sees it: every word marked, so a missed lookup shows.
QString lookup(const QString& text)
{
    // The string table the tests use: "appname" gives "[Lumivista]" and any other key comes back
    // inside brackets. The album texts below therefore show brackets where they passed through the
    // table. The favourites texts, built without a lookup, show none.
    return text == u"appname" ? QStringLiteral("[Lumivista]")
                              : QStringLiteral("[") + text + QStringLiteral("]");
}

// Each shared text is expected to end in this short link, after a space in the album text and
// directly after the fixed words in the favourites text.
const QString kShortLink = QStringLiteral("http://s.example/x");
// The share link is expected to be this server base followed by "/index.php/Share/index/id/" and
// the source's id, e.g. ".../id/42" in linkAndPicture.
const QString kServer = QStringLiteral("http://server.example");

// A description source whose "title content" is `units` UTF-16 units long, ending in `tail`.
QString filled(int units, const QString& tail = QString())
{
    // Subtracts 2 for the "T " that the title rows put in front, so "T " plus the result is
    // exactly `units` long. For example, filled(70) is 68 'a's, and "T " plus those is 70 units.
    return QString(units - 2 - int(tail.size()), u'a') + tail;
}
} // namespace

// Drives the three ShareTexts entry points, description, album and favourites, through the data
// rows and checks each Content field they fill.
class tst_ShareTexts : public QObject
{
    Q_OBJECT

private slots:
    void description_data();
    void description();
    void albumCredit_data();
    void albumCredit();
    void titles_data();
    void titles();
    void linkAndPicture();
    void favouritesText();
    void captionSharedAsItsText_data();
    void captionSharedAsItsText();
};

void tst_ShareTexts::description_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("expected");

    // At exactly 70 units the joined text is the boundary: it is kept whole and gets no "...".
    const QString seventy = filled(70);
    QTest::newRow("70 units stay") << "T" << seventy << QStringLiteral("T ") + seventy;
    // One unit past the limit: the first 70 units are kept and "..." is appended.
    const QString seventyOne = filled(71);
    QTest::newRow("71 units are cut to 70")
        << "T" << seventyOne << (QStringLiteral("T ") + seventyOne).left(70) + QStringLiteral("...");
    // The 70th unit is the first half of a pair: the whole character goes.
    const QString pair = QStringLiteral("\U0001F600");
    // filled(69) is 67 'a's, so "T " plus those ends at unit 69 and the emoji takes units 70 and
    // 71. A cut at 70 would split the pair, so only 69 units are kept.
    const QString split = filled(69) + pair;
    QTest::newRow("a surrogate pair at the cut")
        << "T" << split << (QStringLiteral("T ") + split).left(69) + QStringLiteral("...");
    // filled(68) is 66 'a's, so the emoji takes units 69 and 70 and 'b' is unit 71. The cut at 70
    // falls after the pair, which stays whole.
    const QString whole = filled(68) + pair + u'b';
    QTest::newRow("a pair ending at the cut stays whole")
        << "T" << whole << (QStringLiteral("T ") + whole).left(70) + QStringLiteral("...");
    // Title and content are joined as plain text, never used as format strings, so "%1", "%@" and
    // "%%" come through unchanged.
    QTest::newRow("server text with printf marks stays") << "%1 %@"
                                                         << "%2 %%"
                                                         << "%1 %@ %2 %%";
    // The joining space is added even when both parts are empty.
    QTest::newRow("empty title and content") << ""
                                             << ""
                                             << " ";
}

void tst_ShareTexts::description()
{
    QFETCH(QString, title);
    QFETCH(QString, content);
    QFETCH(QString, expected);
    // The expected values show a title, a space and the content, cut at 70 UTF-16 units without
    // splitting a surrogate pair.
    QCOMPARE(ShareTexts::description(title, content), expected);
}

void tst_ShareTexts::albumCredit_data()
{
    QTest::addColumn<QString>("author");
    QTest::addColumn<QString>("lenspostlink");
    QTest::addColumn<QString>("text");

    // With neither author nor link the credit slot is empty, which leaves two spaces. With only a
    // link, the credit still appears, with nothing after "[摄影]:".
    QTest::newRow("no author, no link") << ""
                                        << ""
                                        << "T C  [我喜欢看《Lumivista》] http://s.example/x";
    QTest::newRow("author only") << "Li"
                                 << ""
                                 << "T C ([摄影]:Li) [我喜欢看《Lumivista》] http://s.example/x";
    QTest::newRow("link only")
        << ""
        << "http://l.example"
        << "T C ([来源]: http://l.example [摄影]:) [我喜欢看《Lumivista》] http://s.example/x";
    QTest::newRow("author and link")
        << "Li"
        << "http://l.example"
        << "T C ([来源]: http://l.example [摄影]:Li) [我喜欢看《Lumivista》] http://s.example/x";
}

void tst_ShareTexts::albumCredit()
{
    QFETCH(QString, author);
    QFETCH(QString, lenspostlink);
    QFETCH(QString, text);
    // Positional fields: title, content, author, lenspostlink, the id that ends the share link,
    // and a picture address that is left empty here.
    const ShareTexts::Source source{QStringLiteral("T"), QStringLiteral("C"), author,
                                    lenspostlink,        QStringLiteral("9"), QString()};
    const ShareTexts::Content content = ShareTexts::album(source, lookup, kShortLink, kServer);
    QCOMPARE(content.text, text);
    // The fixed phrase is also the default text, and the description never carries the credit.
    QCOMPARE(content.defaultText, QStringLiteral("[我喜欢看《Lumivista》]"));
    QCOMPARE(content.description, QStringLiteral("T C"));
}

void tst_ShareTexts::titles_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("album");
    QTest::addColumn<QString>("favourites");

    // The album title is the looked-up app name followed directly by the title, with no space. The
    // favourites title puts 《Lumivista》 in front without a lookup.
    QTest::newRow("a title") << "Sea"
                             << "[Lumivista]Sea"
                             << "《Lumivista》Sea";
    // Without a title the album viewer takes the description, the favourites viewer a fixed word.
    QTest::newRow("empty title") << ""
                                 << "[Lumivista] C"
                                 << "《Lumivista》太美了";
    // A "%1" title is kept verbatim, so neither title is built by substituting into a format.
    QTest::newRow("a title holding %1") << "%1"
                                        << "[Lumivista]%1"
                                        << "《Lumivista》%1";
}

void tst_ShareTexts::titles()
{
    QFETCH(QString, title);
    QFETCH(QString, album);
    QFETCH(QString, favourites);
    const ShareTexts::Source source{title,     QStringLiteral("C"), QString(),
                                    QString(), QStringLiteral("9"), QString()};
    // Only album takes the lookup function; favourites builds its words without one.
    QCOMPARE(ShareTexts::album(source, lookup, kShortLink, kServer).title, album);
    QCOMPARE(ShareTexts::favourites(source, kShortLink, kServer).title, favourites);
}

void tst_ShareTexts::linkAndPicture()
{
    const ShareTexts::Source source{
        QStringLiteral("T"), QStringLiteral("C"),  QString(),
        QString(),           QStringLiteral("42"), QStringLiteral("http://img.example/p.jpg")};
    // Both viewers must give the same link and picture for the same source.
    for (const ShareTexts::Content& content : {ShareTexts::album(source, lookup, kShortLink, kServer),
                                               ShareTexts::favourites(source, kShortLink, kServer)}) {
        // "42", the fifth field, ends the link, and the sixth field becomes the picture URL.
        QCOMPARE(content.link, QUrl(QStringLiteral("http://server.example/index.php/Share/index/id/42")));
        QCOMPARE(content.image, QUrl(QStringLiteral("http://img.example/p.jpg")));
    }
}

void tst_ShareTexts::favouritesText()
{
    const ShareTexts::Source source{QStringLiteral("T"),  QStringLiteral("C"),
                                    QStringLiteral("Li"), QStringLiteral("http://l.example"),
                                    QStringLiteral("9"),  QString()};
    // Author and link are set here so that their absence from the text is checked, not assumed.
    const ShareTexts::Content content = ShareTexts::favourites(source, kShortLink, kServer);
    // No credit, fixed words in traditional characters.
    QCOMPARE(content.text, QStringLiteral("T C 我喜歡看《Lumivista》http://s.example/x"));
    QCOMPARE(content.defaultText, QStringLiteral("我喜歡看《Lumivista》"));
}

// The caption is HTML; what is shared is its text, cut after the markup is gone, in both viewers'
// texts and descriptions (the mail body is the text).
void tst_ShareTexts::captionSharedAsItsText_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("description");

    // The address is 148 units long. If the cut counted markup, the description would end inside
    // the href.
    const QString longAddress = QStringLiteral("http://travel.example/notes/") + QString(120, u'n');
    QTest::newRow("a link is its text") << "<a href='" + longAddress + "'>这篇游记</a>写得好"
                                        << "T 这篇游记写得好";
    // "T " plus 68 'b's is the 70-unit limit, so the 80 'b's of link text are cut, while the
    // longer href before them costs nothing.
    QTest::newRow("cut in the text, not in the markup")
        << "<a href=\"" + longAddress + "\">" + QString(80, u'b') + "</a>"
        << "T " + QString(68, u'b') + "...";
    // Entities are decoded to their characters and <br> becomes a newline.
    QTest::newRow("references and breaks") << "A&amp;B&lt;<br>C"
                                           << "T A&B<\nC";
    QTest::newRow("scripts and style sheets are no text")
        << "<style>p {color: red}</style><script>alert('x')</script>Sky"
        << "T Sky";
    // Runs of blanks, tabs and newlines collapse to one space, and blanks at both ends are
    // dropped.
    QTest::newRow("blanks of the markup are one") << "  Sea \n\t and   <b>sky</b> "
                                                  << "T Sea and sky";
}

void tst_ShareTexts::captionSharedAsItsText()
{
    QFETCH(QString, content);
    QFETCH(QString, description);
    // An author is set so the album text's credit can be checked after the stripped description.
    const ShareTexts::Source source{QStringLiteral("T"), content,  QStringLiteral("Li"), QString(),
                                    QStringLiteral("9"), QString()};
    const ShareTexts::Content album = ShareTexts::album(source, lookup, kShortLink, kServer);
    const ShareTexts::Content favourites = ShareTexts::favourites(source, kShortLink, kServer);
    QCOMPARE(album.description, description);
    QCOMPARE(favourites.description, description);
    // Both texts must start with the same stripped, cut description rather than with the raw HTML.
    QCOMPARE(album.text,
             description + QStringLiteral(" ([摄影]:Li) [我喜欢看《Lumivista》] http://s.example/x"));
    QCOMPARE(favourites.text, description + QStringLiteral(" 我喜歡看《Lumivista》http://s.example/x"));
}

QTEST_GUILESS_MAIN(tst_ShareTexts)
#include "tst_sharetexts.moc"
