#pragma once

#include "platform/view/NavigationController.h"

// The application's navigation stack: it lets its top screen decide about rotation, so only the
// screens that allow turning (the picture viewers) turn the interface.
class NavigationControllerPro : public NavigationController
{
    Q_OBJECT
public:
    explicit NavigationControllerPro(ViewController* rootViewController, QObject* parent = nullptr);

    bool shouldAutorotate() override;
    int supportedInterfaceOrientations() override;
};
