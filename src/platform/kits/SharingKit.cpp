#include "platform/kits/SharingKit.h"

namespace {
SharingKit* installed = nullptr;

// The scheme under which a network's client returns to this application.
QString returnScheme(const SharingKit::Connection& c)
{
    const QString first = c.parameters.value(0);
    switch (c.network) {
    case SharingKit::SinaWeibo:
        return QStringLiteral("sinaweibosso.") + first;
    case SharingKit::WeChatTimeline:
    case SharingKit::WeChatSession:
        return first;
    case SharingKit::QZone:
    case SharingKit::QQ:
        return QStringLiteral("tencent") + first;
    case SharingKit::TencentWeibo:
        return QStringLiteral("wb") + first;
    case SharingKit::Renren:
        return QStringLiteral("rm") + first;
    case SharingKit::Mail:
        return QString();
    }
    return QString();
}
} // namespace

void SharingKit::addConnection(Network network, QStringList parameters)
{
    m_connections.append({network, std::move(parameters)});
}

void SharingKit::connectSinaWeibo(const QString& appKey, const QString& appSecret, const QString& redirectUri)
{
    addConnection(SinaWeibo, {appKey, appSecret, redirectUri});
}

void SharingKit::connectWeChatTimeline(const QString& appId)
{
    addConnection(WeChatTimeline, {appId});
}

void SharingKit::connectWeChatSession(const QString& appId)
{
    addConnection(WeChatSession, {appId});
}

void SharingKit::connectQZone(const QString& appKey, const QString& appSecret)
{
    addConnection(QZone, {appKey, appSecret});
}

void SharingKit::connectQQ(const QString& appId)
{
    addConnection(QQ, {appId});
}

void SharingKit::connectTencentWeibo(const QString& appKey, const QString& appSecret,
                                     const QString& redirectUri)
{
    addConnection(TencentWeibo, {appKey, appSecret, redirectUri});
}

void SharingKit::connectRenren(const QString& appId, const QString& appKey, const QString& appSecret)
{
    addConnection(Renren, {appId, appKey, appSecret});
}

void SharingKit::connectMail()
{
    addConnection(Mail, {});
}

bool SharingKit::handleOpenURL(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme.isEmpty())
        return false;
    for (const Connection& c : m_connections) {
        const QString expected = returnScheme(c).toLower();
        if (!expected.isEmpty() && expected == scheme)
            return true;
    }
    return false;
}

bool SharingKit::handleOpenURLSourceApplicationAnnotation(const QUrl& url, const QString&, const QVariant&)
{
    return handleOpenURL(url);
}

QList<SharingKit::Network> SharingKit::connectedNetworks() const
{
    QList<Network> out;
    for (const Connection& c : m_connections) {
        if (!out.contains(c.network))
            out.append(c.network);
    }
    return out;
}

QString SharingKit::networkName(Network network)
{
    switch (network) {
    case SinaWeibo:
        return QStringLiteral("新浪微博");
    case WeChatTimeline:
        return QStringLiteral("微信朋友圈");
    case WeChatSession:
        return QStringLiteral("微信好友");
    case QZone:
        return QStringLiteral("QQ空间");
    case QQ:
        return QStringLiteral("QQ");
    case TencentWeibo:
        return QStringLiteral("腾讯微博");
    case Renren:
        return QStringLiteral("人人网");
    case Mail:
        return QStringLiteral("邮件");
    }
    return QString();
}

SharingKit& SharingKit::shared()
{
    static SharingKit standIn;
    return installed ? *installed : standIn;
}

void SharingKit::setShared(SharingKit* kit)
{
    installed = kit;
}
