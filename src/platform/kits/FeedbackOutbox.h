#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class QNetworkReply;

// The feedback component's outbox: every message is kept in a folder of its own under the
// application's data folder and, when a feedback service is configured, posted to it. A message that
// could not be posted stays in the outbox, marked as not sent.
class FeedbackOutbox : public QObject
{
    Q_OBJECT
public:
    struct Message
    {
        QString text;
        QByteArray photo; // the picture's own bytes, or empty
        QByteArray voice; // an Ogg Opus stream, or empty
        qint64 voiceMilliseconds = 0;
        bool isEmpty() const { return text.trimmed().isEmpty() && photo.isEmpty() && voice.isEmpty(); }
    };
    enum class Outcome {
        Sent,           // kept and accepted by the service (a 2xx answer to the post itself, after
                        // 307/308 redirects that carry the message on)
        KeptNoService,  // kept; no feedback service is configured
        KeptBadService, // kept; the service address is set but is not an http(s) address
        KeptNotSent,    // kept; the service could not be reached or refused it
        NotKept,        // could not be written: nothing was kept, nothing sent
    };

    explicit FeedbackOutbox(QObject* parent = nullptr);
    ~FeedbackOutbox() override;

    // "<application data>/feedback-outbox", or the override.
    static QString folder();
    static void setFolderOverride(const QString& folder); // tests; empty restores the default

    // The seconds without any answer after which a post counts as failed.
    static constexpr double kPostTimeOutSeconds = 30.0;
    // The service's answer counts by its status alone: its body is read and dropped as it comes, and
    // one longer than this ends the post at once, answered by that status.
    static constexpr qint64 kMaxReplyBytes = 64 * 1024;
    // The 307/308 redirects a post follows at most.
    static constexpr int kMaxRedirects = 5;

    // Keeps the message and posts it to `service` (http or https; an empty address is no service,
    // any other address is a bad one and nothing is posted). `done` runs once on the UI thread, never inside
    // this call. Deleting the outbox while a post runs abandons the post: the message stays kept, not sent,
    // and `done` is not called.
    void submit(const Message& message, const QUrl& service, std::function<void(Outcome)> done);

    // The folder of the newest kept message (empty before the first).
    QString lastMessageFolder() const { return m_lastFolder; }

private:
    QString keep(const Message& message);
    void post(const QString& messageFolder, const Message& message, const QUrl& service,
              std::function<void(Outcome)> done, int redirects = 0);
    static bool markSent(const QString& messageFolder);
    void finishLater(std::function<void(Outcome)> done, Outcome outcome);

    QString m_lastFolder;
};
