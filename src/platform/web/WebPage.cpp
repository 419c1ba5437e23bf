/*
 * Implements the page by refusing, in its constructor, everything a page can request: permissions
 * are denied, and full-screen, protocol-handler and file-system requests are rejected.
 * Authentication is cancelled. Navigation goes to the policy function set from outside, and window
 * and dialog requests are answered without showing anything.
 */
#include "platform/web/WebPage.h"

#include <QAuthenticator>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineRegisterProtocolHandlerRequest>

WebPage::WebPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent)
{
    // Nothing a page asks for is granted: no camera, microphone, location, notifications, screen
    // capture, full screen, protocol handlers, file-system access or credentials.
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl& origin, Feature feature) {
                // Each feature is refused for the origin that asked, so the engine shows no prompt
                // of its own.
                setFeaturePermission(origin, feature, PermissionDeniedByUser);
            });
    connect(this, &QWebEnginePage::fullScreenRequested, this,
            [](QWebEngineFullScreenRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
            [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
            [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
    // A null authenticator cancels the request instead of asking the user in a modal dialog.
    connect(this, &QWebEnginePage::authenticationRequired, this,
            [](const QUrl&, QAuthenticator* authenticator) { *authenticator = QAuthenticator(); });
    // Proxy credentials are cancelled the same way as a server's.
    connect(this, &QWebEnginePage::proxyAuthenticationRequired, this,
            [](const QUrl&, QAuthenticator* authenticator, const QString&) {
                *authenticator = QAuthenticator();
            });
}

bool WebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    // With no policy set, such as after WebView's destructor clears it, every navigation is
    // refused, including the first load.
    return m_policy ? m_policy(url, type, isMainFrame) : false;
}

QWebEnginePage* WebPage::createWindow(WebWindowType)
{
    return nullptr;
}

void WebPage::javaScriptAlert(const QUrl&, const QString&) {}

bool WebPage::javaScriptConfirm(const QUrl&, const QString&)
{
    return false;
}

bool WebPage::javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*)
{
    // The result is left untouched; returning false is a dismissed prompt.
    return false;
}

void WebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) {}
