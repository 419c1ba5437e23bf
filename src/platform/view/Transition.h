#pragma once

#include "platform/view/Animator.h"

#include <QList>
#include <QPointer>
#include <QWidget>

// A transition added to a view's layer: the change of what the view shows that happens in the same
// turn of the event loop (a push or pop without the platform's animation, for example) is not cut but
// slides, from the right, with the given duration and easing. The live views do not move: the slide
// is drawn from snapshots over them and lets every touch through to them.
//
// Move-in: the new content slides in from the right over the old one, which stays in place.
// Reveal: the old content slides out to the left and uncovers the new one, which stays in place.
//
// The slide is an Animator frame animation on the Clock, so tests advance it, read it through
// running() and end it with finishAll() (or Animator::finishAll()).
class Transition
{
public:
    enum class Type { MoveIn, Reveal };

    struct Info
    {
        QPointer<QWidget> target;
        Type type;
        double duration;
        Animator::Easing easing;
    };

    static void moveIn(QWidget* view, double seconds, Animator::Easing easing = Animator::Easing::EaseInOut);
    static void reveal(QWidget* view, double seconds, Animator::Easing easing = Animator::Easing::EaseInOut);
    // A transition already running on `view` ends at once and the new one starts from what the view
    // shows now.
    static void add(QWidget* view, Type type, double seconds,
                    Animator::Easing easing = Animator::Easing::EaseInOut);

    // The transitions running now, oldest first (test hook).
    static QList<Info> running();
    // Ends every running transition: the live views show at once.
    static void finishAll();
};
