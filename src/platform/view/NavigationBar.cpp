/*
 * Draws a navigation bar and hosts one NavigationItem's title view and side views. setItem hides
 * the previous item's views, moves the new ones into the bar, places them with layoutItem and
 * shows them; every resize runs the layout again. paintEvent fills the bar with the background
 * image, else the tint, else a light grey. It draws the item's plain title in bold 17-pixel text
 * only when the item has no title view.
 */
#include "platform/view/NavigationBar.h"

#include "platform/view/NavigationItem.h"

#include <QPainter>

namespace {
constexpr int kSideMargin = 8;
}

NavigationBar::NavigationBar(QWidget* parent) : QWidget(parent) {}

void NavigationBar::setBackgroundImage(const QPixmap& image)
{
    m_background = image;
    update();
}

void NavigationBar::setItem(NavigationItem* item)
{
    // The QPointer members become null when their view is deleted elsewhere, so views already
    // destroyed are skipped.
    for (auto* w : {m_shownTitle.data(), m_shownLeft.data(), m_shownRight.data()}) {
        if (w)
            w->hide();
    }
    m_item = item;
    m_shownTitle = item ? item->titleView() : nullptr;
    m_shownLeft = item ? item->leftBarButtonItem() : nullptr;
    m_shownRight = item ? item->rightBarButtonItem() : nullptr;
    for (auto* w : {m_shownTitle.data(), m_shownLeft.data(), m_shownRight.data()}) {
        // Only views not yet in the bar are moved here. The size is saved before setParent and set
        // again after it, and layoutItem then sets the position.
        if (w && w->parentWidget() != this) {
            const QRect g = w->geometry();
            w->setParent(this);
            w->resize(g.size());
        }
    }
    // The views are placed before they are shown, so none appears at its old position first.
    layoutItem();
    for (auto* w : {m_shownTitle.data(), m_shownLeft.data(), m_shownRight.data()}) {
        if (w)
            w->show();
    }
    update();
}

QString NavigationBar::titleText() const
{
    return m_item ? m_item->title() : QString();
}

void NavigationBar::layoutItem()
{
    // Every view is centred vertically: in a bar 64 high, a button 30 high goes to y 17. The left
    // view sits 8 from the left edge, the right view ends 8 from the right edge, and the title is
    // centred across the width.
    const int h = height();
    if (m_shownLeft)
        m_shownLeft->move(kSideMargin, (h - m_shownLeft->height()) / 2);
    if (m_shownRight)
        m_shownRight->move(width() - kSideMargin - m_shownRight->width(), (h - m_shownRight->height()) / 2);
    if (m_shownTitle)
        m_shownTitle->move((width() - m_shownTitle->width()) / 2, (h - m_shownTitle->height()) / 2);
}

void NavigationBar::resizeEvent(QResizeEvent*)
{
    layoutItem();
}

void NavigationBar::setBarTintColor(const QColor& color)
{
    m_tint = color;
    update();
}

void NavigationBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!m_background.isNull())
        p.drawPixmap(rect(), m_background);
    else
        p.fillRect(rect(), m_tint.isValid() ? m_tint : QColor(247, 247, 247));
    // A title view takes the place of the drawn title text; an item with an empty title draws no
    // text.
    if (m_item && !m_shownTitle && !m_item->title().isEmpty()) {
        QFont f = font();
        f.setBold(true);
        f.setPixelSize(17);
        p.setFont(f);
        p.drawText(rect(), Qt::AlignCenter, m_item->title());
    }
}
