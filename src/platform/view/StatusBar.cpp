#include "platform/view/StatusBar.h"

#include "platform/core/Application.h"
#include "platform/core/Clock.h"

#include <QPainter>

StatusBar::StatusBar(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void StatusBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int style = Application::shared() ? Application::shared()->statusBarStyle() : 0;
    const bool light = style != Application::StatusBarStyleDefault;
    if (style == Application::StatusBarStyleBlackOpaque)
        p.fillRect(rect(), Qt::black);
    p.setPen(light ? Qt::white : Qt::black);
    QFont f = font();
    f.setPixelSize(12);
    f.setBold(true);
    p.setFont(f);
    p.drawText(rect(), Qt::AlignCenter, Clock::shared().now().toString(QStringLiteral("HH:mm")));
}
