// The image loader's disk-cache folder as the settings screen sees it: its size (files only, links
// neither counted nor followed), a clearing that never reaches past the folder, and the worker that
// measures and clears in order and answers on the UI thread only while the asker lives.
#include "platform/net/ImageLoader.h"

#include "platform/net/ImageDiskCache.h"

#include "TempCaches.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTest>
#include <QThread>

#include <memory>

#include <sys/stat.h>

namespace {

constexpr int kWait = 15000;

void writeFile(const QString& path, qint64 bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(QByteArray(bytes, 'x'));
}

// What a case puts in place before it measures or clears. Paths are relative to the caches folder;
// "outside/" lies next to the caches folder, out of the cache's reach.
struct Entry
{
    enum Kind { File, Folder, Link };
    Kind kind;
    QString path;
    qint64 bytes = 0; // File
    QString target{}; // Link: a path relative to the caches folder's parent, or "@caches"
};
using Entries = QList<Entry>;

} // namespace

Q_DECLARE_METATYPE(Entries)

class tst_ImageDiskCache : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_caches = std::make_unique<TempCaches>();
        // Outside the caches folder, where links may point.
        m_outside = QFileInfo(m_caches->path()).absolutePath() + QStringLiteral("/outside");
        QDir().mkpath(m_outside);
        writeFile(m_outside + QStringLiteral("/big"), 5000);
        writeFile(m_outside + QStringLiteral("/folder/inner"), 7000);
        writeFile(m_caches->filePath(QStringLiteral("tavo12.rdb")), 300);
        writeFile(m_caches->filePath(QStringLiteral("userSetting.plist")), 20);
    }
    void cleanup() { m_caches.reset(); }

    void size_data();
    void size();
    void clearing_data();
    void clearing();
    void workerAnswersOnTheUiThreadInOrder();
    void workerAnswerDroppedWhenTheAskerIsGone();
    void entriesThatAreNoPictureFileAreDropped_data();
    void entriesThatAreNoPictureFileAreDropped();

private:
    void build(const Entries& entries);
    // Every file still in place outside the cache folder, with its size.
    QStringList everythingElse() const;

    std::unique_ptr<TempCaches> m_caches;
    QString m_outside;
};

void tst_ImageDiskCache::build(const Entries& entries)
{
    const QString parent = QFileInfo(m_caches->path()).absolutePath();
    for (const Entry& entry : entries) {
        const QString path = m_caches->filePath(entry.path);
        switch (entry.kind) {
        case Entry::File:
            writeFile(path, entry.bytes);
            break;
        case Entry::Folder:
            QVERIFY(QDir().mkpath(path));
            break;
        case Entry::Link:
            QDir().mkpath(QFileInfo(path).absolutePath());
            // "@caches" stands for the caches folder itself, whose name only the test knows.
            QVERIFY(QFile::link(entry.target == u"@caches" ? m_caches->path() : parent + u'/' + entry.target,
                                path));
            break;
        }
    }
}

QStringList tst_ImageDiskCache::everythingElse() const
{
    QStringList out;
    const QString parent = QFileInfo(m_caches->path()).absolutePath();
    for (const QString& root : {m_caches->path(), m_outside}) {
        QDirIterator it(root, QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path == ImageLoader::diskCachePath() || path.startsWith(ImageLoader::diskCachePath() + u'/'))
                continue;
            out << QDir(parent).relativeFilePath(path) + u' ' + QString::number(QFileInfo(path).size());
        }
    }
    out.sort();
    return out;
}

