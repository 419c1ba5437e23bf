// The main store over a fresh copy of the packaged database: read marks, the cached album list and
// favourites, with the awkward texts and table names a caller might pass.
#include "PackagedStores.h"
#include "TempCaches.h"

#include "data/Database.h"
#include "data/DetailedItem.h"
#include "data/JsonText.h"
#include "data/ShoucangRow.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QFile>
#include <QJsonObject>
#include <QtTest>

#include <memory>

using OptionalText = std::optional<QString>;

namespace {

// Tests the shared main store, Database::sharedDatabase(), against the copy of tavo12.rdb that
// init() places in a new temporary caches folder before each test function. Each test drives the
// store through its public calls, then often checks the file through a second SQLite connection,
// so results are confirmed on disk and not only through the store's own reads. Every test expects
// the tables it reads to start empty, which rests on that fresh copy. The _data functions supply
// rows of awkward texts, lengths and table names, and their partner functions run once per row.
const QString kRead = QStringLiteral("read");
// The two table names accepted by the calls that take a table; otherTableNamesDoNothing checks
// that any other name reaches no table.
const QString kPicList = QStringLiteral("piclist");

// Builds a favourites row with a key for each column except addtime, so addtime reads back NULL;
// weburl is the empty text so empty can be told apart from NULL. Only id and title vary, so tests
// can store duplicate ids or put awkward texts in the two most looked-up columns.
QVariantMap favourite(const QString& id, const QString& title = QStringLiteral("标题"))
{
    QVariantMap row;
    row.insert(QStringLiteral("id"), id);
    row.insert(QStringLiteral("albumid"), QStringLiteral("a1"));
    row.insert(QStringLiteral("title"), title);
    row.insert(QStringLiteral("content"), QStringLiteral("<p>说明</p>"));
    row.insert(QStringLiteral("url"), QStringLiteral("http://h/p.html"));
    row.insert(QStringLiteral("size"), QStringLiteral("1024x768"));
    row.insert(QStringLiteral("author"), QStringLiteral("摄影：某人"));
    row.insert(QStringLiteral("thumb"), QStringLiteral("http://h/p.jpg"));
    row.insert(QStringLiteral("encoded"), QStringLiteral("e"));
    row.insert(QStringLiteral("weburl"), QString(""));
    row.insert(QStringLiteral("type"), QStringLiteral("pic"));
    row.insert(QStringLiteral("lenspostlink"), QStringLiteral("http://h/src"));
    return row;
}

} // namespace

// Each private slot is one Qt Test function; a slot ending in _data feeds rows to the slot of the
// same name without the suffix.
class tst_Database : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void oneSharedStore();
    void readMarks();
    void latestReadRowWins();
    void albumCacheKeepsOrderAndTexts();
    void albumCacheWrittenElsewhereIsReadBounded();
    void favourites();
    void favouriteStoredTwiceIsRemovedByOneDelete();
    void favouriteRowFromAPicture();
    void longFavouriteTexts_data();
    void longFavouriteTexts();
    void emptyTablesGiveEmptyLists();
    void awkwardTextsRoundTrip_data();
    void awkwardTextsRoundTrip();
    void otherTableNamesDoNothing_data();
    void otherTableNamesDoNothing();
    void lookupsUseTheirIndexes_data();
    void lookupsUseTheirIndexes();

private:
    // A single-number query run on the file behind the store's back.
    qint64 count(const char* sql)
    {
        // Opens its own connection on each call (SQLiteCpp opens read-only by default), so it sees
        // only what the store has already committed; the file name must match the one the store
        // uses in the caches folder.
        SQLite::Database db(m_caches->filePath(QStringLiteral("tavo12.rdb")).toStdString());
        // Takes the first column of the first row, so each query passed in must return exactly one
        // row.
        return db.execAndGet(sql).getInt64();
    }

    // Owns the temporary caches folder for one test function; count() and the raw connections
    // build their paths from it, so it must be set before they run.
    std::unique_ptr<TempCaches> m_caches;
};

