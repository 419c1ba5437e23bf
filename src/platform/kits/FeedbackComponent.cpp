#include "platform/kits/FeedbackComponent.h"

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
    installed = component;
}
