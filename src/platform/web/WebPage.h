#pragma once

#include <QWebEnginePage>

#include <functional>

// The engine page behind a WebView: hands every navigation the engine asks about to one policy
// function, opens no window of its own and shows no dialog a page asks for (alert, confirm, prompt);
// its console messages go nowhere.
class WebPage : public QWebEnginePage
{
    Q_OBJECT
public:
    using NavigationPolicy = std::function<bool(const QUrl& url, NavigationType type, bool isMainFrame)>;

    WebPage(QWebEngineProfile* profile, QObject* parent = nullptr);

    void setNavigationPolicy(NavigationPolicy policy) { m_policy = std::move(policy); }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    // New windows arrive as newWindowRequested with their address; the WebView decides about them.
    QWebEnginePage* createWindow(WebWindowType type) override;
    // A page's dialogs would block the screen in a nested event loop; they are answered "no" unasked.
    void javaScriptAlert(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& msg, const QString& defaultValue,
                          QString* result) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int lineNumber,
                                  const QString& sourceID) override;

private:
    NavigationPolicy m_policy;
};
