// The album viewer's rules for a settled page and for the end of a drag of its pager.
#include "viewer/PagerRules.h"

#include <QtTest>

using Bars = PagerRules::Bars;
// Registers Bars as a metatype so it can be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(PagerRules::Bars)

class tst_PagerRules : public QObject
{
    Q_OBJECT

private slots:
    void settle_data();
    void settle();
    void dragEnd_data();
    void dragEnd();
};

// Each row gives the inputs to settle, then the expected page, current record, home button,
// favourite refresh and bars choice; the rows cover the end page, landscape and hidden-bars cases.
void tst_PagerRules::settle_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("records");
    QTest::addColumn<bool>("endPage");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<QString>("type"); // "-" for no record at the page
    QTest::addColumn<bool>("barsHidden");
    QTest::addColumn<int>("current");
    QTest::addColumn<bool>("home");
    QTest::addColumn<bool>("favourite");
    QTest::addColumn<Bars>("bars");

    QTest::newRow("first picture") << 0 << 5 << false << false << "pic" << false << 0 << false << true
                                   << Bars::Show;
    QTest::newRow("last picture, no end page")
        << 4 << 5 << false << false << "pic" << false << 4 << true << true << Bars::Show;
    QTest::newRow("last picture, end page follows")
        << 4 << 5 << true << false << "pic" << false << 4 << false << true << Bars::Show;
    QTest::newRow("end page, portrait")
        << 5 << 5 << true << false << "-" << false << 5 << true << false << Bars::Keep;
    // In landscape the end page reports the last picture as current: page 5 with 5 records gives
    // current 4, refreshes the favourite and shows no home button.
    QTest::newRow("end page, landscape: the last picture")
        << 5 << 5 << true << true << "-" << false << 4 << false << true << Bars::Keep;
    // With no records the end page stays current at 0 even in landscape, and the home button
    // shows.
    QTest::newRow("end page alone, landscape")
        << 0 << 0 << true << true << "-" << false << 0 << true << false << Bars::Keep;
    QTest::newRow("web page hides the bars")
        << 2 << 5 << false << false << "web" << false << 2 << false << true << Bars::Hide;
    QTest::newRow("web page with the bars hidden")
        << 2 << 5 << false << true << "web" << true << 2 << false << true << Bars::Hide;
    QTest::newRow("picture, bars hidden")
        << 3 << 5 << false << true << "pic" << true << 3 << false << true << Bars::Keep;
    QTest::newRow("unknown type shows the bars")
        << 1 << 5 << false << false << "video" << false << 1 << false << true << Bars::Show;
    QTest::newRow("one picture") << 0 << 1 << false << false << "pic" << false << 0 << true << true
                                 << Bars::Show;
}

void tst_PagerRules::settle()
{
    QFETCH(int, page);
    QFETCH(int, records);
    QFETCH(bool, endPage);
    QFETCH(bool, landscape);
    QFETCH(QString, type);
    QFETCH(bool, barsHidden);
    QFETCH(int, current);
    QFETCH(bool, home);
    QFETCH(bool, favourite);
    QFETCH(Bars, bars);
    // Each page is one pitch wide for its orientation, so settle gets an offset exactly on a page
    // boundary, e.g. page 3 in landscape at 3 × 576 = 1728.
    const qreal pitch = landscape ? 576 : 328;
    // "-" becomes an empty optional, which is how settle is told that no record sits at the page.
    const std::optional<QString> typeAtPage = type == "-" ? std::nullopt : std::optional<QString>(type);
    const PagerRules::Settled s =
        PagerRules::settle(page * pitch, pitch, records, endPage, landscape, typeAtPage, barsHidden);
    QCOMPARE(s.page, page);
    QCOMPARE(s.current, current);
    QCOMPARE(s.showHomeButton, home);
    QCOMPARE(s.refreshFavourite, favourite);
    QCOMPARE(s.bars, bars);
}

// Each row gives the pager offset at release, the record count, whether an end page follows, and
// whether that drag end leaves the viewer.
void tst_PagerRules::dragEnd_data()
{
    QTest::addColumn<qreal>("x");
    QTest::addColumn<int>("records");
    QTest::addColumn<bool>("endPage");
    QTest::addColumn<bool>("leaves");

    QTest::newRow("one picture, pulled left") << 30.0 << 1 << false << true;
    QTest::newRow("one picture, pulled right") << -30.0 << 1 << false << false;
    QTest::newRow("no record, no end page") << 30.0 << 0 << false << false;
    QTest::newRow("no record, end page") << 0.0 << 0 << true << true;
    QTest::newRow("three pictures, on the second") << 328.0 << 3 << false << false;
    // With three records at pitch 328 the last page starts at 2 × 328 = 656; releasing there
    // leaves, while releasing at 328 on the second page does not.
    QTest::newRow("three pictures, at the last") << 656.0 << 3 << false << true;
    QTest::newRow("end page, at the last picture") << 328.0 << 2 << true << false;
    // Two records plus an end page put the end page at 656; a drag ending there leaves, one ending
    // on the last picture at 328 does not.
    QTest::newRow("end page, at its start") << 656.0 << 2 << true << true;
}

void tst_PagerRules::dragEnd()
{
    QFETCH(qreal, x);
    QFETCH(int, records);
    QFETCH(bool, endPage);
    QFETCH(bool, leaves);
    // Every row uses the portrait pitch of 328.
    QCOMPARE(PagerRules::dragEndLeaves(x, 328, records, endPage), leaves);
}

// Runs without a GUI application, since only the rule functions are exercised.
QTEST_GUILESS_MAIN(tst_PagerRules)
#include "tst_pagerrules.moc"
