#pragma once

#include "platform/core/ApplicationDelegate.h"

#include <memory>

class Window;

// The application delegate: the start-up in its fixed order, and the hand-back of incoming URLs,
// device tokens and remote notifications to the kits.
class AppDelegate : public ApplicationDelegate
{
public:
    AppDelegate();
    ~AppDelegate() override;

    Window* window() const { return m_window.get(); }

    bool applicationDidFinishLaunchingWithOptions(Application* application,
                                                  const QVariantMap& launchOptions) override;
    bool applicationHandleOpenURL(Application* application, const QUrl& url) override;
    bool applicationOpenURLSourceApplicationAnnotation(Application* application, const QUrl& url,
                                                       const QString& sourceApplication,
                                                       const QVariant& annotation) override;
    void applicationDidRegisterForRemoteNotificationsWithDeviceToken(Application* application,
                                                                     const QByteArray& deviceToken) override;
    void applicationDidReceiveRemoteNotification(Application* application,
                                                 const QVariantMap& userInfo) override;
    void applicationDidReceiveRemoteNotificationFetchCompletionHandler(
        Application* application, const QVariantMap& userInfo,
        const std::function<void(BackgroundFetchResult)>& completionHandler) override;

    // Copy the packaged main and ad databases into the caches folder when no copy is there yet.
    void fileOperation();
    void fileOperationAde();

private:
    std::unique_ptr<Window> m_window;
};
