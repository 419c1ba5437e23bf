// Property-list files: what is written reads back the same, and nothing that is not a readable
// dictionary can crash the reader or be taken for one.
#include "platform/core/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <plist/plist.h>

#include <cstdlib>

namespace {

// Appends the low `size` bytes of value, most significant first: value 0x0102 with size 4 appends
// 00 00 01 02, and any bits above 8 * size are dropped.
void appendBigEndian(QByteArray& bytes, quint64 value, int size)
{
    for (int i = size - 1; i >= 0; --i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
}

// A binary property list {"k": [[[...]]]} with `depth` arrays, each holding the next.
QByteArray binaryNestedArrays(int depth)
{
    // Every object reference and every offset-table entry is written four bytes wide; both widths
    // are copied into the trailer so the reader decodes them the same way.
    constexpr int refSize = 4;
    constexpr int offsetSize = 4;
    // One object per array level, plus the root dictionary and its key: depth 2 gives four
    // objects.
    const quint64 objects = quint64(depth) + 2;
    QByteArray bytes("bplist00");
    QList<quint64> offsets;
    // Each offset is taken just before its object's bytes are appended, so an object's number is
    // its index in this list. The dictionary is 0 and the key is 1, which is why the dictionary
    // refers to objects 1 and 2.
    offsets.append(quint64(bytes.size())); // 0: the root dictionary, key 1, value 2
    bytes.append(char(0xD1));
    appendBigEndian(bytes, 1, refSize);
    appendBigEndian(bytes, 2, refSize);
    offsets.append(quint64(bytes.size())); // 1: the key
    bytes.append(char(0x51));
    bytes.append('k');
    // With depth 2 the bytes run as follows: the header at 0-7, the dictionary at 8 (one marker
    // and two four-byte refs), the key at 17, the first array at 19, the second array at 24 and
    // the offset table at 25.
    for (int level = 0; level < depth; ++level) {
        offsets.append(quint64(bytes.size()));
        if (level + 1 < depth) {
            bytes.append(char(0xA1));
            // Array level n is object n + 2, so its one element is the next level, object n + 3.
            appendBigEndian(bytes, quint64(level) + 3, refSize);
        } else {
            // The deepest level is an empty array, which ends the chain.
            bytes.append(char(0xA0));
        }
    }
    // The table's position is recorded before the table is written, because the trailer has to
    // point back to it.
    const quint64 table = quint64(bytes.size());
    for (const quint64 offset : offsets)
        appendBigEndian(bytes, offset, offsetSize);
    // The trailer ends the file: six zero bytes, the two widths, the object count, the number of
    // the top object (0, the dictionary) and where the offset table starts.
    bytes.append(QByteArray(6, '\0'));
    bytes.append(char(offsetSize));
    bytes.append(char(refSize));
    appendBigEndian(bytes, objects, 8);
    appendBigEndian(bytes, 0, 8);
    appendBigEndian(bytes, table, 8);
    return bytes;
}

// The same nesting as XML: depth opening tags followed by depth closing tags, all in the value of
// key "k".
QByteArray xmlNestedArrays(int depth)
{
    return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>k</key>" +
           QByteArray("<array>").repeated(depth) + QByteArray("</array>").repeated(depth) + "</dict></plist>";
}

} // namespace

class TestPropertyList : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip();
    void writesXml();
    void readsBinaryDictionary();
    void unreadableFilesGiveEmptyMap_data();
    void unreadableFilesGiveEmptyMap();
    void failedWriteKeepsWhatWasThere();
    void nestingIsBoundedBeforeParsing_data();
    void nestingIsBoundedBeforeParsing();

private:
    // Returns an empty string if the file cannot be opened or not every byte is written, so
    // callers can check the path before reading.
    static QString writeBytes(const QTemporaryDir& dir, const QByteArray& bytes)
    {
        const QString path = dir.filePath(QStringLiteral("file.plist"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return {};
        return path;
    }
};

void TestPropertyList::roundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.plist"));
    QVariantMap nested;
    nested.insert(QStringLiteral("inner"), QStringLiteral("x"));
    QVariantMap map;
    // The values cover what the writer has to escape or encode: an empty string, markup with
    // quotes, an ampersand and "]]>", a key and text outside ASCII, each scalar kind, a list and a
    // nested dictionary.
    map.insert(QStringLiteral("lockScren"), QStringLiteral("NO"));
    map.insert(QStringLiteral("picJianjieShow"), QStringLiteral("YES"));
    map.insert(QStringLiteral("empty"), QString(""));
    map.insert(QStringLiteral("markup"), QStringLiteral("<a href=\"x\">'&'</a> ]]>"));
    map.insert(QStringLiteral("中文键"), QStringLiteral("横屏默认显示图片描述"));
    map.insert(QStringLiteral("flag"), true);
    map.insert(QStringLiteral("count"), qint64(42));
    map.insert(QStringLiteral("ratio"), 0.5);
    map.insert(QStringLiteral("list"), QVariantList{QStringLiteral("a"), qint64(2)});
    map.insert(QStringLiteral("nested"), nested);

    QVERIFY(PropertyList::writeDictionary(path, map));
    bool ok = false;
    const QVariantMap back = PropertyList::readDictionary(path, &ok);
    QVERIFY(ok);
    // Comparing the whole map means no key may be dropped or added, and no value may come back
    // different.
    QCOMPARE(back, map);

    // A rewrite replaces the whole dictionary.
    QVariantMap smaller;
    smaller.insert(QStringLiteral("lockScren"), QStringLiteral("YES"));
    QVERIFY(PropertyList::writeDictionary(path, smaller));
    // Comparing with smaller, not with one key, shows that none of the other nine earlier keys
    // survive the rewrite.
    QCOMPARE(PropertyList::readDictionary(path), smaller);
}

void TestPropertyList::writesXml()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.plist"));
    QVariantMap map;
    map.insert(QStringLiteral("lockScren"), QStringLiteral("NO"));
    QVERIFY(PropertyList::writeDictionary(path, map));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // The writer has to produce the XML form, even though the reader also accepts binary.
    QVERIFY(text.startsWith("<?xml"));
    QVERIFY(text.contains("<key>lockScren</key>"));
    QVERIFY(text.contains("<string>NO</string>"));
    // Nothing but the file itself is left in the folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("settings.plist")});
}

