/*
 * Keeps waiting downloads in a list sorted by order and running ones in a map from key to
 * HttpRequest, with this queue as every request's delegate. enqueue() and each ending (finish,
 * failure or cancel) call pump(), which starts waiting downloads until maxConcurrent() run.
 * Callbacks find their key by matching the request pointer against the map and ignore a request
 * that is no longer in it.
 */
#include "platform/net/ImageDownloadQueue.h"

#include "platform/net/HttpRequest.h"

#include <algorithm>

ImageDownloadQueue::ImageDownloadQueue(Handlers handlers, QObject* parent)
    : QObject(parent), m_handlers(std::move(handlers))
{
}

ImageDownloadQueue::~ImageDownloadQueue()
{
    // Clearing the delegates means no queued callback reaches this queue once it is destroyed.
    for (auto& [key, request] : m_running)
        request->clearDelegatesAndCancel();
}

void ImageDownloadQueue::enqueue(const QString& key, const QUrl& url, quint64 order)
{
    if (m_running.count(key) ||
        std::any_of(m_waiting.cbegin(), m_waiting.cend(), [&](const Waiting& w) { return w.key == key; }))
        return;
    // The first entry with a strictly greater order is the insertion point, so equal orders keep
    // the order of asking: with waiting orders 1, 3, 5, a new 3 goes after the old 3 and before 5.
    const auto later = std::find_if(m_waiting.begin(), m_waiting.end(),
                                    [order](const Waiting& w) { return w.order > order; });
    m_waiting.insert(later, {key, url, order});
    pump();
}

void ImageDownloadQueue::cancel(const QString& key)
{
    m_waiting.removeIf([&](const Waiting& w) { return w.key == key; });
    const auto it = m_running.find(key);
    if (it == m_running.end())
        return;
    // Unlike cancel(), this sends no requestFailed, so the handlers never hear of the drop.
    it->second->clearDelegatesAndCancel();
    m_running.erase(it);
    pump();
}

void ImageDownloadQueue::setMaxConcurrent(int count)
{
    // At least one, so pump() can always start a waiting download.
    m_maxConcurrent = std::max(1, count);
    pump();
}

void ImageDownloadQueue::pump()
{
    while (int(m_running.size()) < m_maxConcurrent && !m_waiting.isEmpty()) {
        const Waiting next = m_waiting.takeFirst();
        auto request = HttpRequest::create(next.url);
        request->setIdleTimeOutSeconds(m_timeOut);
        request->setTimeOutSeconds(m_wholeTimeOut);
        request->setMaxBodyBytes(m_maxBytes);
        request->setDelegate(this);
        m_running.emplace(next.key, request);
        request->startAsynchronous();
    }
}

QString ImageDownloadQueue::end(HttpRequest* request)
{
    const auto it = std::find_if(m_running.begin(), m_running.end(),
                                 [request](const auto& entry) { return entry.second.get() == request; });
    if (it == m_running.end())
        return {};
    const QString key = it->first;
    m_running.erase(it);
    // Next downloads start before the handler of this one runs.
    pump();
    return key;
}

QByteArray ImageDownloadQueue::receivedData(const QString& key) const
{
    const auto it = m_running.find(key);
    return it == m_running.end() ? QByteArray() : it->second->responseData();
}

void ImageDownloadQueue::requestReceivedData(HttpRequest* request, int statusCode)
{
    // An error page is not the picture: only a successful answer is shown as it arrives.
    if (statusCode < 200 || statusCode >= 300)
        return;
    for (const auto& [key, running] : m_running) {
        if (running.get() == request) {
            m_handlers.received(key, request->responseData());
            return;
        }
    }
}

void ImageDownloadQueue::requestFinished(HttpRequest* request)
{
    // Read before end(), which erases the queue's handle to the request.
    const int status = request->responseStatusCode();
    const QByteArray data = request->responseData();
    const QString key = end(request);
    if (key.isEmpty())
        return;
    // HttpRequest counts any status as a finish; here a 404 becomes failed with "HTTP status 404".
    if (status < 200 || status >= 300)
        m_handlers.failed(key, QStringLiteral("HTTP status %1").arg(status));
    else
        m_handlers.finished(key, data);
}

void ImageDownloadQueue::requestFailed(HttpRequest* request)
{
    const QString error = request->errorString();
    const QString key = end(request);
    if (!key.isEmpty())
        m_handlers.failed(key, error);
}
