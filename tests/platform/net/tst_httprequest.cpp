/*
 * Exercises HttpRequest against a local TestContentServer, with time-outs measured on a TestClock
 * that the test moves by hand. A test creates a request, sets a delegate and starts it through
 * RecordingDelegate::start, which counts callbacks made inside startAsynchronous. It then waits
 * with QTRY for finished or failed and checks the recorded order, error, status and body. init
 * builds a fresh clock and server for each test, and cleanup removes the server before the clock.
 * flushQueued after the end shows that no late callback comes, and StopAtFirstEventAfter lets a
 * test act between a request deciding its end and the queued report of it.
 */
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpRequestDelegate.h"

#include "TestClock.h"
#include "TestContentServer.h"

#include <QTest>

#include <functional>
#include <memory>

namespace {

// Records every callback in order, and whether one came from inside startAsynchronous().
class RecordingDelegate : public HttpRequestDelegate
{
public:
    // A snapshot taken at the moment of the callback, so later changes to the request, such as
    // takeResponseData, do not alter what was recorded.
    struct Call
    {
        QString event;
        HttpRequest* request; // only for comparing with handles: it may be gone by the time of reading
        int status;
        QByteArray data;
    };

    // All three only record and touch the request no further, so a test sees exactly what each
    // callback was given.
    void requestStarted(HttpRequest* request) override { record(QStringLiteral("started"), request); }
    void requestFinished(HttpRequest* request) override { record(QStringLiteral("finished"), request); }
    void requestFailed(HttpRequest* request) override { record(QStringLiteral("failed"), request); }

    // The flag is set only around startAsynchronous, so any callback made synchronously there is
    // counted. Tests expect callsInsideStart to stay 0, with every callback queued.
    void start(const std::shared_ptr<HttpRequest>& request)
    {
        m_insideStart = true;
        request->startAsynchronous();
        m_insideStart = false;
    }

    QStringList events() const
    {
        QStringList names;
        for (const Call& call : calls)
            names.append(call.event);
        return names;
    }
    // True once either terminal callback was recorded; it is the QTRY condition that ends each
    // wait.
    bool ended() const
    {
        return events().contains(QStringLiteral("finished")) || events().contains(QStringLiteral("failed"));
    }

    QList<Call> calls;
    int callsInsideStart = 0;

private:
    // Reads status and body on the request during the callback, so it relies on the request being
    // alive when the callback runs.
    void record(const QString& event, HttpRequest* request)
    {
        if (m_insideStart)
            ++callsInsideStart;
        calls.append({event, request, request->responseStatusCode(), request->responseData()});
    }

    bool m_insideStart = false;
};

// A delegate that is a QObject, as screens are.
class ObjectDelegate : public QObject, public RecordingDelegate
{
};

// The two complete sequences a started request may report: exactly one start, then exactly one
// end.
const QStringList startedFinished{QStringLiteral("started"), QStringLiteral("finished")};
const QStringList startedFailed{QStringLiteral("started"), QStringLiteral("failed")};

// Runs every callback already queued. Once a request has ended and let go of its connection nothing
// else can reach it, so this is enough to show that no further callback comes.
void flushQueued()
{
    // Delivers the events already posted, then handles whatever is still pending after that.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Runs `act` once, on the first event the application is about to handle while `when` holds.
class StopAtFirstEventAfter : public QObject
{
public:
    StopAtFirstEventAfter(std::function<bool()> when, std::function<void()> act)
        : m_when(std::move(when)), m_act(std::move(act))
    {
        // An application-wide filter sees every event sent to any object before that event is
        // handled.
        QCoreApplication::instance()->installEventFilter(this);
    }
    bool fired = false;

protected:
    // Checks when on every event until it first holds, runs act once, and always returns false so
    // the event itself is handled as usual.
    bool eventFilter(QObject*, QEvent*) override
    {
        if (!fired && m_when()) {
            fired = true;
            m_act();
        }
        return false;
    }

private:
    std::function<bool()> m_when;
    std::function<void()> m_act;
};

} // namespace

// Each slot tests one behaviour, and each _data slot feeds rows to the slot of the same name.
class tst_HttpRequest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void everyStatusIsAFinish_data();
    void everyStatusIsAFinish();
    void answerlessRequestsFail_data();
    void answerlessRequestsFail();
    void answerCutAfterTheStatusFails();
    void compressedAnswerIsWhole();
    void nonHttpAddressFailsQueued_data();
    void nonHttpAddressFailsQueued();
    void redirectIsFollowed();

