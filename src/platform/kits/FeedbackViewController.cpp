#include "platform/kits/FeedbackViewController.h"

#include "platform/kits/FeedbackComponent.h"

FeedbackViewController::FeedbackViewController(FeedbackComponent* component, QObject* parent)
    : ViewController(parent), m_component(component)
{
}

FeedbackViewController::~FeedbackViewController() = default;

void FeedbackViewController::viewDidLoad()
{
    view()->setStyleSheet(QStringLiteral("background: white;"));
}
