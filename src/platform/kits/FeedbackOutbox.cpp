#include "platform/kits/FeedbackOutbox.h"

#include "platform/core/Clock.h"
#include "platform/core/LocalFile.h"
#include "platform/net/HttpRequest.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QHttpMultiPart>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardPaths>

#include <memory>

namespace {
QString& overrideFolder()
{
    static QString folder;
    return folder;
}

QString photoExtension(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const QString format = QString::fromLatin1(QImageReader(&buffer).format()).toLower();
    return format == u"jpeg" ? QStringLiteral("jpg") : format;
}

// A message's record is a few hundred bytes; a file past this at its name is not ours.
constexpr qint64 kMaxRecordBytes = 1024 * 1024;

// Whole or not at all, and never through something that is not a regular file at the name.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    return LocalFile::writeAtomically(path, bytes);
}

QHttpPart formPart(const QByteArray& name, const QByteArray& contentType, const QByteArray& body,
                   const QByteArray& fileName = {})
{
    QHttpPart part;
    QByteArray disposition = "form-data; name=\"" + name + '"';
    if (!fileName.isEmpty())
        disposition += "; filename=\"" + fileName + '"';
    part.setHeader(QNetworkRequest::ContentDispositionHeader, disposition);
    part.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    part.setBody(body);
    return part;
}
} // namespace

FeedbackOutbox::FeedbackOutbox(QObject* parent) : QObject(parent) {}

FeedbackOutbox::~FeedbackOutbox() = default;

QString FeedbackOutbox::folder()
{
    if (!overrideFolder().isEmpty())
        return overrideFolder();
    QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (data.isEmpty())
        data = QDir::homePath() + QStringLiteral("/.local/share/Lumivista");
    return data + QStringLiteral("/feedback-outbox");
}

void FeedbackOutbox::setFolderOverride(const QString& folder)
{
    overrideFolder() = folder;
}

