#pragma once

#include "platform/view/Animator.h"

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QVariant>

#include <functional>
#include <optional>

class ScrollView;

// Several views' changes as one animation: they start together, share the duration and curve, and
// one completion follows once the last of them has ended (finished = false when any was interrupted).
// View properties run as Animator animations (Animator::running() lists them, Animator::finishAll()
// ends them); a scroll view's content offset runs on the scroll view (isScrollAnimating(),
// scrollAnimationTarget(), finishScrolling()). finishAll() ends both kinds. All on the Clock. When
// the owner dies the completion never runs; a changed view that dies first ends its part as Animator
// does (a view: never, so neither does the group; a scroll view: with finished = false).
class AnimationGroup
{
public:
    struct Change
    {
        QPointer<QWidget> target;
        // Empty: the content offset of a scroll view.
        std::optional<Animator::Property> property;
        QVariant to;

        static Change view(QWidget* target, Animator::Property property, const QVariant& to);
        static Change contentOffset(ScrollView* target, const QPointF& to);
    };

    static void animate(QObject* owner, double seconds, Animator::Easing easing, const QList<Change>& changes,
                        std::function<void(bool finished)> completion = {});

    // Groups still waiting for a change to end (test hook).
    static int runningCount();
    // Puts every change of every running group at its end and runs the completions.
    static void finishAll();
};
