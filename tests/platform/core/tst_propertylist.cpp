// Property-list files: what is written reads back the same, and nothing that is not a readable
// dictionary can crash the reader or be taken for one.
#include "platform/core/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <plist/plist.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace {

// Appends the low `size` bytes of `value`, most significant first: 0x0102 with size 4 gives 00 00
// 01 02. Callers here use sizes 4 and 8.
void appendBigEndian(QByteArray& bytes, quint64 value, int size)
{
    for (int i = size - 1; i >= 0; --i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
}

// Where binaryNestedArrays hangs the chain of arrays off its one-entry root dictionary.
enum class Chain {
    Value,      // {"k": [[[...]]]}
    Key,        // {[[[...]]]: "k"}: the library parses a key before it checks it is a text
    WideCounts, // {"k": [[[...]]]} with each count written as a 16-byte integer
};

// A binary property list with `depth` arrays, each holding the next, where `chain` says.
QByteArray binaryNestedArrays(int depth, Chain chain = Chain::Value)
{
    // Object references and offset-table entries are both 4 bytes wide. The trailer records both
    // widths.
    constexpr int refSize = 4;
    constexpr int offsetSize = 4;
    // One object for each array, plus the root dictionary and the text "k". With depth 3 that is 5
    // objects, numbered in the order their offsets are appended.
    const quint64 objects = quint64(depth) + 2;
    QByteArray bytes("bplist00");
    QList<quint64> offsets;
    offsets.append(quint64(bytes.size())); // 0: the root dictionary, text 1, arrays from 2
    bytes.append(char(0xD1));
    // The root's single entry is its key reference, then its value reference. Chain::Key swaps
    // them, so the first array (object 2) stands where the text key belongs.
    appendBigEndian(bytes, chain == Chain::Key ? 2 : 1, refSize);
    appendBigEndian(bytes, chain == Chain::Key ? 1 : 2, refSize);
    offsets.append(quint64(bytes.size())); // 1: the text
    // The one-character text "k", object 1. It is the key, or for Chain::Key the value.
    bytes.append(char(0x51));
    bytes.append('k');
    // The array at `level` is object level + 2 and refers to the next at level + 3. The last one
    // is empty and ends the chain: for depth 3, objects 2 → 3 → 4, and 4 is empty.
    for (int level = 0; level < depth; ++level) {
        offsets.append(quint64(bytes.size()));
        const bool last = level + 1 == depth;
        // With WideCounts the element count follows the marker as its own 16-byte integer: eight
        // zero bytes, then 1, or 0 for the last array.
        if (chain == Chain::WideCounts) {
            bytes.append(char(0xAF));
            bytes.append(char(0x14));
            appendBigEndian(bytes, 0, 8);
            appendBigEndian(bytes, last ? 0 : 1, 8);
        } else {
            // Otherwise the count of one or zero is carried in the array's single marker byte.
            bytes.append(char(last ? 0xA0 : 0xA1));
        }
        if (!last)
            appendBigEndian(bytes, quint64(level) + 3, refSize);
    }
    // The offset table starts right after the last object, and the trailer stores this position.
    const quint64 table = quint64(bytes.size());
    for (const quint64 offset : offsets)
        appendBigEndian(bytes, offset, offsetSize);
    // The 32-byte trailer holds six unused bytes, the offset width, the reference width, then
    // 8-byte fields for the object count, the top object (0, the root) and the table position.
    // Rows in hostileFilesReadAsDamaged patch the reference width and the table position.
    bytes.append(QByteArray(6, '\0'));
    bytes.append(char(offsetSize));
    bytes.append(char(refSize));
    appendBigEndian(bytes, objects, 8);
    appendBigEndian(bytes, 0, 8);
    appendBigEndian(bytes, table, 8);
    return bytes;
}

// Lets hand-built binary rows be written as hex text.
QByteArray fromHex(const char* hex)
{
    return QByteArray::fromHex(hex);
}

// The XML counterpart of binaryNestedArrays: the key "k" holds `depth` arrays, each inside the
// last, and the innermost is empty.
QByteArray xmlNestedArrays(int depth)
{
    return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>k</key>" +
           QByteArray("<array>").repeated(depth) + QByteArray("</array>").repeated(depth) + "</dict></plist>";
}

} // namespace

