// The test content server itself: what the other suites rely on when they hold, drop or count answers.
#include "TestContentServer.h"

#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

namespace {

// A raw client: what the server sends, byte for byte, with no HTTP stack in between.
class RawClient
{
public:
    // socket is declared before closed, so it exists when the spy attaches to its disconnected
    // signal; the spy records a close from that moment on, even one that happens before a test
    // calls wait.
    explicit RawClient(quint16 port) : closed(&socket, &QTcpSocket::disconnected)
    {
        // connectToHost only starts the connection; get is the step that waits up to five seconds
        // for it to be made.
        socket.connectToHost(QHostAddress::LocalHost, port);
    }
    // Sends one bare request and returns false if the connection or the write does not finish
    // within five seconds each; it reads nothing, so the tests read the answer from socket
    // themselves.
    bool get(const QByteArray& path)
    {
        if (!socket.waitForConnected(5000))
            return false;
        // The empty line ends the headers, and there is no body; no Connection header is sent, so
        // any close comes from the server.
        socket.write("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        return socket.waitForBytesWritten(5000);
    }
    QTcpSocket socket;
    QSignalSpy closed;
};

} // namespace

class tst_TestContentServer : public QObject
{
    Q_OBJECT

private slots:
    void countsRequestsByPath();
    void dropSendsNoByte();
    void stallHoldsTheAnswerUntilReleased();
    void stallAfterBytesHoldsTheRest();
    void closedPortRefuses();
};

// Three connections in turn: the same path with and without a query, then a path that has no body
// set.
void tst_TestContentServer::countsRequestsByPath()
{
    TestContentServer server;
    server.setBody(QStringLiteral("/jiekou/main/p1.html"), "page one");
    for (const QByteArray& path : {QByteArray("/jiekou/main/p1.html"), QByteArray("/jiekou/main/p1.html?t=1"),
                                   QByteArray("/nothing/here.html")}) {
        RawClient client(server.port());
        QVERIFY(client.get(path));
        // The answer is read only after the server closes, so readAll returns all of it at once.
        QVERIFY(client.closed.wait(5000)); // one request per connection
        const QByteArray answer = client.socket.readAll();
        if (path.startsWith("/nothing"))
            QVERIFY(answer.startsWith("HTTP/1.1 404"));
        else
            QVERIFY(answer.startsWith("HTTP/1.1 200") && answer.endsWith("page one"));
    }
    // Two requests counted under one key: "?t=1" is cut off before counting.
    QCOMPARE(server.requestCount(QStringLiteral("/jiekou/main/p1.html")), 2); // the query is not the path
    QCOMPARE(server.requestCount(QStringLiteral("/nothing/here.html")), 1);
    // The log keeps arrival order and duplicates, and it also lists the path that got a 404.
    QCOMPARE(server.requestedPaths(),
             QStringList({QStringLiteral("/jiekou/main/p1.html"), QStringLiteral("/jiekou/main/p1.html"),
                          QStringLiteral("/nothing/here.html")}));
}

// A dropped answer closes the connection without writing anything, even though a body is set.
void tst_TestContentServer::dropSendsNoByte()
{
    TestContentServer server;
    TestContentServer::Response response;
    response.drop = true;
    response.body = "never sent";
    server.setResponse(QStringLiteral("/gone.html"), response);

    RawClient client(server.port());
    QVERIFY(client.get("/gone.html"));
    QVERIFY(client.closed.wait(5000));
    QCOMPARE(client.socket.readAll(), QByteArray());
    // The request is still counted although nothing was answered.
    QCOMPARE(server.requestCount(QStringLiteral("/gone.html")), 1);
}

void tst_TestContentServer::stallHoldsTheAnswerUntilReleased()
{
    TestContentServer server;
    TestContentServer::Response response;
    response.body = "held";
    response.stall = true;
    server.setResponse(QStringLiteral("/held.html"), response);

    RawClient client(server.port());
    QVERIFY(client.get("/held.html"));
    // Held: the request is in the log and waits, and not a byte has left.
    QTRY_COMPARE(server.stalledCount(), 1);
    QCOMPARE(server.requestCount(QStringLiteral("/held.html")), 1);
    // The event loop has run during the poll above, so any byte the server had sent would show
    // here.
    QCOMPARE(client.socket.bytesAvailable(), 0);
    QVERIFY(client.closed.isEmpty());

    // Releasing sends the held answer in full and then closes the connection.
    server.releaseStalled();
    QVERIFY(client.closed.wait(5000));
    QVERIFY(client.socket.readAll().endsWith("held"));
    QCOMPARE(server.stalledCount(), 0);

    // A request that comes after the release is held again.
    RawClient later(server.port());
    // The stall flag belongs to the stored response, so the release above freed only the answers
    // held at that moment.
    QVERIFY(later.get("/held.html"));
    QTRY_COMPARE(server.stalledCount(), 1);
    QCOMPARE(later.socket.bytesAvailable(), 0);
    server.releaseStalled();
    QVERIFY(later.closed.wait(5000));
    QVERIFY(later.socket.readAll().endsWith("held"));
}

// A cut answer: the headers and the first four body bytes go out, and the remaining six wait for a
// release.
void tst_TestContentServer::stallAfterBytesHoldsTheRest()
{
    TestContentServer server;
    TestContentServer::Response response;
    response.body = "0123456789";
    response.stallAfterBytes = 4;
    server.setResponse(QStringLiteral("/cut.html"), response);

    RawClient client(server.port());
    QVERIFY(client.get("/cut.html"));
    QByteArray received;
    // The headers (with the whole length) and the first four bytes, then nothing until released.
    QTRY_VERIFY((received += client.socket.readAll()).endsWith("\r\n\r\n0123"));
    // The announced length counts all ten bytes, not the four already sent.
    QVERIFY(received.contains("Content-Length: 10"));
    // A partly sent answer counts as stalled just as a fully held one does.
    QTRY_COMPARE(server.stalledCount(), 1);
    server.releaseStalled();
    QVERIFY(client.closed.wait(5000));
    received += client.socket.readAll();
    QVERIFY(received.endsWith("\r\n\r\n0123456789"));
}

void tst_TestContentServer::closedPortRefuses()
{
    // Gets a port with nothing listening on it; zero would mean no port was found.
    const quint16 port = TestContentServer::closedPort();
    QVERIFY(port != 0);
    QTcpSocket socket;
    QSignalSpy failed(&socket, &QTcpSocket::errorOccurred);
    socket.connectToHost(QHostAddress::LocalHost, port);
    // Waiting for errorOccurred and then checking the code tells a refusal apart from a timeout.
    QVERIFY(failed.wait(5000));
    QCOMPARE(socket.error(), QAbstractSocket::ConnectionRefusedError);
}

QTEST_MAIN(tst_TestContentServer)
#include "tst_testcontentserver.moc"
