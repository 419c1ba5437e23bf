// The ad store: daily counters per advertisement, where one id may have more than one row.
#include "PackagedStores.h"
#include "TempCaches.h"

#include "data/Databasead.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QtTest>

#include <memory>

using OptionalText = std::optional<QString>;

// Tests Databasead::sharedDatabase(), the ad counter store, against a fresh copy of ad.rdb that
// init() places in a temporary caches folder before each test function. Each test drives the
// store's insert, update and select calls by ad id, and often opens a separate read-write
// connection through raw() to set or read rows directly, such as a NULL counter or a row count. An
// id may have several rows, so the tests fix which row answers a read (the newest) and which rows
// an update reaches (every row with that id). Further tests check that counter lookups use an
// index, also after the index was dropped, and that writes grouped by inOneTransaction become
// visible together.
class tst_Databasead : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void unknownAdvertisement();
    void counterOfOneRow();
    void advertisementWithoutIdAddsNoRow();
    void twoRowsWithOneAdid();
    void countIsStoredAsInteger();
    void awkwardIds_data();
    void awkwardIds();
    void counterLookupsUseAnIndex_data();
    void counterLookupsUseAnIndex();
    void writesInOneTransactionLandTogether();

private:
    // Returns a new read-write connection on each call, owned by the pointer; in raw()->exec(...)
    // the connection closes at the end of that statement.
    std::unique_ptr<SQLite::Database> raw()
    {
        return std::make_unique<SQLite::Database>(m_caches->filePath(QStringLiteral("ad.rdb")).toStdString(),
                                                  SQLite::OPEN_READWRITE);
    }

    // Temporary caches folder for one test function; raw() builds the ad.rdb path from it, so it
    // must be set first.
    std::unique_ptr<TempCaches> m_caches;
};

void tst_Databasead::init()
{
    // The folder must exist before the packaged ad store is copied into it.
    m_caches = std::make_unique<TempCaches>();
    QVERIFY(PackagedStores::copyAdStore());
}

void tst_Databasead::cleanup()
{
    m_caches.reset();
}

void tst_Databasead::unknownAdvertisement()
{
    Databasead* ads = Databasead::sharedDatabase();
    QCOMPARE(Databasead::sharedDatabase(), ads);
    // An id with no rows gives 0 for both counts and no date.
    QCOMPARE(ads->selectCountWithAdid(QStringLiteral("1")), 0);
    QCOMPARE(ads->selectAdCountWithAdid(QStringLiteral("1")), 0);
    QVERIFY(!ads->selectDateWithAdid(QStringLiteral("1")).has_value());
    // Updates of an id without rows change nothing and add nothing.
    ads->updateAdCountWhereAdid(3, QStringLiteral("1"));
    ads->updateAdDateWhereAdid(QStringLiteral("2026-12-14"), QStringLiteral("1"));
    QCOMPARE(ads->selectCountWithAdid(QStringLiteral("1")), 0);
}

void tst_Databasead::advertisementWithoutIdAddsNoRow()
{
    // No lookup ever finds a row without an id, so every visit would add one more.
    Databasead* ads = Databasead::sharedDatabase();
    for (int visit = 0; visit < 3; ++visit) {
        // A null id is never found, so the count is 0 on each of the three visits.
        QCOMPARE(ads->selectCountWithAdid(std::nullopt), 0);
        ads->insertintoAdDataAndDate(std::nullopt, QStringLiteral("2026-12-14"));
    }
    // An empty id is an id: it is found again.
    ads->insertintoAdDataAndDate(QString(""), QStringLiteral("2026-12-14"));
    QCOMPARE(ads->selectCountWithAdid(QString("")), 1);
    // The table holds exactly one row, the one with the empty id; the three inserts with a null id
    // added none.
    const auto db = raw();
    SQLite::Statement rows(*db, R"(SELECT count(*) FROM "ade")");
    QVERIFY(rows.executeStep());
    QCOMPARE(rows.getColumn(0).getInt(), 1);
}

