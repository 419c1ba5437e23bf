// Records filled from the content server's JSON: each member lands in its own field, and a missing
// member, null, the empty text and numbers stay what they were.
#include "data/JsonText.h"
#include "data/RecordJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <limits>

using OptionalText = std::optional<QString>;

class TestRecords : public QObject
{
    Q_OBJECT

private slots:
    void memberText_data();
    void memberText();
    void dictionaryValueText_data();
    void dictionaryValueText();
    void bodyAsObject_data();
    void bodyAsObject();
    void memberReadings_data();
    void memberReadings();
    void tujiItemFields();
    void detailedItemFields();
    void adeItemFields();
    void missingAdshowIsNotYes();
};

void TestRecords::memberText_data()
{
    // An album object, whether the member "id" has a value, and the text it should read as.
    QTest::addColumn<QByteArray>("json"); // an album object
    QTest::addColumn<bool>("hasValue");
    QTest::addColumn<QString>("expected");

    // A missing member gives no value.
    QTest::newRow("absent") << QByteArray(R"({"title":"x"})") << false << QString();
    // null gives no value, just like a missing member.
    QTest::newRow("null") << QByteArray(R"({"id":null})") << false << QString();
    QTest::newRow("empty text") << QByteArray(R"({"id":""})") << true << QString("");
    QTest::newRow("text") << QByteArray(R"({"id":"1234567"})") << true << QString("1234567");
    // A whole number is written without a decimal point.
    QTest::newRow("integer") << QByteArray(R"({"id":1234567})") << true << QString("1234567");
    // A real with no fractional part is written as an integer.
    QTest::newRow("integer written as real")
        << QByteArray(R"({"id":1234567.0})") << true << QString("1234567");
    // Above 2^53, doubles are spaced 2 apart, so the odd value 12345678901234567 cannot be held by
    // a double; every digit must survive as written.
    QTest::newRow("integer beyond 2^53")
        << QByteArray(R"({"id":12345678901234567})") << true << QString("12345678901234567");
    QTest::newRow("negative") << QByteArray(R"({"id":-15})") << true << QString("-15");
    QTest::newRow("real") << QByteArray(R"({"id":3.8})") << true << QString("3.8");
    // A large real is written out in full digits, with no exponent.
    QTest::newRow("exponent") << QByteArray(R"({"id":1e20})") << true << QString("100000000000000000000");
    // A small real is written in plain decimal form as well.
    QTest::newRow("small real") << QByteArray(R"({"id":0.0001})") << true << QString("0.0001");
    // true reads as "1" and false as "0".
    QTest::newRow("true") << QByteArray(R"({"id":true})") << true << QString("1");
    QTest::newRow("false") << QByteArray(R"({"id":false})") << true << QString("0");
    // Objects and arrays give no value, even when they hold an id of their own.
    QTest::newRow("nested object") << QByteArray(R"({"id":{"id":"7"}})") << false << QString();
    QTest::newRow("array") << QByteArray(R"({"id":["7"]})") << false << QString();
    QTest::newRow("quotes and markup")
        << QByteArray(R"({"id":"it's \"<b>\""})") << true << QString("it's \"<b>\"");
    QTest::newRow("chinese") << QByteArray(R"({"id":"摄影"})") << true << QString("摄影");
}

void TestRecords::memberText()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, hasValue);
    QFETCH(QString, expected);
    // A body that is not an object leaves an empty object, so every member reads as missing.
    const QJsonObject object = QJsonDocument::fromJson(json).object();

    const OptionalText text = JsonText::text(object, QStringLiteral("id"));
    QCOMPARE(text.has_value(), hasValue);
    if (hasValue) {
        QCOMPARE(*text, expected);
        QVERIFY(!text->isNull()); // the empty text is a value, not "nothing"
    }
    // The records go through the same rule.
    QCOMPARE(RecordJson::tujiItem(object).ids(), text);
    QCOMPARE(RecordJson::detailedItem(object).ids(), text);
    QCOMPARE(RecordJson::adeItem(object).ids(), text);
}

void TestRecords::dictionaryValueText_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected"); // invalid: no value

    QTest::newRow("invalid") << QVariant() << QVariant();
    QTest::newRow("text") << QVariant(QStringLiteral("O'Brien")) << QVariant(QStringLiteral("O'Brien"));
    QTest::newRow("empty text") << QVariant(QString("")) << QVariant(QString(""));
    QTest::newRow("int") << QVariant(1234567) << QVariant(QStringLiteral("1234567"));
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so the 64-bit value has to be
    // written directly.
    QTest::newRow("64-bit") << QVariant(qint64(9007199254740993LL))
                            << QVariant(QStringLiteral("9007199254740993"));
    QTest::newRow("real") << QVariant(3.8) << QVariant(QStringLiteral("3.8"));
    QTest::newRow("bool") << QVariant(true) << QVariant(QStringLiteral("1"));
    QTest::newRow("json text") << QVariant(QJsonValue(QStringLiteral("x"))) << QVariant(QStringLiteral("x"));
    // A JSON null wrapped in a QVariant gives no value, as it does when read from an object.
    QTest::newRow("json null") << QVariant(QJsonValue(QJsonValue::Null)) << QVariant();
    // A list gives no value, just like a JSON array.
    QTest::newRow("list") << QVariant(QVariantList{1}) << QVariant();
}

