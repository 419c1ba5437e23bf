#include "viewer/PageStrip.h"

#include "viewer/PicturePage.h"

#include "platform/view/ImageView.h"
#include "platform/view/ScrollView.h"

PageStrip::PageStrip(Window window, QObject* parent) : QObject(parent), m_window(window) {}

PageStrip::~PageStrip()
{
    releaseAll();
}

void PageStrip::settle(int current)
{
    if (m_window == Window::All) {
        for (int i = 0; i < m_count; ++i)
            build(i);
        return;
    }
    const QList<int> built = builtIndexes();
    for (int index : built) {
        if (index < current - m_reach || index > current + m_reach)
            release(index);
    }
    // The current page first: its picture is asked for before its neighbours'.
    for (int index : windowOrder(current))
        build(index);
}

QList<int> PageStrip::windowOrder(int current) const
{
    QList<int> order;
    if (m_window == Window::All) {
        for (int i = 0; i < m_count; ++i)
            order.append(i);
        return order;
    }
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

void PageStrip::build(int index)
{
    if (index < 0 || index >= m_count || pageAt(index) || !m_builder)
        return;
    if (PicturePage* page = m_builder(index))
        m_pages.insert(index, page);
}

PicturePage* PageStrip::pageAt(int index) const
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

QList<PicturePage*> PageStrip::pages() const
{
    QList<PicturePage*> list;
    for (const QPointer<PicturePage>& page : m_pages) {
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
        const PicturePage* page = it.value();
        if (page && (static_cast<const QObject*>(page->zoomView()) == view ||
                     static_cast<const QObject*>(page->imageView()) == view))
            return it.key();
    }
    return -1;
}

void PageStrip::release(int index)
{
    const QPointer<PicturePage> page = m_pages.take(index);
    delete page.data();
}

void PageStrip::releaseAll()
{
    const QList<int> indexes = m_pages.keys();
    for (int index : indexes)
        release(index);
}