void tst_Database::init()
{
    // The caches folder must exist before the packaged store is copied into it, so these two steps
    // run in this order.
    m_caches = std::make_unique<TempCaches>();
    QVERIFY(PackagedStores::copyMainStore());
}

void tst_Database::cleanup()
{
    m_caches.reset();
}

void tst_Database::oneSharedStore()
{
    Database* store = Database::sharedDatabase();
    QVERIFY(store);
    // A second call returns the same pointer, so every test works on one store object.
    QCOMPARE(Database::sharedDatabase(), store);
}

void tst_Database::readMarks()
{
    Database* db = Database::sharedDatabase();
    // An id with no row reads as no value, not as an empty text.
    QVERIFY(!db->selectReadWithTablePicid(kRead, QStringLiteral("100")).has_value());

    // The same id is inserted twice and both rows are kept (the direct count below finds two); a
    // new row carries no YES mark.
    db->insertintoReadWithTableWithPicid(kRead, QStringLiteral("100"));
    db->insertintoReadWithTableWithPicid(kRead, QStringLiteral("100"));
    db->insertintoReadWithTableWithPicid(kRead, QStringLiteral("200"));
    // Comparing with != YES accepts both no value and any other text, since only the mark matters
    // here.
    QVERIFY(db->selectReadWithTablePicid(kRead, QStringLiteral("100")) != QStringLiteral("YES"));

    // Marking reaches every row of the id: both rows of 100 read YES afterwards, as the direct
    // count of 2 shows.
    db->updateReadWhitTableWithPicid(kRead, QStringLiteral("100"));
    QCOMPARE(db->selectReadWithTablePicid(kRead, QStringLiteral("100")), OptionalText(QStringLiteral("YES")));
    QCOMPARE(count(R"(SELECT count(*) FROM "read" WHERE picid = '100' AND "read" = 'YES')"), 2);
    // Other albums keep their mark.
    QVERIFY(db->selectReadWithTablePicid(kRead, QStringLiteral("200")) != QStringLiteral("YES"));
    // Ids match as whole texts: "10" is not "100".
    QVERIFY(!db->selectReadWithTablePicid(kRead, QStringLiteral("10")).has_value());
}

void tst_Database::latestReadRowWins()
{
    Database* db = Database::sharedDatabase();
    // The steps run in order: insert, mark, insert again. The unmarked row comes last, so the
    // answer comes from the newest row and not from any row holding YES.
    db->insertintoReadWithTableWithPicid(kRead, QStringLiteral("7"));
    db->updateReadWhitTableWithPicid(kRead, QStringLiteral("7"));
    db->insertintoReadWithTableWithPicid(kRead, QStringLiteral("7")); // a later row without the mark
    QVERIFY(db->selectReadWithTablePicid(kRead, QStringLiteral("7")) != QStringLiteral("YES"));

    // A NULL in the latest row reads as no value.
    {
        // A second connection writes what the store's insert call cannot, a NULL mark; the block
        // closes the connection before the store reads.
        SQLite::Database raw(m_caches->filePath(QStringLiteral("tavo12.rdb")).toStdString(),
                             SQLite::OPEN_READWRITE);
        // Both rows have id 8 and the NULL row is inserted second, so it is the newest.
        raw.exec(R"(INSERT INTO "read" (picid, "read") VALUES ('8', 'YES'), ('8', NULL))");
    }
    QVERIFY(!db->selectReadWithTablePicid(kRead, QStringLiteral("8")).has_value());
}