    void stalledServerTimesOutOnTheClock();
    void progressRearmsTheIdleTimeOut_data();
    void progressRearmsTheIdleTimeOut();
    void timeOutCountsTheWholeRequest();
    void oversizedAnswerFailsUnbuffered_data();
    void oversizedAnswerFailsUnbuffered();
    void redirectChainIsBounded_data();
    void redirectChainIsBounded();

    void cancelReportsOrSilences_data();
    void cancelReportsOrSilences();
    void cancelAfterTheEndWasReportedDoesNothing();
    void restartAfterClearingHearsOnlyTheNewRun();

    void requestsHaveDistinctIds();
    void droppedHandleStillCompletes();
    void destroyedObjectDelegateIsSkipped();

private:
    // Sets the time-out before starting, and starts through the delegate so that callbacks made
    // inside startAsynchronous are counted.
    static std::shared_ptr<HttpRequest> start(const QUrl& url, RecordingDelegate& delegate,
                                              double timeOut = 10);

    // Time-outs are measured on this clock, which moves only when a test advances it.
    std::unique_ptr<TestClock> m_clock;
    std::unique_ptr<TestContentServer> m_server;
};

void tst_HttpRequest::init()
{
    // Recreated for each test, so no advanced time and no configured response leaks into the next
    // test.
    m_clock = std::make_unique<TestClock>();
    m_server = std::make_unique<TestContentServer>();
}

void tst_HttpRequest::cleanup()
{
    // Torn down in reverse order of creation: the server first, then the clock.
    m_server.reset();
    m_clock.reset();
}

std::shared_ptr<HttpRequest> tst_HttpRequest::start(const QUrl& url, RecordingDelegate& delegate,
                                                    double timeOut)
{
    auto request = HttpRequest::create(url);
    request->setTimeOutSeconds(timeOut);
    request->setDelegate(&delegate);
    delegate.start(request);
    return request;
}

// Statuses run from success to server errors, with and without a body. The UTF-8 row checks that
// responseString decodes the bytes as UTF-8.
void tst_HttpRequest::everyStatusIsAFinish_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("200") << 200 << QByteArray("{\"total\":\"3\"}");
    QTest::newRow("200 UTF-8") << 200 << QByteArray("加载中");
    QTest::newRow("200 empty") << 200 << QByteArray();
    QTest::newRow("404 with body") << 404 << QByteArray("<h1>missing</h1>");
    QTest::newRow("500 with body") << 500 << QByteArray("server broke");
    QTest::newRow("503 empty") << 503 << QByteArray();
}

void tst_HttpRequest::everyStatusIsAFinish()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    m_server->setBody(QStringLiteral("/a.html"), body, status);

    RecordingDelegate delegate;
    auto request = start(m_server->url(QStringLiteral("/a.html")), delegate);
    QTRY_VERIFY(delegate.ended());

    QCOMPARE(delegate.events(), startedFinished);
    // No callback came from inside startAsynchronous; even started was queued.
    QCOMPARE(delegate.callsInsideStart, 0);
    // Each callback is handed the very object that create returned.
    QCOMPARE(delegate.calls.at(0).request, request.get());
    QCOMPARE(delegate.calls.at(1).request, request.get());
    QCOMPARE(request->responseStatusCode(), status);
    QCOMPARE(request->responseData(), body);
    QCOMPARE(request->responseString(), QString::fromUtf8(body));
    QCOMPARE(request->error(), HttpRequest::Error::None);
    QVERIFY(!request->isRunning());
    // Handed over, the body leaves the request whole and the request keeps none of it.
    QCOMPARE(request->takeResponseData(), body);
    QVERIFY(request->responseData().isEmpty());

    // After the end, draining the queue brings no second callback.
    flushQueued();
    QCOMPARE(delegate.events(), startedFinished);
}

void tst_HttpRequest::answerlessRequestsFail_data()
{
    QTest::addColumn<bool>("refused");
    QTest::newRow("connection dropped without answer") << false;
    QTest::newRow("connection refused") << true;
}

