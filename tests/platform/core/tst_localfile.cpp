// How the application opens and saves its own files: only regular files (directly or through links)
// are read or replaced, nothing blocks in open(), and reads stop at their limit.
#include "platform/core/LocalFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// What stands at the path a case reads or saves.
enum class Entry { Nothing, Regular, LinkToRegular, Fifo, LinkToFifo, Folder, LinkToFolder, DanglingLink };

bool makeFifo(const QString& path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

bool isFifo(const QString& path)
{
    struct stat info = {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISFIFO(info.st_mode);
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

Q_DECLARE_METATYPE(Entry)
Q_DECLARE_METATYPE(LocalFile::Status)

class tst_LocalFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void readsAndSavesOnlyRegularFiles_data();
    void readsAndSavesOnlyRegularFiles();
    void readsAreBoundedByTheLimit_data();
    void readsAreBoundedByTheLimit();

private:
    // Puts `entry` at "<dir>/file"; targets live beside it ("target", "fifo", "folder").
    QString place(Entry entry);

    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_LocalFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QString tst_LocalFile::place(Entry entry)
{
    const QString path = m_dir->filePath(QStringLiteral("file"));
    const QString target = m_dir->filePath(QStringLiteral("target"));
    const QString fifo = m_dir->filePath(QStringLiteral("fifo"));
    const QString folder = m_dir->filePath(QStringLiteral("folder"));
    const auto writeTarget = [](const QString& at) {
        QFile file(at);
        return file.open(QIODevice::WriteOnly) && file.write("old") == 3;
    };
    switch (entry) {
    case Entry::Nothing:
        break;
    case Entry::Regular:
        writeTarget(path);
        break;
    case Entry::LinkToRegular:
        writeTarget(target);
        QFile::link(target, path);
        break;
    case Entry::Fifo:
        makeFifo(path);
        break;
    case Entry::LinkToFifo:
        makeFifo(fifo);
        QFile::link(fifo, path);
        break;
    case Entry::Folder:
        QDir().mkpath(path + QStringLiteral("/inside"));
        break;
    case Entry::LinkToFolder:
        QDir().mkpath(folder);
        QFile::link(folder, path);
        break;
    case Entry::DanglingLink:
        QFile::link(m_dir->filePath(QStringLiteral("nowhere")), path);
        break;
    }
    return path;
}

void tst_LocalFile::readsAndSavesOnlyRegularFiles_data()
{
    QTest::addColumn<Entry>("entry");
    QTest::addColumn<LocalFile::Status>("read");
    QTest::addColumn<bool>("saves");

    QTest::newRow("nothing") << Entry::Nothing << LocalFile::Status::Missing << true;
    QTest::newRow("regular file") << Entry::Regular << LocalFile::Status::Ok << true;
    QTest::newRow("link to a regular file") << Entry::LinkToRegular << LocalFile::Status::Ok << true;
    QTest::newRow("FIFO") << Entry::Fifo << LocalFile::Status::NotRegular << false;
    QTest::newRow("link to a FIFO") << Entry::LinkToFifo << LocalFile::Status::NotRegular << false;
    QTest::newRow("folder") << Entry::Folder << LocalFile::Status::NotRegular << false;
    QTest::newRow("link to a folder") << Entry::LinkToFolder << LocalFile::Status::NotRegular << false;
    // A save would create the file wherever the link leads.
    QTest::newRow("dangling link") << Entry::DanglingLink << LocalFile::Status::NotRegular << false;
}

void tst_LocalFile::readsAndSavesOnlyRegularFiles()
{
    QFETCH(Entry, entry);
    QFETCH(LocalFile::Status, read);
    QFETCH(bool, saves);
    const QString path = place(entry);
    const QStringList before =
        QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);

    // No writer holds the FIFOs open: a blocking open() would never return here.
    const LocalFile::Read got = LocalFile::read(path, 1024);
    QCOMPARE(got.status, read);
    QCOMPARE(got.bytes, read == LocalFile::Status::Ok ? QByteArray("old") : QByteArray());
    QCOMPARE(LocalFile::kind(path), read);
    QCOMPARE(LocalFile::canReplace(path), saves);

    QCOMPARE(LocalFile::writeAtomically(path, "new"), saves);
    const QStringList after =
        QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    if (!saves) {
        // Refused before anything was touched: the same entries, the FIFO still a FIFO.
        QCOMPARE(after, before);
        if (entry == Entry::Fifo || entry == Entry::LinkToFifo)
            QVERIFY(isFifo(entry == Entry::Fifo ? path : m_dir->filePath(QStringLiteral("fifo"))));
        return;
    }
    QCOMPARE(contents(path), QByteArray("new"));
    // A link to a regular file is followed: the link stays, its target gets the bytes.
    QCOMPARE(QFileInfo(path).isSymLink(), entry == Entry::LinkToRegular);
    if (entry == Entry::LinkToRegular)
        QCOMPARE(contents(m_dir->filePath(QStringLiteral("target"))), QByteArray("new"));
}

void tst_LocalFile::readsAreBoundedByTheLimit_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<LocalFile::Status>("read");

    QTest::newRow("empty") << 0 << LocalFile::Status::Ok;
    QTest::newRow("under the limit") << 999 << LocalFile::Status::Ok;
    QTest::newRow("at the limit") << 1000 << LocalFile::Status::Ok;
    QTest::newRow("one byte past") << 1001 << LocalFile::Status::TooLarge;
    QTest::newRow("far past") << 300000 << LocalFile::Status::TooLarge;
}

void tst_LocalFile::readsAreBoundedByTheLimit()
{
    QFETCH(int, size);
    QFETCH(LocalFile::Status, read);
    const QString path = m_dir->filePath(QStringLiteral("file"));
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 7);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), qint64(size));
    file.close();

    const LocalFile::Read got = LocalFile::read(path, 1000);
    QCOMPARE(got.status, read);
    QCOMPARE(got.bytes, read == LocalFile::Status::Ok ? bytes : QByteArray());
    // What the file holds, not the limit: the buffer is no larger than the file.
    if (got.status == LocalFile::Status::Ok)
        QVERIFY(got.bytes.capacity() <= size + 64);
}

QTEST_GUILESS_MAIN(tst_LocalFile)
#include "tst_localfile.moc"
