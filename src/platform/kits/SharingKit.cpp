#include "platform/kits/SharingKit.h"

#include "platform/core/SystemOpener.h"
#include "platform/view/AlertController.h"

#include <QCoreApplication>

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

// Codes of the failures this stand-in reports itself: negative, so they never read as a code that a
// network's service answered.
constexpr qint64 kNoClientCode = -1;
constexpr qint64 kMailRefusedCode = -2;
constexpr qint64 kNoWindowCode = -3;

// Outcomes always arrive on a later turn of the UI thread's loop, never inside the call that caused
// them: the caller may still be in the middle of its own work.
void deliverLater(SharingKit::ShareResult result, SharingKit::Network network, SharingKit::ShareState state,
                  SharingKit::ShareError error, bool end)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [result = std::move(result), network, state, error = std::move(error), end] {
            if (result)
                result(network, state, error, end);
        },
        Qt::QueuedConnection);
}

// Percent-encodes every byte but the unreserved ones, so '&', '=', '+' and '#' in a text stay text.
QByteArray queryValue(const QString& text)
{
    return QUrl::toPercentEncoding(text);
}
} // namespace

QUrl SharingKit::mailAddress(const ShareContent& content)
{
    QString body = content.text;
    const QString link = content.link.toString(QUrl::FullyEncoded);
    if (!link.isEmpty())
        body += QStringLiteral("\n") + link;
    const QByteArray query = "subject=" + queryValue(content.title) + "&body=" + queryValue(body);
    QUrl url(QStringLiteral("mailto:"));
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

void SharingKit::showShareActionSheet(const ShareContent& content, const ShareOptions& options,
                                      ShareResult result)
{
    const QList<Network> networks = connectedNetworks();
    QStringList names;
    for (Network n : networks)
        names.append(networkName(n));
    // The menu is the only view this kit shows: it is drawn inside the window, not a screen of its
    // own, and mail goes to the desktop's mail program, so the options' view observer is never told.
    const Network none = networks.value(0, Mail);
    AlertController* sheet =
        AlertController::showActionSheet(nullptr, options.sheetTitle, names, QStringLiteral("取消"),
                                         [networks, content, result, none](int index) {
                                             if (index < 0 || index >= networks.size()) {
                                                 // Closing the menu chose no network; the first offered one
                                                 // stands in for it.
                                                 deliverLater(result, none, ShareState::Cancel, {}, true);
                                                 return;
                                             }
                                             shareTo(networks.at(index), content, result);
                                         });
    if (!sheet) {
        deliverLater(std::move(result), none, ShareState::Failure,
                     {kNoWindowCode, QStringLiteral("没有可显示分享菜单的窗口")}, true);
    }
}

void SharingKit::shareTo(Network network, const ShareContent& content, ShareResult result)
{
    deliverLater(result, network, ShareState::Begin, {}, false);
    if (network != Mail) {
        deliverLater(
            std::move(result), network, ShareState::Failure,
            {kNoClientCode, networkName(network) + QStringLiteral("：本机没有该网络的客户端，无法分享")},
            true);
        return;
    }
    // Handed over on a later turn, after Begin has been heard.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [network, url = mailAddress(content), result = std::move(result)] {
            if (SystemOpener::openURL(url))
                deliverLater(result, network, ShareState::Success, {}, true);
            else
                deliverLater(result, network, ShareState::Failure,
                             {kMailRefusedCode, QStringLiteral("无法打开邮件程序")}, true);
        },
        Qt::QueuedConnection);
}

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
