#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <functional>

class ViewController;

// Social sharing kit: registration, single sign-on and the connected networks, and the hand-back of
// incoming URLs. A network takes back a URL whose scheme is the one its client returns with.
class SharingKit
{
public:
    enum Network { SinaWeibo, WeChatTimeline, WeChatSession, QZone, QQ, TencentWeibo, Renren, Mail };
    struct Connection
    {
        Network network;
        QStringList parameters;
    };

    enum class ShareState { Begin, Success, Failure, Cancel };
    // A share of the news kind.
    struct ShareContent
    {
        QString text;
        QString defaultText;
        QUrl image;
        QString title;
        QUrl link;
        QString description;
    };
    struct ShareError
    {
        qint64 code = 0;
        QString description;
    };
    struct ShareOptions
    {
        QString sheetTitle;
        // Told before the kit shows a full-screen view of its own (its controller, the network).
        std::function<void(ViewController*, Network)> viewObserver;
    };
    using ShareResult = std::function<void(Network, ShareState, const ShareError&, bool end)>;

    virtual ~SharingKit() = default;

    virtual void registerApp(const QString& appKey) { m_appKey = appKey; }
    virtual void setSsoEnabled(bool enabled) { m_sso = enabled; }
    virtual void connectSinaWeibo(const QString& appKey, const QString& appSecret,
                                  const QString& redirectUri);
    virtual void connectWeChatTimeline(const QString& appId);
    virtual void connectWeChatSession(const QString& appId);
    virtual void connectQZone(const QString& appKey, const QString& appSecret);
    virtual void connectQQ(const QString& appId);
    virtual void connectTencentWeibo(const QString& appKey, const QString& appSecret,
                                     const QString& redirectUri);
    virtual void connectRenren(const QString& appId, const QString& appKey, const QString& appSecret);
    virtual void connectMail();

    // Shows the share menu for every connected network over the window; the outcome arrives later
    // on the UI thread, possibly after the caller's screen has closed.
    virtual void showShareActionSheet(const ShareContent& content, const ShareOptions& options,
                                      ShareResult result);

    // The kit's answer to an incoming URL: true when one of the connected networks takes it.
    virtual bool handleOpenURL(const QUrl& url);
    virtual bool handleOpenURLSourceApplicationAnnotation(const QUrl& url, const QString& sourceApplication,
                                                          const QVariant& annotation);

    QString appKey() const { return m_appKey; }
    bool ssoEnabled() const { return m_sso; }
    QList<Connection> connections() const { return m_connections; }
    QList<Network> connectedNetworks() const;
    static QString networkName(Network network);

    static SharingKit& shared();
    static void setShared(SharingKit* kit);

    // The address handed to the desktop's mail program: the title as subject, the text and the link
    // as body.
    static QUrl mailAddress(const ShareContent& content);

protected:
    // Runs the share once the user picked a network: Begin, then the network's outcome. Static: the
    // kit installed when the menu opened may be gone when the user picks.
    static void shareTo(Network network, const ShareContent& content, ShareResult result);
    void addConnection(Network network, QStringList parameters);

private:
    QString m_appKey;
    bool m_sso = false;
    QList<Connection> m_connections;
};
