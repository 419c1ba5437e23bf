// A test window for a look under Xvfb at the kits' own screens: "share" opens the share menu with the
// networks connected as at start-up, "feedback" presents the feedback screen.
#include "platform/core/DeviceProfile.h"
#include "platform/kits/FeedbackComponent.h"
#include "platform/kits/FeedbackViewController.h"
#include "platform/kits/SharingKit.h"
#include "platform/view/ViewController.h"
#include "platform/view/Window.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumivista"));
    QApplication::setOrganizationName(QStringLiteral("Lumivista"));
    // The first argument picks the screen: "feedback" opens the feedback screen, and any other
    // word, or none at all, opens the share menu.
    const QString what = QApplication::arguments().value(1, QStringLiteral("share"));
    Window window(DeviceProfile::current().bounds());
    window.setWindowTitle(QStringLiteral("kits-look"));
    window.setBackgroundColor(Qt::darkGray);
    // A bare root that the feedback screen is presented over. The dark grey background marks where
    // the window shows through.
    auto* root = new ViewController;
    window.setRootViewController(root);
    window.makeKeyAndVisible();

    // The networks are connected before either screen opens, as at start-up, so the share menu has
    // them all to list.
    SharingKit& kit = SharingKit::shared();
    kit.connectSinaWeibo(QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("https://example.invalid"));
    kit.connectWeChatTimeline(QStringLiteral("wx0"));
    kit.connectWeChatSession(QStringLiteral("wx0"));
    kit.connectQZone(QStringLiteral("0"), QStringLiteral("0"));
    kit.connectQQ(QStringLiteral("0"));
    kit.connectTencentWeibo(QStringLiteral("0"), QStringLiteral("0"),
                            QStringLiteral("https://example.invalid"));
    kit.connectRenren(QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"));
    kit.connectMail();
    if (what == u"feedback") {
        // An optional picture path: the screen then shows it; "send" after it keeps the message at once.
        FeedbackComponent::shared().setAudioEnabled(true);
        // The feedback controller comes from the shared component, with audio turned on just
        // before it is fetched.
        auto* feedback =
            qobject_cast<FeedbackViewController*>(FeedbackComponent::shared().feedbackViewController());
        root->presentViewControllerAnimated(feedback, false);
        // The picture path is the second argument. An empty or absent one leaves the message and
        // photo unset, so the screen opens empty.
        if (const QString photo = QApplication::arguments().value(2); !photo.isEmpty()) {
            feedback->setMessageText(QStringLiteral("第二页的图片打不开"));
            feedback->setPhotoFile(photo);
            // The message is sent only when a picture path was given and the third argument is
            // exactly "send".
            if (QApplication::arguments().value(3) == u"send")
                feedback->send();
        }
    } else {
        SharingKit::ShareContent content;
        content.title = QStringLiteral("Lumivista山间晨雾");
        content.text = QStringLiteral("山间晨雾 清晨的山谷 我喜欢看《Lumivista》");
        content.link = QUrl(QStringLiteral("http://127.0.0.1:8655/index.php/Share/index/id/1"));
        // The menu title is "内容分享" with an empty second part. The callback ignores every network,
        // state and error, so the window only shows the menu.
        kit.showShareActionSheet(
            content, {QStringLiteral("内容分享"), {}},
            [](SharingKit::Network, SharingKit::ShareState, const SharingKit::ShareError&, bool) {});
    }
    return app.exec();
}
