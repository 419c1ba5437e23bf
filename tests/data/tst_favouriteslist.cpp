// Taking favourites back: which (index, id) pairs count, each once, the store asked once per id, and a
// list that never shows what the store no longer holds nor drops what it still holds.
#include "data/Database.h"
#include "data/FavouritesList.h"

#include "PackagedStores.h"
#include "TempCaches.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QtTest>

#include <algorithm>

namespace {

// Marker used both ways: idOf turns it into an absent id, and idsOf and the store callback turn an
// absent id back into it, so the expected lists can be plain strings.
const QString kNoId = QStringLiteral("<none>");

// "<none>" stands for a record or a removal without an id.
std::optional<QString> idOf(const QString& text)
{
    // Only this exact marker means "no id"; any other text, the empty string included, stays an
    // id, which the "empty id is an id" row relies on.
    if (text == kNoId)
        return std::nullopt;
    return text;
}

FavouritesList listOf(const QStringList& ids)
{
    QList<ShoucangItem> records;
    for (const QString& id : ids) {
        ShoucangItem item;
        item.setIds(idOf(id));
        item.setThumb(QStringLiteral("http://h/") + id + QStringLiteral(".jpg"));
        records.append(item);
    }
    return FavouritesList(records);
}

QStringList idsOf(const QList<ShoucangItem>& records)
{
    QStringList ids;
    for (const ShoucangItem& record : records)
        ids << record.ids().value_or(kNoId);
    return ids;
}

// "2:i2 7:i7" -> {(2, "i2"), (7, "i7")}.
QList<FavouritesList::Removal> removalsOf(const QString& text)
{
    QList<FavouritesList::Removal> removals;
    // SkipEmptyParts makes the empty text yield no removals at all, which the "none" row uses.
    for (const QString& pair : text.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList parts = pair.split(u':');
        // Every row writes each pair with a colon. toLongLong reads "-1" as -1 and
        // "9223372036854775807" as the qint64 maximum. "1:" splits into "1" and "", so the id is
        // the empty string, not an absent id.
        removals.append({parts.at(0).toLongLong(), idOf(parts.at(1))});
    }
    return removals;
}

// "i0" to "i9", so the id "ik" sits at index k and a pair "k:ik" names the record that really is
// at k.
QStringList tenIds()
{
    QStringList ids;
    for (int i = 0; i < 10; ++i)
        ids << QStringLiteral("i%1").arg(i);
    return ids;
}

// The keys "id" and "thumb" are the values the shared store's insert is given for one favourite
// row.
QVariantMap favourite(const QString& id)
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("thumb"), QStringLiteral("http://h/") + id}};
}

} // namespace

class tst_FavouritesList : public QObject
{
    Q_OBJECT

private slots:
    void applyRemovals_data();
    void applyRemovals();
    void mainStoreRefusingOneDeleteAgreesWithTheList();
    void mainStoreThatCannotBeOpenedKeepsEveryRecord();
    void mainStoreReadInBatchesIsOneList();
    void onlyTheBatchesAskedForAreRead_data();
    void onlyTheBatchesAskedForAreRead();
};

