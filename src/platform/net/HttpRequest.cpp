#include "platform/net/HttpRequest.h"

#include "platform/core/Clock.h"
#include "platform/net/HttpRequestDelegate.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>

#include <algorithm>

#include <atomic>

namespace {

std::atomic<quint64> nextId{1};

// One manager for the process, living on the UI thread as a child of the application so it goes away
// with it. It also carries the queued callbacks: if it is destroyed at exit, pending ones are dropped.
QNetworkAccessManager* sharedManager()
{
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) {
        manager = new QNetworkAccessManager(QCoreApplication::instance());
        manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    }
    return manager;
}

// Errors below 100 are the transport's own (refused, closed, time-out, cancelled, TLS, redirect loops):
// whatever status line may have arrived, the answer did not arrive whole.
bool isTransportError(QNetworkReply::NetworkError error)
{
    return error != QNetworkReply::NoError && error < QNetworkReply::ProxyConnectionRefusedError;
}

// Qt now and then reports a body cut short by a closed connection as complete. The declared length
// tells, unless the body came compressed (the length is then the compressed one).
bool isCutShort(QNetworkReply* reply, qsizetype received)
{
    const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);
    if (!declared.isValid())
        return false;
    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    if (!encoding.isEmpty() && encoding != "identity")
        return false;
    return received < declared.toLongLong();
}

} // namespace

std::shared_ptr<HttpRequest> HttpRequest::create(const QUrl& url)
{
    return std::shared_ptr<HttpRequest>(new HttpRequest(url));
}

QNetworkAccessManager* HttpRequest::networkManager()
{
    return sharedManager();
}

HttpRequest::HttpRequest(const QUrl& url)
    : m_id(nextId.fetch_add(1, std::memory_order_relaxed)), m_url(url), m_context(std::make_unique<QObject>())
{
}

HttpRequest::~HttpRequest()
{
    // Only reached when nothing is running (a running request holds itself), or when the manager's
    // replies were destroyed under us at exit; either way, end without telling anyone.
    detachReply(true);
}

void HttpRequest::setDelegate(HttpRequestDelegate* delegate)
{
    m_delegate = delegate;
    QObject* object = dynamic_cast<QObject*>(delegate);
    m_delegateObject = object;
    m_delegateIsObject = object != nullptr;
}

HttpRequestDelegate* HttpRequest::delegate() const
{
    if (m_delegateIsObject && !m_delegateObject)
        return nullptr;
    return m_delegate;
}

void HttpRequest::startAsynchronous()
{
    Q_ASSERT(QThread::currentThread() == m_context->thread());
    if (m_state == State::Running)
        return;

    ++m_generation;
    m_state = State::Running;
    m_endPosted = false;
    m_endDelivered = false;
    m_dataPosted = false;
    m_statusCode = 0;
    m_data.clear();
    m_error = Error::None;
    m_errorString.clear();

    const QString scheme = m_url.scheme().toLower();
    if (!m_url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        m_state = State::Done;
        m_error = Error::UnsupportedUrl;
        m_errorString = QStringLiteral("Unsupported address: %1").arg(m_url.toDisplayString());
        post(Event::Ended);
        return;
    }

    m_self = shared_from_this();
    post(Event::Started);

    QNetworkRequest request(m_url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // Past this the reply ends with TooManyRedirectsError, a transport error: a failed load.
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    QNetworkReply* reply = sharedManager()->get(request);
    m_reply = reply;
    QObject* context = m_context.get();
    QObject::connect(reply, &QNetworkReply::readyRead, context, [this] { onReadyRead(); });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, context, [this] { onMetaDataChanged(); });
    QObject::connect(reply, &QNetworkReply::downloadProgress, context, [this] { armIdleTimeOut(); });
    QObject::connect(reply, &QNetworkReply::uploadProgress, context, [this] { armIdleTimeOut(); });
    QObject::connect(reply, &QNetworkReply::redirected, context, [this] { armIdleTimeOut(); });
    QObject::connect(reply, &QNetworkReply::finished, context, [this] { onReplyFinished(); });
    QObject::connect(reply, &QObject::destroyed, context, [this] { onReplyDestroyed(); });

    const quint64 deadline = ++m_deadlineGeneration;
    if (m_timeOutSeconds > 0) {
        Clock::shared().after(m_timeOutSeconds, context, [this, deadline] {
            if (deadline == m_deadlineGeneration && m_state == State::Running)
                onTimeOut(QStringLiteral("No whole answer within %1 s").arg(m_timeOutSeconds));
        });
    }
    armIdleTimeOut();
}

void HttpRequest::cancel()
{
    if (m_state == State::Running) {
        end(Error::Cancelled, QStringLiteral("Cancelled"), true);
        return;
    }
    if (m_state == State::Done && m_endPosted && !m_endDelivered) {
        // The answer is in but not yet reported: report the cancel in its place.
        m_statusCode = 0;
        m_error = Error::Cancelled;
        m_errorString = QStringLiteral("Cancelled");
    }
}

void HttpRequest::clearDelegatesAndCancel()
{
    m_delegate = nullptr;
    m_delegateObject = nullptr;
    m_delegateIsObject = false;
    // Everything already queued carries the old generation and is dropped on arrival.
    ++m_generation;
    if (m_state == State::Running) {
        end(Error::Cancelled, QStringLiteral("Cancelled"), false);
    } else if (m_state == State::Done && !m_endDelivered) {
        m_statusCode = 0;
        m_error = Error::Cancelled;
        m_errorString = QStringLiteral("Cancelled");
    }
}

