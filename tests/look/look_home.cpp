// A test window for a look under Xvfb: the home list in its navigation stack against the content
// server given with --server, without the splash. Ctrl+E stands in for the album viewer being left
// after a row tap: it shows the end-page advertisement picked at that tap.
#include "app/CommandLine.h"
#include "data/DatabaseCopier.h"
#include "home/MainViewController.h"
#include "platform/core/DeviceProfile.h"
#include "platform/view/Window.h"
#include "settings/BuildSettings.h"
#include "ui/NavigationControllerPro.h"

#include <QApplication>
#include <QShortcut>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumivista"));
    QApplication::setOrganizationName(QStringLiteral("Lumivista"));
    if (const auto exitCode = CommandLine::apply(QApplication::arguments()))
        return *exitCode;
    DatabaseCopier::copyIfMissing(QStringLiteral("tavo12"), QStringLiteral("rdb"),
                                  QStringLiteral("tavo12.rdb"));
    DatabaseCopier::copyIfMissing(QStringLiteral("ad"), QStringLiteral("rdb"), QStringLiteral("ad.rdb"));
    Window window(DeviceProfile::current().bounds());
    window.setWindowTitle(QStringLiteral("home-look"));
    window.setBackgroundColor(Qt::white);
    auto* home = new MainViewController;
    window.setRootViewController(new NavigationControllerPro(home));
    auto* leave = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_E), &window);
    QObject::connect(leave, &QShortcut::activated, home, &MainViewController::showAde);
    window.makeKeyAndVisible();
    return app.exec();
}