void TestRecords::dictionaryValueText()
{
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);
    const OptionalText text = JsonText::text(value);
    QCOMPARE(text.has_value(), expected.isValid());
    if (text)
        QCOMPARE(*text, expected.toString());
}

void TestRecords::bodyAsObject_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("isObject");

    // A body counts only when it is exactly one JSON object. Blanks around it are allowed, and
    // anything else before or after it, including a second object, is refused.
    QTest::newRow("object") << QByteArray(R"({"a":1})") << true;
    QTest::newRow("empty object") << QByteArray("{}") << true;
    QTest::newRow("blanks around") << QByteArray(" \n{\"a\":1}\n ") << true;
    QTest::newRow("array") << QByteArray(R"([{"a":1}])") << false;
    QTest::newRow("bare text") << QByteArray(R"("a")") << false;
    QTest::newRow("bare number") << QByteArray("5") << false;
    QTest::newRow("empty body") << QByteArray() << false;
    QTest::newRow("HTML") << QByteArray("<html><body>Not Found</body></html>") << false;
    QTest::newRow("cut off") << QByteArray(R"({"a":)") << false;
    QTest::newRow("trailing garbage") << QByteArray(R"({"a":1}x)") << false;
    QTest::newRow("two objects") << QByteArray(R"({"a":1}{"b":2})") << false;
}

void TestRecords::bodyAsObject()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, isObject);
    const std::optional<QJsonObject> object = JsonText::object(body);
    QCOMPARE(object.has_value(), isObject);
}

// One member read each way the answers are read: as a record's text, as a text-only member, as a
// format writes it, and as an integer.
void TestRecords::memberReadings_data()
{
    // The same member read four ways: as a record's text, as a text-only member, as a format
    // writes it, and as a 64-bit integer.
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<OptionalText>("text");
    QTest::addColumn<OptionalText>("string");
    QTest::addColumn<QString>("formatted");
    QTest::addColumn<qint64>("integer");

    const OptionalText none;
    // The text a format writes for a member that is missing or null.
    const QString null = QStringLiteral("(null)");
    const qint64 max = std::numeric_limits<qint64>::max();
    const qint64 min = std::numeric_limits<qint64>::min();
    QTest::newRow("absent") << QByteArray("{}") << none << none << null << qint64(0);
    QTest::newRow("null") << QByteArray(R"({"v":null})") << none << none << null << qint64(0);
    QTest::newRow("empty text") << QByteArray(R"({"v":""})") << OptionalText("") << OptionalText("")
                                << QString("") << qint64(0);
    // The integer reading takes the leading digits, so "3.8" gives 3.
    QTest::newRow("text with a real") << QByteArray(R"({"v":"3.8"})") << OptionalText("3.8")
                                      << OptionalText("3.8") << QString("3.8") << qint64(3);
    // Leading blanks and a sign are accepted, and reading stops at the first non-digit, so "
    // -12px" gives -12.
    QTest::newRow("text with blanks and sign") << QByteArray(R"({"v":" -12px"})") << OptionalText(" -12px")
                                               << OptionalText(" -12px") << QString(" -12px") << qint64(-12);
    // A text too large for qint64 gives the qint64 maximum.
    QTest::newRow("text beyond the range")
        << QByteArray(R"({"v":"99999999999999999999"})") << OptionalText("99999999999999999999")
        << OptionalText("99999999999999999999") << QString("99999999999999999999") << max;
    // A number is not text, so the text-only reading gives no value.
    QTest::newRow("integer") << QByteArray(R"({"v":40})") << OptionalText("40") << none << QString("40")
                             << qint64(40);
    // -3.8 gives -3, dropping the fraction toward zero.
    QTest::newRow("real") << QByteArray(R"({"v":-3.8})") << OptionalText("-3.8") << none << QString("-3.8")
                          << qint64(-3);
    // -1e30 is written out as 31 digits, and its integer reading is the qint64 minimum.
    QTest::newRow("real beyond the range")
        << QByteArray(R"({"v":-1e30})") << OptionalText("-1000000000000000000000000000000") << none
        << QString("-1000000000000000000000000000000") << min;
    // A format writes a boolean member as it writes any object it does not know: "(null)".
    QTest::newRow("true") << QByteArray(R"({"v":true})") << OptionalText("1") << none << null << qint64(0);
    QTest::newRow("array") << QByteArray(R"({"v":["7"]})") << none << none << null << qint64(0);
    QTest::newRow("object") << QByteArray(R"({"v":{"v":7}})") << none << none << null << qint64(0);
}