void tst_Database::albumCacheKeepsOrderAndTexts()
{
    Database* db = Database::sharedDatabase();
    db->insertintoPicListWithValues(kPicList, QJsonObject{{"id", "old"}});
    // deleteData empties the table; a leftover row would shift every index checked below.
    db->deleteData(kPicList);
    QVERIFY(db->selectPicListDataWithTable(kPicList).isEmpty());

    // The three objects differ on purpose: the number 10 must read back as the text "10", the
    // empty title stays empty, the JSON null title reads as no value, and the second object has no
    // adshow key.
    const QList<QJsonObject> albums{
        QJsonObject{{"id", "30"}, {"title", "第三"}, {"url", "http://h/3.jpg"}, {"adshow", "YES"}},
        QJsonObject{{"id", 10}, {"title", ""}, {"url", "http://h/1.jpg"}},
        QJsonObject{{"id", "20"}, {"title", QJsonValue::Null}, {"url", "http://h/2.jpg"}, {"adshow", "NO"}},
    };
    for (const QJsonObject& album : albums)
        db->insertintoPicListWithValues(kPicList, album);

    const QList<TujiItem> items = db->selectPicListDataWithTable(kPicList);
    QCOMPARE(items.size(), 3);
    QCOMPARE(items[0].ids(), OptionalText(QStringLiteral("30")));
    QCOMPARE(items[0].picTitle(), OptionalText(QStringLiteral("第三")));
    QCOMPARE(items[0].picUrl(), OptionalText(QStringLiteral("http://h/3.jpg")));
    QCOMPARE(items[0].adshow(), OptionalText(QStringLiteral("YES")));
    QCOMPARE(items[1].ids(), OptionalText(QStringLiteral("10")));
    QCOMPARE(items[1].picTitle(), OptionalText(QString("")));
    QVERIFY(!items[1].adshow().has_value());
    QCOMPARE(items[2].ids(), OptionalText(QStringLiteral("20")));
    QVERIFY(!items[2].picTitle().has_value());

    // The same list again after another refresh: still in insertion order, nothing doubled.
    db->deleteData(kPicList);
    // The albums are inserted in reverse, so the read order 20, 10, 30 shows that rows come back
    // in insertion order, not sorted by id.
    for (auto it = albums.crbegin(); it != albums.crend(); ++it)
        db->insertintoPicListWithValues(kPicList, *it);
    const QList<TujiItem> again = db->selectPicListDataWithTable(kPicList);
    QCOMPARE(again.size(), 3);
    QCOMPARE(again[0].ids(), OptionalText(QStringLiteral("20")));
    QCOMPARE(again[2].ids(), OptionalText(QStringLiteral("30")));
}

void tst_Database::albumCacheWrittenElsewhereIsReadBounded()
{
    // A store written by something else: far more rows than one answer holds, and a title of a
    // megabyte. Reading it back gives the first rows only, each text cut.
    const qsizetype rows = Database::kMaxPicListRows * 10;
    // 1 << 20 = 1,048,576 copies of one character, longer than JsonText::kMaxTextLength.
    const QString longTitle(1 << 20, u'中');
    {
        SQLite::Database raw(m_caches->filePath(QStringLiteral("tavo12.rdb")).toStdString(),
                             SQLite::OPEN_READWRITE);
        // A single transaction commits all the inserts at once rather than one commit per row.
        SQLite::Transaction transaction(raw);
        SQLite::Statement insert(raw, R"(INSERT INTO "piclist" ("id", "title", "url") VALUES (?, ?, 'u'))");
        for (qsizetype i = 0; i < rows; ++i) {
            // The ids are the row numbers 0, 1, 2 and so on, so the first and last items read back
            // show which rows were kept: 0 and kMaxPicListRows - 1.
            insert.bind(1, std::to_string(i));
            // Only row 1 gets the long title, so items[1] shows the cut and items[2] shows a short
            // title left whole.
            insert.bind(2, i == 1 ? longTitle.toStdString() : std::string("t"));
            insert.exec();
            // reset() lets the same prepared statement run again with new bindings.
            insert.reset();
        }
        transaction.commit();
    }
    const QList<TujiItem> items = Database::sharedDatabase()->selectPicListDataWithTable(kPicList);
    QCOMPARE(items.size(), Database::kMaxPicListRows);
    QCOMPARE(items.first().ids(), OptionalText(QStringLiteral("0")));
    QCOMPARE(items.last().ids(), OptionalText(QString::number(Database::kMaxPicListRows - 1)));
    // The cut keeps the first kMaxTextLength characters. They are all the same here, so the
    // expected text is that many copies.
    QCOMPARE(items[1].picTitle(), OptionalText(QString(JsonText::kMaxTextLength, u'中')));
    QCOMPARE(items[2].picTitle(), OptionalText(QStringLiteral("t")));
}

