/*
 * Replacing a view deletes the old one later and hides the new one until a bar shows it. The
 * destructor deletes every view that is still alive.
 */
#include "platform/view/NavigationItem.h"

NavigationItem::~NavigationItem()
{
    delete m_titleView.data();
    delete m_left.data();
    delete m_right.data();
}

void NavigationItem::replace(QPointer<QWidget>& slot, QWidget* view)
{
    // Setting the same view again does nothing, so it is not deleted.
    if (slot == view)
        return;
    if (slot)
        slot->deleteLater();
    slot = view;
    if (view)
        view->hide();
}

void NavigationItem::setTitleView(QWidget* view)
{
    replace(m_titleView, view);
}

void NavigationItem::setLeftBarButtonItem(QWidget* view)
{
    replace(m_left, view);
}

void NavigationItem::setRightBarButtonItem(QWidget* view)
{
    replace(m_right, view);
}
