/*
 * Records what it is given (notification types, launch options, device token, received
 * notifications) in its own members. shared() answers the client installed with setShared, or a
 * function-local static one when none is installed.
 */
#include "platform/kits/PushClient.h"

namespace {
PushClient* installed = nullptr;
}

void PushClient::registerForRemoteNotificationTypes(int types, const QVariantList&)
{
    m_types = types;
}

void PushClient::startWithLaunchOptions(const QVariantMap& launchOptions)
{
    m_launchOptions = launchOptions;
}

void PushClient::registerDeviceToken(const QByteArray& token)
{
    m_token = token;
}

void PushClient::handleRemoteNotification(const QVariantMap& userInfo)
{
    m_notifications.append(userInfo);
}

PushClient& PushClient::shared()
{
    static PushClient standIn;
    // A null pointer passed to setShared brings back the static instance.
    return installed ? *installed : standIn;
}

void PushClient::setShared(PushClient* client)
{
    installed = client;
}