void tst_Databasead::counterOfOneRow()
{
    Databasead* ads = Databasead::sharedDatabase();
    ads->insertintoAdDataAndDate(QStringLiteral("5"), QStringLiteral("2026-12-14"));
    QCOMPARE(ads->selectCountWithAdid(QStringLiteral("5")), 1);
    QCOMPARE(ads->selectAdCountWithAdid(QStringLiteral("5")), 0); // inserted without a count
    QCOMPARE(ads->selectDateWithAdid(QStringLiteral("5")), OptionalText(QStringLiteral("2026-12-14")));

    // An update sets the counter rather than adding to it: 1 and then 2 leave 2, not 3.
    ads->updateAdCountWhereAdid(1, QStringLiteral("5"));
    ads->updateAdCountWhereAdid(2, QStringLiteral("5"));
    QCOMPARE(ads->selectAdCountWithAdid(QStringLiteral("5")), 2);
    ads->updateAdDateWhereAdid(QStringLiteral("2026-12-15"), QStringLiteral("5"));
    QCOMPARE(ads->selectDateWithAdid(QStringLiteral("5")), OptionalText(QStringLiteral("2026-12-15")));
    // Changing the date leaves the counter at 2.
    QCOMPARE(ads->selectAdCountWithAdid(QStringLiteral("5")), 2);

    // A NULL counter reads 0.
    raw()->exec("UPDATE ade SET adcount = NULL");
    QCOMPARE(ads->selectAdCountWithAdid(QStringLiteral("5")), 0);
}

void tst_Databasead::twoRowsWithOneAdid()
{
    Databasead* ads = Databasead::sharedDatabase();
    ads->insertintoAdDataAndDate(QStringLiteral("9"), QStringLiteral("2026-12-13"));
    ads->insertintoAdDataAndDate(QStringLiteral("9"), QStringLiteral("2026-12-14"));
    ads->insertintoAdDataAndDate(QStringLiteral("10"), QStringLiteral("2026-12-01"));
    // Rows 1 and 2 both have id 9. The counter 4 goes on the older row, so reading 0 below shows
    // the newer row answers.
    raw()->exec("UPDATE ade SET adcount = 4 WHERE rowid = 1");

    QCOMPARE(ads->selectCountWithAdid(QStringLiteral("9")), 2);
    // The later row answers.
    QCOMPARE(ads->selectDateWithAdid(QStringLiteral("9")), OptionalText(QStringLiteral("2026-12-14")));
    QCOMPARE(ads->selectAdCountWithAdid(QStringLiteral("9")), 0);

    // Both updates reach both rows, and only them.
    ads->updateAdCountWhereAdid(7, QStringLiteral("9"));
    ads->updateAdDateWhereAdid(QStringLiteral("2026-12-20"), QStringLiteral("9"));
    const auto db = raw();
    // Both id-9 rows must carry the new counter and the new date, hence the count of 2.
    QCOMPARE(
        db->execAndGet("SELECT count(*) FROM ade WHERE adid = '9' AND adcount = 7 AND addate = '2026-12-20'")
            .getInt(),
        2);
    // The id 10 row keeps its date and counter, so the updates stopped at id 9 and did not reach a
    // longer id.
    QCOMPARE(ads->selectDateWithAdid(QStringLiteral("10")), OptionalText(QStringLiteral("2026-12-01")));
    QCOMPARE(ads->selectAdCountWithAdid(QStringLiteral("10")), 0);
}

void tst_Databasead::countIsStoredAsInteger()
{
    Databasead* ads = Databasead::sharedDatabase();
    ads->insertintoAdDataAndDate(QStringLiteral("1"), QStringLiteral("2026-12-14"));
    ads->updateAdCountWhereAdid(12, QStringLiteral("1"));
    // typeof gives the type of the value actually stored: the counter must be an integer and the
    // date a text.
    QCOMPARE(QString::fromStdString(raw()->execAndGet("SELECT typeof(adcount) FROM ade").getString()),
             QStringLiteral("integer"));
    QCOMPARE(QString::fromStdString(raw()->execAndGet("SELECT typeof(addate) FROM ade").getString()),
             QStringLiteral("text"));
}

void tst_Databasead::awkwardIds_data()
{
    QTest::addColumn<QString>("adid");
    QTest::newRow("apostrophe") << QStringLiteral("it's");
    QTest::newRow("statement") << QStringLiteral("1'; DROP TABLE ade; --");
    // If ids were matched as LIKE patterns, % would also match the other row and the count below
    // would be 2.
    QTest::newRow("wildcard") << QStringLiteral("%");
}