void TestRecords::memberReadings()
{
    QFETCH(QByteArray, json);
    QFETCH(OptionalText, text);
    QFETCH(OptionalText, string);
    QFETCH(QString, formatted);
    QFETCH(qint64, integer);
    const std::optional<QJsonObject> object = JsonText::object(json);
    QVERIFY(object);
    const QString key = QStringLiteral("v");
    QCOMPARE(JsonText::text(*object, key), text);
    QCOMPARE(JsonText::string(*object, key), string);
    QCOMPARE(JsonText::formatText(*object, key), formatted);
    QCOMPARE(JsonText::integer(*object, key), integer);
}

void TestRecords::tujiItemFields()
{
    // Each member the album record fills is given its own distinct value.
    const QJsonObject album{{"id", "a1"}, {"title", "t"}, {"url", "http://h/c.jpg"}, {"adshow", "YES"}};
    const TujiItem item = RecordJson::tujiItem(album);
    QCOMPARE(item.ids(), OptionalText(QStringLiteral("a1")));
    QCOMPARE(item.picTitle(), OptionalText(QStringLiteral("t")));
    QCOMPARE(item.picUrl(), OptionalText(QStringLiteral("http://h/c.jpg")));
    QCOMPARE(item.adshow(), OptionalText(QStringLiteral("YES")));
}

void TestRecords::detailedItemFields()
{
    // Every member holds its own name, so a member read into the wrong field shows.
    const QStringList members{"title",  "content", "url",  "author",  "thumb",        "type",
                              "weburl", "albumid", "size", "encoded", "lenspostlink", "copyright"};
    // The id holds "ids", which differs from every member name, so an id read into the wrong field
    // would show.
    QJsonObject picture{{"id", "ids"}};
    for (const QString& member : members)
        picture.insert(member, member);

    const DetailedItem item = RecordJson::detailedItem(picture);
    QCOMPARE(item.ids(), OptionalText(QStringLiteral("ids")));
    QCOMPARE(item.title(), OptionalText(QStringLiteral("title")));
    QCOMPARE(item.content(), OptionalText(QStringLiteral("content")));
    QCOMPARE(item.url(), OptionalText(QStringLiteral("url")));
    QCOMPARE(item.author(), OptionalText(QStringLiteral("author")));
    QCOMPARE(item.thumb(), OptionalText(QStringLiteral("thumb")));
    QCOMPARE(item.type(), OptionalText(QStringLiteral("type")));
    QCOMPARE(item.weburl(), OptionalText(QStringLiteral("weburl")));
    QCOMPARE(item.albumid(), OptionalText(QStringLiteral("albumid")));
    QCOMPARE(item.size(), OptionalText(QStringLiteral("size")));
    QCOMPARE(item.encoded(), OptionalText(QStringLiteral("encoded")));
    QCOMPARE(item.lenspostlink(), OptionalText(QStringLiteral("lenspostlink")));
    QCOMPARE(item.copyright(), OptionalText(QStringLiteral("copyright")));

    // Members the answer leaves out have no value.
    const DetailedItem sparse = RecordJson::detailedItem(QJsonObject{{"id", 9}, {"type", "pic"}});
    // A numeric id reads as its decimal text.
    QCOMPARE(sparse.ids(), OptionalText(QStringLiteral("9")));
    QCOMPARE(sparse.type(), OptionalText(QStringLiteral("pic")));
    QVERIFY(!sparse.copyright());
    QVERIFY(!sparse.author());
    QVERIFY(!sparse.lenspostlink());
}

void TestRecords::adeItemFields()
{
    const AdeItem item =
        RecordJson::adeItem(QJsonObject{{"id", 12}, {"adimg1", "http://h/a.jpg"}, {"adurl", ""}});
    QCOMPARE(item.ids(), OptionalText(QStringLiteral("12")));
    QCOMPARE(item.adimg1(), OptionalText(QStringLiteral("http://h/a.jpg")));
    // An empty adurl stays the empty text, not no value.
    QCOMPARE(item.adurl(), OptionalText(QString("")));
}

void TestRecords::missingAdshowIsNotYes()
{
    // With adshow missing, the field has no value, and it compares unequal both to "YES" and to
    // the empty text.
    const TujiItem item = RecordJson::tujiItem(QJsonObject{{"id", "1"}});
    QVERIFY(!item.adshow().has_value());
    QVERIFY(item.adshow() != QStringLiteral("YES"));
    QVERIFY(item.adshow() != QString(""));
}

QTEST_MAIN(TestRecords)
#include "tst_records.moc"
