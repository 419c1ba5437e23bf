/*
 * Subclasses the four platform kits so that their overridden calls append a line to the owner's
 * log through record. record adds the probe's text when a probe is set. Every override except the
 * share menu also calls into the base kit. The constructor installs the four objects as the kits'
 * shared instances, and the destructor clears those slots. Share menu requests are stored in
 * shares instead of being shown, and deliverShare later answers the newest one through its stored
 * callback.
 */
#include "RecordingKits.h"

struct RecordingKits::Usage : UsageReportClient
{
    explicit Usage(RecordingKits* k) : kits(k) {}
    void startWithAppkey(const QString& key) override
    {
        UsageReportClient::startWithAppkey(key);
        kits->record(QStringLiteral("usage.start ") + key);
    }
    RecordingKits* kits;
};

struct RecordingKits::Feedback : FeedbackComponent
{
    explicit Feedback(RecordingKits* k) : kits(k) {}
    void setAppkey(const QString& key) override
    {
        FeedbackComponent::setAppkey(key);
        kits->record(QStringLiteral("feedback.key ") + key);
    }
    void setAudioEnabled(bool on) override
    {
        FeedbackComponent::setAudioEnabled(on);
        kits->record(QStringLiteral("feedback.audio ") + (on ? QStringLiteral("on") : QStringLiteral("off")));
    }
    ViewController* feedbackViewController() override
    {
        // Here the line is logged before the base builds the controller, so the probe sees the
        // state from before it. The other overrides log after their base call.
        kits->record(QStringLiteral("feedback.screen"));
        return FeedbackComponent::feedbackViewController();
    }
    RecordingKits* kits;
};

struct RecordingKits::Push : PushClient
{
    explicit Push(RecordingKits* k) : kits(k) {}
    void registerForRemoteNotificationTypes(int types, const QVariantList& categories) override
    {
        PushClient::registerForRemoteNotificationTypes(types, categories);
        // Only the numeric types value is logged, so types 7 gives "push.register 7". The
        // categories are not logged.
        kits->record(QStringLiteral("push.register %1").arg(types));
    }
    void startWithLaunchOptions(const QVariantMap& options) override
    {
        PushClient::startWithLaunchOptions(options);
        // Only the option keys are logged, joined by commas in the map's sorted order, so keys url
        // and badge give "push.start badge,url".
        kits->record(QStringLiteral("push.start ") + QStringList(options.keys()).join(u','));
    }
    void registerDeviceToken(const QByteArray& token) override
    {
        PushClient::registerDeviceToken(token);
        // The token is written as lowercase hex, so bytes 0x0A 0xFF give "push.token 0aff".
        kits->record(QStringLiteral("push.token ") + QString::fromLatin1(token.toHex()));
    }
    void handleRemoteNotification(const QVariantMap& info) override
    {
        PushClient::handleRemoteNotification(info);
        kits->record(QStringLiteral("push.notification ") + QStringList(info.keys()).join(u','));
    }
    RecordingKits* kits;
};