void HttpRequest::armIdleTimeOut()
{
    const quint64 generation = ++m_idleGeneration;
    if (m_idleTimeOutSeconds <= 0)
        return;
    Clock::shared().after(m_idleTimeOutSeconds, m_context.get(), [this, generation] {
        if (generation == m_idleGeneration && m_state == State::Running)
            onTimeOut(QStringLiteral("No activity for %1 s").arg(m_idleTimeOutSeconds));
    });
}

void HttpRequest::onMetaDataChanged()
{
    if (m_state != State::Running || !m_reply)
        return;
    armIdleTimeOut();
    // A declared length past the limit is refused before a byte of the body is buffered; a fitting one
    // sizes the buffer once, so appending never moves the body.
    const QVariant declared = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (!declared.isValid())
        return;
    const qint64 length = declared.toLongLong();
    if (exceedsBodyLimit(length)) {
        failTooLarge();
        return;
    }
    if (length > m_data.capacity())
        m_data.reserve(qsizetype(length));
}

void HttpRequest::onReadyRead()
{
    if (m_state != State::Running || !m_reply)
        return;
    armIdleTimeOut();
    const qint64 available = m_reply->bytesAvailable();
    if (available <= 0)
        return;
    const qsizetype had = m_data.size();
    if (exceedsBodyLimit(qint64(had) + available)) {
        failTooLarge();
        return;
    }
    // Read straight into the body's own buffer: no chunk copy, and the buffer grows geometrically.
    const qsizetype wanted = had + qsizetype(available);
    if (wanted > m_data.capacity()) {
        qsizetype grown = std::max(wanted, m_data.capacity() * 2);
        if (m_maxBodyBytes > 0)
            grown = std::min(grown, qsizetype(m_maxBodyBytes));
        m_data.reserve(grown);
    }
    m_data.resize(wanted);
    const qint64 read = m_reply->read(m_data.data() + had, available);
    m_data.resize(had + qsizetype(std::max<qint64>(read, 0)));
    if (read > 0 && !m_dataPosted)
        post(Event::DataReceived);
}

void HttpRequest::failTooLarge()
{
    // Nothing of an oversized answer is kept: no caller could use part of it.
    m_data = QByteArray();
    end(Error::NoAnswer, QStringLiteral("Answer larger than %1 bytes").arg(m_maxBodyBytes), true);
}

void HttpRequest::onReplyFinished()
{
    if (m_state != State::Running || !m_reply)
        return;
    QNetworkReply* reply = m_reply;
    onReadyRead();
    if (m_state != State::Running)
        return;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    if (!status.isValid() || isTransportError(error) || isCutShort(reply, m_data.size()))
        end(Error::NoAnswer,
            error != QNetworkReply::NoError ? reply->errorString() : QStringLiteral("Answer cut short"),
            true);
    else
        end(Error::None, QString(), true, status.toInt());
}

void HttpRequest::onReplyDestroyed()
{
    // The manager went away with its replies (application exit): nobody can be told any more.
    m_reply = nullptr;
    if (m_state != State::Running)
        return;
    end(Error::NoAnswer, QStringLiteral("Network manager destroyed"), false);
}

void HttpRequest::onTimeOut(const QString& text)
{
    end(Error::TimedOut, text, true);
}

void HttpRequest::end(Error error, const QString& text, bool report, int statusCode)
{
    // Released on return; when it was the last reference this request is destroyed then, so callers
    // touch nothing after calling end().
    const auto keep = std::move(m_self);
    m_state = State::Done;
    m_statusCode = statusCode;
    m_error = error;
    m_errorString = text;
    ++m_idleGeneration;
    ++m_deadlineGeneration;
    if (report)
        post(Event::Ended); // the queued call holds its own reference from here on
    detachReply(error != Error::None);
}

void HttpRequest::detachReply(bool abort)
{
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    if (!reply)
        return;
    // abort() emits finished(): cut our connections first so it is not taken for an answer.
    QObject::disconnect(reply, nullptr, m_context.get(), nullptr);
    if (abort)
        reply->abort();
    reply->deleteLater();
}

void HttpRequest::post(Event event)
{
    if (event == Event::Ended)
        m_endPosted = true;
    if (event == Event::DataReceived)
        m_dataPosted = true;
    const quint64 generation = m_generation;
    // The queued call holds a strong reference: the request lives until it has been told, and is never
    // destroyed inside one of its own handlers.
    QMetaObject::invokeMethod(
        sharedManager(), [self = shared_from_this(), generation, event] { self->deliver(generation, event); },
        Qt::QueuedConnection);
}

void HttpRequest::deliver(quint64 generation, Event event)
{
    if (generation != m_generation)
        return;
    if (event == Event::DataReceived) {
        m_dataPosted = false;
        // After the end is decided the body is complete (or worthless): only the end is told.
        if (m_state != State::Running)
            return;
    }
    if (event == Event::Ended) {
        if (m_endDelivered)
            return;
        m_endDelivered = true;
    }
    HttpRequestDelegate* target = delegate();
    if (!target)
        return;
    switch (event) {
    case Event::Started:
        target->requestStarted(this);
        break;
    case Event::DataReceived:
        if (m_reply)
            target->requestReceivedData(this,
                                        m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
        break;
    case Event::Ended:
        if (m_error == Error::None)
            target->requestFinished(this);
        else
            target->requestFailed(this);
        break;
    }
}
