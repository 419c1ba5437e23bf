#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>

class ApplicationDelegate;

// The application object: runs the main loop with a delegate and holds the process-wide state the
// phone platform keeps (status-bar style and visibility, icon badge).
class Application : public QObject
{
    Q_OBJECT
public:
    enum StatusBarStyle {
        StatusBarStyleDefault = 0,
        StatusBarStyleLightContent = 1,
        StatusBarStyleBlackOpaque = 2
    };

    // With the Qt application already created: creates the delegate, calls its launch handler and
    // runs the event loop.
    static int run(const std::function<ApplicationDelegate*()>& makeDelegate);

    static Application* shared();

    explicit Application(QObject* parent = nullptr);
    ~Application() override;

    ApplicationDelegate* delegate() const { return m_delegate; }
    void setDelegate(ApplicationDelegate* delegate) { m_delegate = delegate; }

    int statusBarStyle() const { return m_statusBarStyle; }
    void setStatusBarStyle(int style);
    bool isStatusBarHidden() const { return m_statusBarHidden; }
    void setStatusBarHidden(bool hidden);
    int applicationIconBadgeNumber() const { return m_badge; }
    void setApplicationIconBadgeNumber(int badge);

    // Opens an address outside the application (system browser or store) through the system opener.
    bool openURL(const QUrl& url);

signals:
    void statusBarChanged();
    void badgeChanged(int badge);

private:
    ApplicationDelegate* m_delegate = nullptr;
    int m_statusBarStyle = StatusBarStyleDefault;
    bool m_statusBarHidden = false;
    int m_badge = 0;
};
