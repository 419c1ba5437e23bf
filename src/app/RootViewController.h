#pragma once

#include "platform/view/ViewController.h"

// The splash screen: the window's root for the whole run. Portrait only.
class RootViewController : public ViewController
{
    Q_OBJECT
public:
    explicit RootViewController(QObject* parent = nullptr);

    void viewDidLoad() override;
    bool shouldAutorotate() override { return false; }
    int supportedInterfaceOrientations() override { return DeviceProfile::MaskPortrait; }
    bool shouldAutorotateToInterfaceOrientation(DeviceProfile::Orientation orientation) override
    {
        return orientation == DeviceProfile::Portrait;
    }
};
