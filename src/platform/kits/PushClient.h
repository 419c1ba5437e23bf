#pragma once

#include <QByteArray>
#include <QList>
#include <QVariantMap>

// Push-notification client: registers notification types, starts with the launch options and takes
// the device token and received notifications. This stand-in keeps what it is told and sends nothing.
class PushClient
{
public:
    enum NotificationType { Badge = 1, Sound = 2, Alert = 4 };

    virtual ~PushClient() = default;
    virtual void registerForRemoteNotificationTypes(int types, const QVariantList& categories);
    virtual void startWithLaunchOptions(const QVariantMap& launchOptions);
    virtual void registerDeviceToken(const QByteArray& token);
    virtual void handleRemoteNotification(const QVariantMap& userInfo);

    int registeredTypes() const { return m_types; }
    QVariantMap launchOptions() const { return m_launchOptions; }
    QByteArray deviceToken() const { return m_token; }
    QList<QVariantMap> notifications() const { return m_notifications; }

    static PushClient& shared();
    static void setShared(PushClient* client);

private:
    int m_types = 0;
    QVariantMap m_launchOptions;
    QByteArray m_token;
    QList<QVariantMap> m_notifications;
};