void tst_Databasead::awkwardIds()
{
    QFETCH(QString, adid);
    Databasead* ads = Databasead::sharedDatabase();
    // A second id is stored first, so the checks can show that the update of the awkward id left
    // it at 0.
    ads->insertintoAdDataAndDate(QStringLiteral("other"), QStringLiteral("2026-12-01"));
    ads->insertintoAdDataAndDate(adid, QStringLiteral("2026-12-14"));
    ads->updateAdCountWhereAdid(3, adid);
    QCOMPARE(ads->selectCountWithAdid(adid), 1);
    QCOMPARE(ads->selectAdCountWithAdid(adid), 3);
    QCOMPARE(ads->selectDateWithAdid(adid), OptionalText(QStringLiteral("2026-12-14")));
    QCOMPARE(ads->selectAdCountWithAdid(QStringLiteral("other")), 0);
    QCOMPARE(ads->selectCountWithAdid(QStringLiteral("other")), 1);
}

void tst_Databasead::counterLookupsUseAnIndex_data()
{
    QTest::addColumn<bool>("copiedBeforeTheIndex");
    QTest::newRow("packaged store") << false;
    QTest::newRow("store copied by an earlier version") << true;
}

void tst_Databasead::counterLookupsUseAnIndex()
{
    // Each advertisement's counters are read several times at every album tap: a full scan each
    // time froze the list for seconds with 20,000 advertisements.
    QFETCH(bool, copiedBeforeTheIndex);
    if (copiedBeforeTheIndex) {
        const auto db = raw();
        // The index is dropped and a row with counter 4 is added, so the file lacks the index but
        // holds data to read back.
        db->exec(R"(DROP INDEX IF EXISTS "ade_adid")");
        db->exec(R"(INSERT INTO "ade" (adid, addate, adcount) VALUES ('kept', '2026-01-02', 4))");
    }

    // The store is reached after the drop and before the plan check, so the index must exist again
    // by then.
    Databasead* ads = Databasead::sharedDatabase();
    if (copiedBeforeTheIndex) {
        QCOMPARE(ads->selectAdCountWithAdid(QStringLiteral("kept")), 4);
        QCOMPARE(ads->selectDateWithAdid(QStringLiteral("kept")), OptionalText(QStringLiteral("2026-01-02")));
    }

    const auto db = raw();
    // The three statement shapes whose plans must use ade_adid: the newest counter, the row count
    // and the counter update.
    for (const char* lookup : {R"(SELECT "adcount" FROM "ade" WHERE "adid" = ? ORDER BY rowid DESC LIMIT 1)",
                               R"(SELECT count(*) FROM "ade" WHERE "adid" = ?)",
                               R"(UPDATE "ade" SET "adcount" = ? WHERE "adid" = ?)"}) {
        SQLite::Statement plan(*db, std::string("EXPLAIN QUERY PLAN ") + lookup);
        QString details;
        while (plan.executeStep())
            details += QString::fromStdString(plan.getColumn("detail").getString()) + u'\n';
        // This text matches both the USING INDEX and the USING COVERING INDEX forms.
        QVERIFY2(details.contains(QStringLiteral("INDEX ade_adid")), qPrintable(details));
    }
}

void tst_Databasead::writesInOneTransactionLandTogether()
{
    // A page of advertisements is counted in one transaction: one disk sync, not one per statement.
    // Another connection sees none of the rows until the whole batch is in.
    Databasead* ads = Databasead::sharedDatabase();
    // It stays -1 unless the check inside the batch runs, so the 0 below proves the count was
    // taken mid-batch.
    qint64 seenMidway = -1;
    ads->inOneTransaction([&] {
        for (int i = 0; i < 50; ++i)
            ads->insertintoAdDataAndDate(QString::number(i), QStringLiteral("2026-01-02"));
        // A nested call inside the outer batch: its update still lands (it reads 9 below), and it
        // does not commit the outer rows early.
        ads->inOneTransaction([&] { ads->updateAdCountWhereAdid(9, QStringLiteral("7")); });
        // raw() opens a second connection, which cannot see rows the store has not yet committed.
        seenMidway = raw()->execAndGet(R"(SELECT count(*) FROM "ade")").getInt64();
    });
    QCOMPARE(seenMidway, 0);
    // All 50 rows appear once the outer call returns.
    QCOMPARE(raw()->execAndGet(R"(SELECT count(*) FROM "ade")").getInt64(), 50);
    QCOMPARE(ads->selectAdCountWithAdid(QStringLiteral("7")), 9);
}

QTEST_MAIN(tst_Databasead)
#include "tst_databasead.moc"