class tst_PropertyList : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip();
    void writesXml();
    void readsBinaryDictionary();
    // QtTest runs each test slot once per row its _data slot adds, and QFETCH reads that row's
    // columns.
    void unreadableFilesGiveEmptyMap_data();
    void unreadableFilesGiveEmptyMap();
    void failedWriteKeepsWhatWasThere();
    void nestingIsBoundedBeforeParsing_data();
    void nestingIsBoundedBeforeParsing();
    void hostileFilesReadAsDamaged_data();
    void hostileFilesReadAsDamaged();
    void textsThatCannotBeWrittenExactlyAreRefused_data();
    void textsThatCannotBeWrittenExactlyAreRefused();
    void specialFilesAreNeitherReadNorReplaced_data();
    void specialFilesAreNeitherReadNorReplaced();

private:
    // Returns the path of file.plist holding exactly `bytes`, or an empty string if the file could
    // not be written whole. Callers that need a real file check for the empty path.
    static QString writeBytes(const QTemporaryDir& dir, const QByteArray& bytes)
    {
        const QString path = dir.filePath(QStringLiteral("file.plist"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return {};
        return path;
    }
};

void tst_PropertyList::roundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.plist"));
    QVariantMap nested;
    nested.insert(QStringLiteral("inner"), QStringLiteral("x"));
    // Covers every value kind the writer handles, texts that need escaping in XML (quotes, '&',
    // markup, ']]>'), an empty text, and non-ASCII keys and values. The read-back must equal the
    // map as a whole.
    QVariantMap map;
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
    // ok starts false, so the check proves a successful read sets it.
    bool ok = false;
    const QVariantMap back = PropertyList::readDictionary(path, &ok);
    QVERIFY(ok);
    QCOMPARE(back, map);

    // A rewrite replaces the whole dictionary.
    QVariantMap smaller;
    smaller.insert(QStringLiteral("lockScren"), QStringLiteral("YES"));
    QVERIFY(PropertyList::writeDictionary(path, smaller));
    QCOMPARE(PropertyList::readDictionary(path), smaller);
}

void tst_PropertyList::writesXml()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.plist"));
    QVariantMap map;
    map.insert(QStringLiteral("lockScren"), QStringLiteral("NO"));
    QVERIFY(PropertyList::writeDictionary(path, map));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // The output is XML text, with the key and the text each written as a plain element.
    QVERIFY(text.startsWith("<?xml"));
    QVERIFY(text.contains("<key>lockScren</key>"));
    QVERIFY(text.contains("<string>NO</string>"));
    // Nothing but the file itself is left in the folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("settings.plist")});
}

void tst_PropertyList::readsBinaryDictionary()
{
    // Every kind the library writes in its binary form, so the check before parsing passes them all.
    plist_t dict = plist_new_dict();
    plist_dict_set_item(dict, "picJianjieShow", plist_new_string("YES"));
    plist_dict_set_item(dict, "中文键", plist_new_string("横屏默认显示图片描述"));
    plist_dict_set_item(dict, "flag", plist_new_bool(1));
    plist_dict_set_item(dict, "count", plist_new_uint(300000));
    plist_dict_set_item(dict, "ratio", plist_new_real(0.5));
    plist_dict_set_item(dict, "data", plist_new_data("\x01\x02", 2));
    plist_dict_set_item(dict, "date", plist_new_date(1000, 0));
    plist_t list = plist_new_array();
    plist_array_append_item(list, plist_new_string("a"));
    plist_t inner = plist_new_dict();
    // A 300-character text in a dictionary nested inside an array: nesting well within the limit,
    // next to longer data.
    plist_dict_set_item(inner, "inner", plist_new_string(std::string(300, 'x').c_str()));
    plist_array_append_item(list, inner);
    plist_dict_set_item(dict, "list", list);
    // plist_to_bin allocates its output, which is freed with plist_to_bin_free. plist_free on the
    // root releases the items set into it.
    char* bin = nullptr;
    uint32_t length = 0;
    plist_to_bin(dict, &bin, &length);
    // The bytes are copied into the QByteArray before the library's buffer is freed.
    const QByteArray bytes(bin, qsizetype(length));
    plist_to_bin_free(bin);
    plist_free(dict);

    QTemporaryDir dir;
    bool ok = false;
    const QVariantMap map = PropertyList::readDictionary(writeBytes(dir, bytes), &ok);
    QVERIFY(ok);
    // ratio and date are not compared; reading them only has to leave ok true.
    QCOMPARE(map.value(QStringLiteral("picJianjieShow")).toString(), QStringLiteral("YES"));
    QCOMPARE(map.value(QStringLiteral("中文键")).toString(), QStringLiteral("横屏默认显示图片描述"));
    QCOMPARE(map.value(QStringLiteral("flag")), QVariant(true));
    QCOMPARE(map.value(QStringLiteral("count")).toLongLong(), 300000);
    QCOMPARE(map.value(QStringLiteral("data")).toByteArray(), QByteArray("\x01\x02"));
    const QVariantList back = map.value(QStringLiteral("list")).toList();
    QCOMPARE(back.size(), 2);
    QCOMPARE(back.at(1).toMap().value(QStringLiteral("inner")).toString(), QString(300, u'x'));
}

