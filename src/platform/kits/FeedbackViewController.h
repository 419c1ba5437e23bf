#pragma once

#include "platform/view/ViewController.h"

class FeedbackComponent;

// The feedback component's screen: a text message, an optional photo and a voice message, kept in
// an outbox and posted to the feedback service when one is configured.
class FeedbackViewController : public ViewController
{
    Q_OBJECT
public:
    explicit FeedbackViewController(FeedbackComponent* component, QObject* parent = nullptr);
    ~FeedbackViewController() override;

    void viewDidLoad() override;

private:
    FeedbackComponent* m_component;
};