void tst_Database::favourites()
{
    Database* db = Database::sharedDatabase();
    // The lookup tests as false for an id that was never stored.
    QVERIFY(!db->selectShoucangWithPicid(QStringLiteral("p1")));
    db->insertintoShoucangWithValues(favourite(QStringLiteral("p1")));
    db->insertintoShoucangWithValues(favourite(QStringLiteral("p2"), QStringLiteral("第二")));
    QVERIFY(db->selectShoucangWithPicid(QStringLiteral("p1")));

    // Rows come back in insertion order: p1 first, then p2 with its own title.
    const QList<ShoucangItem> items = db->selectShouCangData();
    QCOMPARE(items.size(), 2);
    const ShoucangItem& first = items[0];
    QCOMPARE(first.ids(), OptionalText(QStringLiteral("p1")));
    QCOMPARE(first.albumid(), OptionalText(QStringLiteral("a1")));
    QCOMPARE(first.title(), OptionalText(QStringLiteral("标题")));
    QCOMPARE(first.content(), OptionalText(QStringLiteral("<p>说明</p>")));
    QCOMPARE(first.url(), OptionalText(QStringLiteral("http://h/p.html")));
    QCOMPARE(first.size(), OptionalText(QStringLiteral("1024x768")));
    QVERIFY(!first.addtime().has_value()); // no key, so NULL
    QCOMPARE(first.author(), OptionalText(QStringLiteral("摄影：某人")));
    QCOMPARE(first.thumb(), OptionalText(QStringLiteral("http://h/p.jpg")));
    QCOMPARE(first.encoded(), OptionalText(QStringLiteral("e")));
    QCOMPARE(first.weburl(), OptionalText(QString("")));
    QCOMPARE(first.type(), OptionalText(QStringLiteral("pic")));
    QCOMPARE(first.lenspostlink(), OptionalText(QStringLiteral("http://h/src")));
    QCOMPARE(items[1].title(), OptionalText(QStringLiteral("第二")));

    // After the delete reports success, p2 is still found and one row remains, so the delete
    // matched the whole id p1 and nothing else.
    QVERIFY(db->deleteDataWhereId(QStringLiteral("p1")));
    QVERIFY(!db->selectShoucangWithPicid(QStringLiteral("p1")));
    QCOMPARE(db->selectShouCangData().size(), 1);
    QVERIFY(db->selectShoucangWithPicid(QStringLiteral("p2")));
}

