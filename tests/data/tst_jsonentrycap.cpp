// Bounding answers before they are parsed: where the entries are cut, which bodies are no JSON, and
// that the bounded body reads as the first entries of the whole one would; texts cut on a UTF-16
// boundary.
#include "data/JsonEntryCap.h"
#include "data/JsonText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

class tst_JsonEntryCap : public QObject
{
    Q_OBJECT

private slots:
    void apply_data();
    void apply();
    void hugeAnswersAreReadToTheBound_data();
    void hugeAnswersAreReadToTheBound();
    void cutText_data();
    void cutText();
};

void tst_JsonEntryCap::apply_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("maxEntries");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QByteArray>("expected");

    // Rows the cap can read, each with its own bound.
    const auto row = [](const char* name, const QByteArray& body, int max, const QByteArray& expected) {
        QTest::newRow(name) << body << max << true << expected;
    };
    // Rows the cap must refuse. These all use a bound of 2 and expect nothing back.
    const auto refused = [](const char* name, const QByteArray& body) {
        QTest::newRow(name) << body << 2 << false << QByteArray();
    };
    row("within the bound", R"({"a":[1,2],"b":"x"})", 2, R"({"a":[1,2],"b":"x"})");
    // The array keeps its first two entries and is closed right after them.
    row("array cut", R"({"a":[1,2,3,4]})", 2, R"({"a":[1,2]})");
    row("members cut", R"({"a":1,"b":2,"c":3})", 2, R"({"a":1,"b":2})");
    // The outer array keeps two entries: the nested array, whole, and the object, whose own array
    // is cut to [4,5]. The text "]}" sits in an entry that is dropped.
    row("nested containers skipped whole", R"([[1,[2,3]],{"k":[4,5,6]},[7],{"z":"]}"}])", 2,
        R"([[1,[2,3]],{"k":[4,5]}])");
    row("every list is cut", R"({"a":[1,2,3],"b":[4,5,6]})", 2, R"({"a":[1,2],"b":[4,5]})");
    row("inner arrays cut too", R"([[1,2,3]])", 2, R"([[1,2]])");
    // Brackets and commas inside quotes are text, so they neither open, close nor separate
    // entries.
    row("brackets and commas inside texts", R"(["[,{", "}],]", "x"])", 2, R"(["[,{", "}],]"])");
    // An escaped quote does not end a text, while "b\\" ends with one escaped backslash and its
    // quote closes it.
    row("escaped quotes", R"(["a\"],", "b\\", "c"])", 2, R"(["a\"],", "b\\"])");
    // Blanks up to the second entry stay, and everything from the comma after it up to the closing
    // bracket is dropped.
    row("spaces around the cut", "[ 1 ,\n 2 ,\t3 ]", 2, "[ 1 ,\n 2 ]");
    row("a trailing comma at the bound", "[1,2,]", 2, "[1,2]");
    // With a bound of 1, the object keeps only "a", and its array keeps only the first {}.
    row("one entry", R"({"a":[{},{}],"b":1})", 1, R"({"a":[{}]})");
    row("garbage after the cut is not read", "[1,2,nonsense]", 2, "[1,2]");
    // A body with no JSON brackets passes unchanged, so being balanced is what counts, not being
    // JSON.
    row("not JSON but balanced", "<html></html>", 2, "<html></html>");
    row("empty", "", 2, "");
    refused("unclosed text", R"({"a":"b})");
    refused("unclosed array", R"({"a":[1,2,3,4})");
    refused("wrong close", R"({"a":[1}])");
    refused("close without open", "]");
    // The open text in the third entry, which would be cut away, still makes the body refused, so
    // the scan for balance covers the whole body.
    refused("unclosed inside the skipped entries", R"([1,2,[3,"]"])");
}

void tst_JsonEntryCap::apply()
{
    QFETCH(QByteArray, body);
    QFETCH(int, maxEntries);
    QFETCH(bool, readable);
    QFETCH(QByteArray, expected);
    // An empty optional means the body was refused; otherwise it holds the bounded text.
    const std::optional<QByteArray> bounded = JsonEntryCap::apply(body, maxEntries);
    QCOMPARE(bounded.has_value(), readable);
    if (!readable) {
        // A JSON reader refuses such a body as well.
        QVERIFY(QJsonDocument::fromJson(body).isNull());
        return;
    }
    QCOMPARE(*bounded, expected);
}

