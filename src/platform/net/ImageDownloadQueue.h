#pragma once

#include "platform/net/HttpRequestDelegate.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <unordered_map>

// The image loader's downloads: at most maxConcurrent() run at once through HttpRequest, the others
// wait in order of asking and are not on the clock while they wait. Only a whole answer with a 2xx
// status is a finish; a cut-short body, another status, no answer, a load past its time limits or a
// body past maxBytes() (refused as soon as it is declared or received, never buffered whole) is a
// failure.
// Handlers are called on the UI thread, never from inside enqueue() or cancel(). UI thread only.
class ImageDownloadQueue : public QObject, public HttpRequestDelegate
{
    Q_OBJECT
public:
    struct Handlers
    {
        // More body has arrived (2xx answers only): `data` is everything so far. It shares the
        // download's own buffer: keeping it past the call would make every later chunk copy the body.
        std::function<void(const QString& key, const QByteArray& data)> received;
        std::function<void(const QString& key, const QByteArray& data)> finished;
        std::function<void(const QString& key, const QString& error)> failed;
    };

    // A bound on one download, so a server cannot make the process hold an unlimited body.
    static constexpr qint64 kDefaultMaxBytes = 64LL * 1024 * 1024;

    explicit ImageDownloadQueue(Handlers handlers, QObject* parent = nullptr);
    ~ImageDownloadQueue() override;

    // Starts the download of `url` under `key` now, or once a running one ends; waiting downloads start
    // lowest `order` first (the order of asking, so one asked for early but enqueued late, after a
    // disk-cache miss, does not go to the back). Ignored when `key` is already queued or running.
    void enqueue(const QString& key, const QUrl& url, quint64 order);
    // Drops the download, queued or running, silently.
    void cancel(const QString& key);

    int maxConcurrent() const { return m_maxConcurrent; }
    void setMaxConcurrent(int count);
    // The longest time without activity on a running download; 0 or less means no bound.
    double timeOut() const { return m_timeOut; }
    void setTimeOut(double seconds) { m_timeOut = seconds; }
    // The longest time a running download may take as a whole, however steadily it trickles; 0 or
    // less means no bound.
    double wholeTimeOut() const { return m_wholeTimeOut; }
    void setWholeTimeOut(double seconds) { m_wholeTimeOut = seconds; }
    // The largest body of one download; 0 or less means no bound. Applies to downloads that start later.
    qint64 maxBytes() const { return m_maxBytes; }
    void setMaxBytes(qint64 bytes) { m_maxBytes = bytes; }

    // The body received so far by the running download of `key` (empty when none). Shares its buffer:
    // drop it before returning to the event loop.
    QByteArray receivedData(const QString& key) const;

private:
    struct Waiting
    {
        QString key;
        QUrl url;
        quint64 order = 0;
    };

    void requestReceivedData(HttpRequest* request, int statusCode) override;
    void requestFinished(HttpRequest* request) override;
    void requestFailed(HttpRequest* request) override;

    // Forgets the running download of `request`, starts the next ones, and answers its key.
    QString end(HttpRequest* request);
    void pump();

    Handlers m_handlers;
    int m_maxConcurrent = 6;
    double m_timeOut = 15.0;
    double m_wholeTimeOut = 0.0;
    qint64 m_maxBytes = kDefaultMaxBytes;
    QList<Waiting> m_waiting;
    std::unordered_map<QString, std::shared_ptr<HttpRequest>> m_running;
};
