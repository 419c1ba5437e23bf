#pragma once

#include <QPointer>
#include <QRect>

#include <functional>

class ImageButton;
class ImageView;
class TapGestureRecognizer;
class View;
class QObject;
class QWidget;

// The end-page advertisement overlay: a dark cover over the whole screen holding a white card with
// the advertisement's picture, a link over all of the card and a close button in its corner. The link
// opens on a tap only (linkTap): a drag over the card is not a tap.
class EndPageAdOverlay
{
public:
    struct Views
    {
        QPointer<View> background;
        QPointer<View> card;
        QPointer<ImageView> image;
        QPointer<ImageButton> link;
        QPointer<ImageButton> close;
        QPointer<TapGestureRecognizer> linkTap;
    };

    // Builds the overlay in `parent` for a screen of `screen` points, on top and hidden (alpha 0: it
    // takes no touches until shown). While shown it takes every touch on it, so the list below gets
    // none.
    static Views build(QWidget* parent, const QRect& screen);
    // Grows in from 110 % and fades in over 0.6 s; the animation belongs to `context`.
    static void show(QObject* context, View* background);
    // Fades out over 0.3 s; `gone` runs once the overlay is fully faded out.
    static void hide(QObject* context, View* background, std::function<void()> gone = {});
    // Whether the overlay is on screen or fading in (not when hidden or fading out).
    static bool isShowing(const View* background);
};
