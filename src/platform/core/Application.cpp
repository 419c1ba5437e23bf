/*
 * Holds the process-wide status-bar and badge state, and runs the event loop with a delegate once
 * the Qt application already exists. run picks a CJK font, builds an Application on its own stack,
 * creates the delegate and calls its launch handler.
 */
#include "platform/core/Application.h"

#include "platform/core/ApplicationDelegate.h"
#include "platform/core/SystemOpener.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

#include <memory>

namespace {
Application* theApplication = nullptr;
}

Application::Application(QObject* parent) : QObject(parent)
{
    // The last instance built becomes the one shared() returns.
    theApplication = this;
}

Application::~Application()
{
    if (theApplication == this)
        theApplication = nullptr;
}

Application* Application::shared()
{
    return theApplication;
}

void Application::setStatusBarStyle(int style)
{
    m_statusBarStyle = style;
    emit statusBarChanged();
}

void Application::setStatusBarHidden(bool hidden)
{
    m_statusBarHidden = hidden;
    emit statusBarChanged();
}

void Application::setApplicationIconBadgeNumber(int badge)
{
    m_badge = badge;
    emit badgeChanged(badge);
}

bool Application::openURL(const QUrl& url)
{
    return SystemOpener::openURL(url);
}

int Application::run(const std::function<ApplicationDelegate*()>& makeDelegate)
{
    // Chinese texts need a CJK face; prefer the one the setup installs.
    const QStringList families = QFontDatabase::families();
    // The first installed family wins; with neither installed, the default font stays.
    for (const QString& name : {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC")}) {
        if (families.contains(name)) {
            QFont f(name);
            f.setPixelSize(14);
            QApplication::setFont(f);
            break;
        }
    }

    // shared() points here only until run returns, and the delegate is destroyed before this
    // object.
    Application application;
    std::unique_ptr<ApplicationDelegate> delegate(makeDelegate());
    application.setDelegate(delegate.get());
    delegate->applicationDidFinishLaunchingWithOptions(&application, QVariantMap());
    return QApplication::exec();
}