void tst_ImageDiskCache::size_data()
{
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<qint64>("bytes");
    const QString cache = QStringLiteral("ImageCache");

    QTest::newRow("missing") << Entries{} << qint64(0);
    QTest::newRow("empty") << Entries{{Entry::Folder, cache}} << qint64(0);
    QTest::newRow("nested") << Entries{{Entry::File, cache + QStringLiteral("/a"), 100},
                                       {Entry::File, cache + QStringLiteral("/x/b"), 20},
                                       {Entry::File, cache + QStringLiteral("/x/y/c"), 3},
                                       {Entry::Folder, cache + QStringLiteral("/empty/deeper")},
                                       {Entry::File, cache + QStringLiteral("/.hidden"), 4000}}
                            << qint64(4123);
    QTest::newRow("link to a file elsewhere")
        << Entries{{Entry::File, cache + QStringLiteral("/a"), 10},
                   {Entry::Link, cache + QStringLiteral("/link"), 0, QStringLiteral("outside/big")}}
        << qint64(10);
    QTest::newRow("link to a folder elsewhere")
        << Entries{{Entry::File, cache + QStringLiteral("/a"), 10},
                   {Entry::Link, cache + QStringLiteral("/dir"), 0, QStringLiteral("outside/folder")}}
        << qint64(10);
    QTest::newRow("link to the caches folder inside")
        << Entries{{Entry::File, cache + QStringLiteral("/a"), 10},
                   {Entry::Link, cache + QStringLiteral("/up"), 0, QStringLiteral("@caches")}}
        << qint64(10);
    QTest::newRow("the folder is a link to the caches folder")
        << Entries{{Entry::Link, cache, 0, QStringLiteral("@caches")}} << qint64(0);
    QTest::newRow("dangling link") << Entries{{Entry::Link, cache + QStringLiteral("/gone"), 0,
                                               QStringLiteral("outside/nothing")}}
                                   << qint64(0);
}

void tst_ImageDiskCache::size()
{
    QFETCH(Entries, entries);
    QFETCH(qint64, bytes);
    build(entries);
    QCOMPARE(ImageLoader::diskCacheSize(), bytes);
}

void tst_ImageDiskCache::clearing_data()
{
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<bool>("cleared");
    const QString cache = QStringLiteral("ImageCache");

    QTest::newRow("missing") << Entries{} << true;
    QTest::newRow("nested") << Entries{{Entry::File, cache + QStringLiteral("/a"), 100},
                                       {Entry::File, cache + QStringLiteral("/x/y/c"), 3},
                                       {Entry::File, cache + QStringLiteral("/.hidden"), 4}}
                            << true;
    QTest::newRow("links inside go, their targets stay")
        << Entries{{Entry::Link, cache + QStringLiteral("/file"), 0, QStringLiteral("outside/big")},
                   {Entry::Link, cache + QStringLiteral("/dir"), 0, QStringLiteral("outside/folder")},
                   {Entry::Link, cache + QStringLiteral("/up"), 0, QStringLiteral("@caches")}}
        << true;
    QTest::newRow("the folder is a link to the caches folder")
        << Entries{{Entry::Link, cache, 0, QStringLiteral("@caches")}} << true;
    QTest::newRow("a file in place of the folder") << Entries{{Entry::File, cache, 50}} << true;
}

void tst_ImageDiskCache::clearing()
{
    QFETCH(Entries, entries);
    QFETCH(bool, cleared);
    build(entries);
    const QStringList others = everythingElse();

    QCOMPARE(ImageLoader::clearDisk(), cleared);
    QCOMPARE(everythingElse(), others);
    QCOMPARE(ImageLoader::diskCacheSize(), 0);
    QDir folder(ImageLoader::diskCachePath());
    QVERIFY(
        !folder.exists() ||
        folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).isEmpty());
    QVERIFY(QFileInfo(m_caches->path()).isDir());
    QVERIFY(!QFileInfo(ImageLoader::diskCachePath()).isSymLink());
}

