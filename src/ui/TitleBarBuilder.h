#pragma once

#include <QString>

#include <functional>

class ImageButton;
class Label;
class ViewController;

// The title label, back button and "more" button that the screens put into their navigation bars.
class TitleBarBuilder
{
public:
    // A 200 x 30 label with `text`, centred, white, bold 18-point system font, clear background, set
    // as the screen's navigation title view. A non-zero `tag` is given to the label so the screen can
    // find it again. The navigation item owns the label.
    static Label* setTitleView(ViewController* screen, const QString& text, int tag = 0);
    // A 24 x 24 button drawn with the packaged images `normalImage` and `pressedImage`, set as the
    // screen's left bar item in place of the platform's back button; a release inside it calls
    // `onClick` while the screen lives. The navigation item owns the button.
    static ImageButton* returnButton(ViewController* screen, const QString& normalImage,
                                     const QString& pressedImage, std::function<void()> onClick);
    // The 24 x 24 "more" button (packaged images "home-more-nor" and "home-more-down") set as the
    // screen's right bar item; a release inside it calls `onClick` while the screen lives. The
    // navigation item owns the button.
    static ImageButton* moreButton(ViewController* screen, std::function<void()> onClick);
    // How much shorter than its view a pushed screen makes its table or page: before system 7.0 the
    // bars sit above the view (44); from 7.0 on the view also runs under the status and navigation
    // bars (64).
    static double barsHeight();
};