void tst_HttpRequest::answerlessRequestsFail()
{
    QFETCH(bool, refused);
    QUrl url = m_server->url(QStringLiteral("/dropped.html"));
    if (refused) {
        // A port with nothing listening, so the connection is refused; 0 means no such port could
        // be found.
        const quint16 port = TestContentServer::closedPort();
        QVERIFY(port != 0);
        url.setPort(port);
    } else {
        TestContentServer::Response response;
        // The server takes the request and closes the connection without writing an answer.
        response.drop = true;
        m_server->setResponse(QStringLiteral("/dropped.html"), response);
    }

    RecordingDelegate delegate;
    auto request = start(url, delegate);
    QTRY_VERIFY(delegate.ended());

    QCOMPARE(delegate.events(), startedFailed);
    QCOMPARE(delegate.callsInsideStart, 0);
    // Both cases end as NoAnswer with status 0.
    QCOMPARE(request->error(), HttpRequest::Error::NoAnswer);
    QCOMPARE(request->responseStatusCode(), 0);
    QVERIFY(!request->errorString().isEmpty());
    // Only the dropped case reached the server. It may have been asked more than once, so the
    // check is for at least one.
    if (!refused)
        QVERIFY(m_server->requestCount(QStringLiteral("/dropped.html")) >= 1);
}

void tst_HttpRequest::answerCutAfterTheStatusFails()
{
    // The status line and the first bytes arrive, then the server goes away: the answer never came
    // whole, so it is a failure and not a finish with a truncated body.
    TestContentServer::Response response;
    response.body = "0123456789";
    // The server sends the first 4 body bytes and holds the rest.
    response.stallAfterBytes = 4;
    m_server->setResponse(QStringLiteral("/cut.html"), response);

    RecordingDelegate delegate;
    auto request = HttpRequest::create(m_server->url(QStringLiteral("/cut.html")));
    request->setDelegate(&delegate);
    delegate.start(request);
    // Waits until the partial body is visible on the request, then destroys the server, which ends
    // the connection mid-answer.
    QTRY_COMPARE(request->responseData(), QByteArray("0123"));
    m_server.reset();

    QTRY_VERIFY(delegate.ended());
    QCOMPARE(delegate.events(), startedFailed);
    QCOMPARE(request->error(), HttpRequest::Error::NoAnswer);
    // The status line had arrived, yet the failure reports status 0 like any end without an
    // answer.
    QCOMPARE(request->responseStatusCode(), 0);
}

void tst_HttpRequest::compressedAnswerIsWhole()
{
    // Its Content-Length counts the compressed bytes, fewer than the body handed over: not a cut answer.
    TestContentServer::Response response;
    response.body =
        QByteArray("\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03\xcb\x48\xcd\xc9\xc9\x57\xc8\xa0\x3b\x09"
                   "\x00\x2f\xfa\xf8\x48\x78\x00\x00\x00",
                   29);
    response.contentType = "application/octet-stream"; // a type the server would not compress again
    // Declares the body as gzip, so the client must inflate it before handing it over.
    response.headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip")));
    m_server->setResponse(QStringLiteral("/packed.html"), response);

    RecordingDelegate delegate;
    auto request = start(m_server->url(QStringLiteral("/packed.html")), delegate);
    QTRY_VERIFY(delegate.ended());

    QCOMPARE(delegate.events(), startedFinished);
    // The inflated bytes are handed over, not the 29 that were sent.
    QCOMPARE(request->responseData(), QByteArray("hello ").repeated(20));
}

void tst_HttpRequest::nonHttpAddressFailsQueued_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::newRow("ftp") << QUrl(QStringLiteral("ftp://127.0.0.1/a.html"));
    QTest::newRow("file") << QUrl(QStringLiteral("file:///etc/hostname"));
    QTest::newRow("javascript") << QUrl(QStringLiteral("javascript:alert(1)"));
    QTest::newRow("no scheme") << QUrl(QStringLiteral("/jiekou/main/p1.html"));
    QTest::newRow("empty") << QUrl();
}

