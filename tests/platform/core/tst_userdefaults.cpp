// The user defaults keep what was stored with its type, so the platform's reading rules hold even
// after the values went through the file.
#include "TempCaches.h"

#include "platform/core/UserDefaults.h"

#include <QFile>
#include <QtTest>

#include <sys/stat.h>

namespace {

// A defaults file as the stream writes it: header, entry count, then key and value pairs; `values`
// are the raw bytes of each value (type, null flag, payload).
QByteArray defaultsFile(quint32 count, const QList<QPair<QString, QByteArray>>& values,
                        const QByteArray& tail = {})
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Fixing the stream version pins how the QString keys are encoded, so the bytes do not change
    // with the Qt version the test runs on.
    out.setVersion(QDataStream::Qt_6_4);
    // The header word, then 1, then the entry count. A row may set the count to disagree with the
    // number of pairs it gives.
    out << quint32(0x4c564446) << quint32(1) << count;
    for (const auto& [key, value] : values) {
        out << key;
        // writeRawData adds no length prefix. A value can therefore stop short or claim more bytes
        // than follow, and the reader meets it exactly as built.
        out.writeRawData(value.constData(), int(value.size()));
    }
    // Anything in `tail` lands after the last entry; the default empty tail writes nothing.
    out.writeRawData(tail.constData(), int(tail.size()));
    return bytes;
}

// A value's head: its type and a null flag of 0.
QByteArray valueHead(quint32 typeId)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The type goes out as four big-endian bytes and the null flag as one, so every head is five
    // bytes.
    out << typeId << qint8(0);
    return bytes;
}

// Four bytes, most significant first, which is QDataStream's default order; used here for list
// counts and string lengths.
QByteArray bigEndian32(quint32 value)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << value;
    return bytes;
}

// A list holding a list holding ... `depth` deep.
QByteArray nestedLists(int depth)
{
    QByteArray bytes;
    for (int level = 0; level < depth; ++level)
        bytes += valueHead(QMetaType::QVariantList) + bigEndian32(level + 1 < depth ? 1 : 0);
    return bytes;
}

} // namespace

class tst_UserDefaults : public QObject
{
    Q_OBJECT

private slots:
    void absentIsNotStored();
    void readsFollowTheStoredType_data();
    void readsFollowTheStoredType();
    void everyWriteReachesTheFile();
    void removingAKey();
    void garbageFileReadsAsEmpty();
    void hostileFilesReadAsDamaged_data();
    void hostileFilesReadAsDamaged();
    void onlyStoredTypesAreKept();
    void specialFilesBlockNothingAndAreNeverReplaced_data();
    void specialFilesBlockNothingAndAreNeverReplaced();

private:
    // Opens the same file again, as the next start of the application would.
    static void reopen()
    {
        // The current path is saved before the empty one is set, so the store ends on the same
        // file it started on.
        const QString path = UserDefaults::storePath();
        UserDefaults::setStorePath(QString());
        UserDefaults::setStorePath(path);
    }
};

void tst_UserDefaults::absentIsNotStored()
{
    // Each test builds its own TempCaches, so each one starts with a store that holds no keys, as
    // the first checks below rely on.
    TempCaches caches;
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    const QString key = QStringLiteral("kantushu");

    QVERIFY(!defaults->objectForKey(key).has_value());
    QVERIFY(!defaults->contains(key));
    // The typed getters fall back to 0 and false, so only contains() and objectForKey() can tell
    // an absent key from a stored 0 or NO.
    QCOMPARE(defaults->integerForKey(key), 0);
    QCOMPARE(defaults->boolForKey(key), false);
    QVERIFY(!defaults->stringForKey(key).has_value());

    // A stored 0 or NO reads like absent through the typed getters, but is there.
    defaults->setIntegerForKey(0, key);
    defaults->setBoolForKey(false, QStringLiteral("pingfen"));
    // After the reopen, the checks below read the two values back from the file.
    reopen();
    QVERIFY(defaults->contains(key));
    QCOMPARE(defaults->objectForKey(key).value_or(QVariant()).toLongLong(), 0);
    QVERIFY(defaults->contains(QStringLiteral("pingfen")));
    // A stored integer reads as its decimal text, so stringForKey gives "0" and not nothing.
    QCOMPARE(defaults->stringForKey(key), std::optional<QString>(QStringLiteral("0")));
}