// Columns: the starting ids, the removals as text, the ids the store refuses to delete, the ids
// the store is asked about in call order, the indices applyRemovals returns, and the ids left in
// the list.
void tst_FavouritesList::applyRemovals_data()
{
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QString>("removals");
    QTest::addColumn<QStringList>("refused");
    QTest::addColumn<QStringList>("askedOfStore");
    QTest::addColumn<QList<qint64>>("removed");
    QTest::addColumn<QStringList>("left");

    const QStringList ten = tenIds();
    QStringList withoutTwoAndSeven = ten;
    // Index 7 is removed before index 2 so that 7 still names "i7"; removing 2 first would shift
    // "i7" down to 6 and drop "i8" instead.
    withoutTwoAndSeven.removeAt(7);
    withoutTwoAndSeven.removeAt(2);
    QStringList withoutSeven = ten;
    withoutSeven.removeAt(7);
    QStringList withoutTwo = ten;
    withoutTwo.removeAt(2);

    QTest::newRow("2 and 7 of 10") << ten << "2:i2 7:i7" << QStringList() << QStringList{"i2", "i7"}
                                   << QList<qint64>{2, 7} << withoutTwoAndSeven;
    // The store is asked in the order the pairs are given, while the indices come back ascending,
    // {2, 7}.
    QTest::newRow("7 then 2") << ten << "7:i7 2:i2" << QStringList() << QStringList{"i7", "i2"}
                              << QList<qint64>{2, 7} << withoutTwoAndSeven;
    // ten.mid(1, 8) is "i1" through "i8".
    QTest::newRow("first and last") << ten << "0:i0 9:i9" << QStringList() << QStringList{"i0", "i9"}
                                    << QList<qint64>{0, 9} << ten.mid(1, 8);
    QTest::newRow("every one") << ten << "0:i0 1:i1 2:i2 3:i3 4:i4 5:i5 6:i6 7:i7 8:i8 9:i9" << QStringList()
                               << ten << QList<qint64>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9} << QStringList();
    // A repeated pair asks the store once and returns index 2 once.
    QTest::newRow("same pair twice") << ten << "2:i2 2:i2" << QStringList() << QStringList{"i2"}
                                     << QList<qint64>{2} << withoutTwo;
    QTest::newRow("none") << ten << "" << QStringList() << QStringList() << QList<qint64>() << ten;
    // Index 10 is past the last record (9), so that pair is dropped without asking the store, and
    // the valid pair 2:i2 after it still counts.
    QTest::newRow("index past the end")
        << ten << "10:i9 2:i2" << QStringList() << QStringList{"i2"} << QList<qint64>{2} << withoutTwo;
    // A negative index names no record, so the store is not asked.
    QTest::newRow("negative index") << ten << "-1:i9" << QStringList() << QStringList() << QList<qint64>()
                                    << ten;
    // The qint64 maximum must be dropped like any other out-of-range index.
    QTest::newRow("huge index") << ten << "9223372036854775807:i9" << QStringList() << QStringList()
                                << QList<qint64>() << ten;
    // Index 3 holds "i3", so "3:i4" counts for nothing, even though "i4" is at index 4.
    QTest::newRow("index of another id")
        << ten << "3:i4" << QStringList() << QStringList() << QList<qint64>() << ten;
    // With no records, even index 0 is out of range.
    QTest::newRow("empty list") << QStringList() << "0:i0" << QStringList() << QStringList()
                                << QList<qint64>() << QStringList();
    // One delete removes every stored row of the id, so the list lets every record of it go.
    QTest::newRow("id stored twice") << QStringList{"a", "b", "a", "c"} << "0:a" << QStringList()
                                     << QStringList{"a"} << QList<qint64>{0, 2} << QStringList{"b", "c"};
    // Naming both records of "a" still asks the store only once, and the result is the same as
    // naming one of them.
    QTest::newRow("both records of an id")
        << QStringList{"a", "b", "a", "c"} << "2:a 0:a" << QStringList() << QStringList{"a"}
        << QList<qint64>{0, 2} << QStringList{"b", "c"};
    // A refused id is still asked about, but its record stays and its index is not returned.
    QTest::newRow("store refuses one") << ten << "2:i2 7:i7" << QStringList{"i2"} << QStringList{"i2", "i7"}
                                       << QList<qint64>{7} << withoutSeven;
    QTest::newRow("store refuses all")
        << ten << "2:i2 7:i7" << QStringList{"i2", "i7"} << QStringList{"i2", "i7"} << QList<qint64>() << ten;
    // Refusing an id that is stored twice keeps both of its records.
    QTest::newRow("store refuses an id stored twice")
        << QStringList{"a", "b", "a"} << "2:a" << QStringList{"a"} << QStringList{"a"} << QList<qint64>()
        << QStringList{"a", "b", "a"};
    // The store cannot be asked to delete a favourite it cannot name.
    QTest::newRow("record without id") << QStringList{"a", kNoId, "c"} << "1:<none>" << QStringList()
                                       << QStringList() << QList<qint64>() << QStringList{"a", kNoId, "c"};
    // The empty string is an id, so the store is asked with "" and index 1 goes.
    QTest::newRow("empty id is an id") << QStringList{"a", "", "c"} << "1:" << QStringList()
                                       << QStringList{""} << QList<qint64>{1} << QStringList{"a", "c"};
}