void tst_ImageDiskCache::workerAnswersOnTheUiThreadInOrder()
{
    writeFile(ImageLoader::diskCachePath() + QStringLiteral("/a"), 1000);
    QObject asker;
    QStringList answers;
    QList<QThread*> threads;
    ImageLoader::measureDiskCache(&asker, [&](qint64 bytes) {
        answers << QStringLiteral("size %1").arg(bytes);
        threads << QThread::currentThread();
    });
    ImageLoader::clearDiskInBackground(&asker, [&](bool cleared) {
        answers << QStringLiteral("cleared %1").arg(cleared);
        threads << QThread::currentThread();
    });
    ImageLoader::measureDiskCache(&asker, [&](qint64 bytes) {
        answers << QStringLiteral("size %1").arg(bytes);
        threads << QThread::currentThread();
    });
    // Never from inside the call.
    QVERIFY(answers.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(answers.size(), 3, kWait);
    QCOMPARE(answers, (QStringList{QStringLiteral("size 1000"), QStringLiteral("cleared 1"),
                                   QStringLiteral("size 0")}));
    for (QThread* thread : threads)
        QCOMPARE(thread, QThread::currentThread());
}

void tst_ImageDiskCache::workerAnswerDroppedWhenTheAskerIsGone()
{
    writeFile(ImageLoader::diskCachePath() + QStringLiteral("/a"), 1000);
    bool gone = false;
    {
        QObject asker;
        ImageLoader::measureDiskCache(&asker, [&gone](qint64) { gone = true; });
        ImageLoader::clearDiskInBackground(&asker, [&gone](bool) { gone = true; });
    }
    // Asked after the two: its answer comes after theirs would have.
    QObject barrier;
    bool answered = false;
    ImageLoader::measureDiskCache(&barrier, [&answered](qint64) { answered = true; });
    QTRY_VERIFY_WITH_TIMEOUT(answered, kWait);
    QVERIFY(!gone);
    // The work itself was done.
    QCOMPARE(ImageLoader::diskCacheSize(), 0);
}

void tst_ImageDiskCache::entriesThatAreNoPictureFileAreDropped_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("goes"); // the entry is removed by the read

    // A FIFO once held three loader threads for the session and the UI thread forever on a save.
    QTest::newRow("FIFO") << "fifo" << true;
    QTest::newRow("link to a FIFO") << "link to fifo" << true;
    QTest::newRow("empty folder") << "folder" << true;
    QTest::newRow("folder with a file") << "full folder" << false;
    QTest::newRow("past the size limit") << "large" << true;
}

void tst_ImageDiskCache::entriesThatAreNoPictureFileAreDropped()
{
    QFETCH(QString, kind);
    QFETCH(bool, goes);
    const QString entry = ImageLoader::diskCacheFilePath(QUrl(QStringLiteral("http://e.invalid/p.jpg")));
    QVERIFY(QDir().mkpath(QFileInfo(entry).absolutePath()));
    const QString fifo = m_outside + QStringLiteral("/fifo");
    if (kind == u"fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(entry).constData(), 0600), 0);
    if (kind == u"link to fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QVERIFY(QFile::link(fifo, entry));
    }
    if (kind == u"folder")
        QVERIFY(QDir().mkpath(entry));
    if (kind == u"full folder")
        writeFile(entry + QStringLiteral("/inner"), 10);
    if (kind == u"large")
        writeFile(entry, 2000);
    const QStringList outside = everythingElse();

    // Nothing to read, at once (no writer is on the FIFOs), and the entry goes when it can.
    QVERIFY(ImageDiskCache::read(entry, 1000).isEmpty());
    QCOMPARE(!QFileInfo(entry).exists() && !QFileInfo(entry).isSymLink(), goes);
    // Whatever a link led to stays.
    QCOMPARE(everythingElse(), outside);
    if (kind == u"link to fifo")
        QVERIFY(QFileInfo::exists(fifo));

    // The next download is stored whole and read back, unless the entry could not be removed.
    ImageDiskCache::store(entry, "picture");
    QCOMPARE(ImageDiskCache::read(entry, 1000), goes ? QByteArray("picture") : QByteArray());
}

QTEST_MAIN(tst_ImageDiskCache)
#include "tst_imagediskcache.moc"
