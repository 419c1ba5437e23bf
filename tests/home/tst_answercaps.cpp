// Every answer the application reads, made huge: a million entries in its list and a text of
// megabytes in its first entry. Each reader keeps its bound of entries, in order, and cuts the text;
// the album's two readings still agree. The fixtures are generated here, never stored.
#include "data/JsonText.h"
#include "data/RecordJson.h"
#include "home/AlbumListAnswer.h"
#include "home/EndPageAdAnswer.h"
#include "home/OnlineConfiguration.h"
#include "more/AppRecommendAnswer.h"
#include "viewer/AlbumAnswer.h"

#include <QtTest>

namespace {

// Selects the reader a row of hugeAnswers feeds; it travels through the data table as an int
// because that column is declared int.
enum class Kind { AlbumList, EndPageAds, Recommendations, Album };

// kept can equal each bound only if the bound lies below kEntries, and the cut text can be
// compared only if JsonText::kMaxTextLength lies below kLongText.
constexpr qsizetype kEntries = 1'000'000;
constexpr qsizetype kLongText = 10'000'000;

// {"total":"9","<list>":[{"id":"0","<textKey>":"<long>"},{"id":"1"},...,{}...]} with `kEntries`
// entries, the first few with ids, the rest `{}`.
QByteArray hugeAnswer(const char* list, const char* textKey)
{
    // Both "total" and "counttotal" are given as "9", so a reader that looks at either member
    // finds one; neither value enters the checks.
    QByteArray body = QByteArray("{\"total\":\"9\",\"counttotal\":\"9\",\"") + list + "\":[";
    // Reserves about the final size, the long text plus three bytes for each ",{}" and slack for
    // the framing, so the million appends do not keep growing the buffer.
    body.reserve(kLongText + kEntries * 3 + 64);
    body += QByteArray("{\"id\":\"0\",\"") + textKey + "\":\"" + QByteArray(kLongText, 'a') + "\"}";
    for (qsizetype i = 1; i < kEntries; ++i)
        body += i < 3 ? ",{\"id\":\"" + QByteArray::number(i) + "\"}" : QByteArray(",{}");
    body += "]}";
    return body;
}

} // namespace

class tst_AnswerCaps : public QObject
{
    Q_OBJECT

private slots:
    void hugeAnswers_data();
    void hugeAnswers();
    void hugeOnlineConfiguration();
};

void tst_AnswerCaps::hugeAnswers_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<qsizetype>("bound");

    QTest::newRow("album list page") << int(Kind::AlbumList) << AlbumListAnswer::kMaxAlbums;
    QTest::newRow("end-page advertisements") << int(Kind::EndPageAds) << EndPageAdAnswer::kMaxAds;
    QTest::newRow("recommendations") << int(Kind::Recommendations) << AppRecommendAnswer::kMaxApps;
    QTest::newRow("album") << int(Kind::Album) << AlbumAnswer::kMaxPictures;
}

void tst_AnswerCaps::hugeAnswers()
{
    QFETCH(int, kind);
    QFETCH(qsizetype, bound);
    QStringList ids;
    QString text;
    // Starts at -1, so a branch that never sets kept fails the final comparison with the bound.
    qsizetype kept = -1;
    switch (Kind(kind)) {
    case Kind::AlbumList: {
        const auto page = AlbumListAnswer::read(200, hugeAnswer("album", "title"));
        QVERIFY(page);
        kept = page->albums.size();
        for (const QJsonObject& album : page->albums)
            ids << RecordJson::tujiItem(album).ids().value_or(QString());
        text = RecordJson::tujiItem(page->albums.first()).picTitle().value_or(QString());
        break;
    }
    case Kind::EndPageAds: {
        const auto ads = EndPageAdAnswer::read(hugeAnswer("ad", "adurl"));
        QVERIFY(ads);
        kept = ads->size();
        for (const AdeItem& ad : *ads)
            ids << ad.ids().value_or(QString());
        text = ads->first().adurl().value_or(QString());
        break;
    }
    case Kind::Recommendations: {
        const AppRecommendAnswer answer = AppRecommendAnswer::parse(200, hugeAnswer("ad", "adtitle"));
        QCOMPARE(answer.outcome, AppRecommendAnswer::Outcome::Apps);
        kept = answer.apps.size();
        for (const AppItem& app : answer.apps)
            ids << app.ids;
        text = answer.apps.first().adtitle;
        break;
    }
    case Kind::Album: {
        const QByteArray body = hugeAnswer("picture", "title");
        // The album body is read twice, by read and by readGeneral; both must find pictures, keep
        // the same number of records and agree on the records checked below.
        const AlbumAnswer::Result fast = AlbumAnswer::read(body);
        const AlbumAnswer::Result general = AlbumAnswer::readGeneral(body);
        QCOMPARE(fast.outcome, AlbumAnswer::Outcome::Pictures);
        QCOMPARE(general.outcome, AlbumAnswer::Outcome::Pictures);
        QCOMPARE(general.records.size(), fast.records.size());
        // Index 0 holds the long title, index 1 a record with an id, and the last index an empty
        // object at the edge of the cap.
        for (const qsizetype i : {qsizetype(0), qsizetype(1), fast.records.size() - 1})
            QVERIFY(fast.records.at(i) == general.records.at(i));
        kept = fast.records.size();
        for (qsizetype i = 0; i < kept; ++i)
            ids << fast.records.at(i).ids().value_or(QString());
        text = fast.records.first().title().value_or(QString());
        break;
    }
    }
    // Each reader must stop exactly at its bound, keep the first entries in their order, and cut
    // the first entry's text to the shared JsonText limit.
    QCOMPARE(kept, bound);
    // The first four ids, "0", "1", "2" and then an empty one, show that the entries kept are
    // those from the start, in order.
    QCOMPARE(ids.mid(0, 4), (QStringList{"0", "1", "2", ""}));
    QCOMPARE(text, QString(JsonText::kMaxTextLength, u'a'));
}

void tst_AnswerCaps::hugeOnlineConfiguration()
{
    // The configuration has no list of its own: a long one in it is not read, its texts are cut.
    QByteArray body = "{\"laiyuan\":\"" + QByteArray(kLongText, 'n') + "\",\"other\":[";
    // The first element has no leading comma and each later one adds ",{}", so the array stays
    // valid with kEntries empty objects.
    for (qsizetype i = 0; i < kEntries; ++i)
        body += i ? ",{}" : "{}";
    body += "],\"adeshonum\":\"3\",\"laiyuanjieshao\":\"j\"}";
    const std::optional<OnlineConfiguration::Values> values = OnlineConfiguration::read(body);
    QVERIFY(values);
    // adeshonum, given as the text "3", still reads as 3 after a member holding a million
    // elements.
    QCOMPARE(values->adeshonum, 3);
    // The line joins laiyuan and laiyuanjieshao; with no laiyuanurl no link tag is made, so the
    // line is the cut laiyuan followed directly by "j".
    QCOMPARE(values->sourceLine, QString(JsonText::kMaxTextLength, u'n') + QStringLiteral("j"));
}

QTEST_GUILESS_MAIN(tst_AnswerCaps)
#include "tst_answercaps.moc"
