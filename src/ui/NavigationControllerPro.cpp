/*
 * Rotation questions go to the top screen, so a portrait-only screen on top keeps the interface
 * upright; with no top screen, the base navigation stack gives its own answers.
 */
#include "ui/NavigationControllerPro.h"

NavigationControllerPro::NavigationControllerPro(ViewController* rootViewController, QObject* parent)
    : NavigationController(rootViewController, parent)
{
}

bool NavigationControllerPro::shouldAutorotate()
{
    ViewController* top = topViewController();
    return top ? top->shouldAutorotate() : NavigationController::shouldAutorotate();
}

int NavigationControllerPro::supportedInterfaceOrientations()
{
    ViewController* top = topViewController();
    return top ? top->supportedInterfaceOrientations()
               : NavigationController::supportedInterfaceOrientations();
}
