/*
 * Keeps every running property animation in one static list keyed by an id that only grows.
 * animate() records the start value and Clock time, schedules a frame write every kFrameSeconds
 * and schedules complete() at the end time. Frame callbacks and complete() look the animation up
 * by id, so once an entry is erased they do nothing. Values come from elapsed Clock time, not
 * counted frames, so valueNow gives the right value whenever it is asked. Entries whose target or
 * owner has died are purged lazily by dropDead, and their completions never run.
 */
#include "platform/view/Animator.h"

#include "platform/core/Clock.h"
#include "platform/view/View.h"

#include <QEasingCurve>
#include <QRectF>

#include <algorithm>
#include <vector>

namespace {

struct Animation
{
    quint64 id;
    QPointer<QObject> owner;
    bool hadOwner;
    QPointer<QWidget> target;
    Animator::Property property;
    QVariant from;
    QVariant to;
    double duration;
    Animator::Easing easing;
    QDateTime start;
    std::function<void(bool)> completion;

    // Alive while the view exists and, if an owner was given, the owner still exists; with no
    // owner only the view matters.
    bool alive() const { return target && (!hadOwner || owner); }
};

std::vector<Animation>& animations()
{
    static std::vector<Animation> list;
    return list;
}

// Ids are never reused, so a callback left over from an erased animation cannot find a newer one.
quint64 nextId = 1;

void dropDead()
{
    auto& list = animations();
    list.erase(std::remove_if(list.begin(), list.end(), [](const Animation& a) { return !a.alive(); }),
               list.end());
}

Animation* find(quint64 id)
{
    for (auto& a : animations()) {
        if (a.id == id)
            return &a;
    }
    return nullptr;
}

// EaseInOut, and any value outside the switch, falls through to the final curve.
QEasingCurve curveFor(Animator::Easing easing)
{
    auto bezier = [](QPointF c1, QPointF c2) {
        QEasingCurve curve(QEasingCurve::BezierSpline);
        curve.addCubicBezierSegment(c1, c2, QPointF(1, 1));
        return curve;
    };
    switch (easing) {
    case Animator::Easing::Linear:
        return QEasingCurve(QEasingCurve::Linear);
    case Animator::Easing::EaseIn:
        return bezier({0.42, 0}, {1, 1});
    case Animator::Easing::EaseOut:
        return bezier({0, 0}, {0.58, 1});
    case Animator::Easing::EaseInOut:
        break;
    }
    return bezier({0.42, 0}, {0.58, 1});
}

// Frame values are kept as QRectF and the others as qreal, so valueNow interpolates like types;
// for alpha an integer 1 becomes 1.0.
QVariant normalized(Animator::Property property, const QVariant& value)
{
    if (property == Animator::Property::Frame)
        return QVariant(value.toRectF());
    return QVariant(value.toReal());
}

QVariant readValue(QWidget* target, Animator::Property property)
{
    switch (property) {
    case Animator::Property::Alpha:
        return View::alpha(target);
    case Animator::Property::Frame:
        return View::frame(target);
    case Animator::Property::Scale:
        return View::scale(target);
    }
    return {};
}

void writeValue(QWidget* target, Animator::Property property, const QVariant& value)
{
    switch (property) {
    case Animator::Property::Alpha:
        View::setAlpha(target, value.toReal());
        break;
    case Animator::Property::Frame:
        View::setFrame(target, value.toRectF());
        break;
    case Animator::Property::Scale:
        View::setScale(target, value.toReal());
        break;
    }
}

// The animation's value at the Clock's present time.
QVariant valueNow(const Animation& a)
{
    // Zero duration means t = 1 straight away, avoiding a division by zero.
    double t = 1.0;
    if (a.duration > 0) {
        const double elapsed = a.start.msecsTo(Clock::shared().now()) / 1000.0;
        t = std::clamp(elapsed / a.duration, 0.0, 1.0);
    }
    // Example: duration 0.5 s, elapsed 0.25 s gives t = 0.5; with Linear k = 0.5, so alpha from 0
    // to 1 reads 0.5.
    const double k = curveFor(a.easing).valueForProgress(t);
    if (a.property == Animator::Property::Frame) {
        const QRectF f = a.from.toRectF();
        const QRectF to = a.to.toRectF();
        auto mix = [k](qreal x, qreal y) { return x + (y - x) * k; };
        return QRectF(mix(f.x(), to.x()), mix(f.y(), to.y()), mix(f.width(), to.width()),
                      mix(f.height(), to.height()));
    }
    return a.from.toReal() + (a.to.toReal() - a.from.toReal()) * k;
}

void scheduleFrame(quint64 id, QWidget* target)
{
    // Reschedules itself each frame until the id is gone or the animation dies.
    Clock::shared().after(Animator::kFrameSeconds, target, [id] {
        Animation* a = find(id);
        if (!a)
            return;
        if (!a->alive()) {
            dropDead();
            return;
        }
        writeValue(a->target, a->property, valueNow(*a));
        scheduleFrame(id, a->target);
    });
}

// Ends animation `id` at its end value and runs its completion, unless it is gone or dead.
void complete(quint64 id)
{
    Animation* a = find(id);
    if (!a)
        return;
    if (!a->alive()) {
        dropDead();
        return;
    }
    // The exact end value is written, so the view lands on `to` however the frames were timed.
    writeValue(a->target, a->property, a->to);
    auto completion = std::move(a->completion);
    auto& list = animations();
    // Pointer arithmetic turns the found entry back into its index for erase.
    list.erase(list.begin() + (a - list.data()));
    // The completion may start new animations, so it runs after the list is settled.
    if (completion)
        completion(true);
}

} // namespace