void tst_UserDefaults::readsFollowTheStoredType_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<qint64>("asInteger");
    QTest::addColumn<bool>("asBool");
    QTest::addColumn<QVariant>("asString"); // invalid: no value

    // Each row gives the stored value, then what the integer, bool and string getters must return
    // for it.
    QTest::newRow("bool YES") << QVariant(true) << qint64(1) << true << QVariant(QStringLiteral("1"));
    QTest::newRow("bool NO") << QVariant(false) << qint64(0) << false << QVariant(QStringLiteral("0"));
    QTest::newRow("integer 5") << QVariant(qint64(5)) << qint64(5) << true << QVariant(QStringLiteral("5"));
    QTest::newRow("integer 0") << QVariant(qint64(0)) << qint64(0) << false << QVariant(QStringLiteral("0"));
    QTest::newRow("negative") << QVariant(-3) << qint64(-3) << true << QVariant(QStringLiteral("-3"));
    // A real becomes an integer by cutting toward zero: 3.8 gives 3.
    QTest::newRow("real 3.8") << QVariant(3.8) << qint64(3) << true << QVariant(QStringLiteral("3.8"));
    // 0.4 cuts to the integer 0 yet reads as true, because the bool follows the real being
    // non-zero, not the integer it cuts to.
    QTest::newRow("real 0.4") << QVariant(0.4) << qint64(0) << true << QVariant(QStringLiteral("0.4"));
    // 1e300 lies past the qint64 range, so the integer read stops at the largest qint64 and does
    // not wrap.
    QTest::newRow("huge real") << QVariant(1e300) << std::numeric_limits<qint64>::max() << true
                               << QVariant(QStringLiteral("1e+300"));
    QTest::newRow("text 3.8") << QVariant(QStringLiteral("3.8")) << qint64(3) << true
                              << QVariant(QStringLiteral("3.8"));
    // Leading blanks and a sign are accepted, and reading stops at the first non-digit: "  -12px"
    // gives -12. The text itself comes back unchanged.
    QTest::newRow("text with blanks and sign")
        << QVariant(QStringLiteral("  -12px")) << qint64(-12) << true << QVariant(QStringLiteral("  -12px"));
    // YES as text reads as the integer 0 but as true, and NO as false, so the bool of a text is
    // not just its number.
    QTest::newRow("text YES") << QVariant(QStringLiteral("YES")) << qint64(0) << true
                              << QVariant(QStringLiteral("YES"));
    QTest::newRow("text NO") << QVariant(QStringLiteral("NO")) << qint64(0) << false
                             << QVariant(QStringLiteral("NO"));
    // A text that looks like a stored boolean is still a text: it must not read as 1.
    QTest::newRow("text true") << QVariant(QStringLiteral("true")) << qint64(0) << true
                               << QVariant(QStringLiteral("true"));
    // Leading zeros are read as decimal: 007 is 7, and 000 is 0 and false.
    QTest::newRow("text 007") << QVariant(QStringLiteral("007")) << qint64(7) << true
                              << QVariant(QStringLiteral("007"));
    QTest::newRow("text 000") << QVariant(QStringLiteral("000")) << qint64(0) << false
                              << QVariant(QStringLiteral("000"));
    // An empty text is still stored. stringForKey gives an empty string, not nothing, and the text
    // reads as 0 and false.
    QTest::newRow("empty text") << QVariant(QString()) << qint64(0) << false << QVariant(QString(""));
    // Twenty nines overflow qint64, so the read stops at its largest value.
    QTest::newRow("text beyond 64 bits")
        << QVariant(QStringLiteral("99999999999999999999")) << std::numeric_limits<qint64>::max() << true
        << QVariant(QStringLiteral("99999999999999999999"));
    // A list has no text form. The invalid asString makes the expected string empty.
    QTest::newRow("list") << QVariant(QVariantList{1, 2}) << qint64(0) << false << QVariant();
}

void tst_UserDefaults::readsFollowTheStoredType()
{
    QFETCH(QVariant, stored);
    QFETCH(qint64, asInteger);
    QFETCH(bool, asBool);
    QFETCH(QVariant, asString);
    // An invalid asString stands for no string at all; any valid one, even an empty one, is the
    // expected text.
    const std::optional<QString> expectedString =
        asString.isValid() ? std::optional<QString>(asString.toString()) : std::nullopt;

    TempCaches caches;
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    const QString key = QStringLiteral("value");
    defaults->setObjectForKey(stored, key);

    // Both in the running process and after the value went through the file.
    for (int pass = 0; pass < 2; ++pass) {
        QVERIFY(defaults->contains(key));
        QCOMPARE(defaults->integerForKey(key), asInteger);
        QCOMPARE(defaults->boolForKey(key), asBool);
        QCOMPARE(defaults->stringForKey(key), expectedString);
        // The reopen at the end of pass 0 makes pass 1 read from the file; the reopen after pass 1
        // only reloads the file again.
        reopen();
    }
}