void tst_PropertyList::unreadableFilesGiveEmptyMap_data()
{
    QTest::addColumn<QByteArray>("bytes"); // written to the file; "<missing>" and "<folder>" are special

    QTest::newRow("missing") << QByteArray("<missing>");
    QTest::newRow("folder") << QByteArray("<folder>");
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("text") << QByteArray("lockScren = NO\n");
    QTest::newRow("binary noise") << QByteArray("\x00\xff\xfe\x01\x80garbage", 12);
    QTest::newRow("binary header, bad body") << QByteArray("bplist00\x01\x02\x03\x04\xff\xff\xff\xff", 16);
    QTest::newRow("truncated xml") << QByteArray(
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>lockScren</key><str");
    QTest::newRow("unbalanced xml") << QByteArray("<plist><dict><key>a</key></plist>");
    QTest::newRow("array, not a dictionary") << QByteArray(
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>NO</string></array></plist>");
    QTest::newRow("a lone text") << QByteArray(
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><string>NO</string></plist>");
}

void tst_PropertyList::unreadableFilesGiveEmptyMap()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("file.plist"));
    // "<folder>" puts a folder at the path and "<missing>" leaves nothing there. Every other row
    // is written as the file's bytes.
    if (bytes == "<folder>")
        QVERIFY(QDir().mkpath(path));
    else if (bytes != "<missing>")
        path = writeBytes(dir, bytes);

    // ok starts true, so the check proves a failed read clears it.
    bool ok = true;
    QVERIFY(PropertyList::readDictionary(path, &ok).isEmpty());
    QVERIFY(!ok);
}

void tst_PropertyList::failedWriteKeepsWhatWasThere()
{
    QTemporaryDir dir;
    QVariantMap map;
    map.insert(QStringLiteral("lockScren"), QStringLiteral("NO"));

    // A folder with contents stands where the file should go. The write must fail without removing
    // the folder or anything inside it.
    const QString folder = dir.filePath(QStringLiteral("userSetting.plist"));
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/inside")));
    QVERIFY(!PropertyList::writeDictionary(folder, map));
    QVERIFY(QFileInfo(folder).isDir());
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/inside")));

    // A missing parent folder is not created, so the write simply fails.
    QVERIFY(!PropertyList::writeDictionary(dir.filePath(QStringLiteral("no/such/folder/x.plist")), map));
}

void tst_PropertyList::nestingIsBoundedBeforeParsing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("readable");

    // A tampered settings file: the plist library recurses once per level and overflows the stack.
    QTest::newRow("binary, 100000 nested arrays") << binaryNestedArrays(100000) << false;
    QTest::newRow("xml, 100000 nested arrays") << xmlNestedArrays(100000) << false;
    // Refusing 100 levels while 10 read back puts the accepted nesting above ten arrays and below
    // a hundred.
    QTest::newRow("binary, 100 nested arrays") << binaryNestedArrays(100) << false;
    QTest::newRow("xml, 100 nested arrays") << xmlNestedArrays(100) << false;
    // Nesting a settings file may really have.
    QTest::newRow("binary, 10 nested arrays") << binaryNestedArrays(10) << true;
    QTest::newRow("xml, 10 nested arrays") << xmlNestedArrays(10) << true;
}

