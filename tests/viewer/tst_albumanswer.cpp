// The album request's address and the reading of its answer: what the cleaning removes, which bodies
// are unreadable (the retry button), which say the album is empty, and which give records.
#include "viewer/AlbumAnswer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

class tst_AlbumAnswer : public QObject
{
    Q_OBJECT

private slots:
    void address_data();
    void address();
    void cleaning();
    void answers_data();
    void answers();
    void recordFields();
    void readingsAgree_data();
    void readingsAgree();
    void recordsKeepTheirAddress();
    void handedOverBodyReadsAsAKeptOne_data();
    void handedOverBodyReadsAsAKeptOne();
};

void tst_AlbumAnswer::address_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("albumid");
    QTest::addColumn<bool>("jianti");
    QTest::addColumn<QString>("expected");

    QTest::newRow("simplified") << "http://127.0.0.1:8642"
                                << "123" << true << "http://127.0.0.1:8642/jiekou/albums/a123.html";
    QTest::newRow("traditional") << "http://127.0.0.1:8642"
                                 << "123" << false << "http://127.0.0.1:8642/jiekou/album/a123.html";
    QTest::newRow("base with slash") << "http://h/"
                                     << "7" << false << "http://h/jiekou/album/a7.html";
    QTest::newRow("slash and dots stay in the segment")
        << "http://h"
        << "../../x/y" << true << "http://h/jiekou/albums/a..%2F..%2Fx%2Fy.html";
    QTest::newRow("query and fragment") << "http://h"
                                        << "1?a=b#c" << true << "http://h/jiekou/albums/a1%3Fa%3Db%23c.html";
    QTest::newRow("percent and space") << "http://h"
                                       << "1%2F 2" << true << "http://h/jiekou/albums/a1%252F%202.html";
    QTest::newRow("chinese") << "http://h"
                             << "中" << true << "http://h/jiekou/albums/a%E4%B8%AD.html";
}

void tst_AlbumAnswer::address()
{
    QFETCH(QString, base);
    QFETCH(QString, albumid);
    QFETCH(bool, jianti);
    QFETCH(QString, expected);
    const QUrl url = AlbumAnswer::albumUrl(base, albumid, jianti);
    QVERIFY(url.isValid());
    QCOMPARE(url.toString(QUrl::FullyEncoded), expected);
    QVERIFY(url.query().isEmpty());
    QVERIFY(url.fragment().isEmpty());
}

void tst_AlbumAnswer::cleaning()
{
    bool ok = false;
    // The literal is split after each hex escape because a C++ hex escape takes every hex digit
    // that follows: written whole, "\x07b" would be one character and "b" would not reach
    // cleanBody. The eight kinds removed are BEL, backspace, form feed, line feed, carriage
    // return, tab, vertical tab and backslash, which leaves "abcdefghi".
    QCOMPARE(AlbumAnswer::cleanBody(QByteArray("a\x07"
                                               "b\x08"
                                               "c\x0c"
                                               "d\ne\rf\tg\x0bh\\i"),
                                    &ok),
             QString("abcdefghi"));
    QVERIFY(ok);
    // Other control characters and text stay.
    QCOMPARE(AlbumAnswer::cleanBody(QByteArray("\x01 x\x1f 中"), &ok), QString("\x01 x\x1f 中"));
    QVERIFY(ok);
    // The bytes 0xff and 0xfe are not valid UTF-8. Only the ok flag is checked, so the returned
    // text is not used.
    AlbumAnswer::cleanBody(QByteArray("ok \xff\xfe"), &ok);
    QVERIFY(!ok);
}