void tst_UserDefaults::everyWriteReachesTheFile()
{
    TempCaches caches;
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    defaults->setBoolForKey(true, QStringLiteral("pingfen"));
    defaults->setIntegerForKey(20, QStringLiteral("kantushu"));
    defaults->setObjectForKey(QStringLiteral("1.0.0"), QStringLiteral("newVersion"));

    // A copy taken now, without any explicit synchronising, already holds all three values.
    const QString copy = caches.path() + QStringLiteral("/copy.defaults");
    // QFile::copy does not overwrite an existing file, and the fresh cache folder holds no copy
    // yet.
    QVERIFY(QFile::copy(caches.defaultsPath(), copy));
    // Pointing the store at the copy makes every read below come from bytes that were written
    // before the copy was taken.
    UserDefaults::setStorePath(copy);
    QCOMPARE(defaults->boolForKey(QStringLiteral("pingfen")), true);
    // A stored YES reads as 1 through the integer getter.
    QCOMPARE(defaults->integerForKey(QStringLiteral("pingfen")), 1);
    QCOMPARE(defaults->integerForKey(QStringLiteral("kantushu")), 20);
    QCOMPARE(defaults->stringForKey(QStringLiteral("newVersion")),
             std::optional<QString>(QStringLiteral("1.0.0")));
}

void tst_UserDefaults::removingAKey()
{
    TempCaches caches;
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    defaults->setIntegerForKey(5, QStringLiteral("a"));
    defaults->setIntegerForKey(6, QStringLiteral("b"));
    defaults->removeObjectForKey(QStringLiteral("a"));
    // Storing an invalid QVariant removes the key, just as removeObjectForKey does.
    defaults->setObjectForKey(QVariant(), QStringLiteral("b"));
    reopen();
    QVERIFY(!defaults->contains(QStringLiteral("a")));
    QVERIFY(!defaults->contains(QStringLiteral("b")));
}

void tst_UserDefaults::garbageFileReadsAsEmpty()
{
    TempCaches caches;
    // The folder must exist before the file can be written in place of the store.
    QDir().mkpath(QFileInfo(caches.defaultsPath()).path());
    QFile file(caches.defaultsPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Plain text and stray bytes with no header. The whole file must read as holding nothing.
    file.write("kantushu=5\n\x01\x02 not ours");
    file.close();
    reopen();

    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    QVERIFY(!defaults->contains(QStringLiteral("kantushu")));
    QCOMPARE(defaults->integerForKey(QStringLiteral("kantushu")), 0);
}

void tst_UserDefaults::hostileFilesReadAsDamaged_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QString k = QStringLiteral("kantushu");

    // Qt would reserve room for every entry a count asks for, or build any registered type.
    QTest::newRow("list of 0xFFFFFFF0 entries")
        << defaultsFile(1, {{k, valueHead(QMetaType::QVariantList) + bigEndian32(0xFFFFFFF0)}});
    // A picture and a cursor are registered types that QVariant could build from the stream; the
    // store must refuse them and not read their bytes.
    QTest::newRow("a picture value") << defaultsFile(
        1, {{k, valueHead(QMetaType::QPixmap) + QByteArray(64, '\0')}});
    QTest::newRow("a cursor value") << defaultsFile(
        1, {{k, valueHead(QMetaType::QCursor) + QByteArray(8, '\0')}});
    // With QMetaType::User as the id, QVariant's stream format takes the type from a name in the
    // file. Here that name is eight bytes, trailing zero included.
    QTest::newRow("a type named by the file")
        << defaultsFile(1, {{k, valueHead(QMetaType::User) + bigEndian32(8) + QByteArray("QPixmap\0", 8)}});
    // Even an empty map is refused, since maps are not among the stored types.
    QTest::newRow("a map value") << defaultsFile(1,
                                                 {{k, valueHead(QMetaType::QVariantMap) + bigEndian32(0)}});
    // The stack overflowed building these.
    QTest::newRow("list nested 30000 deep") << defaultsFile(1, {{k, nestedLists(30000)}});
    // Nine levels are refused as well, so the depth limit is not reached only at depths that would
    // overflow the stack.
    QTest::newRow("list nested 9 deep") << defaultsFile(1, {{k, nestedLists(9)}});
    // The count claims 0x10000000 entries while only one follows. The reader must neither reserve
    // room for them nor read on past the end.
    QTest::newRow("entry count past the bytes")
        << defaultsFile(0x10000000, {{k, valueHead(QMetaType::Bool) + QByteArray(1, '\1')}});
    // The text claims 0x7FFFFFFE bytes while only eight follow.
    QTest::newRow("text longer than the file") << defaultsFile(
        1, {{k, valueHead(QMetaType::QString) + bigEndian32(0x7FFFFFFE) + QByteArray(8, 'a')}});
    // A long long needs eight bytes and gets only three.
    QTest::newRow("cut inside a value")
        << defaultsFile(1, {{k, valueHead(QMetaType::LongLong) + QByteArray(3, '\0')}});
    // The one entry is complete, yet the four bytes after it still make the whole file damaged.
    QTest::newRow("bytes after the last entry")
        << defaultsFile(1, {{k, valueHead(QMetaType::Bool) + QByteArray(1, '\1')}}, "more");
}