// A picture stored as a favourite through its row: each field in its own column, the author given in
// place of the picture's own, a field without value left NULL, the empty text kept, and the field the
// table has no column for left out.
void tst_Database::favouriteRowFromAPicture()
{
    // Every field holds its own name, so a field stored in the wrong column shows.
    DetailedItem picture;
    picture.setIds(QStringLiteral("ids"));
    picture.setTitle(QStringLiteral("title"));
    picture.setContent(QStringLiteral("content"));
    picture.setUrl(QStringLiteral("url"));
    picture.setAuthor(QStringLiteral("author"));
    picture.setThumb(QStringLiteral("thumb"));
    picture.setType(QStringLiteral("type"));
    picture.setAlbumid(QStringLiteral("albumid"));
    picture.setSize(QStringLiteral("size"));
    // The empty text is set here to check that it is stored as empty and not turned into NULL.
    picture.setEncoded(QString(""));
    picture.setLenspostlink(QStringLiteral("lenspostlink"));
    picture.setCopyright(QStringLiteral("copyright"));

    // The second argument replaces the picture's own author, so the stored author must be this
    // text and never "author".
    const QVariantMap row = ShoucangRow::fromPicture(picture, QStringLiteral("摄影：某人"));
    QVERIFY(!row.contains(QStringLiteral("copyright")));
    QVERIFY(!row.contains(QStringLiteral("weburl")));
    QCOMPARE(row.size(), 11);

    Database* db = Database::sharedDatabase();
    db->insertintoShoucangWithValues(row);
    // The same picture with no author given, stored second so it reads back as items[1].
    db->insertintoShoucangWithValues(ShoucangRow::fromPicture(picture, std::nullopt));
    const QList<ShoucangItem> items = db->selectShouCangData();
    QCOMPARE(items.size(), 2);
    const ShoucangItem& stored = items[0];
    QCOMPARE(stored.ids(), OptionalText(QStringLiteral("ids")));
    QCOMPARE(stored.albumid(), OptionalText(QStringLiteral("albumid")));
    QCOMPARE(stored.title(), OptionalText(QStringLiteral("title")));
    QCOMPARE(stored.content(), OptionalText(QStringLiteral("content")));
    QCOMPARE(stored.url(), OptionalText(QStringLiteral("url")));
    QCOMPARE(stored.size(), OptionalText(QStringLiteral("size")));
    QVERIFY(!stored.addtime());
    QCOMPARE(stored.author(), OptionalText(QStringLiteral("摄影：某人")));
    QCOMPARE(stored.thumb(), OptionalText(QStringLiteral("thumb")));
    QCOMPARE(stored.encoded(), OptionalText(QString("")));
    QVERIFY(!stored.weburl());
    QCOMPARE(stored.type(), OptionalText(QStringLiteral("type")));
    QCOMPARE(stored.lenspostlink(), OptionalText(QStringLiteral("lenspostlink")));
    // No author given: the column stays NULL whatever the picture holds.
    QVERIFY(!items[1].author());
    QCOMPARE(items[1].title(), OptionalText(QStringLiteral("title")));
}

// A text longer than any picture's is refused when a favourite is stored, and cut when one is read
// (a file written elsewhere may hold it), never in the middle of a surrogate pair.
void tst_Database::longFavouriteTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("read");

    // kMaxFavouriteText bounds both sides: an insert with a longer text is refused, and a read
    // cuts a longer text to this length.
    const qsizetype max = Database::kMaxFavouriteText;
    // A four-byte UTF-8 sequence, which becomes one surrogate pair of two QChar units.
    const QString pair = QString::fromUtf8("\xf0\x9f\x93\xb7");
    // Exactly max units is accepted and read back unchanged.
    QTest::newRow("at the limit") << QString(max, u'a') << true << QString(max, u'a');
    // One unit over: the insert is refused, and the same text written directly into the file reads
    // back cut to max.
    QTest::newRow("one over") << QString(max + 1, u'a') << false << QString(max, u'a');
    QTest::newRow("a megabyte") << QString(1 << 20, u'中') << false << QString(max, u'中');
    // The pair takes units max-1 and max. Cutting at max would keep only its first half, so the
    // read stops before the pair, at max-1 units.
    QTest::newRow("a pair across the limit")
        << QString(max - 1, u'a') + pair + QStringLiteral("b") << false << QString(max - 1, u'a');
    // max pairs make 2*max units. The cut keeps only whole pairs, max/2 of them; for example, max
    // 5 would keep 2 pairs, 4 units, and never a lone half.
    QTest::newRow("pairs only") << QString(pair).repeated(max) << false << QString(pair).repeated(max / 2);
}

