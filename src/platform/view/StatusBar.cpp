/*
 * Shows the Clock's current time as "HH:mm" in bold 12-pixel text centred in the bar, and lets
 * mouse events pass through to what lies beneath. tick runs once at construction and then keeps
 * re-arming itself on the Clock for just after each minute turns. It repaints only when the text
 * changes. paintEvent chooses black or white text, and an optional black fill, from the
 * application's status-bar style.
 */
#include "platform/view/StatusBar.h"

#include "platform/core/Application.h"
#include "platform/core/Clock.h"

#include <QPainter>

StatusBar::StatusBar(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    tick();
}

void StatusBar::tick()
{
    const QDateTime now = Clock::shared().now();
    const QString time = now.toString(QStringLiteral("HH:mm"));
    if (time != m_time) {
        m_time = time;
        update();
    }
    // A few milliseconds past the turn of the minute, so the call never lands just before it.
    const QTime clock = now.time();
    const int msIntoMinute = clock.second() * 1000 + clock.msec();
    // Example: at 12:34:56.700, msIntoMinute is 56700, so the next call comes (60000 − 56700 + 5)
    // / 1000 = 3.305 seconds later.
    const double untilNextMinute = (60000 - msIntoMinute + 5) / 1000.0;
    Clock::shared().after(untilNextMinute, this, [this] { tick(); });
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
    p.drawText(rect(), Qt::AlignCenter, m_time);
}