void tst_HttpRequest::nonHttpAddressFailsQueued()
{
    QFETCH(QUrl, url);
    RecordingDelegate delegate;
    auto request = HttpRequest::create(url);
    request->setDelegate(&delegate);
    delegate.start(request);
    // Even this refusal is not reported inside startAsynchronous; it arrives later from the event
    // loop.
    QVERIFY(delegate.calls.isEmpty());

    QTRY_VERIFY(delegate.ended());
    // Only failed comes: a request that never started sends no started.
    QCOMPARE(delegate.events(), QStringList{QStringLiteral("failed")});
    QCOMPARE(request->error(), HttpRequest::Error::UnsupportedUrl);
    QCOMPARE(request->responseStatusCode(), 0);
    // The local server was never asked.
    QVERIFY(m_server->requestedPaths().isEmpty());
}

void tst_HttpRequest::redirectIsFollowed()
{
    TestContentServer::Response moved;
    moved.status = 302;
    // A relative Location, resolved against the address of the first request.
    moved.headers.append(qMakePair(QByteArray("Location"), QByteArray("/jiekou/new.html")));
    m_server->setResponse(QStringLiteral("/jiekou/old.html"), moved);
    m_server->setBody(QStringLiteral("/jiekou/new.html"), "moved here");

    RecordingDelegate delegate;
    auto request = start(m_server->url(QStringLiteral("/jiekou/old.html")), delegate);
    QTRY_VERIFY(delegate.ended());

    QCOMPARE(delegate.events(), startedFinished);
    QCOMPARE(request->responseStatusCode(), 200);
    QCOMPARE(request->responseData(), QByteArray("moved here"));
    // url() keeps the address asked for, not the one redirected to.
    QCOMPARE(request->url(), m_server->url(QStringLiteral("/jiekou/old.html")));
    // The target was fetched once, so the redirect was followed a single time.
    QCOMPARE(m_server->requestCount(QStringLiteral("/jiekou/new.html")), 1);
}

void tst_HttpRequest::stalledServerTimesOutOnTheClock()
{
    TestContentServer::Response response;
    response.stall = true;
    m_server->setResponse(QStringLiteral("/jiekou/ad/ad.html"), response);

    RecordingDelegate delegate;
    auto request = HttpRequest::create(m_server->url(QStringLiteral("/jiekou/ad/ad.html")));
    request->setTimeOutSeconds(5);
    request->setDelegate(&delegate);
    delegate.start(request);
    // Waits until the server holds the request, so the time-out is measured on a request that is
    // truly in flight.
    QTRY_COMPARE(m_server->stalledCount(), 1);
    QTRY_COMPARE(delegate.events(), QStringList{QStringLiteral("started")});

    // 4.9 s of the 5 s limit have passed. processEvents gives any due timer a chance, and the
    // request must still be running.
    m_clock->advance(4.9);
    QCoreApplication::processEvents();
    QVERIFY(request->isRunning());
    QCOMPARE(delegate.events(), QStringList{QStringLiteral("started")});

    m_clock->advance(0.2);
    // The advance itself ended the request before any event loop ran; only the report is queued.
    QVERIFY(!request->isRunning());
    QCOMPARE(request->error(), HttpRequest::Error::TimedOut);
    // The failure is queued like every other callback, not made from inside the clock.
    QTRY_COMPARE(delegate.events(), startedFailed);
    QCOMPARE(request->responseStatusCode(), 0);
    QCOMPARE(delegate.callsInsideStart, 0);

    // The server answering after the time-out changes nothing.
    m_server->releaseStalled();
    // The held answer is now sent, and draining the queue shows that it is ignored.
    flushQueued();
    QCOMPARE(delegate.events(), startedFailed);
    QCOMPARE(request->error(), HttpRequest::Error::TimedOut);
}

void tst_HttpRequest::progressRearmsTheIdleTimeOut_data()
{
    QTest::addColumn<bool>("restArrives");
    QTest::newRow("slow but living answer finishes") << true;
    QTest::newRow("silence after progress times out") << false;
}

