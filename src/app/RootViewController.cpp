#include "app/RootViewController.h"

#include "platform/view/View.h"

RootViewController::RootViewController(QObject* parent) : ViewController(parent) {}

void RootViewController::viewDidLoad()
{
    if (auto* v = qobject_cast<View*>(view()))
        v->setBackgroundColor(Qt::white);
}