// Outcomes are stored as plain ints so the column has an ordinary type. answers() casts the
// outcome it reads in the same way before comparing.
void tst_AlbumAnswer::answers_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<int>("records");
    QTest::addColumn<QString>("firstContent");

    const int unreadable = int(AlbumAnswer::Outcome::Unreadable);
    const int none = int(AlbumAnswer::Outcome::NoPictures);
    const int pictures = int(AlbumAnswer::Outcome::Pictures);

    // Cleaning removes the raw line feed, tab and carriage return inside the text, so "a\nb\tc\rd"
    // comes out as "abcd". The second record has no content, and only the first record's content
    // is checked.
    QTest::newRow("control characters inside texts")
        << QByteArray("{\"counttotal\":\"2\",\"picture\":[{\"id\":\"1\",\"content\":\"a\nb\tc\rd\"},"
                      "{\"id\":\"2\"}]}")
        << pictures << 2 << "abcd";
    QTest::newRow("raw line breaks between members")
        << QByteArray("{\r\n\t\"picture\" :\n [ {\"content\" : \"x\"} ]\n}") << pictures << 1 << "x";
    QTest::newRow("escaped solidus") << QByteArray(R"({"picture":[{"content":"http:\/\/h\/p.jpg"}]})")
                                     << pictures << 1 << "http://h/p.jpg";
    // Once its backslash is removed, the quote ends the text early. The rest of the body no longer
    // parses, so the whole answer is Unreadable.
    QTest::newRow("escaped quote") << QByteArray(R"({"picture":[{"content":"say \"hi\""}]})") << unreadable
                                   << 0 << "";
    // The backslash goes, so the six characters "u4e2d" stay as literal text and are not read as a
    // Unicode escape.
    QTest::newRow("unicode escape is literal text")
        << QByteArray(R"({"picture":[{"content":"\u4e2d"}]})") << pictures << 1 << "u4e2d";
    QTest::newRow("invalid utf-8") << QByteArray("{\"picture\":[{\"content\":\"\xc3\x28\"}]}") << unreadable
                                   << 0 << "";
    // An empty body, an HTML error page and a top-level array or text are all Unreadable, which is
    // the case that shows the retry button. Only a top-level object is read.
    QTest::newRow("empty body") << QByteArray() << unreadable << 0 << "";
    QTest::newRow("html page") << QByteArray("<html><body>502 Bad Gateway</body></html>") << unreadable << 0
                               << "";
    QTest::newRow("top-level array") << QByteArray(R"([{"content":"x"}])") << unreadable << 0 << "";
    QTest::newRow("top-level text") << QByteArray(R"("x")") << unreadable << 0 << "";
    // A counttotal of zero, given as text "0" or as the number 0, gives NoPictures with no
    // records, even when a picture list is present. "00" is not taken as zero, so its record is
    // read.
    QTest::newRow("counttotal text 0")
        << QByteArray(R"({"counttotal":"0","picture":[{"id":"1"}]})") << none << 0 << "";
    QTest::newRow("counttotal number 0") << QByteArray(R"({"counttotal":0})") << none << 0 << "";
    QTest::newRow("counttotal 00 is not 0")
        << QByteArray(R"({"counttotal":"00","picture":[{"id":"1"}]})") << pictures << 1 << "";
    QTest::newRow("counttotal missing")
        << QByteArray(R"({"picture":[{"content":"y"}]})") << pictures << 1 << "y";
    // When picture is missing, empty, or not an array, the outcome is still Pictures but with no
    // records. Only counttotal decides NoPictures.
    QTest::newRow("picture missing") << QByteArray(R"({"counttotal":"3"})") << pictures << 0 << "";
    QTest::newRow("picture empty") << QByteArray(R"({"counttotal":"3","picture":[]})") << pictures << 0 << "";
    QTest::newRow("picture an object") << QByteArray(R"({"picture":{"content":"x"}})") << pictures << 0 << "";
    QTest::newRow("picture a text") << QByteArray(R"({"picture":"x"})") << pictures << 0 << "";
    // Elements that are not objects are skipped. Only {"content":"z"} becomes a record, so the
    // count is 1.
    QTest::newRow("elements not objects")
        << QByteArray(R"({"picture":[1,"x",null,[],{"content":"z"}]})") << pictures << 1 << "z";
    // A record is kept even when its members have the wrong types. Its content is then absent, so
    // value_or turns it into the expected "".
    QTest::newRow("members of the wrong type")
        << QByteArray(R"({"picture":[{"id":5,"content":["x"],"author":{"a":1},"type":true}]})") << pictures
        << 1 << "";
}

// Only the first record's content is compared. value_or maps an absent content to "", so these
// rows do not tell an absent content from an empty one.
void tst_AlbumAnswer::answers()
{
    QFETCH(QByteArray, body);
    QFETCH(int, outcome);
    QFETCH(int, records);
    QFETCH(QString, firstContent);
    const AlbumAnswer::Result result = AlbumAnswer::read(body);
    QCOMPARE(int(result.outcome), outcome);
    QCOMPARE(result.records.size(), records);
    if (records > 0)
        QCOMPARE(result.records.first().content().value_or(QString()), firstContent);
}

void tst_AlbumAnswer::recordFields()
{
    const QByteArray body = R"({"picture":[{"id":"9","title":"t","content":"<b>c</b>","url":"u","author":"",
        "thumb":"http://h/p.jpg","type":"pic","weburl":"w","albumid":"a","size":"s","encoded":"e",
        "lenspostlink":"l","copyright":"c","extra":"ignored"},{"id":5,"type":"web"}]})";
    const AlbumAnswer::Result result = AlbumAnswer::read(body);
    QCOMPARE(result.records.size(), 2);
    const DetailedItem& first = result.records.at(0);
    QCOMPARE(first.ids(), std::optional<QString>("9"));
    QCOMPARE(first.content(), std::optional<QString>("<b>c</b>"));
    QCOMPARE(first.author(), std::optional<QString>(""));
    QCOMPARE(first.thumb(), std::optional<QString>("http://h/p.jpg"));
    QCOMPARE(first.copyright(), std::optional<QString>("c"));
    const DetailedItem& second = result.records.at(1);
    QCOMPARE(second.ids(), std::optional<QString>("5"));
    QVERIFY(!second.author().has_value());
    QVERIFY(!second.copyright().has_value());
}

