// Putting the packaged databases into the caches folder: made once, never replaced, never half made.
#include "TempCaches.h"

#include "data/Database.h"
#include "data/DatabaseCopier.h"

#include <QDir>
#include <QFile>
#include <QtTest>

class tst_DatabaseCopier : public QObject
{
    Q_OBJECT

private slots:
    void firstRunWithoutCachesFolder();
    void existingCopyIsNeverReplaced_data();
    void existingCopyIsNeverReplaced();
    void laterStartKeepsUserData();
    void missingPackagedFile();
    void leftoverTemporaryFileDoesNotBlock();

private:
    static bool copyMain()
    {
        return DatabaseCopier::copyIfMissing(QStringLiteral("tavo12"), QStringLiteral("rdb"),
                                             QStringLiteral("tavo12.rdb"));
    }
    static bool copyAd()
    {
        return DatabaseCopier::copyIfMissing(QStringLiteral("ad"), QStringLiteral("rdb"),
                                             QStringLiteral("ad.rdb"));
    }
    static QByteArray contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

void tst_DatabaseCopier::firstRunWithoutCachesFolder()
{
    TempCaches caches(TempCaches::NoFolder);
    QVERIFY(!QFileInfo::exists(caches.path()));

    QVERIFY(copyMain());
    QVERIFY(copyAd());
    for (const QString& name : {QStringLiteral("tavo12.rdb"), QStringLiteral("ad.rdb")}) {
        const QFileInfo copy(caches.filePath(name));
        QVERIFY2(copy.isFile(), qPrintable(name));
        QVERIFY2(copy.isWritable(), qPrintable(name));
        QVERIFY(copy.permissions().testFlag(QFileDevice::WriteOwner));
        QCOMPARE(contents(copy.filePath()), contents(QStringLiteral(":/databases/") + name));
    }
    // Only the two copies are left in the folder.
    QCOMPARE(QDir(caches.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             (QStringList{QStringLiteral("ad.rdb"), QStringLiteral("tavo12.rdb")}));

    // The copy takes writes.
    QVariantMap row;
    row.insert(QStringLiteral("id"), QStringLiteral("p1"));
    row.insert(QStringLiteral("title"), QStringLiteral("第一张"));
    Database::sharedDatabase()->insertintoShoucangWithValues(row);
    QVERIFY(Database::sharedDatabase()->selectShoucangWithPicid(QStringLiteral("p1")));
    const QList<ShoucangItem> items = Database::sharedDatabase()->selectShouCangData();
    QCOMPARE(items.size(), 1);
    QCOMPARE(items[0].title(), std::optional<QString>(QStringLiteral("第一张")));
}

void tst_DatabaseCopier::existingCopyIsNeverReplaced_data()
{
    QTest::addColumn<bool>("folder");
    QTest::newRow("a different file") << false;
    QTest::newRow("a folder") << true;
}

void tst_DatabaseCopier::existingCopyIsNeverReplaced()
{
    QFETCH(bool, folder);
    TempCaches caches;
    const QString path = caches.filePath(QStringLiteral("tavo12.rdb"));
    if (folder) {
        QVERIFY(QDir().mkpath(path + QStringLiteral("/inside")));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not the packaged database");
    }

    QVERIFY(!copyMain());
    if (folder) {
        QVERIFY(QFileInfo(path).isDir());
        QVERIFY(QFileInfo::exists(path + QStringLiteral("/inside")));
    } else {
        QCOMPARE(contents(path), QByteArray("not the packaged database"));
    }
    QCOMPARE(QDir(caches.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("tavo12.rdb")});
}

void tst_DatabaseCopier::laterStartKeepsUserData()
{
    TempCaches caches;
    QVERIFY(copyMain());
    QVariantMap row;
    row.insert(QStringLiteral("id"), QStringLiteral("kept"));
    Database::sharedDatabase()->insertintoShoucangWithValues(row);
    Database::resetSharedDatabase();

    QVERIFY(!copyMain());
    QVERIFY(Database::sharedDatabase()->selectShoucangWithPicid(QStringLiteral("kept")));
}

void tst_DatabaseCopier::missingPackagedFile()
{
    TempCaches caches;
    QVERIFY(!DatabaseCopier::copyIfMissing(QStringLiteral("tavo13"), QStringLiteral("rdb"),
                                           QStringLiteral("tavo12.rdb")));
    QVERIFY(QDir(caches.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

void tst_DatabaseCopier::leftoverTemporaryFileDoesNotBlock()
{
    TempCaches caches;
    // What a copy cut short by a crash would leave behind.
    QFile leftover(caches.filePath(QStringLiteral("tavo12.rdb.a1b2c3.part")));
    QVERIFY(leftover.open(QIODevice::WriteOnly));
    leftover.write("SQLite format 3");
    leftover.close();

    QVERIFY(copyMain());
    QCOMPARE(contents(caches.filePath(QStringLiteral("tavo12.rdb"))),
             contents(QStringLiteral(":/databases/tavo12.rdb")));
}

QTEST_MAIN(tst_DatabaseCopier)
#include "tst_databasecopier.moc"