void tst_Database::longFavouriteTexts()
{
    QFETCH(QString, text);
    QFETCH(bool, stored);
    QFETCH(QString, read);
    Database* db = Database::sharedDatabase();
    // The row has only an id and a url; the url carries the text under test, and the title is left
    // out.
    db->insertintoShoucangWithValues(
        {{QStringLiteral("id"), QStringLiteral("p1")}, {QStringLiteral("url"), text}});
    // countShouCang shows whether the insert was accepted: 1 for a text at the limit, 0 for any
    // longer text.
    QCOMPARE(db->countShouCang(), stored ? 1 : 0);
    // A refused text is written directly into the file, in both url and title, to test the cut on
    // reading a file written elsewhere.
    if (!stored) {
        SQLite::Database raw(m_caches->filePath(QStringLiteral("tavo12.rdb")).toStdString(),
                             SQLite::OPEN_READWRITE);
        SQLite::Statement insert(raw, R"(INSERT INTO "shoucang" ("id", "url", "title") VALUES ('p1', ?, ?))");
        insert.bind(1, text.toStdString());
        insert.bind(2, text.toStdString());
        insert.exec();
    }
    const QList<ShoucangItem> items = db->selectShouCangData();
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.first().url(), OptionalText(read));
    // A row stored through the store has no title and reads as no value; the direct row has the
    // text in title too, read back cut like url.
    QCOMPARE(items.first().title(), stored ? std::nullopt : OptionalText(read));
    QCOMPARE(items.first().ids(), OptionalText(QStringLiteral("p1")));
}

void tst_Database::favouriteStoredTwiceIsRemovedByOneDelete()
{
    Database* db = Database::sharedDatabase();
    db->insertintoShoucangWithValues(favourite(QStringLiteral("p1")));
    // The table allows duplicate ids: both rows read back.
    db->insertintoShoucangWithValues(favourite(QStringLiteral("p1")));
    QCOMPARE(db->selectShouCangData().size(), 2);
    QVERIFY(db->selectShoucangWithPicid(QStringLiteral("p1")));
    // One delete by id removes both rows with that id.
    db->deleteDataWhereId(QStringLiteral("p1"));
    QVERIFY(!db->selectShoucangWithPicid(QStringLiteral("p1")));
    QVERIFY(db->selectShouCangData().isEmpty());
}

void tst_Database::emptyTablesGiveEmptyLists()
{
    Database* db = Database::sharedDatabase();
    QVERIFY(db->selectPicListDataWithTable(kPicList).isEmpty());
    QVERIFY(db->selectShouCangData().isEmpty());
    // Looking up an empty id in an empty table finds nothing.
    QVERIFY(!db->selectShoucangWithPicid(QString("")));
    // Deleting from an empty table is harmless.
    db->deleteData(kPicList);
    db->deleteDataWhereId(QStringLiteral("none"));
}

void tst_Database::awkwardTextsRoundTrip_data()
{
    // Quotes, statement fragments, placeholder marks, non-ASCII text, the empty text and an inner
    // NUL: each must come back exactly as given and leave every table in place.
    QTest::addColumn<QString>("text");
    QTest::newRow("apostrophe") << QStringLiteral("O'Brien's photo");
    QTest::newRow("quotation marks") << QStringLiteral("say \"cheese\"");
    QTest::newRow("statement") << QStringLiteral("'; DROP TABLE shoucang; --");
    QTest::newRow("other statement") << QStringLiteral("\"); DELETE FROM piclist; --");
    QTest::newRow("placeholders") << QStringLiteral("? %s %@ :id $1");
    QTest::newRow("chinese and emoji") << QStringLiteral("太美了 😀");
    QTest::newRow("empty") << QString("");
    // The text continues after QChar(0). Reading only up to the first NUL would return just "a"
    // and fail the comparison.
    QTest::newRow("inner NUL") << QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b"));
}

