#include "home/MainViewController.h"

MainViewController::MainViewController(QObject* parent) : PortraitViewController(parent) {}
