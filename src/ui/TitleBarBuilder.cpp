/*
 * Builds a screen's navigation-bar title label and bar buttons and installs them in its navigation
 * item. Each builder then calls refreshBar, so a change made while the screen is on top of a
 * loaded stack shows at once.
 */
#include "ui/TitleBarBuilder.h"

#include "platform/core/DeviceProfile.h"
#include "platform/view/ImageButton.h"
#include "platform/view/Images.h"
#include "platform/view/Label.h"
#include "platform/view/NavigationController.h"
#include "platform/view/View.h"
#include "platform/view/ViewController.h"

namespace {
// A screen that changes its bar items while it is on top shows them at once.
void refreshBar(ViewController* screen)
{
    NavigationController* stack = screen->navigationController();
    // Skipped when the screen has no stack, the stack's view is not built yet, or another screen
    // is on top.
    if (stack && stack->isViewLoaded() && stack->topViewController() == screen)
        stack->updateNavigationBar();
}
} // namespace

Label* TitleBarBuilder::setTitleView(ViewController* screen, const QString& text, int tag)
{
    auto* label = new Label(QRectF(0, 0, 200, 30));
    label->setText(text);
    label->setTextAlignment(Qt::AlignHCenter);
    label->setTextColor(Qt::white);
    label->setBackgroundColor(Qt::transparent);
    label->setSystemFont(18, true);
    // A tag of 0 is not applied, so callers that pass no tag leave the label's tag untouched.
    if (tag != 0)
        View::setTag(label, tag);
    screen->navigationItem().setTitleView(label);
    refreshBar(screen);
    return label;
}

ImageButton* TitleBarBuilder::returnButton(ViewController* screen, const QString& normalImage,
                                           const QString& pressedImage, std::function<void()> onClick)
{
    auto* button = new ImageButton(QRectF(0, 0, 24, 24));
    button->setBackgroundImage(Images::imageNamed(normalImage), ImageButton::Normal);
    button->setBackgroundImage(Images::imageNamed(pressedImage), ImageButton::Highlighted);
    // An empty callback connects nothing; using the screen as context ends the connection when the
    // screen is destroyed.
    if (onClick)
        QObject::connect(button, &ImageButton::touchUpInside, screen, std::move(onClick));
    screen->navigationItem().setLeftBarButtonItem(button);
    screen->setBackButton(button);
    refreshBar(screen);
    return button;
}

ImageButton* TitleBarBuilder::moreButton(ViewController* screen, std::function<void()> onClick)
{
    auto* button = new ImageButton(QRectF(0, 0, 24, 24));
    button->setBackgroundImage(Images::imageNamed(QStringLiteral("home-more-nor")), ImageButton::Normal);
    button->setBackgroundImage(Images::imageNamed(QStringLiteral("home-more-down")),
                               ImageButton::Highlighted);
    if (onClick)
        QObject::connect(button, &ImageButton::touchUpInside, screen, std::move(onClick));
    screen->navigationItem().setRightBarButtonItem(button);
    refreshBar(screen);
    return button;
}

double TitleBarBuilder::barsHeight()
{
    // A version of 6.1 compares below 7.0 and gives 44; 7.0 itself already gives 64.
    return DeviceProfile::current().systemVersionNumber() < 7.0 ? 44 : 64;
}
