// The album-list pages: their addresses and what is kept of an answer.
#include "home/AlbumListAnswer.h"

#include <QtTest>

// Table-driven tests of AlbumListAnswer: listAddress builds a page address from a base, a page
// number and the jianti flag, and read turns a status and a body into a Page or into nothing.
class TestAlbumListAnswer : public QObject
{
    Q_OBJECT

private slots:
    void listAddress_data();
    void listAddress();
    void read_data();
    void read();
};

// The jianti flag selects the "mains" folder when true and "main" when false; the page number goes
// after "p" unchanged, so page 12 gives p12.html.
void TestAlbumListAnswer::listAddress_data()
{
    QTest::addColumn<qint64>("page");
    QTest::addColumn<bool>("jianti");
    QTest::addColumn<QString>("address");

    QTest::newRow("page 1, simplified") << qint64(1) << true << "http://h:1/jiekou/mains/p1.html";
    QTest::newRow("page 1, traditional") << qint64(1) << false << "http://h:1/jiekou/main/p1.html";
    QTest::newRow("page 12") << qint64(12) << true << "http://h:1/jiekou/mains/p12.html";
}

void TestAlbumListAnswer::listAddress()
{
    QFETCH(qint64, page);
    QFETCH(bool, jianti);
    QFETCH(QString, address);
    // The base passed here has no trailing slash, and each expected address joins it to the path
    // with a single slash.
    QCOMPARE(AlbumListAnswer::listAddress(QStringLiteral("http://h:1"), page, jianti), address);
}

// Each row pairs a status and a body with whether a page comes back and, when one does, its total,
// its page and its album ids in order.
void TestAlbumListAnswer::read_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("page");
    QTest::addColumn<QStringList>("ids");

    QTest::newRow("a page") << 200 << QByteArray(R"({"total":40,"page":2,"album":[{"id":"a"},{"id":"b"}]})")
                            << true << qint64(40) << qint64(2) << QStringList{"a", "b"};
    // Numeric members may arrive as texts: "40" reads as 40 and "2.5" reads as its leading
    // integer, 2.
    QTest::newRow("numbers as texts") << 200 << QByteArray(R"({"total":"40","page":"2.5","album":[]})")
                                      << true << qint64(40) << qint64(2) << QStringList();
    // A missing total or page reads as 0 while the page stays readable.
    QTest::newRow("no total nor page") << 200 << QByteArray(R"({"album":[{"id":"a"}]})") << true << qint64(0)
                                       << qint64(0) << QStringList{"a"};
    // Only the object elements of the album array are kept, in their order; numbers, null, texts
    // and arrays are dropped without making the page unreadable.
    QTest::newRow("elements of other kinds are left out")
        << 200 << QByteArray(R"({"total":3,"page":1,"album":[1,null,"c",[],{"id":"d"}]})") << true
        << qint64(3) << qint64(1) << QStringList{"d"};
    // No "album" member: a page without albums.
    QTest::newRow("album missing") << 200 << QByteArray(R"({"total":40,"page":1})") << true << qint64(40)
                                   << qint64(1) << QStringList();
    // An object whose members are all of other names still reads as a page with no albums, not as
    // a failure.
    QTest::newRow("an object of other members")
        << 200 << QByteArray(R"({"error":"not found"})") << true << qint64(0) << qint64(0) << QStringList();
    // An album member that is present but not an array makes the whole answer unreadable, unlike a
    // missing album member.
    QTest::newRow("album null") << 200 << QByteArray(R"({"album":null})") << false << qint64(0) << qint64(0)
                                << QStringList();
    QTest::newRow("album an object") << 200 << QByteArray(R"({"album":{"id":"a"}})") << false << qint64(0)
                                     << qint64(0) << QStringList();
    // The top level must be a JSON object: an array holding a page, or a body that is not JSON at
    // all, gives no page.
    QTest::newRow("an array") << 200 << QByteArray(R"([{"album":[]}])") << false << qint64(0) << qint64(0)
                              << QStringList();
    QTest::newRow("not JSON") << 200 << QByteArray("<html></html>") << false << qint64(0) << qint64(0)
                              << QStringList();
    // Another status: not a page, whatever the body.
    QTest::newRow("an error object, 404")
        << 404 << QByteArray(R"({"error":"not found"})") << false << qint64(0) << qint64(0) << QStringList();
    QTest::newRow("a page, 500") << 500 << QByteArray(R"({"total":40,"page":2,"album":[{"id":"a"}]})")
                                 << false << qint64(0) << qint64(0) << QStringList();
    QTest::newRow("a page, 204") << 204 << QByteArray(R"({"album":[]})") << false << qint64(0) << qint64(0)
                                 << QStringList();
}

void TestAlbumListAnswer::read()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, readable);
    QFETCH(qint64, total);
    QFETCH(qint64, page);
    QFETCH(QStringList, ids);
    const std::optional<AlbumListAnswer::Page> answer = AlbumListAnswer::read(status, body);
    QCOMPARE(answer.has_value(), readable);
    // When no page was expected there is nothing more to compare; has_value has already matched
    // readable.
    if (!answer)
        return;
    QCOMPARE(answer->total, total);
    QCOMPARE(answer->page, page);
    QStringList got;
    // Each kept album's id is read as text, so an album object without an id would show here as an
    // empty entry.
    for (const QJsonObject& album : answer->albums)
        got << album.value(QStringLiteral("id")).toString();
    QCOMPARE(got, ids);
}

QTEST_GUILESS_MAIN(TestAlbumListAnswer)
#include "tst_albumlistanswer.moc"