// The one-pass reading of plain answers against the general JSON reading: each body must give the
// same outcome and the same records either way, whichever reading takes it.
void tst_AlbumAnswer::readingsAgree_data()
{
    QTest::addColumn<QByteArray>("body");
    // Adds a named row whose only column is the body.
    const auto row = [](const char* name, const QByteArray& body) { QTest::newRow(name) << body; };
    row("plain", R"({"counttotal":"2","picture":[{"id":"1","type":"pic","thumb":"http://h/1.jpg"},)"
                 R"({"id":"2","type":"web","weburl":"http://h/w.html"}]})");
    row("spaces everywhere",
        R"(  {  "picture"  :  [  {  "id"  :  "1"  }  ,  {  }  ]  ,  "counttotal" : "1" }  )");
    row("raw breaks, tabs and backslashes", "{\n\t\"picture\":[{\"content\":\"a\\nb\\\\c\"}]}\r\n");
    // For a member named twice, only agreement is checked: both readings must keep the same one of
    // the two values.
    row("member named twice in a record", R"({"picture":[{"id":"1","id":"2","title":"t"}]})");
    row("picture named twice", R"({"picture":[{"id":"1"}],"picture":[{"id":"2"},{"id":"3"}]})");
    row("picture then a text", R"({"picture":[{"id":"1"}],"picture":"none"})");
    // The two counttotal rows put the zero first and then last, so both readings are tested on
    // which of the duplicates decides NoPictures.
    row("counttotal named twice", R"({"counttotal":"0","counttotal":"4","picture":[{"id":"1"}]})");
    row("counttotal 0 last", R"({"counttotal":"4","counttotal":"0","picture":[{"id":"1"}]})");
    row("texts among the records", R"({"picture":["x",{"id":"1"},""]})");
    row("unknown members", R"({"extra":"x","picture":[{"id":"1","other":"y"}]})");
    row("empty object", "{}");
    row("empty keys and texts", R"({"":"","picture":[{"":"","id":""}]})");
    row("multi-byte text", "{\"picture\":[{\"title\":\"\xe4\xb8\xad\xe6\x96\x87 \xf0\x9f\x93\xb7\"}]}");
    row("noncharacters and a mark inside a text",
        "{\"picture\":[{\"title\":\"\xef\xbf\xbe\xef\xbb\xbf\xf4\x8f\xbf\xbf\"}]}");
    // The literal is split so the hex escape \x01 does not absorb the following "b".
    row("control character in a text", "{\"picture\":[{\"title\":\"a\x01"
                                       "b\"}]}");
    row("delete character in a text", "{\"picture\":[{\"title\":\"a\x7f\"}]}");
    row("number member", R"({"counttotal":0,"picture":[{"id":1.5e3}]})");
    row("literal member", R"({"picture":[{"id":"1","copyright":null,"type":true}]})");
    row("nested member", R"({"picture":[{"id":"1","content":["x"]}],"more":{"a":"b"}})");
    row("byte-order mark", "\xef\xbb\xbf{\"picture\":[{\"id\":\"1\"}]}");
    row("invalid utf-8", "{\"picture\":[{\"id\":\"\xc3\x28\"}]}");
    // The malformed bodies from here on check only that both readings give the same outcome, not
    // which outcome that is.
    row("trailing comma in a record", R"({"picture":[{"id":"1",}]})");
    row("trailing comma in the list", R"({"picture":[{"id":"1"},]})");
    row("missing colon", R"({"picture":[{"id" "1"}]})");
    row("unclosed text", R"({"picture":[{"id":"1}]})");
    row("unclosed record", R"({"picture":[{"id":"1"])");
    row("garbage after the object", R"({"picture":[{"id":"1"}]} x)");
    row("two objects", R"({"picture":[]}{"picture":[]})");
    // This is the form an escaped quote takes once cleaning has dropped its backslash; the body
    // holds no backslash itself.
    row("escaped quote, cut by cleaning", R"({"picture":[{"id":"a"b"}]})");
    row("top-level array", R"([{"id":"1"}])");
}

// read is the one-pass reading and readGeneral the general one. Records are compared with ==, and
// a failure names the index of the first record that differs.
void tst_AlbumAnswer::readingsAgree()
{
    QFETCH(QByteArray, body);
    const AlbumAnswer::Result fast = AlbumAnswer::read(body);
    const AlbumAnswer::Result general = AlbumAnswer::readGeneral(body);
    QCOMPARE(int(fast.outcome), int(general.outcome));
    QCOMPARE(fast.records.size(), general.records.size());
    for (qsizetype i = 0; i < fast.records.size(); ++i)
        QVERIFY2(fast.records.at(i) == general.records.at(i), qPrintable(QString::number(i)));
}