void tst_HttpRequest::progressRearmsTheIdleTimeOut()
{
    QFETCH(bool, restArrives);
    // Held as a whole first, then the first five bytes go out and the rest is held again: each step
    // happens at a clock time the test chooses.
    TestContentServer::Response response;
    response.body = "abcdefghij";
    // Held as a whole at first, with stallAfterBytes 5 applying to the next release.
    response.stall = true;
    response.stallAfterBytes = 5;
    m_server->setResponse(QStringLiteral("/slow.html"), response);

    RecordingDelegate delegate;
    auto request = HttpRequest::create(m_server->url(QStringLiteral("/slow.html")));
    // The whole-request limit is set to 0 here, so the idle limit of 5 s is the deadline in play.
    request->setTimeOutSeconds(0);
    request->setIdleTimeOutSeconds(5);
    request->setDelegate(&delegate);
    delegate.start(request);
    QTRY_COMPARE(m_server->stalledCount(), 1);

    m_clock->advance(3); // t = 3, first deadline at t = 5
    // Five bytes arrive at t = 3, which moves the idle deadline from t = 5 to t = 8.
    m_server->releaseStalled();
    QTRY_COMPARE(request->responseData(), QByteArray("abcde"));
    // Waits until the server holds the remaining five bytes again.
    QTRY_COMPARE(m_server->stalledCount(), 1);

    m_clock->advance(3); // t = 6: past the first deadline, before the one re-armed at t = 3
    QCoreApplication::processEvents();
    QVERIFY(request->isRunning());
    QCOMPARE(delegate.events(), QStringList{QStringLiteral("started")});

    if (restArrives) {
        // The last five bytes at t = 6 complete the body, and the request finishes with status
        // 200.
        m_server->releaseStalled();
        QTRY_VERIFY(delegate.ended());
        QCOMPARE(delegate.events(), startedFinished);
        QCOMPARE(request->responseStatusCode(), 200);
        QCOMPARE(request->responseData(), QByteArray("abcdefghij"));
    } else {
        m_clock->advance(2.1); // t = 8.1, past the re-armed deadline
        QTRY_VERIFY(delegate.ended());
        QCOMPARE(delegate.events(), startedFailed);
        QCOMPARE(request->error(), HttpRequest::Error::TimedOut);
    }
}

void tst_HttpRequest::timeOutCountsTheWholeRequest()
{
    // A trickling answer: half the body at t = 3, the rest held. Bytes arriving do not move the
    // deadline set at the start, or a server could hold the request for ever, a byte at a time.
    TestContentServer::Response response;
    response.body = "abcdefghij";
    response.stall = true;
    response.stallAfterBytes = 5;
    m_server->setResponse(QStringLiteral("/slow.html"), response);

    RecordingDelegate delegate;
    // A 5 s whole-request limit. Its deadline stays at t = 5 even though five bytes arrive at t =
    // 3.
    auto request = start(m_server->url(QStringLiteral("/slow.html")), delegate, 5);
    QTRY_COMPARE(m_server->stalledCount(), 1);
    m_clock->advance(3);
    m_server->releaseStalled();
    QTRY_COMPARE(request->responseData(), QByteArray("abcde"));
    QTRY_COMPARE(m_server->stalledCount(), 1);

    m_clock->advance(1.9); // t = 4.9
    QCoreApplication::processEvents();
    QVERIFY(request->isRunning());
    m_clock->advance(0.2); // t = 5.1
    // At t = 5.1 the advance ends the request at once, although bytes came only 2.1 s earlier.
    QVERIFY(!request->isRunning());
    QCOMPARE(request->error(), HttpRequest::Error::TimedOut);
    QTRY_COMPARE(delegate.events(), startedFailed);
}

// In the declared row the server holds before any body byte, so only the Content-Length of 4000
// can trip the limit.
void tst_HttpRequest::oversizedAnswerFailsUnbuffered_data()
{
    QTest::addColumn<bool>("chunked"); // no Content-Length: only the received length tells
    QTest::addColumn<int>("bodySize");
    QTest::addColumn<int>("sentBeforeHolding"); // -1: the whole body at once
    QTest::addColumn<bool>("finishes");

    // The limit is 1000 bytes.
    QTest::newRow("declared length past the limit") << false << 4000 << 0 << false;
    // Chunked, with 2000 of the 4000 bytes sent before holding: only the running count of received
    // bytes can pass 1000.
    QTest::newRow("received length crosses the limit") << true << 4000 << 2000 << false;
    // Exactly 1000 bytes finishes, whether declared or received: a body at the limit itself is
    // allowed.
    QTest::newRow("declared length at the limit") << false << 1000 << -1 << true;
    QTest::newRow("received length at the limit") << true << 1000 << -1 << true;
}