void tst_UserDefaults::hostileFilesReadAsDamaged()
{
    QFETCH(QByteArray, bytes);
    TempCaches caches;
    QDir().mkpath(QFileInfo(caches.defaultsPath()).path());
    QFile file(caches.defaultsPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Comparing the written size makes sure the file holds every byte of the row and not just part
    // of it.
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();
    reopen();

    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    QVERIFY(!defaults->contains(QStringLiteral("kantushu")));
    // The next write replaces the damaged file with a sound one.
    defaults->setIntegerForKey(3, QStringLiteral("kantushu"));
    reopen();
    QCOMPARE(defaults->integerForKey(QStringLiteral("kantushu")), 3);
}

void tst_UserDefaults::onlyStoredTypesAreKept()
{
    TempCaches caches;
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    const QDateTime when(QDate(2026, 12, 14), QTime(9, 30), Qt::UTC);
    defaults->setObjectForKey(when, QStringLiteral("when"));
    defaults->setObjectForKey(QDate(2026, 1, 2), QStringLiteral("day"));
    defaults->setObjectForKey(QStringLiteral("1.0.0"), QStringLiteral("newVersion"));
    // A type the file would not give back is not stored, and the file stays readable.
    defaults->setObjectForKey(QUrl(QStringLiteral("http://e.invalid/")), QStringLiteral("url"));
    defaults->setObjectForKey(QVariantMap{{QStringLiteral("a"), 1}}, QStringLiteral("map"));
    // url and map are refused at once, in memory too, and not only when the file is read back.
    QVERIFY(!defaults->contains(QStringLiteral("url")));
    QVERIFY(!defaults->contains(QStringLiteral("map")));
    reopen();
    // A UTC date-time and a date both come back equal after going through the file.
    QCOMPARE(defaults->objectForKey(QStringLiteral("when")), std::optional<QVariant>(QVariant(when)));
    QCOMPARE(defaults->objectForKey(QStringLiteral("day")),
             std::optional<QVariant>(QVariant(QDate(2026, 1, 2))));
    QCOMPARE(defaults->stringForKey(QStringLiteral("newVersion")),
             std::optional<QString>(QStringLiteral("1.0.0")));
}

void tst_UserDefaults::specialFilesBlockNothingAndAreNeverReplaced_data()
{
    QTest::addColumn<bool>("throughLink");
    // Each row makes a FIFO: either as the defaults file itself, or beside it behind a symbolic
    // link at the defaults path.
    QTest::newRow("FIFO") << false;
    QTest::newRow("link to a FIFO") << true;
}

void tst_UserDefaults::specialFilesBlockNothingAndAreNeverReplaced()
{
    QFETCH(bool, throughLink);
    TempCaches caches;
    const QString path = caches.defaultsPath();
    QDir().mkpath(QFileInfo(path).path());
    const QString fifo = throughLink ? caches.filePath(QStringLiteral("fifo")) : path;
    // 0600 gives read and write to the owner only; mkfifo returns 0 on success.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    if (throughLink)
        QVERIFY(QFile::link(fifo, path));

    // Opening the defaults at launch: no writer is on the FIFO, so a blocking open() never returns.
    reopen();
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    // The store reads as empty and does not wait on the FIFO.
    QVERIFY(!defaults->contains(QStringLiteral("jianti")));
    // Writes keep working in memory but never replace the FIFO.
    defaults->setBoolForKey(true, QStringLiteral("jianti"));
    QVERIFY(defaults->boolForKey(QStringLiteral("jianti")));
    // synchronize() reports false because the FIFO is not replaced by a file.
    QVERIFY(!defaults->synchronize());
    struct stat info = {};
    // lstat looks at the FIFO path itself and does not follow a link, so this checks the FIFO is
    // still there.
    QCOMPARE(::lstat(QFile::encodeName(fifo).constData(), &info), 0);
    QVERIFY(S_ISFIFO(info.st_mode));
    // The defaults path is still a link when it was one, and still not a link when it was not.
    QCOMPARE(QFileInfo(path).isSymLink(), throughLink);
}

QTEST_MAIN(tst_UserDefaults)
#include "tst_userdefaults.moc"
