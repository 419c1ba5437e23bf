// The stores over files that are missing, empty or not databases: no crash, the empty result of each
// kind, and nothing written over what is there.
#include "TempCaches.h"

#include "data/Database.h"
#include "data/DatabaseCopier.h"
#include "data/Databasead.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QFile>
#include <QJsonObject>
#include <QtTest>

class TestStoreFailures : public QObject
{
    Q_OBJECT

private slots:
    void everyOperationFailsQuietly_data();
    void everyOperationFailsQuietly();
    void missingFileIsNotCreated();

private:
    static void exerciseEveryOperation()
    {
        Database* db = Database::sharedDatabase();
        const QString read = QStringLiteral("read");
        const QString piclist = QStringLiteral("piclist");
        db->insertintoReadWithTableWithPicid(read, QStringLiteral("1"));
        db->updateReadWhitTableWithPicid(read, QStringLiteral("1"));
        QVERIFY(!db->selectReadWithTablePicid(read, QStringLiteral("1")).has_value());
        db->insertintoPicListWithValues(piclist, QJsonObject{{"id", "1"}});
        QVERIFY(db->selectPicListDataWithTable(piclist).isEmpty());
        db->deleteData(piclist);
        QVariantMap favourite;
        favourite.insert(QStringLiteral("id"), QStringLiteral("1"));
        db->insertintoShoucangWithValues(favourite);
        QVERIFY(!db->selectShoucangWithPicid(QStringLiteral("1")));
        QVERIFY(db->selectShouCangData().isEmpty());
        QVERIFY(db->selectShouCangData(0, 5).isEmpty());
        QCOMPARE(db->countShouCang(), 0);
        QVERIFY(!db->deleteDataWhereId(QStringLiteral("1")));

        Databasead* ads = Databasead::sharedDatabase();
        ads->insertintoAdDataAndDate(QStringLiteral("1"), QStringLiteral("2026-12-14"));
        ads->updateAdCountWhereAdid(3, QStringLiteral("1"));
        ads->updateAdDateWhereAdid(QStringLiteral("2026-12-15"), QStringLiteral("1"));
        QCOMPARE(ads->selectAdCountWithAdid(QStringLiteral("1")), 0);
        QCOMPARE(ads->selectCountWithAdid(QStringLiteral("1")), 0);
        QVERIFY(!ads->selectDateWithAdid(QStringLiteral("1")).has_value());
    }

    static QByteArray contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

void TestStoreFailures::everyOperationFailsQuietly_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("no file") << QStringLiteral("missing");
    QTest::newRow("a database without tables") << QStringLiteral("no tables");
    QTest::newRow("not a database") << QStringLiteral("garbage");
    QTest::newRow("empty file") << QStringLiteral("empty");
    QTest::newRow("a folder") << QStringLiteral("folder");
}

void TestStoreFailures::everyOperationFailsQuietly()
{
    QFETCH(QString, kind);
    TempCaches caches;
    for (const QString& name : {QStringLiteral("tavo12.rdb"), QStringLiteral("ad.rdb")}) {
        const QString path = caches.filePath(name);
        if (kind == u"no tables") {
            SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            db.exec("PRAGMA user_version = 1"); // a real database file, with no table in it
        } else if (kind == u"garbage" || kind == u"empty") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            if (kind == u"garbage")
                file.write(QByteArray(4096, 'x'));
        } else if (kind == u"folder") {
            QVERIFY(QDir().mkpath(path));
        }
    }
    const QByteArray mainBefore = contents(caches.filePath(QStringLiteral("tavo12.rdb")));
    const QByteArray adBefore = contents(caches.filePath(QStringLiteral("ad.rdb")));

    exerciseEveryOperation();

    // The stores created no table and overwrote nothing.
    QCOMPARE(contents(caches.filePath(QStringLiteral("tavo12.rdb"))), mainBefore);
    QCOMPARE(contents(caches.filePath(QStringLiteral("ad.rdb"))), adBefore);
    if (kind == u"folder")
        QVERIFY(QFileInfo(caches.filePath(QStringLiteral("tavo12.rdb"))).isDir());
}

void TestStoreFailures::missingFileIsNotCreated()
{
    TempCaches caches;
    exerciseEveryOperation();
    QVERIFY(!QFileInfo::exists(caches.filePath(QStringLiteral("tavo12.rdb"))));
    QVERIFY(!QFileInfo::exists(caches.filePath(QStringLiteral("ad.rdb"))));

    // So the packaged copy still arrives at the next start, and works.
    Database::resetSharedDatabase();
    QVERIFY(DatabaseCopier::copyIfMissing(QStringLiteral("tavo12"), QStringLiteral("rdb"),
                                          QStringLiteral("tavo12.rdb")));
    Database::sharedDatabase()->insertintoReadWithTableWithPicid(QStringLiteral("read"), QStringLiteral("1"));
    Database::sharedDatabase()->updateReadWhitTableWithPicid(QStringLiteral("read"), QStringLiteral("1"));
    QCOMPARE(
        Database::sharedDatabase()->selectReadWithTablePicid(QStringLiteral("read"), QStringLiteral("1")),
        std::optional<QString>(QStringLiteral("YES")));
}

QTEST_MAIN(TestStoreFailures)
#include "tst_storefailures.moc"
