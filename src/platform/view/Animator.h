#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>

// View animations: a view's alpha, frame or scale moves to a new value over a duration with the
// platform's timing curves. Each animation belongs to an owner (the screen that started it): when the
// owner or the view dies, the animation stops touching anything and its completion never runs.
// Time comes from the Clock, frames included, so tests on a test clock see exact values.
class Animator
{
public:
    // Alpha: View::setAlpha (a qreal). Frame: View::setFrame (a QRectF in the parent's coordinates).
    // Scale: View::setScale, drawn about the view's centre (a qreal; hit testing stays unscaled).
    enum class Property { Alpha, Frame, Scale };
    // The platform's curves: linear and the cubic Béziers ease-in (0.42, 0, 1, 1), ease-out
    // (0, 0, 0.58, 1) and ease-in-ease-out (0.42, 0, 0.58, 1).
    enum class Easing { Linear, EaseIn, EaseOut, EaseInOut };

    struct AnimationInfo
    {
        QPointer<QWidget> target;
        Property property;
        QVariant from;
        QVariant to;
        double duration;
        Easing easing;
    };

    // Moves `property` of `target` to `to` over `seconds`. An animation of the same target and
    // property that is still running ends where it is now (its completion gets finished = false) and
    // the new one starts from that value. The completion (finished = true) comes from the Clock
    // `seconds` after the start, once the end value is set. Zero seconds sets the value at once and
    // still reports completion from the Clock.
    static void animate(QObject* owner, QWidget* target, Property property, const QVariant& to,
                        double seconds, Easing easing = Easing::EaseInOut,
                        std::function<void(bool finished)> completion = {});

    // The animations running now, oldest first (test hook).
    static QList<AnimationInfo> running();
    // Puts every running animation at its end value and runs its completion (finished = true).
    // Animations that those completions start keep running.
    static void finishAll();
    // Puts the running animations of `target` at their end values and runs their completions.
    static void finish(QWidget* target);
    // The curve's value at progress t in [0, 1], for animations that run themselves (scroll views).
    static double progress(Easing easing, double t);

    static constexpr double kFrameSeconds = 1.0 / 60.0;
};

using AnimationInfo = Animator::AnimationInfo;