// The callback stands in for the store. It logs each id it is asked about and returns true
// (deleted) unless the id is listed as refused. applyRemovals returns the indices it let go.
void tst_FavouritesList::applyRemovals()
{
    QFETCH(QStringList, ids);
    QFETCH(QString, removals);
    QFETCH(QStringList, refused);
    QFETCH(QStringList, askedOfStore);
    QFETCH(QList<qint64>, removed);
    QFETCH(QStringList, left);

    FavouritesList list = listOf(ids);
    QStringList asked;
    const QList<qint64> gone =
        list.applyRemovals(removalsOf(removals), [&](const std::optional<QString>& id) {
            asked << id.value_or(kNoId);
            return !refused.contains(id.value_or(kNoId));
        });
    QCOMPARE(asked, askedOfStore);
    QCOMPARE(gone, removed);
    QCOMPARE(idsOf(list.records()), left);
    // The records that stay are the same records, in the same order.
    for (qsizetype i = 0; i < list.size(); ++i)
        QCOMPARE(list.records().at(i).thumb(), listOf({left.at(i)}).records().at(0).thumb());
}

// The test adds a trigger to a copy of the packaged main store, so the store refuses one delete,
// and then checks that the list follows what the store really kept.
void tst_FavouritesList::mainStoreRefusingOneDeleteAgreesWithTheList()
{
    TempCaches caches;
    // The copy has to be in place before the trigger is added to it and before the shared Database
    // opens it.
    QVERIFY(PackagedStores::copyMainStore());
    {
        // The store keeps "p2" whatever it is asked: a delete of it fails as a whole statement.
        SQLite::Database db(caches.filePath(QStringLiteral("tavo12.rdb")).toStdString(),
                            SQLite::OPEN_READWRITE);
        // The connection is closed when the block ends, before Database::sharedDatabase opens the
        // same file.
        db.exec(R"(CREATE TRIGGER keep_p2 BEFORE DELETE ON shoucang WHEN old.id = 'p2'
                   BEGIN SELECT RAISE(ABORT, 'kept'); END)");
    }
    // The four rows go in through the application's own insert, in the order p0, p1, p2, p3.
    Database* store = Database::sharedDatabase();
    for (const QString& id :
         {QStringLiteral("p0"), QStringLiteral("p1"), QStringLiteral("p2"), QStringLiteral("p3")})
        store->insertintoShoucangWithValues(favourite(id));

    FavouritesList list = FavouritesList::fromMainStore();
    QCOMPARE(idsOf(list.records()), (QStringList{"p0", "p1", "p2", "p3"}));
    // mainStoreDelete is the callback: p1 is deleted, and the delete of p2 is refused by the
    // trigger.
    const QList<qint64> gone = list.applyRemovals({{1, QStringLiteral("p1")}, {2, QStringLiteral("p2")}},
                                                  FavouritesList::mainStoreDelete());
    // Only index 1 comes back, because the refused p2 keeps its place.
    QCOMPARE(gone, QList<qint64>{1});
    QCOMPARE(idsOf(list.records()), (QStringList{"p0", "p2", "p3"}));
    // The list and a fresh read of the store have to agree row for row.
    QCOMPARE(idsOf(store->selectShouCangData()), idsOf(list.records()));
    // Resetting the shared Database keeps the next test from using this test's store.
    Database::resetSharedDatabase();
}