void tst_AlbumAnswer::recordsKeepTheirAddress()
{
    // A record read on demand stays where it is while later ones are read, and copies share it.
    QByteArray body = R"({"picture":[)";
    // Builds ids "0" to "199", putting a comma before every record except the first.
    for (int i = 0; i < 200; ++i)
        body += (i ? "," : "") + QByteArray(R"({"id":")") + QByteArray::number(i) + R"("})";
    body += "]}";
    const AlbumAnswer::Result result = AlbumAnswer::read(body);
    QCOMPARE(result.records.size(), 200);
    const DetailedItem& last = result.records.at(199);
    // The reference to record 199 is taken before copying. Equal addresses below show that the
    // copy shares its elements with the result rather than duplicating them.
    const AlbumRecords copy = result.records;
    for (qsizetype i = 0; i < copy.size(); ++i)
        QCOMPARE(copy.at(i).ids(), std::optional<QString>(QString::number(i)));
    QCOMPARE(&copy.at(199), &last);
    QCOMPARE(last.ids(), std::optional<QString>(QStringLiteral("199")));
}

// A body handed over is cleaned where it stands; one the caller keeps must come out of the reading
// as it went in, and both give the records the general reading gives.
void tst_AlbumAnswer::handedOverBodyReadsAsAKeptOne_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("records");
    // The server's own form: one member a line, indented, and texts holding removed characters.
    QJsonArray list;
    for (int i = 0; i < 300; ++i)
        list.append(QJsonObject{{"id", QString::number(i)}, {"title", QStringLiteral("t%1").arg(i)}});
    // toJson's default indented form puts each member on its own line, so the handed-over body
    // holds many line breaks for cleaning to remove.
    QByteArray indented = QJsonDocument(QJsonObject{{"counttotal", "300"}, {"picture", list}}).toJson();
    // The last title gets a raw tab and a backslash. Cleaning removes both, so it must read back
    // as "t299".
    indented.replace("\"t299\"", "\"t\t29\\9\"");
    QTest::newRow("indented, breaks everywhere") << indented << 300;
    QTest::newRow("nothing to remove") << QByteArray(R"({"picture":[{"id":"1","title":"t299"}]})") << 1;
    // The only characters to remove are the trailing "\r\n\r\n", after the closing brace.
    QTest::newRow("removed characters only at the end")
        << QByteArray("{\"picture\":[{\"id\":\"1\",\"title\":\"t299\"}]}\r\n\r\n") << 1;
    // The byte-order mark sends this body to the general reading. Its title holds a raw line
    // break, which cleaning turns into "t299".
    QTest::newRow("byte-order mark, the general reading")
        << QByteArray("\xef\xbb\xbf{\"picture\":[{\"title\":\"t2\n99\"}]}") << 1;
}

void tst_AlbumAnswer::handedOverBodyReadsAsAKeptOne()
{
    QFETCH(QByteArray, body);
    QFETCH(int, records);
    // Building the copy from the raw bytes gives it storage of its own. A copy sharing body's data
    // would change along with body and hide any change the reading made.
    const QByteArray original(body.constData(), body.size()); // a copy of its own, to compare with

    // Read from a const reference, so the body must come out unchanged, as the next line checks.
    const AlbumAnswer::Result kept = AlbumAnswer::read(body);
    QCOMPARE(body, original);
    QByteArray handed(original.constData(), original.size());
    // Moving hands the buffer over, which lets read clean it in place. handed is not used
    // afterwards.
    const AlbumAnswer::Result moved = AlbumAnswer::read(std::move(handed));
    const AlbumAnswer::Result general = AlbumAnswer::readGeneral(original);

    QCOMPARE(int(moved.outcome), int(AlbumAnswer::Outcome::Pictures));
    QCOMPARE(int(kept.outcome), int(AlbumAnswer::Outcome::Pictures));
    QCOMPARE(moved.records.size(), records);
    QCOMPARE(kept.records.size(), records);
    QCOMPARE(general.records.size(), records);
    for (qsizetype i = 0; i < records; ++i) {
        QVERIFY2(moved.records.at(i) == general.records.at(i), qPrintable(QString::number(i)));
        QVERIFY2(kept.records.at(i) == general.records.at(i), qPrintable(QString::number(i)));
    }
    // The last title lost its tab, its break or its backslash, whichever it held.
    QCOMPARE(moved.records.at(records - 1).title(), std::optional<QString>(QStringLiteral("t299")));
}

// Uses a core application with no GUI, since only parsing and URLs are tested.
QTEST_GUILESS_MAIN(tst_AlbumAnswer)
#include "tst_albumanswer.moc"
