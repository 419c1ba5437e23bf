#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;
class ViewerPage;

// The pages of a viewer's pager by index, of every kind: built through the viewer's builder, found
// again here (never by view tags), released here and nowhere else. After each settled page every page
// farther from the current one than it is kept (the strip's reach, or the page's own when shorter or
// longer) goes and the missing ones are built, nearest first, so Home, End and jumps of several pages
// keep the window right. A released page is deleted, which cancels its loads and gives back its
// decodes; a page whose view is inside its own call to the viewer (a zoom view ending its fling while
// the pager runs to a far page) leaves the strip at once, hidden, and is deleted once that call has
// returned.
class PageStrip : public QObject
{
    Q_OBJECT
public:
    // Builds page `index`, `distance` pages from the current one, and answers it, or nothing for an
    // index that has no page at that distance.
    using Builder = std::function<ViewerPage*(int index, int distance)>;

    explicit PageStrip(QObject* parent = nullptr);
    ~PageStrip() override;

    void setBuilder(Builder builder) { m_builder = std::move(builder); }
    // The number of pages the pager holds.
    void setCount(int count) { m_count = count; }
    int count() const { return m_count; }
    // The widget that takes the keyboard focus from a page released while the focus is inside it (a
    // clicked picture), so the keys go on reaching the screen and not a page that is gone.
    void setKeyboardHome(QWidget* home) { m_keyboardHome = home; }
    // How many pages either side of the current one are kept, one by default.
    void setReach(int reach) { m_reach = qMax(0, reach); }
    int reach() const { return m_reach; }
    // The in-range indexes the window keeps around `current`, nearest first: the current page, then
    // one page each side, then two, and so on. Loads asked for in this order start current-first.
    QList<int> windowOrder(int current) const;

    // Builds what the window wants around `current`, releasing what it no longer wants.
    void settle(int current);
    ViewerPage* pageAt(int index) const;
    // The page of kind T at `index`, or nothing.
    template <typename T> T* pageAt(int index) const { return qobject_cast<T*>(pageAt(index)); }
    // The built pages, by index.
    QList<int> builtIndexes() const;
    QList<ViewerPage*> pages() const;
    // The index of the page whose zoom view is `view`, or -1.
    int indexOf(const QObject* view) const;

    // Builds page `index` when it is in range and not built yet, `distance` pages from the current one.
    void build(int index, int distance = 0);
    void release(int index);
    // Releases every built page `which` answers true for.
    void releaseIf(const std::function<bool(ViewerPage*)>& which);
    void releaseAll();

private:
    int reachOf(const ViewerPage* page) const;

    Builder m_builder;
    int m_count = 0;
    int m_reach = 1;
    QMap<int, QPointer<ViewerPage>> m_pages;
    QPointer<QWidget> m_keyboardHome;
};