void tst_FavouritesList::mainStoreThatCannotBeOpenedKeepsEveryRecord()
{
    TempCaches caches; // no database file: the store cannot be opened
    // The list is built in memory, so only the delete callback ever touches the missing store.
    FavouritesList list = listOf({"p0", "p1"});
    // With no store to open, the delete of p0 cannot succeed, so nothing is removed and no index
    // is returned.
    QVERIFY(list.applyRemovals({{0, QStringLiteral("p0")}}, FavouritesList::mainStoreDelete()).isEmpty());
    QCOMPARE(idsOf(list.records()), (QStringList{"p0", "p1"}));
    Database::resetSharedDatabase();
}

void tst_FavouritesList::mainStoreReadInBatchesIsOneList()
{
    TempCaches caches;
    QVERIFY(PackagedStores::copyMainStore());
    // More than two batches, stored out of name order (the list keeps the store's order), one id twice.
    constexpr int kStored = int(FavouritesList::kBatchRows) * 2 + 7;
    // Ids are written from p(kStored-1) down to p0, so store order runs against name order.
    QStringList stored;
    for (int i = kStored - 1; i >= 0; --i)
        stored << QStringLiteral("p%1").arg(i);
    // The last slot, which held p0, becomes a second p5, so p5 sits at index kStored-6 and at
    // index kStored-1, and p0 is not stored at all.
    stored.last() = QStringLiteral("p5");
    Database* store = Database::sharedDatabase();
    for (const QString& id : stored)
        store->insertintoShoucangWithValues(favourite(id));

    FavouritesList list = FavouritesList::fromMainStore();
    // The size comes from the store without reading any record, so nothing is held yet.
    QCOMPARE(list.size(), kStored);
    QCOMPARE(list.recordsHeld(), 0);
    // Read backwards, one batch at a time.
    for (qint64 i = kStored - 1; i >= 0; --i)
        QCOMPARE(list.recordAt(i)->ids(), std::optional<QString>(stored.at(i)));
    // Every record read is still held afterwards, so each batch this store fills is still kept at
    // the end of the backward pass.
    QCOMPARE(list.recordsHeld(), kStored);
    // An index one past the end gives an empty optional.
    QVERIFY(!list.recordAt(kStored));
    QCOMPARE(idsOf(list.records()), stored);

    // Taking back a picture stored twice removes both rows, named by where they stood.
    const qint64 second = stored.indexOf(QStringLiteral("p5"));
    QCOMPARE(list.applyRemovals({{second, QStringLiteral("p5")}}, FavouritesList::mainStoreDelete()),
             (QList<qint64>{second, kStored - 1}));
    stored.removeAll(QStringLiteral("p5"));
    QCOMPARE(list.size(), kStored - 2);
    // After the two removals, index kStored-6 holds p4, the record that stood just after the first
    // p5.
    QCOMPARE(list.recordAt(second)->ids(), std::optional<QString>(stored.at(second)));
    QCOMPARE(idsOf(list.records()), stored);
    Database::resetSharedDatabase();
}

