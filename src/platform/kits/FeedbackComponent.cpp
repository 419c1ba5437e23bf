#include "platform/kits/FeedbackComponent.h"

#include "platform/view/ViewController.h"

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

ViewController* FeedbackComponent::feedbackViewController()
{
    auto* screen = new ViewController;
    screen->navigationItem().setTitle(QStringLiteral("意见反馈"));
    return screen;
}
