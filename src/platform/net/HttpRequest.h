#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>
#include <utility>

class HttpRequestDelegate;
class QNetworkAccessManager;
class QNetworkReply;

// One asynchronous HTTP GET on the process's shared network manager, reporting to a delegate on the UI
// thread. Handed around as std::shared_ptr so owners tell requests apart by identity; a running request
// keeps itself alive until it has reported its end, so dropping the last handle does not cut it short
// (use clearDelegatesAndCancel() for that).
//
// Every answer with an HTTP status is a finish, whatever the status. A failure is an answer that never
// came whole: connection refused or lost, not whole within the time-out, silent for the idle time-out,
// larger than the body limit, more redirects than kMaxRedirects, cancelled, or an address that is not
// http/https. All callbacks are queued on the UI thread; none is ever made from inside a call to this
// class. UI thread only.
class HttpRequest : public std::enable_shared_from_this<HttpRequest>
{
public:
    enum class Error {
        None,
        TimedOut,       // not whole within timeOutSeconds(), or silent for idleTimeOutSeconds()
        NoAnswer,       // refused, reset, closed, too large, redirected too often, or otherwise cut short
        Cancelled,      // cancel() or clearDelegatesAndCancel()
        UnsupportedUrl, // not an http or https address
    };

    // A redirect chain longer than this fails the request (a server that redirects in a loop).
    static constexpr int kMaxRedirects = 5;
    // The body limit of a request that sets none.
    static constexpr qint64 kDefaultMaxBodyBytes = 8LL * 1024 * 1024;

    static std::shared_ptr<HttpRequest> create(const QUrl& url);
    // The process's one network manager (UI thread, child of the application, redirects followed only
    // when no less safe), for other clients that should share its connections.
    static QNetworkAccessManager* networkManager();
    ~HttpRequest();
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    // Unique for the life of the process, never reused.
    quint64 id() const { return m_id; }
    QUrl url() const { return m_url; }

    // The longest time from the start to the whole answer before the request fails with TimedOut,
    // however steadily bytes arrive; measured on the shared Clock. 0 or less means no bound. Default 10 s.
    void setTimeOutSeconds(double seconds) { m_timeOutSeconds = seconds; }
    double timeOutSeconds() const { return m_timeOutSeconds; }
    // The longest time without any activity (connection, headers or body bytes) before the request
    // fails with TimedOut, on top of the whole-request limit. 0 or less (the default) means no bound.
    void setIdleTimeOutSeconds(double seconds) { m_idleTimeOutSeconds = seconds; }
    double idleTimeOutSeconds() const { return m_idleTimeOutSeconds; }
    // The largest body taken: an answer that declares or delivers more fails with NoAnswer as soon as
    // that is known, before the excess is buffered, and keeps no body. 0 or less means no bound.
    void setMaxBodyBytes(qint64 bytes) { m_maxBodyBytes = bytes; }
    qint64 maxBodyBytes() const { return m_maxBodyBytes; }

    // Not owned; see HttpRequestDelegate for the lifetime contract.
    void setDelegate(HttpRequestDelegate* delegate);
    HttpRequestDelegate* delegate() const;

    // Sends the request. requestStarted, then any number of requestReceivedData, then exactly one of
    // requestFinished or requestFailed, follow as queued calls (an unsupported address reports
    // requestFailed alone). Does nothing while running.
    void startAsynchronous();
    // Stops the request unless it has already reported its end; the delegate then gets requestFailed
    // with Error::Cancelled (queued), in place of an answer that arrived but was not reported yet.
    void cancel();
    // Forgets the delegate and stops the request: no callback arrives afterwards, not even one queued.
    void clearDelegatesAndCancel();

    bool isRunning() const { return m_state == State::Running; }
    // True once the end has been decided (answer, failure or cancel), even if not reported yet.
    bool isDone() const { return m_state == State::Done; }

    // The HTTP status of the answer; 0 while running and after a failure.
    int responseStatusCode() const { return m_statusCode; }
    // The body received so far; the whole body once finished.
    QByteArray responseData() const { return m_data; }
    // The whole body, handed over: the request keeps none of it (responseData() is empty afterwards),
    // so a reader that changes the bytes works on the only copy instead of copying megabytes first.
    QByteArray takeResponseData() { return std::exchange(m_data, QByteArray()); }
    QString responseString() const { return QString::fromUtf8(m_data); }
    Error error() const { return m_error; }
    // A short description of the failure for logs; empty when there is none.
    QString errorString() const { return m_errorString; }

private:
    enum class State { Idle, Running, Done };
    enum class Event { Started, DataReceived, Ended };

    explicit HttpRequest(const QUrl& url);

    void armIdleTimeOut();
    void onMetaDataChanged();
    void onReadyRead();
    bool exceedsBodyLimit(qint64 bytes) const { return m_maxBodyBytes > 0 && bytes > m_maxBodyBytes; }
    void failTooLarge();
    void onReplyFinished();
    void onReplyDestroyed();
    void onTimeOut(const QString& text);
    // Ends a running request, with an answer (Error::None and its status) or without one; `report`
    // queues the delegate's callback.
    void end(Error error, const QString& text, bool report, int statusCode = 0);
    void detachReply(bool abort);
    void post(Event event);
    void deliver(quint64 generation, Event event);

    const quint64 m_id;
    const QUrl m_url;
    double m_timeOutSeconds = 10.0;
    double m_idleTimeOutSeconds = 0.0;
    qint64 m_maxBodyBytes = kDefaultMaxBodyBytes;

    HttpRequestDelegate* m_delegate = nullptr;
    QPointer<QObject> m_delegateObject; // set when the delegate is a QObject, to skip it once destroyed
    bool m_delegateIsObject = false;

    State m_state = State::Idle;
    quint64 m_generation = 0;     // bumped on start and on clearing: stale queued callbacks are dropped
    quint64 m_idleGeneration = 0; // bumped on every activity and at the end: earlier idle time-outs are stale
    quint64 m_deadlineGeneration = 0; // bumped at every start and end: earlier whole-request limits are stale
    bool m_endPosted = false;
    bool m_endDelivered = false;
    bool m_dataPosted = false;           // a data-received call is queued and not yet delivered
    std::shared_ptr<HttpRequest> m_self; // held while running

    QPointer<QNetworkReply> m_reply;
    int m_statusCode = 0;
    QByteArray m_data;
    Error m_error = Error::None;
    QString m_errorString;

    // Context of the reply connections and the time-outs: destroyed first, so nothing reaches a
    // request that is being destroyed.
    std::unique_ptr<QObject> m_context;
};