void tst_Database::awkwardTextsRoundTrip()
{
    QFETCH(QString, text);
    Database* db = Database::sharedDatabase();
    // A row that must survive: it is the first album, so the text's album is albums[1], and the
    // final count of 2 shows nothing was removed.
    db->insertintoPicListWithValues(kPicList, QJsonObject{{"id", "keep"}});

    // The text is used both as the id and as the title.
    db->insertintoShoucangWithValues(favourite(text, text));
    QVERIFY(db->selectShoucangWithPicid(text));
    const QList<ShoucangItem> favourites = db->selectShouCangData();
    QCOMPARE(favourites.size(), 1);
    QCOMPARE(favourites[0].ids(), OptionalText(text));
    QCOMPARE(favourites[0].title(), OptionalText(text));

    db->insertintoPicListWithValues(kPicList, QJsonObject{{"id", text}, {"title", text}});
    const QList<TujiItem> albums = db->selectPicListDataWithTable(kPicList);
    QCOMPARE(albums.size(), 2);
    QCOMPARE(albums[1].ids(), OptionalText(text));
    QCOMPARE(albums[1].picTitle(), OptionalText(text));

    // The read marks take the same text as their picid, so all three tables see it.
    db->insertintoReadWithTableWithPicid(kRead, text);
    db->updateReadWhitTableWithPicid(kRead, text);
    QCOMPARE(db->selectReadWithTablePicid(kRead, text), OptionalText(QStringLiteral("YES")));

    db->deleteDataWhereId(text);
    QVERIFY(!db->selectShoucangWithPicid(text));
    // Every table is still there and the other rows too.
    QCOMPARE(db->selectPicListDataWithTable(kPicList).size(), 2);
    // The store holds three tables, read, piclist and shoucang; a count of 3 shows none was
    // dropped.
    QCOMPARE(count("SELECT count(*) FROM sqlite_master WHERE type = 'table'"), 3);
}

void tst_Database::otherTableNamesDoNothing_data()
{
    // Names that are not exactly read or piclist. The last row is a null QString, not only an
    // empty one.
    QTest::addColumn<QString>("table");
    QTest::newRow("the favourites table") << QStringLiteral("shoucang");
    // SQLite matches table names without regard to case, so READ would reach the read table if it
    // were placed into SQL.
    QTest::newRow("other case") << QStringLiteral("READ");
    QTest::newRow("statement") << QStringLiteral("read; DROP TABLE piclist");
    QTest::newRow("quoted") << QStringLiteral("\"piclist\"");
    QTest::newRow("empty") << QString();
}

void tst_Database::otherTableNamesDoNothing()
{
    QFETCH(QString, table);
    Database* db = Database::sharedDatabase();
    // One row goes into each table first, so the checks below can show that none changed.
    db->insertintoPicListWithValues(kPicList, QJsonObject{{"id", "1"}});
    db->insertintoReadWithTableWithPicid(kRead, QStringLiteral("1"));
    db->insertintoShoucangWithValues(favourite(QStringLiteral("1")));

    // Each call with the other name must leave the file as it was: nothing inserted, marked, read
    // or deleted.
    db->insertintoReadWithTableWithPicid(table, QStringLiteral("1"));
    db->updateReadWhitTableWithPicid(table, QStringLiteral("1"));
    QVERIFY(!db->selectReadWithTablePicid(table, QStringLiteral("1")).has_value());
    db->insertintoPicListWithValues(table, QJsonObject{{"id", "2"}});
    QVERIFY(db->selectPicListDataWithTable(table).isEmpty());
    db->deleteData(table);

    QCOMPARE(count("SELECT count(*) FROM sqlite_master WHERE type = 'table'"), 3);
    // Still only the read row added above, with no YES mark, so the update with the other name did
    // not reach it.
    QCOMPARE(count(R"(SELECT count(*) FROM "read")"), 1);
    QCOMPARE(count(R"(SELECT count(*) FROM "read" WHERE "read" = 'YES')"), 0);
    QCOMPARE(count("SELECT count(*) FROM piclist"), 1);
    QCOMPARE(count("SELECT count(*) FROM shoucang"), 1);
}