void Animator::animate(QObject* owner, QWidget* target, Property property, const QVariant& to, double seconds,
                       Easing easing, std::function<void(bool finished)> completion)
{
    if (!target)
        return;
    dropDead();
    auto& list = animations();
    // With no running animation of this property, the start is the view's current value.
    QVariant from = readValue(target, property);
    auto running = std::find_if(list.begin(), list.end(), [&](const Animation& a) {
        return a.target == target && a.property == property;
    });
    if (running != list.end()) {
        // Interrupted: it stays where it is now and tells its owner it did not finish.
        from = valueNow(*running);
        writeValue(target, property, from);
        Animation old = std::move(*running);
        list.erase(running);
        // The interrupted completion is deferred with a zero delay, so it never runs inside
        // animate(); it is dropped if its owner is gone, and runs in the view's context when there
        // was no owner.
        if (old.completion && (!old.hadOwner || old.owner)) {
            QObject* context = old.hadOwner ? old.owner.data() : target;
            Clock::shared().after(0, context, [done = std::move(old.completion)] { done(false); });
        }
    }
    const quint64 id = nextId++;
    Animation a{id,
                owner,
                owner != nullptr,
                target,
                property,
                normalized(property, from),
                normalized(property, to),
                std::max(0.0, seconds),
                easing,
                Clock::shared().now(),
                std::move(completion)};
    list.push_back(std::move(a));
    // Zero or negative seconds writes the end value at once with no frames, though complete()
    // still follows from the Clock.
    if (seconds <= 0)
        writeValue(target, property, normalized(property, to));
    else
        scheduleFrame(id, target);
    Clock::shared().after(std::max(0.0, seconds), owner ? owner : target, [id] { complete(id); });
}

QList<Animator::AnimationInfo> Animator::running()
{
    dropDead();
    QList<AnimationInfo> out;
    for (const auto& a : animations())
        out.append({a.target, a.property, a.from, a.to, a.duration, a.easing});
    return out;
}

void Animator::finishAll()
{
    dropDead();
    // Ids are gathered first because complete() erases entries and completions may append new
    // ones; those new ids are not in this list, so they keep running.
    std::vector<quint64> ids;
    for (const auto& a : animations())
        ids.push_back(a.id);
    for (quint64 id : ids)
        complete(id);
}

void Animator::finish(QWidget* target)
{
    dropDead();
    std::vector<quint64> ids;
    for (const auto& a : animations()) {
        if (a.target == target)
            ids.push_back(a.id);
    }
    for (quint64 id : ids)
        complete(id);
}

double Animator::progress(Easing easing, double t)
{
    // t is clamped, so callers may pass progress slightly past the ends.
    return curveFor(easing).valueForProgress(std::clamp(t, 0.0, 1.0));
}
