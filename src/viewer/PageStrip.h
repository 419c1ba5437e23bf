#pragma once

#include <QMap>
#include <QObject>
#include <QPointer>

#include <functional>

class PicturePage;

// The picture pages of a viewer's pager by index: built through the viewer's build callback, found
// again here (never by view tags), released here. The window policy decides which pages stay built:
// all of them, or the current page and the pages within a reach of it, one by default (after each
// settled page every page outside [c - reach, c + reach] goes and the missing ones are built, so Home,
// End and jumps of several pages keep the window right). Released pages are deleted, which cancels
// their loads and gives back their decodes.
class PageStrip : public QObject
{
    Q_OBJECT
public:
    enum class Window { All, Neighbours };
    // Builds page `index` and answers it, or nothing for an index that has no picture page.
    using Builder = std::function<PicturePage*(int index)>;

    explicit PageStrip(Window window, QObject* parent = nullptr);
    ~PageStrip() override;

    Window window() const { return m_window; }
    void setBuilder(Builder builder) { m_builder = std::move(builder); }
    // The number of pages the pager holds (picture pages and others).
    void setCount(int count) { m_count = count; }
    int count() const { return m_count; }
    // How many pages either side of the current one the Neighbours window keeps.
    void setReach(int reach) { m_reach = qMax(0, reach); }
    int reach() const { return m_reach; }
    // The in-range indexes the window keeps around `current`, nearest first: the current page, then
    // one page each side, then two, and so on. Loads asked for in this order start current-first.
    QList<int> windowOrder(int current) const;

    // Builds what the window wants around `current`, releasing what it no longer wants.
    void settle(int current);
    PicturePage* pageAt(int index) const;
    // The built pages, by index.
    QList<int> builtIndexes() const;
    QList<PicturePage*> pages() const;
    // The index of the page that owns `object` (its zoom view or image view), or -1.
    int indexOf(const QObject* view) const;

    // Builds page `index` when it is in range and not built yet.
    void build(int index);
    void release(int index);
    void releaseAll();

private:
    Window m_window;
    Builder m_builder;
    int m_count = 0;
    int m_reach = 1;
    QMap<int, QPointer<PicturePage>> m_pages;
};