void TestPropertyList::readsBinaryDictionary()
{
    // The binary input comes from libplist itself, so the reader is checked against the library's
    // own binary encoding rather than hand-made bytes.
    plist_t dict = plist_new_dict();
    plist_dict_set_item(dict, "picJianjieShow", plist_new_string("YES"));
    char* bin = nullptr;
    uint32_t length = 0;
    plist_to_bin(dict, &bin, &length);
    // The buffer from plist_to_bin is copied into the QByteArray before plist_to_bin_free releases
    // it.
    const QByteArray bytes(bin, qsizetype(length));
    plist_to_bin_free(bin);
    plist_free(dict);

    QTemporaryDir dir;
    bool ok = false;
    const QVariantMap map = PropertyList::readDictionary(writeBytes(dir, bytes), &ok);
    QVERIFY(ok);
    QCOMPARE(map.value(QStringLiteral("picJianjieShow")).toString(), QStringLiteral("YES"));
}

void TestPropertyList::unreadableFilesGiveEmptyMap_data()
{
    QTest::addColumn<QByteArray>("bytes"); // written to the file; "<missing>" and "<folder>" are special

    // "<missing>" leaves the path pointing at nothing and "<folder>" makes a directory where the
    // file would be. Every other row is written out as the file's bytes.
    QTest::newRow("missing") << QByteArray("<missing>");
    QTest::newRow("folder") << QByteArray("<folder>");
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("text") << QByteArray("lockScren = NO\n");
    QTest::newRow("binary noise") << QByteArray("\x00\xff\xfe\x01\x80garbage", 12);
    QTest::newRow("binary header, bad body") << QByteArray("bplist00\x01\x02\x03\x04\xff\xff\xff\xff", 16);
    QTest::newRow("truncated xml") << QByteArray(
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>lockScren</key><str");
    QTest::newRow("unbalanced xml") << QByteArray("<plist><dict><key>a</key></plist>");
    // These two are well-formed property lists whose root is not a dictionary, so they must be
    // refused rather than turned into a map.
    QTest::newRow("array, not a dictionary") << QByteArray(
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>NO</string></array></plist>");
    QTest::newRow("a lone text") << QByteArray(
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><string>NO</string></plist>");
}

void TestPropertyList::unreadableFilesGiveEmptyMap()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("file.plist"));
    if (bytes == "<folder>")
        QVERIFY(QDir().mkpath(path));
    else if (bytes != "<missing>")
        path = writeBytes(dir, bytes);

    // ok starts true, so the check below can only pass if readDictionary sets it to false itself.
    bool ok = true;
    QVERIFY(PropertyList::readDictionary(path, &ok).isEmpty());
    QVERIFY(!ok);
}

void TestPropertyList::failedWriteKeepsWhatWasThere()
{
    QTemporaryDir dir;
    QVariantMap map;
    map.insert(QStringLiteral("lockScren"), QStringLiteral("NO"));

    // A directory with a child inside stands at the target path, so the write cannot replace it.
    // Both must still exist afterwards, which shows that a failed write leaves the old entry as it
    // was.
    const QString folder = dir.filePath(QStringLiteral("userSetting.plist"));
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/inside")));
    QVERIFY(!PropertyList::writeDictionary(folder, map));
    QVERIFY(QFileInfo(folder).isDir());
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/inside")));

    // A missing parent folder makes the write fail; the folders are not created.
    QVERIFY(!PropertyList::writeDictionary(dir.filePath(QStringLiteral("no/such/folder/x.plist")), map));
}

void TestPropertyList::nestingIsBoundedBeforeParsing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("readable");

    // A tampered settings file: the plist library recurses once per level and overflows the stack.
    QTest::newRow("binary, 100000 nested arrays") << binaryNestedArrays(100000) << false;
    QTest::newRow("xml, 100000 nested arrays") << xmlNestedArrays(100000) << false;
    // Even 100 levels are refused, so the reader's limit lies above 10 and below 100 levels.
    QTest::newRow("binary, 100 nested arrays") << binaryNestedArrays(100) << false;
    QTest::newRow("xml, 100 nested arrays") << xmlNestedArrays(100) << false;
    // Nesting a settings file may really have.
    QTest::newRow("binary, 10 nested arrays") << binaryNestedArrays(10) << true;
    QTest::newRow("xml, 10 nested arrays") << xmlNestedArrays(10) << true;
}

void TestPropertyList::nestingIsBoundedBeforeParsing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, readable);
    QTemporaryDir dir;
    const QString path = writeBytes(dir, bytes);
    QVERIFY(!path.isEmpty());

    // ok starts as the opposite of the expected result, so QCOMPARE passes only if readDictionary
    // writes ok.
    bool ok = !readable;
    const QVariantMap map = PropertyList::readDictionary(path, &ok);
    QCOMPARE(ok, readable);
    if (!readable) {
        QVERIFY(map.isEmpty());
        return;
    }
    // The file was read whole: ten arrays, each holding the next.
    QVariant level = map.value(QStringLiteral("k"));
    int depth = 0;
    // Each pass steps into the first element. An empty list yields an invalid QVariant, which ends
    // the loop, and the innermost empty array is still counted, so ten arrays give depth 10.
    while (level.typeId() == QMetaType::QVariantList) {
        ++depth;
        const QVariantList list = level.toList();
        level = list.isEmpty() ? QVariant() : list.first();
    }
    QCOMPARE(depth, 10);
}

QTEST_MAIN(TestPropertyList)
#include "tst_propertylist.moc"