void tst_HttpRequest::oversizedAnswerFailsUnbuffered()
{
    QFETCH(bool, chunked);
    QFETCH(int, bodySize);
    QFETCH(int, sentBeforeHolding);
    QFETCH(bool, finishes);

    TestContentServer::Response response;
    response.body = QByteArray(bodySize, 'x');
    // Not a text type: the server would compress it, and hold the compressed bytes back.
    response.contentType = "application/octet-stream";
    response.chunked = chunked;
    response.stallAfterBytes = sentBeforeHolding;
    m_server->setResponse(QStringLiteral("/big.html"), response);

    RecordingDelegate delegate;
    auto request = HttpRequest::create(m_server->url(QStringLiteral("/big.html")));
    request->setMaxBodyBytes(1000);
    request->setDelegate(&delegate);
    delegate.start(request);
    QTRY_VERIFY(delegate.ended());

    if (finishes) {
        QCOMPARE(delegate.events(), startedFinished);
        QCOMPARE(request->responseData(), response.body);
        return;
    }
    QCOMPARE(delegate.events(), startedFailed);
    // An oversized answer ends as NoAnswer, with status 0 and no partial body kept.
    QCOMPARE(request->error(), HttpRequest::Error::NoAnswer);
    QCOMPARE(request->responseStatusCode(), 0);
    QVERIFY(request->responseData().isEmpty());
    // It failed while the server was still holding the rest: the body was never taken whole.
    QCOMPARE(m_server->stalledCount(), 1);
}

void tst_HttpRequest::redirectChainIsBounded_data()
{
    QTest::addColumn<int>("hops"); // 0: the address redirects to itself
    QTest::addColumn<bool>("finishes");

    // kMaxRedirects hops means kMaxRedirects redirects before the page. One more hop is refused,
    // and a self-redirect loops until the same bound stops it.
    QTest::newRow("chain at the limit") << HttpRequest::kMaxRedirects << true;
    QTest::newRow("chain past the limit") << HttpRequest::kMaxRedirects + 1 << false;
    QTest::newRow("loop") << 0 << false;
}

void tst_HttpRequest::redirectChainIsBounded()
{
    QFETCH(int, hops);
    QFETCH(bool, finishes);

    const auto redirect = [](const QString& to) {
        TestContentServer::Response moved;
        moved.status = 302;
        moved.headers.append(qMakePair(QByteArray("Location"), to.toUtf8()));
        return moved;
    };
    QString first;
    if (hops == 0) {
        first = QStringLiteral("/loop.html");
        // The address redirects to itself, so only the redirect count can end it.
        m_server->setResponse(first, redirect(first));
    } else {
        first = QStringLiteral("/r0.html");
        // Builds /r0 -> /r1 -> ... -> /r<hops>, each a 302 to the next, with the last serving
        // arrived. For hops = 2, /r0 and /r1 redirect, /r2 answers, and three requests are made.
        for (int i = 0; i < hops; ++i)
            m_server->setResponse(QStringLiteral("/r%1.html").arg(i),
                                  redirect(QStringLiteral("/r%1.html").arg(i + 1)));
        m_server->setBody(QStringLiteral("/r%1.html").arg(hops), "arrived");
    }

    RecordingDelegate delegate;
    auto request = start(m_server->url(first), delegate);
    QTRY_VERIFY(delegate.ended());
    if (finishes) {
        QCOMPARE(delegate.events(), startedFinished);
        QCOMPARE(request->responseData(), QByteArray("arrived"));
        return;
    }
    QCOMPARE(delegate.events(), startedFailed);
    QCOMPARE(request->error(), HttpRequest::Error::NoAnswer);
    // The first request and the redirects allowed, then nothing more: no retry after the failure.
    const int asked = m_server->requestedPaths().size();
    // kMaxRedirects + 1 requests: the first and each allowed redirect. The next redirect was not
    // followed, in the chain and in the loop alike.
    QCOMPARE(asked, HttpRequest::kMaxRedirects + 1);
    RecordingDelegate barrier;
    m_server->setBody(QStringLiteral("/barrier.html"), "b");
    // A later request to another path. Once it has ended the count has grown by exactly one, so
    // the failed request asked for nothing more in the meantime.
    start(m_server->url(QStringLiteral("/barrier.html")), barrier);
    QTRY_VERIFY(barrier.ended());
    QCOMPARE(m_server->requestedPaths().size(), asked + 1);
}

