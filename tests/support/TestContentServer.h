#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

// A real HTTP server on loopback for tests: answers each path with a configured status, body and
// content type, and can delay, stall or drop the connection without an answer. It serves from its own
// thread, so tests wait for answers with QTRY_* or QSignalSpy::wait while the event loop runs.
//
// The rule for every suite: never wait for a passing state (QTRY on "is loading", "start heard but not
// yet finish"): on loopback a whole load fits between two polls, on a fast machine or a slow one. Wait
// on a recorded event (a delegate's log, the server's request log), or on a state this server holds: a
// stalled answer, released by the test when it is ready. A check that something did NOT happen needs
// a barrier that covers it: for a navigation, a later navigation's finish; for a request, the
// server's request log after a later request. One script round-trip or processEvents() is not one.
class TestContentServer
{
public:
    struct Response
    {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "text/html; charset=utf-8";
        int delayMs = 0;    // real delay before answering (use sparingly)
        bool drop = false;  // close the connection without any answer
        bool stall = false; // never answer until released or the server is destroyed
        // When >= 0: send the status, the headers (with the full Content-Length) and this many bytes of
        // the body at once, then hold the rest until releaseStalled() (a slow but living answer).
        int stallAfterBytes = -1;
        // When >= 0: send the status, the headers (with the full Content-Length) and this many bytes of
        // the body, then close the connection (an answer cut short).
        int cutAfterBytes = -1;
        // Send the body in chunks with no Content-Length (the length is not known before the end).
        // Works with stallAfterBytes too: the first part goes out, the rest is held.
        bool chunked = false;
        // Extra response headers, for example {"Location", "/other.html"} with a 302 status.
        QList<QPair<QByteArray, QByteArray>> headers;
    };

    TestContentServer();
    ~TestContentServer();
    TestContentServer(const TestContentServer&) = delete;
    TestContentServer& operator=(const TestContentServer&) = delete;

    QUrl baseUrl() const;
    QUrl url(const QString& path) const;
    quint16 port() const;
    // A loopback port nothing listens on: taken from the system, then given back.
    static quint16 closedPort();

    void setResponse(const QString& path, const Response& response);
    void setBody(const QString& path, const QByteArray& body, int status = 200,
                 const QByteArray& contentType = "text/html; charset=utf-8");

    // Lets every request that is stalled now (whole answer or rest of the body) go on. Requests that
    // arrive later stall again.
    void releaseStalled();
    // Number of requests that are waiting in a stall right now.
    int stalledCount() const;

    // A request that carried a body (POST), as received.
    struct Upload
    {
        QString path;
        QByteArray contentType;
        QByteArray body;                 // empty for a multipart form: its parts are below
        QMap<QString, QByteArray> parts; // a multipart form's fields and files by name
    };
    // POST requests are answered like GET ones (the response set for their path) and kept here.
    QList<Upload> uploads() const;

    int requestCount(const QString& path) const;
    QStringList requestedPaths() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