void tst_PropertyList::nestingIsBoundedBeforeParsing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, readable);
    QTemporaryDir dir;
    const QString path = writeBytes(dir, bytes);
    QVERIFY(!path.isEmpty());

    // ok starts opposite to the expected result, so the comparison shows readDictionary set it
    // either way.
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
    // Follows each list's first element. The innermost array is empty, so `level` becomes an
    // invalid QVariant and the loop ends having counted every array.
    while (level.typeId() == QMetaType::QVariantList) {
        ++depth;
        const QVariantList list = level.toList();
        level = list.isEmpty() ? QVariant() : list.first();
    }
    QCOMPARE(depth, 10);
}

void tst_PropertyList::hostileFilesReadAsDamaged_data()
{
    // Every row must come back as an empty map with ok cleared, with no crash or assertion along
    // the way.
    QTest::addColumn<QByteArray>("bytes");

    // The plist library asserts on a dictionary key holding U+0000 (here a UTF-16 key "a\0").
    QTest::newRow("binary, key with U+0000") << fromHex(
        "62706c6973743030d1010262006100005176080b10000000000000010100000000000000030000000000000000000000"
        "0000000012");
    QTest::newRow("binary, ASCII key with U+0000") << fromHex(
        "62706c6973743030d101025261005176080b0e000000000000010100000000000000030000000000000000000000"
        "0000000010");
    // A dictionary count of 2^61 entries: checked before it is multiplied.
    QTest::newRow("binary, huge dictionary count") << fromHex(
        "62706c6973743030df132000000000000000080000000000000108000000000000000100000000000000000000000000"
        "000012");
    // The library walks keys and 16-byte counts as deep as it walks values.
    QTest::newRow("binary, 100000 nested arrays behind a key") << binaryNestedArrays(100000, Chain::Key);
    QTest::newRow("binary, 100000 nested arrays with 16-byte counts")
        << binaryNestedArrays(100000, Chain::WideCounts);
    QTest::newRow("binary, 100 nested arrays behind a key") << binaryNestedArrays(100, Chain::Key);
    // A single level behind a key: the key is an empty array rather than a text, so the file is
    // refused with no depth to speak of.
    QTest::newRow("binary, an array as a key") << binaryNestedArrays(1, Chain::Key);
    // The trailer starts 32 bytes from the end. Its byte 7, the reference width, is set to 16
    // while the objects still use 4-byte references.
    QTest::newRow("binary, reference width of 16 bytes") << [] {
        QByteArray bytes = binaryNestedArrays(3);
        bytes[bytes.size() - 32 + 7] = char(16);
        return bytes;
    }();
    // The last 8 bytes hold the offset table's position. Zero points it at the file's first byte,
    // inside the "bplist00" header.
    QTest::newRow("binary, offset table inside the header") << [] {
        QByteArray bytes = binaryNestedArrays(3);
        bytes.replace(bytes.size() - 8, 8, QByteArray(8, '\0'));
        return bytes;
    }();
    // XML: a raw U+0000 in a key, and a document type whose quoted '>' hides a comment opener from
    // a reader that does not honour quotes the way the library does.
    QTest::newRow("xml, U+0000 in a key")
        << QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a") + '\0' +
               QByteArray("b</key><string>x</string></dict></plist>");
    QTest::newRow("xml, document type hiding 100 arrays")
        << "<!DOCTYPE plist [ \">\" <!-- ]><plist version=\"1.0\"><dict><key>k</key>" +
               QByteArray("<array>").repeated(100) + QByteArray("</array>").repeated(100) +
               "</dict></plist> -->";
    // A scan that ignores quotes ends the dict tag at the '>' inside the attribute, then takes
    // "<!--" as a comment running to the final "-->". That would hide the 100 arrays the library
    // still parses.
    QTest::newRow("xml, quoted '>' in a tag hiding 100 arrays")
        << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict a=\"><!--\"><key>k</key>" +
               QByteArray("<array>").repeated(100) + QByteArray("</array>").repeated(100) +
               "</dict></plist><!-- -->";
    // Ten arrays each closed by </dict>: malformed XML within the depth limit.
    QTest::newRow("xml, closing tags that do not match")
        << xmlNestedArrays(10).replace("</array>", "</dict>");
}