void tst_HttpRequest::cancelReportsOrSilences_data()
{
    QTest::addColumn<bool>("clearDelegate");
    QTest::addColumn<bool>("afterAnswer");
    QTest::addColumn<QStringList>("expected");

    // Clearing right after start silences even the queued started. Clearing after the answer keeps
    // the started already reported and silences the end.
    QTest::newRow("clear right after start") << true << false << QStringList();
    QTest::newRow("clear after the answer, before its callback")
        << true << true << QStringList{QStringLiteral("started")};
    // cancel always reports instead: started, then failed, whether the answer was in or not.
    QTest::newRow("cancel right after start") << false << false << startedFailed;
    QTest::newRow("cancel after the answer, before its callback") << false << true << startedFailed;
}

void tst_HttpRequest::cancelReportsOrSilences()
{
    QFETCH(bool, clearDelegate);
    QFETCH(bool, afterAnswer);
    QFETCH(QStringList, expected);
    m_server->setBody(QStringLiteral("/a.html"), "answer");

    RecordingDelegate delegate;
    auto request = HttpRequest::create(m_server->url(QStringLiteral("/a.html")));
    request->setDelegate(&delegate);
    // The one step that differs between rows, used both right after start and from inside the
    // filter.
    const auto stop = [&] {
        if (clearDelegate)
            request->clearDelegatesAndCancel();
        else
            request->cancel();
    };

    // "After the answer, before its callback": the request decides its end inside the handling of one
    // event and reports it in a later queued call. An application-wide filter sees every event before
    // it is handled, so the first event after the end was decided is the moment in between, whatever
    // the network manager's own order.
    bool stoppedWithAnswerIn = false;
    // Fires only in the after-answer rows, on the first event once isDone holds.
    StopAtFirstEventAfter stopper([&] { return afterAnswer && request->isDone(); },
                                  [&] {
                                      // True only if just started had been reported: the stop fell
                                      // after the end was decided and before it was told.
                                      stoppedWithAnswerIn =
                                          delegate.events() == QStringList{QStringLiteral("started")};
                                      stop();
                                  });
    delegate.start(request);
    if (afterAnswer)
        QTRY_VERIFY(stopper.fired);
    else
        stop();
    // Delivers whatever the stop left queued, so expected is the complete list.
    flushQueued();

    if (afterAnswer)
        QVERIFY(stoppedWithAnswerIn);
    QCOMPARE(delegate.events(), expected);
    // Cancelled and status 0 even when the answer was already in: a stop before the report
    // discards it.
    QCOMPARE(request->error(), HttpRequest::Error::Cancelled);
    QCOMPARE(request->responseStatusCode(), 0);
    QVERIFY(!request->isRunning());
    QCOMPARE(delegate.callsInsideStart, 0);
}

void tst_HttpRequest::cancelAfterTheEndWasReportedDoesNothing()
{
    m_server->setBody(QStringLiteral("/a.html"), "answer");
    RecordingDelegate delegate;
    auto request = start(m_server->url(QStringLiteral("/a.html")), delegate);
    QTRY_VERIFY(delegate.ended());

    // Both stops come after finished was reported and change nothing: the error stays None and the
    // answer stays whole.
    request->cancel();
    request->clearDelegatesAndCancel();
    flushQueued();
    QCOMPARE(delegate.events(), startedFinished);
    QCOMPARE(request->error(), HttpRequest::Error::None);
    QCOMPARE(request->responseStatusCode(), 200);
    QCOMPARE(request->responseData(), QByteArray("answer"));
}