// Millions of entries of each kind an answer can hold, and texts of megabytes: the reading stops at
// the bound, and what it keeps is the start of the answer.
void tst_JsonEntryCap::hugeAnswersAreReadToTheBound_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<bool>("members");

    QTest::newRow("empty objects") << QByteArray("{}") << false;
    QTest::newRow("empty arrays") << QByteArray("[]") << false;
    QTest::newRow("texts") << QByteArray(R"("x")") << false;
    QTest::newRow("numbers") << QByteArray("1") << false;
    QTest::newRow("members") << QByteArray(R"("k":"v")") << true;
}

void tst_JsonEntryCap::hugeAnswersAreReadToTheBound()
{
    QFETCH(QByteArray, entry);
    QFETCH(bool, members);
    constexpr qsizetype kEntries = 2'000'000;
    constexpr qsizetype kBound = 50;
    // In the members case the list is an object whose entries are all "k":"v".
    QByteArray body = members ? "{\"list\":{" : "{\"list\":[";
    body.reserve(kEntries * (entry.size() + 1) + 32);
    for (qsizetype i = 0; i < kEntries; ++i) {
        body += entry;
        body += ',';
    }
    // Drops the comma after the last entry before the list is closed.
    body.chop(1);
    body += members ? "},\"after\":\"kept\"}" : "],\"after\":\"kept\"}";

    const std::optional<QJsonObject> answer = JsonText::object(body, kBound);
    QVERIFY(answer);
    const QJsonValue list = answer->value(QStringLiteral("list"));
    // Two million members with the same key "k" collapse into one member of the object, while an
    // array keeps its first 50 (kBound) entries.
    QCOMPARE(members ? list.toObject().size() : list.toArray().size(), members ? 1 : kBound);
    // Entries after the long list are read as they stand.
    QCOMPARE(answer->value(QStringLiteral("after")).toString(), QStringLiteral("kept"));
}

void tst_JsonEntryCap::cutText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    const qsizetype max = JsonText::kMaxTextLength;
    const QString pair = QString::fromUtf8("\xf0\x9f\x93\xb7"); // one picture sign, two UTF-16 units
    // max - 1 units, so whatever comes next starts at the last position the cut keeps.
    const QString fill(max - 1, u'a');
    QTest::newRow("short") << QStringLiteral("abc") << QStringLiteral("abc");
    QTest::newRow("exactly the limit") << QString(max, u'a') << QString(max, u'a');
    QTest::newRow("one over") << QString(max + 1, u'a') << QString(max, u'a');
    QTest::newRow("megabytes") << QString(10'000'000, u'中') << QString(max, u'中');
    // The pair would start at the last kept unit, so keeping it would split it. The whole pair
    // goes, leaving max - 1 units.
    QTest::newRow("pair across the cut") << fill + pair + QStringLiteral("b") << fill;
    QTest::newRow("pair just before the cut")
        << QString(max - 2, u'a') + pair + QStringLiteral("b") << QString(max - 2, u'a') + pair;
    QTest::newRow("lone high surrogate before the cut")
        << fill + QChar(0xD83D) + QStringLiteral("bc") << fill + QChar(0xD83D);
}

void tst_JsonEntryCap::cutText()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(JsonText::cut(text), expected);
    // The reading of an answer's text cuts it the same way.
    const QJsonObject object{{QStringLiteral("t"), text}};
    // Both the lenient reading and the string-only reading return the text cut in the same way.
    QCOMPARE(JsonText::text(object, QStringLiteral("t")), std::optional<QString>(expected));
    QCOMPARE(JsonText::string(object, QStringLiteral("t")), std::optional<QString>(expected));
}

QTEST_GUILESS_MAIN(tst_JsonEntryCap)
#include "tst_jsonentrycap.moc"
