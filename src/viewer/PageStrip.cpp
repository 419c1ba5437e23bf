#include "viewer/PageStrip.h"

#include "viewer/ViewerPage.h"

#include "platform/view/ScrollView.h"
#include "platform/view/View.h"

#include <QWidget>

PageStrip::PageStrip(QObject* parent) : QObject(parent) {}

PageStrip::~PageStrip()
{
    releaseAll();
}

int PageStrip::reachOf(const ViewerPage* page) const
{
    const int own = page->reach();
    return own == ViewerPage::kStripReach ? m_reach : own;
}

void PageStrip::settle(int current)
{
    const QList<int> built = builtIndexes();
    for (int index : built) {
        if (qAbs(qint64(index) - current) > reachOf(pageAt(index)))
            release(index);
    }
    // The current page first: its picture is asked for before its neighbours'.
    for (int index : windowOrder(current))
        build(index, qAbs(index - current));
}

QList<int> PageStrip::windowOrder(int current) const
{
    QList<int> order;
    if (current >= 0 && current < m_count)
        order.append(current);
    for (int step = 1; step <= m_reach; ++step) {
        for (int index : {current - step, current + step}) {
            if (index >= 0 && index < m_count)
                order.append(index);
        }
    }
    return order;
}

void PageStrip::build(int index, int distance)
{
    if (index < 0 || index >= m_count || pageAt(index) || !m_builder)
        return;
    if (ViewerPage* page = m_builder(index, distance))
        m_pages.insert(index, page);
}

ViewerPage* PageStrip::pageAt(int index) const
{
    const auto it = m_pages.constFind(index);
    return it == m_pages.constEnd() ? nullptr : it->data();
}

QList<int> PageStrip::builtIndexes() const
{
    QList<int> indexes;
    for (auto it = m_pages.constBegin(); it != m_pages.constEnd(); ++it) {
        if (it.value())
            indexes.append(it.key());
    }
    return indexes;
}

QList<ViewerPage*> PageStrip::pages() const
{
    QList<ViewerPage*> list;
    for (const QPointer<ViewerPage>& page : m_pages) {
        if (page)
            list.append(page.data());
    }
    return list;
}

int PageStrip::indexOf(const QObject* view) const
{
    if (!view)
        return -1;
    for (auto it = m_pages.constBegin(); it != m_pages.constEnd(); ++it) {
        const ViewerPage* page = it.value();
        if (page && (static_cast<const QObject*>(page->zoomView()) == view ||
                     static_cast<const QObject*>(page->view()) == view))
            return it.key();
    }
    return -1;
}

void PageStrip::release(int index)
{
    const QPointer<ViewerPage> page = m_pages.take(index);
    if (!page)
        return;
    // A widget that goes with the focus inside it leaves the window without one (or hands it to
    // whatever comes next in the tab order): the keys would stop turning the pages.
    QWidget* view = page->view();
    QWidget* focused = view ? view->window()->focusWidget() : nullptr;
    if (m_keyboardHome && focused && (focused == view || view->isAncestorOf(focused)))
        m_keyboardHome->setFocus(Qt::OtherFocusReason);
    if (!page->isReporting()) {
        delete page.data();
        return;
    }
    // Its view is inside a call to the viewer now: out of the window and out of sight at once, deleted
    // once control is back in the event loop.
    page->stopLoading();
    View::setHidden(page->view(), true);
    page->deleteLater();
}

void PageStrip::releaseIf(const std::function<bool(ViewerPage*)>& which)
{
    const QList<int> built = builtIndexes();
    for (int index : built) {
        if (which(pageAt(index)))
            release(index);
    }
}

void PageStrip::releaseAll()
{
    const QList<int> indexes = m_pages.keys();
    for (int index : indexes)
        release(index);
}