void tst_HttpRequest::restartAfterClearingHearsOnlyTheNewRun()
{
    // A retry sends the same request again: what the first run had queued must not reach anyone.
    m_server->setBody(QStringLiteral("/jiekou/album/a7.html"), "album");
    RecordingDelegate first;
    RecordingDelegate second;
    auto request = start(m_server->url(QStringLiteral("/jiekou/album/a7.html")), first);
    // Clearing drops what the first run had queued, its started included, before the same request
    // starts again.
    request->clearDelegatesAndCancel();
    request->setDelegate(&second);
    second.start(request);
    QTRY_VERIFY(second.ended());
    flushQueued();

    // first heard nothing, not even the started its own run had queued.
    QCOMPARE(first.events(), QStringList());
    QCOMPARE(second.events(), startedFinished);
    QCOMPARE(request->responseData(), QByteArray("album"));
}

void tst_HttpRequest::requestsHaveDistinctIds()
{
    m_server->setBody(QStringLiteral("/a.html"), "a");
    m_server->setBody(QStringLiteral("/b.html"), "b");
    RecordingDelegate delegate;
    auto first = HttpRequest::create(m_server->url(QStringLiteral("/a.html")));
    auto second = HttpRequest::create(m_server->url(QStringLiteral("/b.html")));
    // The ids already differ at creation, before either request starts.
    QVERIFY(first->id() != second->id());

    // One delegate with two requests in flight tells the answers apart by the handle it is given.
    first->setDelegate(&delegate);
    second->setDelegate(&delegate);
    delegate.start(first);
    delegate.start(second);
    // Both requests are in flight on one delegate, and each finished carries its own body, matched
    // by handle.
    QTRY_COMPARE(delegate.events().count(QStringLiteral("finished")), 2);
    for (const auto& call : std::as_const(delegate.calls)) {
        if (call.event != QStringLiteral("finished"))
            continue;
        if (call.request == first.get())
            QCOMPARE(call.data, QByteArray("a"));
        else if (call.request == second.get())
            QCOMPARE(call.data, QByteArray("b"));
        else
            QFAIL("callback for a request nobody started");
    }
    const quint64 previousId = second->id();
    second.reset();
    // A request made after the previous one was released still gets a larger id, so that freed id
    // is not handed out again.
    QVERIFY(HttpRequest::create(m_server->url(QStringLiteral("/b.html")))->id() > previousId);
}

void tst_HttpRequest::droppedHandleStillCompletes()
{
    m_server->setBody(QStringLiteral("/jiekou/endpage/ad1.html"), "{\"total\":\"0\"}");
    RecordingDelegate delegate;
    std::weak_ptr<HttpRequest> watch;
    {
        auto request = HttpRequest::create(m_server->url(QStringLiteral("/jiekou/endpage/ad1.html")));
        request->setDelegate(&delegate);
        delegate.start(request);
        // The test's only handle goes out of scope here.
        watch = request;
    }
    // Still alive while running: something besides the test holds it until the end.
    QVERIFY(!watch.expired());

    QTRY_VERIFY(delegate.ended());
    QCOMPARE(delegate.events(), startedFinished);
    QCOMPARE(delegate.calls.at(1).data, QByteArray("{\"total\":\"0\"}"));
    // Once it has told its delegate, nothing holds it any more.
    QTRY_VERIFY(watch.expired());
}

void tst_HttpRequest::destroyedObjectDelegateIsSkipped()
{
    TestContentServer::Response response;
    response.stall = true;
    m_server->setResponse(QStringLiteral("/a.html"), response);

    auto delegate = std::make_unique<ObjectDelegate>();
    auto request = HttpRequest::create(m_server->url(QStringLiteral("/a.html")));
    request->setDelegate(delegate.get());
    delegate->start(request);
    // The delegate is stored as the base HttpRequestDelegate pointer.
    QCOMPARE(request->delegate(), static_cast<HttpRequestDelegate*>(delegate.get()));
    delegate.reset();
    // Destroying the QObject delegate clears it on the request at once, with no event loop run.
    QCOMPARE(request->delegate(), nullptr);

    // Reaching the end with the delegate gone must neither crash nor call it.
    QTRY_COMPARE(m_server->stalledCount(), 1);
    // The held answer now lets the request reach its end with nobody to tell.
    m_server->releaseStalled();
    QTRY_VERIFY(request->isDone());
    QCOMPARE(request->responseStatusCode(), 200);
    // Any queued callback runs here. The test passes by not crashing, with no delegate left to
    // record a call.
    flushQueued();
}

QTEST_MAIN(tst_HttpRequest)
#include "tst_httprequest.moc"