// A list read from a store reads a record's batch when it is first asked for, keeps a few batches
// and lets the least recently used go.
void tst_FavouritesList::onlyTheBatchesAskedForAreRead_data()
{
    // ask is "size", a list of indices separated by spaces, or "removal N". reads holds the
    // offsets passed to the batch reader, in order.
    QTest::addColumn<QString>("ask");
    QTest::addColumn<QList<qint64>>("reads");
    const qint64 b = FavouritesList::kBatchRows;
    QTest::newRow("size") << "size" << QList<qint64>();
    // The first record is served by one read of the batch that starts at 0.
    QTest::newRow("first record") << "0" << QList<qint64>{0};
    // Indices b-1, 0 and 1 all fall in the first batch, so there is a single read.
    QTest::newRow("within one batch") << QString("%1 0 1").arg(b - 1) << QList<qint64>{0};
    // Index b is the first record of the second batch, so a second read starts there.
    QTest::newRow("next batch") << QString("0 %1").arg(b) << QList<qint64>{0, b};
    // The one read for index 499 is expected at offset 500 - b.
    QTest::newRow("last record") << "499" << QList<qint64>{500 - b};
    // Index 500 and index -1 are both outside 0 to 499, so neither causes a read.
    QTest::newRow("past either end") << "500 -1" << QList<qint64>();
    QList<qint64> everyBatchThenTheFirst;
    QString asks;
    // The loop asks for the starts 0, b, ... up to kKeptBatches times b, which is kKeptBatches + 1
    // batches, one more than are kept. Asking for 0 again must read it once more, because batch 0
    // was the least recently used and was let go.
    for (qint64 k = 0; k <= FavouritesList::kKeptBatches; ++k) {
        everyBatchThenTheFirst << k * b;
        asks += QString::number(k * b) + u' ';
    }
    everyBatchThenTheFirst << 0;
    QTest::newRow("one batch more than kept, then the first again")
        << asks + QStringLiteral("0") << everyBatchThenTheFirst;
    // Batch 0 is still held when it is asked for a second time, so there is no third read.
    QTest::newRow("used batch stays") << QString("0 %1 0").arg(b) << QList<qint64>{0, b};
    // A removal reads the batch that holds its index (for index 120, the batch starting at 120 -
    // 120 % b) so it can check the pair.
    QTest::newRow("removal") << "removal 120" << QList<qint64>{120 - 120 % b};
}

void tst_FavouritesList::onlyTheBatchesAskedForAreRead()
{
    QFETCH(QString, ask);
    QFETCH(QList<qint64>, reads);
    // 500 records, i0 to i499, handed out only through the Source below.
    QStringList ids;
    for (int i = 0; i < 500; ++i)
        ids << QStringLiteral("i%1").arg(i);
    const QList<ShoucangItem> all = listOf(ids).records();
    QList<qint64> offsets;
    // The Source takes three callables: the row count, a batch reader that logs its offset and
    // returns up to limit records from that offset, and a lookup that returns every index where a
    // given id is held.
    FavouritesList list(FavouritesList::Source{[&] { return qint64(all.size()); },
                                               [&](qint64 offset, qint64 limit) {
                                                   offsets << offset;
                                                   return all.mid(offset, limit);
                                               },
                                               [&](const std::optional<QString>& id) {
                                                   QList<qint64> at;
                                                   for (qint64 i = 0; i < all.size(); ++i) {
                                                       if (all.at(i).ids() == id)
                                                           at << i;
                                                   }
                                                   return at;
                                               }});

    // Asking for the size uses only the count callable, which is why the "size" row expects no
    // reads.
    QCOMPARE(list.size(), 500);
    if (ask.startsWith(QStringLiteral("removal "))) {
        // mid(8) skips the eight characters of "removal ".
        const qint64 index = ask.mid(8).toLongLong();
        // The store callback always agrees, so the single named index must come back.
        QCOMPARE(list.applyRemovals({{index, all.at(index).ids()}}, [](const auto&) { return true; }),
                 QList<qint64>{index});
    } else if (ask != QStringLiteral("size")) {
        for (const QString& index : ask.split(u' ', Qt::SkipEmptyParts)) {
            const std::optional<ShoucangItem> record = list.recordAt(index.toLongLong());
            // For an index outside 0 to 499, all.value returns a default-built record, so the
            // expected id is that record's id.
            QCOMPARE(record ? record->ids() : std::nullopt, all.value(index.toLongLong()).ids());
        }
    }
    QCOMPARE(offsets, reads);
    // Whatever was asked, the list never holds more than its kept batches' worth of records.
    QVERIFY(list.recordsHeld() <= FavouritesList::kKeptBatches * FavouritesList::kBatchRows);
}

QTEST_GUILESS_MAIN(tst_FavouritesList)
#include "tst_favouriteslist.moc"
