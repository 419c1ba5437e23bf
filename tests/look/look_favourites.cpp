// A test window for a look under Xvfb: the favourites list pushed over a blank screen in a navigation
// stack, with one favourite for each picture address given (none: the empty list), each with a title
// and a caption; a row opens the favourites viewer. The favourites live in a temporary caches folder,
// so the user's own are never touched.
// Usage: look_favourites [--device WxH...] [picture address ...]
#include "data/Database.h"
#include "data/DatabaseCopier.h"
#include "more/ShouCangListViewController.h"
#include "platform/core/Application.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/Storage.h"
#include "platform/core/UserDefaults.h"
#include "platform/view/Images.h"
#include "platform/view/View.h"
#include "platform/view/Window.h"
#include "ui/NavigationControllerPro.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QVariantMap>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The status bar the screens hide and show, as in the application.
    Application application;
    QStringList arguments = QApplication::arguments();
    QStringList addresses;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments.at(i) == QStringLiteral("--device") && i + 1 < arguments.size()) {
            if (const auto device = DeviceProfile::parse(arguments.at(++i)))
                DeviceProfile::setCurrent(*device);
        } else {
            addresses << arguments.at(i);
        }
    }

    QTemporaryDir home;
    Storage::setCachesFolderOverride(home.filePath(QStringLiteral("Caches")));
    UserDefaults::setStorePath(home.filePath(QStringLiteral("defaults.defaults")));
    DatabaseCopier::copyIfMissing(QStringLiteral("tavo12"), QStringLiteral("rdb"),
                                  QStringLiteral("tavo12.rdb"));
    for (qsizetype i = 0; i < addresses.size(); ++i) {
        Database::sharedDatabase()->insertintoShoucangWithValues(
            {{QStringLiteral("id"), QString::number(i)},
             {QStringLiteral("thumb"), addresses.at(i)},
             {QStringLiteral("title"), QStringLiteral("收藏的图片 %1").arg(i + 1)},
             {QStringLiteral("content"), QStringLiteral("第 %1 张收藏的照片，一段说明文字。").arg(i + 1)},
             {QStringLiteral("author"), i % 2 ? QStringLiteral("摄影：李") : QString()},
             {QStringLiteral("type"), QStringLiteral("pic")}});
    }

    Window window(DeviceProfile::current().bounds());
    window.setWindowTitle(QStringLiteral("favourites-look"));
    window.setBackgroundColor(Qt::white);
    auto* below = new ViewController;
    auto* stack = new NavigationControllerPro(below);
    // The bar as the application draws it from system 7.0 on.
    stack->setNavigationBarBackgroundImage(Images::imageNamed(QStringLiteral("topbj2")));
    window.setRootViewController(stack);
    window.makeKeyAndVisible();
    stack->pushViewControllerAnimated(new ShouCangListViewController, true);
    return app.exec();
}
