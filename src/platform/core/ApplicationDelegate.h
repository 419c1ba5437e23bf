/*
 * Declares the entry points a delegate answers. Only the launch handler must be written; every
 * other entry point has a default that does nothing or returns false, so a delegate overrides just
 * the ones it needs.
 */
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>

class Application;

// The application-delegate entry points that the platform calls on the UI thread.
class ApplicationDelegate
{
public:
    // The values are fixed explicitly, so their numbers stay stable if the list is reordered.
    enum BackgroundFetchResult {
        BackgroundFetchResultNewData = 0,
        BackgroundFetchResultNoData = 1,
        BackgroundFetchResultFailed = 2
    };

    // The destructor is virtual because the application deletes its delegate through a pointer to
    // this base class.
    virtual ~ApplicationDelegate() = default;
    virtual bool applicationDidFinishLaunchingWithOptions(Application* application,
                                                          const QVariantMap& launchOptions) = 0;
    virtual bool applicationHandleOpenURL(Application*, const QUrl&) { return false; }
    virtual bool applicationOpenURLSourceApplicationAnnotation(Application*, const QUrl&, const QString&,
                                                               const QVariant&)
    {
        return false;
    }
    virtual void applicationDidRegisterForRemoteNotificationsWithDeviceToken(Application*, const QByteArray&)
    {
    }
    virtual void applicationDidReceiveRemoteNotification(Application*, const QVariantMap&) {}
    // The delegate passes one of the fetch results to the completion handler.
    virtual void applicationDidReceiveRemoteNotificationFetchCompletionHandler(
        Application*, const QVariantMap&, const std::function<void(BackgroundFetchResult)>&)
    {
    }
    virtual void applicationWillResignActive(Application*) {}
    virtual void applicationDidEnterBackground(Application*) {}
    virtual void applicationWillEnterForeground(Application*) {}
    virtual void applicationDidBecomeActive(Application*) {}
    virtual void applicationWillTerminate(Application*) {}
};