QString FeedbackOutbox::keep(const Message& message)
{
    static int counter = 0;
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    QString dir;
    // A new folder per message: an existing one (same millisecond, another process) is never reused.
    for (int attempt = 0; attempt < 100 && dir.isEmpty(); ++attempt) {
        const QString candidate = QStringLiteral("%1/%2-%3").arg(folder(), stamp).arg(++counter);
        if (!QDir().mkpath(folder()))
            return {};
        if (QDir(folder()).mkdir(candidate))
            dir = candidate;
        else if (!QFileInfo::exists(candidate))
            return {};
    }
    if (dir.isEmpty())
        return {};
    QJsonObject record{{QStringLiteral("text"), message.text},
                       {QStringLiteral("created"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
                       {QStringLiteral("sent"), false}};
    if (!message.photo.isEmpty()) {
        const QString name = QStringLiteral("photo.") + photoExtension(message.photo);
        if (!writeFile(dir + u'/' + name, message.photo))
            return {};
        record.insert(QStringLiteral("photo"), name);
    }
    if (!message.voice.isEmpty()) {
        if (!writeFile(dir + QStringLiteral("/voice.opus"), message.voice))
            return {};
        record.insert(QStringLiteral("voice"), QStringLiteral("voice.opus"));
        record.insert(QStringLiteral("voiceMilliseconds"), double(message.voiceMilliseconds));
    }
    // Written last: a folder without it is an unfinished message.
    if (!writeFile(dir + QStringLiteral("/message.json"), QJsonDocument(record).toJson()))
        return {};
    return dir;
}

namespace {
// A redirect may carry the message on only to http(s), and never from https down to http.
bool keepsTheMessageSafe(const QUrl& from, const QUrl& to)
{
    const QString scheme = to.scheme().toLower();
    if (!to.isValid() || to.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        return false;
    return !(from.scheme().toLower() == u"https" && scheme == u"http");
}
} // namespace

bool FeedbackOutbox::markSent(const QString& messageFolder)
{
    const QString path = messageFolder + QStringLiteral("/message.json");
    const LocalFile::Read file = LocalFile::read(path, kMaxRecordBytes);
    if (!file.ok())
        return false;
    QJsonObject record = QJsonDocument::fromJson(file.bytes).object();
    record.insert(QStringLiteral("sent"), true);
    return writeFile(path, QJsonDocument(record).toJson());
}

void FeedbackOutbox::finishLater(std::function<void(Outcome)> done, Outcome outcome)
{
    QMetaObject::invokeMethod(
        this,
        [done = std::move(done), outcome] {
            if (done)
                done(outcome);
        },
        Qt::QueuedConnection);
}

void FeedbackOutbox::submit(const Message& message, const QUrl& service, std::function<void(Outcome)> done)
{
    const QString dir = keep(message);
    if (dir.isEmpty()) {
        finishLater(std::move(done), Outcome::NotKept);
        return;
    }
    m_lastFolder = dir;
    if (service.isEmpty()) {
        finishLater(std::move(done), Outcome::KeptNoService);
        return;
    }
    const QString scheme = service.scheme().toLower();
    if (!service.isValid() || service.host().isEmpty() || (scheme != u"http" && scheme != u"https")) {
        finishLater(std::move(done), Outcome::KeptBadService);
        return;
    }
    post(dir, message, service, std::move(done));
}

void FeedbackOutbox::post(const QString& messageFolder, const Message& message, const QUrl& service,
                          std::function<void(Outcome)> done, int redirects)
{
    auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    form->append(formPart("text", "text/plain; charset=utf-8", message.text.toUtf8()));
    if (!message.photo.isEmpty()) {
        const QByteArray ext = photoExtension(message.photo).toLatin1();
        form->append(formPart("photo", "image/" + (ext == "jpg" ? QByteArray("jpeg") : ext), message.photo,
                              "photo." + ext));
    }
    if (!message.voice.isEmpty()) {
        form->append(formPart("voice", "audio/ogg; codecs=opus", message.voice, "voice.opus"));
        form->append(
            formPart("voiceMilliseconds", "text/plain", QByteArray::number(message.voiceMilliseconds)));
    }
    QNetworkRequest request(service);
    // Redirects are followed here, not by the network layer: it turns a POST answered 301, 302 or 303
    // into a GET without the message, whose 200 would count as accepted.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = HttpRequest::networkManager()->post(request, form);
    form->setParent(reply);
    reply->setParent(this); // the outbox going away aborts the post
    QPointer<QNetworkReply> guard(reply);
    // Nothing of the body is kept: Qt buffers at most this much before the drain below takes it.
    reply->setReadBufferSize(kMaxReplyBytes);
    auto replyBytes = std::make_shared<qint64>(0);
    connect(reply, &QNetworkReply::readyRead, this, [reply, replyBytes] {
        *replyBytes += reply->skip(reply->bytesAvailable());
        if (*replyBytes > kMaxReplyBytes)
            reply->abort();
    });
    // The whole post is bounded: a service that never answers leaves the message kept, not sent.
    Clock::shared().after(kPostTimeOutSeconds, reply, [guard] {
        if (guard)
            guard->abort();
    });
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, messageFolder, message, service, redirects, done = std::move(done)] {
                const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                const QUrl target =
                    service.resolved(reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl());
                reply->deleteLater();
                if ((status == 307 || status == 308) && redirects < kMaxRedirects &&
                    keepsTheMessageSafe(service, target)) {
                    post(messageFolder, message, target, done, redirects + 1);
                    return;
                }
                if (status < 200 || status >= 300) {
                    finishLater(done, Outcome::KeptNotSent);
                    return;
                }
                // The service has the message: it was sent, even when the mark cannot be written, so
                // the user is not led to send it again.
                markSent(messageFolder);
                finishLater(done, Outcome::Sent);
            });
}
