/*
 * Runs a list of view and scroll-offset changes as one unit. animate() builds a shared Group,
 * counts the changes that still have a target, registers the group in a static list and starts
 * each change with a callback into changeEnded. changeEnded counts the group down and notes any
 * unfinished change. At zero it removes the group and runs the completion once, unless an owner
 * was given and has since been destroyed. finishAll() pushes every target of every registered
 * group to its end; for views Animator::finish runs their completions, which come back through
 * changeEnded.
 */
#include "platform/view/AnimationGroup.h"

#include "platform/core/Clock.h"
#include "platform/view/ScrollView.h"

#include <memory>
#include <vector>

namespace {

// State shared by one animate() call and the callbacks of its changes; the QPointer alone cannot
// tell "no owner given" from "owner destroyed", so hadOwner records which.
struct Group
{
    QPointer<QObject> owner;
    bool hadOwner = false;
    int waiting = 0;
    bool allFinished = true;
    std::function<void(bool)> completion;
    QList<QPointer<QWidget>> targets;
    QList<QPointer<ScrollView>> scrollViews;
};

// Registry of groups still waiting; runningCount() is its size, and each change's callback also
// holds the group alive through its own shared_ptr.
std::vector<std::shared_ptr<Group>>& groups()
{
    static std::vector<std::shared_ptr<Group>> list;
    return list;
}

void drop(const std::shared_ptr<Group>& group)
{
    auto& list = groups();
    std::erase(list, group);
}

// One change has ended; the last one runs the group's completion.
void changeEnded(const std::shared_ptr<Group>& group, bool finished)
{
    if (!finished)
        group->allFinished = false;
    // Example: three changes give waiting 3; two end finished and one interrupted, so allFinished
    // turns false and the third call reaches 0 and reports false.
    if (--group->waiting > 0)
        return;
    drop(group);
    if (group->hadOwner && !group->owner)
        return;
    // Moving the completion out means a later call that reaches here finds it empty, so it runs at
    // most once.
    if (auto completion = std::move(group->completion))
        completion(group->allFinished);
}

} // namespace

AnimationGroup::Change AnimationGroup::Change::view(QWidget* target, Animator::Property property,
                                                    const QVariant& to)
{
    return Change{target, property, to};
}

AnimationGroup::Change AnimationGroup::Change::contentOffset(ScrollView* target, const QPointF& to)
{
    return Change{target, std::nullopt, QVariant(to)};
}

void AnimationGroup::animate(QObject* owner, double seconds, Animator::Easing easing,
                             const QList<Change>& changes, std::function<void(bool finished)> completion)
{
    auto group = std::make_shared<Group>();
    group->owner = owner;
    group->hadOwner = owner != nullptr;
    group->completion = std::move(completion);
    for (const Change& change : changes) {
        // Changes whose target has already been destroyed are neither counted nor started.
        if (change.target)
            ++group->waiting;
    }
    groups().push_back(group);
    if (group->waiting == 0) {
        // Nothing to move: the completion still comes from the Clock after the duration.
        ++group->waiting;
        // waiting is raised to 1 above so this single changeEnded brings it to 0; a negative
        // duration is clamped to 0.
        Clock::shared().after(std::max(0.0, seconds), owner, [group] { changeEnded(group, true); });
        return;
    }
    for (const Change& change : changes) {
        if (!change.target)
            continue;
        auto ended = [group](bool finished) { changeEnded(group, finished); };
        if (change.property) {
            group->targets.append(change.target);
            Animator::animate(owner, change.target, *change.property, change.to, seconds, easing, ended);
        } else if (auto* scrollView = qobject_cast<ScrollView*>(change.target.data())) {
            group->scrollViews.append(scrollView);
            scrollView->animateContentOffset(change.to.toPointF(), seconds, easing, ended);
        } else {
            // A change with no property whose target is not a ScrollView ends at once as
            // unfinished, and may run the completion before animate returns.
            changeEnded(group, false);
        }
    }
}

int AnimationGroup::runningCount()
{
    return int(groups().size());
}

void AnimationGroup::finishAll()
{
    // A copy, because finishing can run completions that drop this group or start new ones,
    // changing the list while it is walked.
    const auto running = groups();
    for (const auto& group : running) {
        for (const auto& target : group->targets) {
            if (target)
                Animator::finish(target);
        }
        for (const auto& scrollView : group->scrollViews) {
            if (scrollView)
                scrollView->finishScrolling();
        }
    }
}
