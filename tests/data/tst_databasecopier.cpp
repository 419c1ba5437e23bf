// Putting the packaged databases into the caches folder: made once, never replaced, never half made.
#include "TempCaches.h"

#include "data/Database.h"
#include "data/DatabaseCopier.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <sys/stat.h>

// Tests DatabaseCopier::copyIfMissing, which copies a packaged database from the :/databases/
// resources into the caches folder under a given file name. It returns true when it made the copy,
// and false when something already stands at the target or the packaged file is missing. Whatever
// stands at the target, whether a file, folder, FIFO or link, must be left as found, and nothing
// else may remain in the folder afterwards. Some tests also use Database::sharedDatabase() to
// check that a new copy takes writes and that its rows survive resetSharedDatabase() and a second
// copy attempt.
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
    // The arguments are the resource name, its suffix, and the file name inside the caches folder.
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
    // Returns the file's bytes, or an empty array if it cannot be opened.
    static QByteArray contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

void tst_DatabaseCopier::firstRunWithoutCachesFolder()
{
    // NoFolder leaves the caches folder uncreated, so copyIfMissing must create it.
    TempCaches caches(TempCaches::NoFolder);
    QVERIFY(!QFileInfo::exists(caches.path()));

    QVERIFY(copyMain());
    QVERIFY(copyAd());
    for (const QString& name : {QStringLiteral("tavo12.rdb"), QStringLiteral("ad.rdb")}) {
        const QFileInfo copy(caches.filePath(name));
        QVERIFY2(copy.isFile(), qPrintable(name));
        QVERIFY2(copy.isWritable(), qPrintable(name));
        // Resource files are read-only, so the copy must get the owner write bit, or the store
        // could not write to it.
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
    QTest::addColumn<QString>("kind");
    QTest::newRow("a different file") << "file";
    QTest::newRow("a folder") << "folder";
    // Never replaced, and never opened: the copy would otherwise block or replace what is there.
    QTest::newRow("a FIFO") << "fifo";
    QTest::newRow("a link to a FIFO") << "link to fifo";
    QTest::newRow("a link to nowhere") << "dangling link";
}

void tst_DatabaseCopier::existingCopyIsNeverReplaced()
{
    QFETCH(QString, kind);
    TempCaches caches;
    const QString path = caches.filePath(QStringLiteral("tavo12.rdb"));
    // A path next to the caches folder, not inside it, so a link can point out of the folder while
    // the final listing still shows one entry.
    const QString outside = QFileInfo(caches.path()).absolutePath() + QStringLiteral("/fifo");
    if (kind == u"folder") {
        QVERIFY(QDir().mkpath(path + QStringLiteral("/inside")));
    } else if (kind == u"fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == u"link to fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(outside).constData(), 0600), 0);
        QVERIFY(QFile::link(outside, path));
    } else if (kind == u"dangling link") {
        // The link points at a path that does not exist.
        QVERIFY(QFile::link(outside, path));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not the packaged database");
    }

    // Every kind of entry already at the target makes the call give false.
    QVERIFY(!copyMain());
    if (kind == u"folder") {
        QVERIFY(QFileInfo(path).isDir());
        QVERIFY(QFileInfo::exists(path + QStringLiteral("/inside")));
    } else if (kind == u"file") {
        QCOMPARE(contents(path), QByteArray("not the packaged database"));
    } else {
        // lstat describes the entry itself without following a link, so a link is seen as a link.
        struct stat info = {};
        QCOMPARE(::lstat(QFile::encodeName(path).constData(), &info), 0);
        QVERIFY(kind == u"fifo" ? S_ISFIFO(info.st_mode) : S_ISLNK(info.st_mode));
        // The outside FIFO exists only in the link-to-FIFO case; in the dangling case nothing
        // appears at the link's target, so nothing was written through the link.
        QCOMPARE(QFileInfo::exists(outside), kind == u"link to fifo");
    }
    // Nothing else is in the folder: no copy under another name and no leftover temporary file.
    QCOMPARE(
        QDir(caches.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList{QStringLiteral("tavo12.rdb")});
}

void tst_DatabaseCopier::laterStartKeepsUserData()
{
    TempCaches caches;
    QVERIFY(copyMain());
    QVariantMap row;
    row.insert(QStringLiteral("id"), QStringLiteral("kept"));
    Database::sharedDatabase()->insertintoShoucangWithValues(row);
    // Dropping the shared store makes the next call open the file again, as a later start would.
    Database::resetSharedDatabase();

    // The copy already exists, so the call gives false and leaves the file alone; the stored row
    // is still found.
    QVERIFY(!copyMain());
    QVERIFY(Database::sharedDatabase()->selectShoucangWithPicid(QStringLiteral("kept")));
}

void tst_DatabaseCopier::missingPackagedFile()
{
    TempCaches caches;
    // tavo13 is not among the resources, so the call fails and leaves the folder empty, with no
    // partial target.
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

    // The leftover's name differs from the target, so the copy still runs and the target holds the
    // full packaged bytes.
    QVERIFY(copyMain());
    QCOMPARE(contents(caches.filePath(QStringLiteral("tavo12.rdb"))),
             contents(QStringLiteral(":/databases/tavo12.rdb")));
}

QTEST_MAIN(tst_DatabaseCopier)
#include "tst_databasecopier.moc"
