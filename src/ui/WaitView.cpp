#include "ui/WaitView.h"

#include "platform/core/DeviceProfile.h"
#include "platform/view/Label.h"
#include "platform/view/Spinner.h"
#include "platform/view/View.h"

WaitView::WaitView(QObject* parent) : QObject(parent) {}

WaitView::~WaitView()
{
    release();
}

void WaitView::release()
{
    // Views that a host still holds go with the host; views taken away are ours to delete.
    if (_greenBack && !_greenBack->parentWidget())
        delete _greenBack.data();
    if (_activity && !_activity->parentWidget())
        delete _activity.data();
    if (_acticityLable && !_acticityLable->parentWidget())
        delete _acticityLable.data();
}

void WaitView::waitingStartAddView(const QString& text, QWidget* host)
{
    if (!host)
        return;
    waitingStop();
    release();

    auto* activity = new Spinner(Spinner::WhiteLarge);
    View::setFrame(activity, QRectF(25, 10, 50, 50));
    activity->startAnimating();

    auto* label = new Label(QRectF(0, 60, 100, 20));
    label->setText(text);
    label->setTextAlignment(Qt::AlignHCenter);
    label->setSystemFont(14);
    label->setTextColor(Qt::white);
    label->setBackgroundColor(Qt::transparent);

    const QRect screen = DeviceProfile::current().bounds();
    auto* box = new View(QRectF(screen.width() / 2.0 - 50, screen.height() / 2.0 - 100, 100, 100));
    box->setBackgroundColor(Qt::black);
    box->setCornerRadius(8);
    // The alpha is the box's, so the spinner and the text inside it are dimmed with it.
    View::setAlpha(box, 0.6);
    // Like an image view, the box takes no touches; its contents are out of reach with it.
    box->setAttribute(Qt::WA_TransparentForMouseEvents);

    View::addSubview(host, box);
    View::addSubview(box, activity);
    View::addSubview(box, label);

    _activity = activity;
    _acticityLable = label;
    _greenBack = box;
}

void WaitView::waitingStop()
{
    if (_activity)
        _activity->stopAnimating();
    if (_activity && _activity->parentWidget())
        View::removeFromSuperview(_activity);
    if (_acticityLable && _acticityLable->parentWidget())
        View::removeFromSuperview(_acticityLable);
    if (_greenBack && _greenBack->parentWidget())
        View::removeFromSuperview(_greenBack);
}
