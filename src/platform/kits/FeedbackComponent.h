#pragma once

#include <QString>
#include <QUrl>

class ViewController;

// Configuration of the feedback component: its service key and whether voice messages are offered.
// The feedback screen itself is presented by the settings screen.
class FeedbackComponent
{
public:
    virtual ~FeedbackComponent() = default;
    virtual void setAppkey(const QString& key) { m_key = key; }
    virtual void setAudioEnabled(bool enabled) { m_audio = enabled; }
    QString appKey() const { return m_key; }
    bool audioEnabled() const { return m_audio; }

    // A new feedback screen, to be presented modally; the presenter owns it.
    virtual ViewController* feedbackViewController();

    // Where messages are posted (http or https); empty keeps them on this computer only.
    void setServiceAddress(const QUrl& address) { m_serviceAddress = address; }
    QUrl serviceAddress() const { return m_serviceAddress; }

    static FeedbackComponent& shared();
    static void setShared(FeedbackComponent* component);

private:
    QString m_key;
    bool m_audio = false;
    QUrl m_serviceAddress;
};
