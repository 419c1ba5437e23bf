#pragma once

#include "platform/view/ScrollView.h"
#include "platform/view/ScrollViewDelegate.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

class TableView;
class TableViewCell;

// Row address: section and row within it.
struct IndexPath
{
    int section = 0;
    int row = 0;
    friend bool operator==(const IndexPath&, const IndexPath&) = default;
    friend auto operator<=>(const IndexPath&, const IndexPath&) = default;
};

// Rows and cells of a table. Not owned by the table; detaches itself when destroyed first.
class TableViewDataSource
{
public:
    TableViewDataSource() = default;
    TableViewDataSource(const TableViewDataSource&) = delete;
    TableViewDataSource& operator=(const TableViewDataSource&) = delete;

    virtual int numberOfSectionsInTableView(TableView* tableView)
    {
        Q_UNUSED(tableView)
        return 1;
    }
    virtual int tableViewNumberOfRowsInSection(TableView* tableView, int section) = 0;
    // A cell for the row: dequeueReusableCellWithIdentifier first, a new one when none is free. The
    // table takes ownership of what it is given.
    virtual TableViewCell* tableViewCellForRowAtIndexPath(TableView* tableView,
                                                          const IndexPath& indexPath) = 0;
    virtual QString tableViewTitleForHeaderInSection(TableView* tableView, int section)
    {
        Q_UNUSED(tableView)
        Q_UNUSED(section)
        return {};
    }
    virtual QString tableViewTitleForFooterInSection(TableView* tableView, int section)
    {
        Q_UNUSED(tableView)
        Q_UNUSED(section)
        return {};
    }

protected:
    virtual ~TableViewDataSource();

private:
    friend class TableView;
    QList<QPointer<QObject>> m_tableViews;
};

// What a screen hears from a table: the scroll view's events and the table's own questions. Heights
// below 0 mean "the table's default" (rowHeight, or the style's header/footer height).
class TableViewDelegate : public ScrollViewDelegate
{
public:
    virtual qreal tableViewHeightForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath)
    {
        Q_UNUSED(tableView)
        Q_UNUSED(indexPath)
        return -1;
    }
    virtual qreal tableViewHeightForHeaderInSection(TableView* tableView, int section)
    {
        Q_UNUSED(tableView)
        Q_UNUSED(section)
        return -1;
    }
    virtual qreal tableViewHeightForFooterInSection(TableView* tableView, int section)
    {
        Q_UNUSED(tableView)
        Q_UNUSED(section)
        return -1;
    }
    // Views for a section's header or footer (owned by the table once returned); nullptr = use title.
    virtual QWidget* tableViewViewForHeaderInSection(TableView* tableView, int section)
    {
        Q_UNUSED(tableView)
        Q_UNUSED(section)
        return nullptr;
    }
    virtual QWidget* tableViewViewForFooterInSection(TableView* tableView, int section)
    {
        Q_UNUSED(tableView)
        Q_UNUSED(section)
        return nullptr;
    }
    virtual void tableViewDidSelectRowAtIndexPath(TableView* tableView, const IndexPath& indexPath)
    {
        Q_UNUSED(tableView)
        Q_UNUSED(indexPath)
    }
};

// A table on the scroll view: plain or grouped, sections with headers and footers, fixed or per-row
// heights, and cells reused by identifier: only the rows on screen have cells, so a table of 100,000
// rows has no more cells than fit in its frame.
class TableView : public ScrollView
{
    Q_OBJECT
public:
    enum class Style { Plain, Grouped };

    explicit TableView(const QRectF& frame, Style style = Style::Plain, QWidget* parent = nullptr);
    ~TableView() override;

    Style style() const;
    void setDataSource(TableViewDataSource* dataSource);
    TableViewDataSource* dataSource() const;
    // Also the scroll view's delegate.
    void setTableDelegate(TableViewDelegate* delegate);
    TableViewDelegate* tableDelegate() const;

    qreal rowHeight() const;
    void setRowHeight(qreal height);
    // A view above the first section / below the last one, owned by the table.
    void setTableHeaderView(QWidget* view);
    QWidget* tableHeaderView() const;
    void setTableFooterView(QWidget* view);
    QWidget* tableFooterView() const;
    void setSeparatorStyleNone(bool none);
    // A view behind the rows, filling the table's bounds and not scrolling with them (a textured
    // background), owned by the table; nullptr shows the style's colour again.
    void setBackgroundView(QWidget* view);
    QWidget* backgroundView() const;

    // Asks the data source again for everything; cells on screen go back to the reuse queue first.
    void reloadData();
    TableViewCell* dequeueReusableCellWithIdentifier(const QString& identifier);

    int numberOfSections() const;
    int numberOfRowsInSection(int section) const;
    QRectF rectForRowAtIndexPath(const IndexPath& indexPath) const;
    // The row under `point` (content coordinates), or nothing.
    std::optional<IndexPath> indexPathForRowAtPoint(const QPointF& point) const;
    QList<IndexPath> indexPathsForVisibleRows() const;
    QList<TableViewCell*> visibleCells() const;
    TableViewCell* cellForRowAtIndexPath(const IndexPath& indexPath) const;

    enum class ScrollPosition { None, Top, Middle, Bottom };
    void scrollToRowAtIndexPath(const IndexPath& indexPath, ScrollPosition position, bool animated);

    std::optional<IndexPath> indexPathForSelectedRow() const;
    void selectRowAtIndexPath(const IndexPath& indexPath, bool animated);
    void deselectRowAtIndexPath(const IndexPath& indexPath, bool animated);

    // A tap on a row (mouse click without drag, or a direct call): highlight, select, tell the delegate.
    void tapRowAtIndexPath(const IndexPath& indexPath);

    // Cells created since the table was made (test and benchmark hook).
    int cellsCreated() const;

    // Loads the data source's answers now if the table has not yet (the platform does it on its first
    // layout; every query above also does it first).
    void layoutIfNeeded();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The data source is asked lazily, like the platform's first layout: on the first query, on
    // showing, or on reloadData.
    void ensureLoaded() const;
    void updateGeometries();
    void layoutRows();
    void enqueue(TableViewCell* cell);
    void cancelPress();
    QWidget* makeTitleView(const QString& title, bool header);

    class Private;
    std::unique_ptr<Private> d;
};
