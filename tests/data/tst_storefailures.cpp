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

#include <sys/stat.h>

// Runs one fixed set of Database and Databasead calls with both cache files set up as the same
// broken kind, then checks that each read returns its empty value and that the files keep their
// bytes or their file type.
class tst_StoreFailures : public QObject
{
    Q_OBJECT

private slots:
    void everyOperationFailsQuietly_data();
    void everyOperationFailsQuietly();
    void missingFileIsNotCreated();

private:
    // The return values of the writes are not checked; the test rests on the reads after them. If
    // an insert had reached a usable table, the select for picid "1", the favourite lists or the
    // counts would no longer be empty or zero.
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
        // Deleting favourite "1" must report false, so a delete over a broken file is never
        // counted as done.
        QVERIFY(!db->deleteDataWhereId(QStringLiteral("1")));

        Databasead* ads = Databasead::sharedDatabase();
        ads->insertintoAdDataAndDate(QStringLiteral("1"), QStringLiteral("2026-12-14"));
        ads->updateAdCountWhereAdid(3, QStringLiteral("1"));
        ads->updateAdDateWhereAdid(QStringLiteral("2026-12-15"), QStringLiteral("1"));
        // Both count reads must give 0 even after the update to a count of 3 above.
        QCOMPARE(ads->selectAdCountWithAdid(QStringLiteral("1")), 0);
        QCOMPARE(ads->selectCountWithAdid(QStringLiteral("1")), 0);
        QVERIFY(!ads->selectDateWithAdid(QStringLiteral("1")).has_value());
    }

    // Gives the whole file, or an empty array when the path cannot be opened. So a missing file
    // and a zero-byte file compare equal.
    static QByteArray contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

// Each row names how both cache files are set up. The kind text is matched literally in
// everyOperationFailsQuietly, so a new row needs a matching branch there.
void tst_StoreFailures::everyOperationFailsQuietly_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("no file") << QStringLiteral("missing");
    QTest::newRow("a database without tables") << QStringLiteral("no tables");
    QTest::newRow("not a database") << QStringLiteral("garbage");
    QTest::newRow("empty file") << QStringLiteral("empty");
    QTest::newRow("a folder") << QStringLiteral("folder");
    QTest::newRow("a FIFO") << QStringLiteral("fifo");
    QTest::newRow("a link to a FIFO") << QStringLiteral("link to fifo");
}

void tst_StoreFailures::everyOperationFailsQuietly()
{
    QFETCH(QString, kind);
    TempCaches caches;
    // Both store files get the same kind, so each of the two stores meets the broken file.
    for (const QString& name : {QStringLiteral("tavo12.rdb"), QStringLiteral("ad.rdb")}) {
        const QString path = caches.filePath(name);
        if (kind == u"no tables") {
            // The SQLite::Database lives only inside this block, so it is closed before the stores
            // open the same path.
            SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            db.exec("PRAGMA user_version = 1"); // a real database file, with no table in it
        } else if (kind == u"garbage" || kind == u"empty") {
            // Opening for writing creates the file. For "empty" nothing is written, which leaves
            // zero bytes; "garbage" gets 4096 bytes of 'x'.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            if (kind == u"garbage")
                file.write(QByteArray(4096, 'x'));
        } else if (kind == u"folder") {
            // A directory now sits at the exact path a store would open as its file.
            QVERIFY(QDir().mkpath(path));
        } else if (kind == u"fifo") {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == u"link to fifo") {
            // The pipe is made beside the store path under a ".fifo" suffix, and the store path
            // itself becomes a symbolic link to it.
            const QString target = path + QStringLiteral(".fifo");
            QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
            QVERIFY(QFile::link(target, path));
        }
    }
    // No snapshot is taken for the FIFO kinds; they are checked by file type after the run.
    const bool special = kind == u"fifo" || kind == u"link to fifo";
    const QByteArray mainBefore =
        special ? QByteArray() : contents(caches.filePath(QStringLiteral("tavo12.rdb")));
    const QByteArray adBefore = special ? QByteArray() : contents(caches.filePath(QStringLiteral("ad.rdb")));

    exerciseEveryOperation();

    // The stores created no table and overwrote nothing.
    if (special) {
        // Reading a FIFO would block: it is still a FIFO, untouched.
        for (const QString& name : {QStringLiteral("tavo12.rdb"), QStringLiteral("ad.rdb")}) {
            struct stat info
            {
            };
            // stat follows symbolic links, so for the link kind it reports the pipe's type.
            // S_ISFIFO shows that no store replaced the pipe or the link with a regular file.
            QCOMPARE(::stat(QFile::encodeName(caches.filePath(name)).constData(), &info), 0);
            QVERIFY(S_ISFIFO(info.st_mode));
        }
        return;
    }
    // Byte-for-byte equality with the snapshot shows that no table and no header were written. For
    // "missing" both sides are empty; missingFileIsNotCreated checks that the file is still
    // absent.
    QCOMPARE(contents(caches.filePath(QStringLiteral("tavo12.rdb"))), mainBefore);
    QCOMPARE(contents(caches.filePath(QStringLiteral("ad.rdb"))), adBefore);
    // A folder reads as empty both before and after the run, so only this check shows it was not
    // replaced by a file.
    if (kind == u"folder")
        QVERIFY(QFileInfo(caches.filePath(QStringLiteral("tavo12.rdb"))).isDir());
}

void tst_StoreFailures::missingFileIsNotCreated()
{
    TempCaches caches;
    exerciseEveryOperation();
    QVERIFY(!QFileInfo::exists(caches.filePath(QStringLiteral("tavo12.rdb"))));
    QVERIFY(!QFileInfo::exists(caches.filePath(QStringLiteral("ad.rdb"))));

    // So the packaged copy still arrives at the next start, and works.
    Database::resetSharedDatabase();
    // The copy is expected to succeed onto the path that the failed operations left absent.
    QVERIFY(DatabaseCopier::copyIfMissing(QStringLiteral("tavo12"), QStringLiteral("rdb"),
                                          QStringLiteral("tavo12.rdb")));
    Database::sharedDatabase()->insertintoReadWithTableWithPicid(QStringLiteral("read"), QStringLiteral("1"));
    Database::sharedDatabase()->updateReadWhitTableWithPicid(QStringLiteral("read"), QStringLiteral("1"));
    // The insert and then the update for picid "1" make the select give "YES". This works only if
    // the copied file carries a usable "read" table.
    QCOMPARE(
        Database::sharedDatabase()->selectReadWithTablePicid(QStringLiteral("read"), QStringLiteral("1")),
        std::optional<QString>(QStringLiteral("YES")));
}

QTEST_MAIN(tst_StoreFailures)
#include "tst_storefailures.moc"
