#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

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

protected:
    void addConnection(Network network, QStringList parameters);

private:
    QString m_appKey;
    bool m_sso = false;
    QList<Connection> m_connections;
};
