/*
 * Hands out the installed component, or a built-in default while none is installed.
 */
#include "platform/kits/FeedbackComponent.h"

#include "platform/kits/FeedbackViewController.h"

namespace {
FeedbackComponent* installed = nullptr;
}

FeedbackComponent& FeedbackComponent::shared()
{
    static FeedbackComponent standIn;
    return installed ? *installed : standIn;
}

void FeedbackComponent::setShared(FeedbackComponent* component)
{
    // Not owned here; nullptr restores the default.
    installed = component;
}

ViewController* FeedbackComponent::feedbackViewController()
{
    return new FeedbackViewController(this);
}