void tst_Database::lookupsUseTheirIndexes_data()
{
    // The index name, the SQL whose plan must use it, and whether the index is dropped before the
    // store is reached.
    QTest::addColumn<QString>("index");
    QTest::addColumn<QStringList>("lookups");
    QTest::addColumn<bool>("copiedBeforeTheIndex");
    // Every album shown looks up its mark: a full scan per album froze the list for a minute on a
    // cached page of 60,000 albums.
    const QStringList readLookups{
        R"(SELECT "read" FROM "read" WHERE "picid" = ? ORDER BY rowid DESC LIMIT 1)",
        R"(SELECT 1 FROM "read" WHERE "picid" IS ? LIMIT 1)"};
    // Every picture shown asks whether it is a favourite; the favourites list counts them before its
    // first frame, over the index's few pages rather than every stored caption.
    const QStringList favouriteLookups{R"(SELECT EXISTS (SELECT 1 FROM "shoucang" WHERE "id" = ?))",
                                       R"(DELETE FROM "shoucang" WHERE "id" = ?)",
                                       R"(SELECT count(*) FROM "shoucang")"};
    // Each table's lookups run twice: once on the file as copied, and once after the index has
    // been dropped and rows added.
    for (bool copied : {false, true}) {
        const char* store = copied ? "store copied by an earlier version" : "packaged store";
        QTest::addRow("read marks, %s", store) << "read_picid" << readLookups << copied;
        QTest::addRow("favourites, %s", store) << "shoucang_id" << favouriteLookups << copied;
    }
}

void tst_Database::lookupsUseTheirIndexes()
{
    QFETCH(QString, index);
    QFETCH(QStringList, lookups);
    QFETCH(bool, copiedBeforeTheIndex);
    const std::string path = m_caches->filePath(QStringLiteral("tavo12.rdb")).toStdString();
    if (copiedBeforeTheIndex) {
        SQLite::Database raw(path, SQLite::OPEN_READWRITE);
        // The file is left without the index and with rows in it, so the run can check that the
        // index is present again and the old rows still read.
        raw.exec(QStringLiteral(R"(DROP INDEX IF EXISTS "%1")").arg(index).toStdString());
        raw.exec(R"(INSERT INTO "read" (picid, "read") VALUES ('kept', 'YES'))");
        raw.exec(R"(INSERT INTO "shoucang" (id, title) VALUES ('kept', 'a favourite'))");
    }

    // The store is reached after the drop and before the plan check, so the index must exist again
    // by the time the plans are read.
    Database* db = Database::sharedDatabase();
    if (copiedBeforeTheIndex) {
        // What the store held before it gained the index is still found.
        QCOMPARE(db->selectReadWithTablePicid(kRead, QStringLiteral("kept")),
                 OptionalText(QStringLiteral("YES")));
        QVERIFY(db->selectShoucangWithPicid(QStringLiteral("kept")));
        QCOMPARE(db->countShouCang(), 1);
    }

    // Read-only is enough: EXPLAIN QUERY PLAN only reports the plan and does not run the DELETE.
    SQLite::Database raw(path, SQLite::OPEN_READONLY);
    for (const QString& lookup : std::as_const(lookups)) {
        SQLite::Statement plan(raw, "EXPLAIN QUERY PLAN " + lookup.toStdString());
        QString details;
        // Each plan step is one result row; the detail texts are joined one per line.
        while (plan.executeStep())
            details += QString::fromStdString(plan.getColumn("detail").getString()) + u'\n';
        // SQLite reports USING INDEX or USING COVERING INDEX depending on the columns read, and
        // either passes.
        QVERIFY2(details.contains(QStringLiteral("USING INDEX %1").arg(index)) ||
                     details.contains(QStringLiteral("USING COVERING INDEX %1").arg(index)),
                 qPrintable(lookup + u'\n' + details));
        // TEMP B-TREE in a plan means a sort or grouping built while the query runs instead of
        // being taken from the index order.
        QVERIFY2(!details.contains(QStringLiteral("TEMP B-TREE")), qPrintable(details));
    }
}

QTEST_MAIN(tst_Database)
#include "tst_database.moc"
