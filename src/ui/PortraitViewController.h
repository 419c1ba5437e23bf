#pragma once

#include "platform/view/ViewController.h"

// Base of every portrait-only screen: it never turns the interface and, to the older per-orientation
// question, agrees only to portrait.
class PortraitViewController : public ViewController
{
    Q_OBJECT
public:
    explicit PortraitViewController(QObject* parent = nullptr);

    bool shouldAutorotate() override;
    int supportedInterfaceOrientations() override;
    bool shouldAutorotateToInterfaceOrientation(DeviceProfile::Orientation orientation) override;
};