struct RecordingKits::Sharing : SharingKit
{
    explicit Sharing(RecordingKits* k) : kits(k) {}
    void registerApp(const QString& key) override
    {
        SharingKit::registerApp(key);
        kits->record(QStringLiteral("share.register ") + key);
    }
    void setSsoEnabled(bool on) override
    {
        SharingKit::setSsoEnabled(on);
        kits->record(QStringLiteral("share.sso ") + (on ? QStringLiteral("on") : QStringLiteral("off")));
    }
    void connectSinaWeibo(const QString& a, const QString& b, const QString& c) override
    {
        // Connect calls log only a network name, never the keys passed in.
        SharingKit::connectSinaWeibo(a, b, c);
        kits->record(QStringLiteral("share.connect sina"));
    }
    void connectWeChatTimeline(const QString& a) override
    {
        SharingKit::connectWeChatTimeline(a);
        kits->record(QStringLiteral("share.connect wechat-timeline"));
    }
    void connectWeChatSession(const QString& a) override
    {
        SharingKit::connectWeChatSession(a);
        kits->record(QStringLiteral("share.connect wechat-session"));
    }
    void connectQZone(const QString& a, const QString& b) override
    {
        SharingKit::connectQZone(a, b);
        kits->record(QStringLiteral("share.connect qzone"));
    }
    void connectQQ(const QString& a) override
    {
        SharingKit::connectQQ(a);
        kits->record(QStringLiteral("share.connect qq"));
    }
    void connectTencentWeibo(const QString& a, const QString& b, const QString& c) override
    {
        SharingKit::connectTencentWeibo(a, b, c);
        kits->record(QStringLiteral("share.connect tencent"));
    }
    void connectRenren(const QString& a, const QString& b, const QString& c) override
    {
        SharingKit::connectRenren(a, b, c);
        kits->record(QStringLiteral("share.connect renren"));
    }
    void connectMail() override
    {
        SharingKit::connectMail();
        kits->record(QStringLiteral("share.connect mail"));
    }
    void showShareActionSheet(const ShareContent& content, const ShareOptions& options,
                              ShareResult result) override
    {
        // The base is not called, so no menu appears. The request, with its callback, is kept for
        // deliverShare, and the log line carries the sheet title.
        kits->shares.append({content, options, std::move(result)});
        kits->record(QStringLiteral("share.show ") + options.sheetTitle);
    }
    bool handleOpenURL(const QUrl& url) override
    {
        // The base is always asked first; urlAnswer can only turn its false into true. The URL is
        // logged whichever of the two answers.
        const bool taken = SharingKit::handleOpenURL(url) || kits->urlAnswer;
        kits->record(QStringLiteral("share.url ") + url.toString());
        return taken;
    }
    bool handleOpenURLSourceApplicationAnnotation(const QUrl& url, const QString& source,
                                                  const QVariant& annotation) override
    {
        const bool taken = SharingKit::handleOpenURL(url) || kits->urlAnswer;
        kits->record(QStringLiteral("share.url-source ") + url.toString() + u' ' + source + u' ' +
                     annotation.toString());
        return taken;
    }
    RecordingKits* kits;
};

// Each kit object gets this as its log owner before the four are installed as the shared ones, so
// every call that reaches a shared kit from then on is logged.
RecordingKits::RecordingKits()
    : m_usage(std::make_unique<Usage>(this)), m_feedback(std::make_unique<Feedback>(this)),
      m_push(std::make_unique<Push>(this)), m_sharing(std::make_unique<Sharing>(this))
{
    UsageReportClient::setShared(m_usage.get());
    FeedbackComponent::setShared(m_feedback.get());
    PushClient::setShared(m_push.get());
    SharingKit::setShared(m_sharing.get());
}

RecordingKits::~RecordingKits()
{
    // The shared slots are cleared in the destructor body. That body runs before the unique_ptr
    // members destroy the kit objects, so no slot is left pointing at a freed kit.
    UsageReportClient::setShared(nullptr);
    FeedbackComponent::setShared(nullptr);
    PushClient::setShared(nullptr);
    SharingKit::setShared(nullptr);
}

bool RecordingKits::deliverShare(SharingKit::ShareState state, const SharingKit::ShareError& error,
                                 SharingKit::Network network, bool end)
{
    // Returns false when nothing was asked for or when the newest request's callback is empty.
    // Only the newest request is answered; older ones stay in the list untouched.
    if (shares.isEmpty() || !shares.last().result)
        return false;
    // A copy: the callback may ask for another share and grow the list.
    const SharingKit::ShareResult result = shares.last().result;
    result(network, state, error, end);
    return true;
}

void RecordingKits::record(const QString& entry)
{
    // The probe runs at the moment of logging, so entry "share.sso on" with a probe returning
    // "db=yes" is stored as "share.sso on [db=yes]".
    log.append(probe ? entry + QStringLiteral(" [") + probe() + u']' : entry);
}
