/*
 * Shows the about page. loadView puts the layout resource's objects into the root view and centres
 * the page horizontally. viewDidLoad then sets the grey background, the localized title, the back
 * button and the version text taken from the bundle.
 */
#include "more/AboutViewController.h"

#include "platform/core/Bundle.h"
#include "platform/core/DeviceProfile.h"
#include "platform/view/Label.h"
#include "platform/view/LayoutResource.h"
#include "platform/view/NavigationController.h"
#include "platform/view/View.h"
#include "ui/TitleBarBuilder.h"

AboutViewController::AboutViewController(QObject* parent) : PortraitViewController(parent) {}

void AboutViewController::loadView()
{
    PortraitViewController::loadView();
    QWidget* root = view();
    const LayoutResource::Result layout = LayoutResource::load(QStringLiteral("AboutViewController"), this);
    for (QWidget* object : layout.topLevelObjects) {
        View::addSubview(root, object);
        // Objects hidden in the resource stay hidden. All others are shown explicitly once added.
        if (!View::isHidden(object))
            object->show();
    }
    // The page is drawn for the narrowest screen and stands in the middle of wider ones.
    if (QWidget* page = layout.outlets.value(QStringLiteral("aboutPage"))) {
        const QRectF frame = View::frame(page);
        // Only x changes: with a root 414 wide and a page 320 wide, the page starts at 47 and
        // keeps its y and size.
        View::setFrame(page, QRectF((View::frame(root).width() - frame.width()) / 2, frame.y(), frame.width(),
                                    frame.height()));
    }
    versionLabel = layout.outlet<Label>(QStringLiteral("versionLabel"));
}

void AboutViewController::viewDidLoad()
{
    PortraitViewController::viewDidLoad();
    if (auto* root = qobject_cast<View*>(view()))
        root->setBackgroundColor(QColor(231, 231, 231));
    setTitleView(Bundle::localizedString(QStringLiteral("关于我们")));
    returnButton();
    // versionLabel is null when the resource has no such outlet, so the text is set only when the
    // outlet was found.
    if (versionLabel)
        versionLabel->setText(QStringLiteral("V ") + appVersion());
}

void AboutViewController::setTitleView(const QString& text)
{
    TitleBarBuilder::setTitleView(this, text);
}

void AboutViewController::returnButton()
{
    TitleBarBuilder::returnButton(this, QStringLiteral("back-nor"), QStringLiteral("back-down"),
                                  [this] { returnButtonClick(); });
}

void AboutViewController::returnButtonClick()
{
    // Without a navigation stack the back button does nothing.
    if (NavigationController* stack = navigationController())
        stack->popViewControllerAnimated(true);
}

QString AboutViewController::appVersion()
{
    return Bundle::shortVersionString();
}
