#pragma once

#include <QPointer>
#include <QRect>

class ImageButton;
class ImageView;
class View;
class QObject;
class QWidget;

// The end-page advertisement overlay: a dark cover over the whole screen holding a white card with
// the advertisement's picture, a link over all of the card and a close button in its corner.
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
    };

    // Builds the overlay in `parent` for a screen of `screen` points, on top and hidden (alpha 0: it
    // takes no touches until shown). While shown it takes every touch on it, so the list below gets
    // none.
    static Views build(QWidget* parent, const QRect& screen);
    // Grows in from 110 % and fades in over 0.6 s; the animation belongs to `context`.
    static void show(QObject* context, View* background);
    // Fades out over 0.3 s.
    static void hide(QObject* context, View* background);
};