void tst_PropertyList::hostileFilesReadAsDamaged()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = writeBytes(dir, bytes);
    QVERIFY(!path.isEmpty());
    bool ok = true;
    QVERIFY(PropertyList::readDictionary(path, &ok).isEmpty());
    QVERIFY(!ok);
}

void tst_PropertyList::textsThatCannotBeWrittenExactlyAreRefused_data()
{
    QTest::addColumn<QVariantMap>("map");
    // withNul holds U+0000. loneSurrogate ends in a high surrogate with no low one after it, which
    // has no UTF-8 form.
    const QString withNul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    const QString loneSurrogate = QStringLiteral("a") + QChar(0xD800);
    QTest::newRow("text with U+0000") << QVariantMap{{QStringLiteral("k"), withNul}};
    QTest::newRow("key with U+0000") << QVariantMap{{withNul, QStringLiteral("v")}};
    QTest::newRow("text with a lone surrogate") << QVariantMap{{QStringLiteral("k"), loneSurrogate}};
    // The last two rows check that the refusal reaches into lists and nested dictionaries.
    QTest::newRow("text with U+0000 in a list")
        << QVariantMap{{QStringLiteral("k"), QVariantList{QStringLiteral("ok"), withNul}}};
    QTest::newRow("key with U+0000 in a nested dictionary")
        << QVariantMap{{QStringLiteral("k"), QVariantMap{{withNul, qint64(1)}}}};
}

void tst_PropertyList::textsThatCannotBeWrittenExactlyAreRefused()
{
    QFETCH(QVariantMap, map);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.plist"));
    const QVariantMap before{{QStringLiteral("lockScren"), QStringLiteral("NO")}};
    // A good file is written first, so the refusal can be seen to leave it unchanged.
    QVERIFY(PropertyList::writeDictionary(path, before));

    // Never a different value on disk: the write fails and the old file stays as it was.
    QVERIFY(!PropertyList::writeDictionary(path, map));
    bool ok = false;
    QCOMPARE(PropertyList::readDictionary(path, &ok), before);
    QVERIFY(ok);
}

void tst_PropertyList::specialFilesAreNeitherReadNorReplaced_data()
{
    QTest::addColumn<bool>("throughLink");
    QTest::newRow("FIFO") << false;
    QTest::newRow("link to a FIFO") << true;
}

void tst_PropertyList::specialFilesAreNeitherReadNorReplaced()
{
    QFETCH(bool, throughLink);
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    // The FIFO has no writer attached.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QString path = fifo;
    if (throughLink) {
        path = dir.filePath(QStringLiteral("userSetting.plist"));
        QVERIFY(QFile::link(fifo, path));
    }

    // Read without a writer on the other end: a blocking open would never return.
    bool ok = true;
    QVERIFY(PropertyList::readDictionary(path, &ok).isEmpty());
    QVERIFY(!ok);
    // A save is refused and leaves the FIFO (and the link) where they were.
    QVERIFY(!PropertyList::writeDictionary(path, {{QStringLiteral("lockScren"), QStringLiteral("NO")}}));
    // lstat does not follow links, so it inspects the FIFO itself even when the test read through
    // a link.
    struct stat info = {};
    QCOMPARE(::lstat(QFile::encodeName(fifo).constData(), &info), 0);
    QVERIFY(S_ISFIFO(info.st_mode));
    QCOMPARE(QFileInfo(path).isSymLink(), throughLink);
    // One entry, or two with the link: the refused save left no temporary file behind.
    QCOMPARE(QDir(dir.path())
                 .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)
                 .size(),
             throughLink ? 2 : 1);
}

QTEST_MAIN(tst_PropertyList)
#include "tst_propertylist.moc"
