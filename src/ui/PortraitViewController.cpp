/*
 * Answers every rotation question with portrait: no autorotation, the portrait mask as supported
 * orientations, and agreement only for the Portrait orientation.
 */
#include "ui/PortraitViewController.h"

PortraitViewController::PortraitViewController(QObject* parent) : ViewController(parent) {}

bool PortraitViewController::shouldAutorotate()
{
    return false;
}

int PortraitViewController::supportedInterfaceOrientations()
{
    return DeviceProfile::MaskPortrait;
}

bool PortraitViewController::shouldAutorotateToInterfaceOrientation(DeviceProfile::Orientation orientation)
{
    return orientation == DeviceProfile::Portrait;
}
