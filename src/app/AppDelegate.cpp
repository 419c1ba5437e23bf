/*
 * Starts the application and hands system callbacks on to the kits. At launch it builds the window
 * from the current device profile's bounds, puts up the launch image, copies the packaged
 * databases where none exist yet, caps image downloads, installs the root view controller, then
 * sets up usage reporting, feedback, push and sharing before showing the window. Opened URLs go to
 * SharingKit, while device tokens and remote notifications go to PushClient. The delegate owns the
 * window through m_window for its whole life.
 */
#include "app/AppDelegate.h"

#include "app/RootViewController.h"
#include "data/DatabaseCopier.h"
#include "platform/core/Application.h"
#include "platform/core/DeviceProfile.h"
#include "platform/kits/FeedbackComponent.h"
#include "platform/kits/PushClient.h"
#include "platform/kits/SharingKit.h"
#include "platform/kits/UsageReportClient.h"
#include "platform/net/ImageLoader.h"
#include "platform/view/Window.h"
#include "settings/BuildSettings.h"

AppDelegate::AppDelegate() = default;

AppDelegate::~AppDelegate() = default;

bool AppDelegate::applicationDidFinishLaunchingWithOptions(Application* application,
                                                           const QVariantMap& launchOptions)
{
    // The window's frame is read once here from the current device profile, so the profile has to
    // be final before launch reaches this line.
    m_window = std::make_unique<Window>(DeviceProfile::current().bounds());
    m_window->setBackgroundColor(Qt::white);
    // From the first frame until the splash screen has drawn its own first look.
    m_window->showLaunchImage();
    application->setStatusBarStyle(Application::StatusBarStyleBlackOpaque);
    // Both database copies come ahead of the root view controller and the kits in this launch
    // order.
    fileOperation();
    fileOperationAde();
    // Before the first screen asks for a picture: a larger body fails its load unbuffered.
    ImageLoader::shared().setMaxDownloadBytes(BuildSettings::maxImageBytes());
    // The root controller's constructor only sets its two factories; the splash pause, the ad
    // request and the hand-over to home start from its viewDidLoad.
    m_window->setRootViewController(new RootViewController);

    // Usage reporting and feedback are given the same app key from BuildSettings.
    UsageReportClient::shared().startWithAppkey(BuildSettings::usageReportKey());
    FeedbackComponent::shared().setAppkey(BuildSettings::usageReportKey());
    FeedbackComponent::shared().setAudioEnabled(true);
    FeedbackComponent::shared().setServiceAddress(QUrl(BuildSettings::feedbackServiceUrl()));
    PushClient::shared().registerForRemoteNotificationTypes(
        PushClient::Badge | PushClient::Sound | PushClient::Alert, {});
    PushClient::shared().startWithLaunchOptions(launchOptions);
    application->setApplicationIconBadgeNumber(1);
    application->setApplicationIconBadgeNumber(0);

    // The sharing app key is registered first, then single sign-on, then each platform with its
    // own credentials from BuildSettings; WeChat timeline and session share one app id.
    SharingKit& kit = SharingKit::shared();
    kit.registerApp(BuildSettings::shareAppKey());
    kit.setSsoEnabled(true);
    kit.connectSinaWeibo(BuildSettings::sinaAppKey(), BuildSettings::sinaAppSecret(),
                         BuildSettings::sinaRedirectUrl());
    kit.connectWeChatTimeline(BuildSettings::weChatAppId());
    kit.connectWeChatSession(BuildSettings::weChatAppId());
    kit.connectQZone(BuildSettings::qqAppId(), BuildSettings::qzoneAppKey());
    kit.connectQQ(BuildSettings::qqAppId());
    kit.connectTencentWeibo(BuildSettings::tencentAppKey(), BuildSettings::tencentAppSecret(),
                            BuildSettings::tencentRedirectUrl());
    kit.connectRenren(BuildSettings::renrenAppId(), BuildSettings::renrenApiKey(),
                      BuildSettings::renrenSecretKey());
    kit.connectMail();

    // The window is shown only after every kit is configured, and launch always reports success.
    m_window->makeKeyAndVisible();
    return true;
}

bool AppDelegate::applicationHandleOpenURL(Application*, const QUrl& url)
{
    // Returns what SharingKit reports, so a URL it does not claim is reported as unhandled.
    return SharingKit::shared().handleOpenURL(url);
}

bool AppDelegate::applicationOpenURLSourceApplicationAnnotation(Application*, const QUrl& url,
                                                                const QString& sourceApplication,
                                                                const QVariant& annotation)
{
    // Same hand-back as above, with the source application and annotation passed through
    // unchanged.
    return SharingKit::shared().handleOpenURLSourceApplicationAnnotation(url, sourceApplication, annotation);
}

void AppDelegate::applicationDidRegisterForRemoteNotificationsWithDeviceToken(Application*,
                                                                              const QByteArray& deviceToken)
{
    PushClient::shared().registerDeviceToken(deviceToken);
}

void AppDelegate::applicationDidReceiveRemoteNotification(Application*, const QVariantMap& userInfo)
{
    PushClient::shared().handleRemoteNotification(userInfo);
}

void AppDelegate::applicationDidReceiveRemoteNotificationFetchCompletionHandler(
    Application*, const QVariantMap& userInfo,
    const std::function<void(BackgroundFetchResult)>& completionHandler)
{
    PushClient::shared().handleRemoteNotification(userInfo);
    // The notification goes to PushClient first; a handler, when one is given, is always told
    // NewData, whatever the notification held, and an empty handler is skipped.
    if (completionHandler)
        completionHandler(BackgroundFetchResultNewData);
}

void AppDelegate::fileOperation()
{
    // The main database goes to tavo12.rdb and the ad database below goes to ad.rdb; a copy
    // already in place is left as it is.
    DatabaseCopier::copyIfMissing(QStringLiteral("tavo12"), QStringLiteral("rdb"),
                                  QStringLiteral("tavo12.rdb"));
}

void AppDelegate::fileOperationAde()
{
    DatabaseCopier::copyIfMissing(QStringLiteral("ad"), QStringLiteral("rdb"), QStringLiteral("ad.rdb"));
}
