/*
 * A scrolling list of sections and rows built on ScrollView. reloadData asks the data source and
 * delegate once for counts, heights and header or footer views, and caches them in Section
 * records. updateGeometries stacks the table header, the sections and the table footer in content
 * coordinates. layoutRows runs on every scroll: it makes cells only for rows that meet the visible
 * band and sends the cells that leave to a reuse queue keyed by identifier. Most queries call
 * ensureLoaded first, so a pending reload runs only when needed, and mouse events are watched so
 * that a short press and release on one row selects it.
 */
#include "platform/view/TableView.h"

#include "platform/view/Label.h"
#include "platform/view/TableViewCell.h"

#include <QHash>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace {
// Default metrics of the two styles (points).
constexpr qreal kDefaultRowHeight = 44;
constexpr qreal kPlainTitledHeaderHeight = 22; // plain: a header or footer only when it has content
constexpr qreal kGroupedTitledHeaderHeight = 38;
constexpr qreal kGroupedHeaderHeight = 10; // grouped: sections are always set apart
constexpr qreal kTitleInset = 15;
// A press that moves further than this is a drag, not a tap on a row.
constexpr qreal kTapSlop = 4;
const QColor kPlainBackground(Qt::white);
const QColor kGroupedBackground(239, 239, 244);
const QColor kPlainHeaderBackground(247, 247, 247);
const QColor kGroupedTitleColor(109, 109, 114);
// A dynamic property set on a cell the first time the table shows it, so cellsCreated counts each
// cell object once however often it is reused.
const char* const kCountedProperty = "lv_tableCounted";

// A height from the outside: anything not finite or below 0 means "use the default".
qreal heightOr(qreal height, qreal fallback)
{
    // Example: NaN, infinity or −1 all give the fallback, while 0 stays 0, which hides a header or
    // leaves a row without a cell.
    return std::isfinite(height) && height >= 0 ? height : fallback;
}

// The cached layout of one section. Header, rows and footer are stacked in that order; reloadData
// fills the counts and heights, and updateGeometries fills the tops in content coordinates.
struct Section
{
    qreal top = 0;
    qreal headerHeight = 0;
    qreal rowsTop = 0;
    int rows = 0;
    // Row tops relative to rowsTop, rows + 1 entries; empty when every row has uniformHeight.
    std::vector<qreal> rowTops;
    qreal uniformHeight = 0;
    qreal footerTop = 0;
    qreal footerHeight = 0;
    QPointer<QWidget> headerView;
    QPointer<QWidget> footerView;

    // Example: with uniformHeight 44, row 3 starts at 132. With rowTops {0, 44, 100, 144}, row 2
    // starts at 100 and is 44 tall.
    qreal rowTop(int row) const { return rowTops.empty() ? row * uniformHeight : rowTops[size_t(row)]; }
    qreal rowHeight(int row) const
    {
        return rowTops.empty() ? uniformHeight : rowTops[size_t(row) + 1] - rowTops[size_t(row)];
    }
    qreal rowsHeight() const { return rowTop(rows); }
    // The first row whose bottom lies below y (relative to rowsTop); rows when none.
    int firstRowEndingAfter(qreal y) const
    {
        if (rowTops.empty()) {
            // With zero-height rows every bottom is 0, so only a y above the section finds row 0.
            if (uniformHeight <= 0)
                return y < 0 ? 0 : rows;
            // Example: rows 44 tall and y = 100 give floor(2.27) = 2. The clamp turns a y above
            // the rows into 0 and a y below them into rows.
            return std::clamp(int(std::floor(y / uniformHeight)), 0, rows);
        }
        // Searching from rowTops[1] finds the first row bottom greater than y, and minus one turns
        // that bottom's index into the row. Example: with {0, 44, 100, 144}, y = 50 stops at 100
        // (index 2), which is row 1; any y ≥ 144 gives rows.
        const auto it = std::upper_bound(rowTops.begin() + 1, rowTops.end(), y);
        return int(it - rowTops.begin()) - 1;
    }
};
} // namespace

// The state behind the d pointer: settings from outside, the cached sections, the cells on screen,
// the reuse queue and the press being tracked.
class TableView::Private
{
public:
    Style style = Style::Plain;
    TableViewDataSource* dataSource = nullptr;
    TableViewDelegate* delegate = nullptr;
    qreal rowHeight = kDefaultRowHeight;
    QPointer<QWidget> tableHeaderView;
    QPointer<QWidget> tableFooterView;
    QPointer<QWidget> backgroundView;
    bool separatorNone = false;
    // Starts true so the first query, show or layout loads the data. Setters that change the
    // source, the delegate or the row height set it again instead of reloading at once.
    bool needsReload = true;
    // Keeps reloadData from running again inside a data-source or delegate call, and keeps
    // layoutRows idle in the meantime.
    bool reloading = false;
    // Bumped by every reload, so a layout pass notices a reload made from inside the data source.
    quint64 generation = 0;

    std::vector<Section> sections;
    qreal contentHeight = 0;
    // The cells on screen, by index path; a QPointer so that a cell deleted elsewhere reads as
    // null.
    std::map<IndexPath, QPointer<TableViewCell>> visible;
    // Hidden cells waiting for reuse, one list per reuse identifier; dequeuing takes from the end.
    QHash<QString, QList<QPointer<TableViewCell>>> reuseQueue;
    // Views the table made or was given for section headers and footers.
    QList<QPointer<QWidget>> sectionViews;
    std::optional<IndexPath> selected;
    // Counts the distinct cell objects shown, not the calls made to the data source.
    int cellsCreated = 0;

    // A press that may become a tap on a row.
    std::optional<QPointF> pressPosition;
    std::optional<IndexPath> pressedRow;

    // A path is valid only within the cached counts, so callers must load first.
    bool valid(const IndexPath& ip) const
    {
        return ip.section >= 0 && ip.section < int(sections.size()) && ip.row >= 0 &&
               ip.row < sections[size_t(ip.section)].rows;
    }
};

// Detaches every table still using this data source, so none keeps its pointer afterwards; tables
// that have since switched to another source are left alone.
TableViewDataSource::~TableViewDataSource()
{
    for (const QPointer<QObject>& object : std::as_const(m_tableViews)) {
        if (auto* table = qobject_cast<TableView*>(object.data()); table && table->dataSource() == this)
            table->setDataSource(nullptr);
    }
}

TableView::TableView(const QRectF& frame, Style style, QWidget* parent)
    : ScrollView(frame, parent), d(std::make_unique<Private>())
{
    d->style = style;
    setBackgroundColor(style == Style::Grouped ? kGroupedBackground : kPlainBackground);
    setAlwaysBounceVertical(true);
    // Every change of offset lays out the rows again, making cells for rows that scroll in and
    // enqueuing those that leave.
    connect(this, &ScrollView::contentOffsetChanged, this, [this] {
        // A press that turned into a drag is no tap any more.
        if (d->pressPosition && isTracking())
            cancelPress();
        layoutRows();
    });
}

TableView::~TableView() = default;

TableView::Style TableView::style() const
{
    return d->style;
}

void TableView::setDataSource(TableViewDataSource* dataSource)
{
    d->dataSource = dataSource;
    if (dataSource) {
        // Entries for destroyed tables are pruned here and this table is added only once, so the
        // list the destructor walks holds no duplicates.
        dataSource->m_tableViews.removeAll(nullptr);
        if (!dataSource->m_tableViews.contains(this))
            dataSource->m_tableViews.append(this);
    }
    // The new source is read only on the next ensureLoaded.
    d->needsReload = true;
}

TableViewDataSource* TableView::dataSource() const
{
    return d->dataSource;
}

void TableView::setTableDelegate(TableViewDelegate* delegate)
{
    d->delegate = delegate;
    // Passed on as the scroll view's delegate as well.
    setDelegate(delegate);
    d->needsReload = true;
}

TableViewDelegate* TableView::tableDelegate() const
{
    // The scroll view forgets a delegate that is destroyed; so does the table then.
    if (!d->delegate || delegate() != static_cast<ScrollViewDelegate*>(d->delegate))
        return nullptr;
    return d->delegate;
}

qreal TableView::rowHeight() const
{
    return d->rowHeight;
}

void TableView::setRowHeight(qreal height)
{
    // Example: setRowHeight(NaN) or setRowHeight(−5) sets 44 again.
    d->rowHeight = heightOr(height, kDefaultRowHeight);
    d->needsReload = true;
}

void TableView::setTableHeaderView(QWidget* view)
{
    if (view == d->tableHeaderView)
        return;
    // The old view is deleted, not just detached. The early return above keeps a repeated call
    // from deleting the very view it is setting.
    delete d->tableHeaderView.data();
    d->tableHeaderView = view;
    if (view) {
        View::addSubview(contentView(), view);
        view->show();
    }
    // While a reload is pending, placement waits for it. Otherwise the header's height shifts
    // everything below it now.
    if (!d->needsReload)
        updateGeometries();
}

QWidget* TableView::tableHeaderView() const
{
    return d->tableHeaderView;
}

void TableView::setTableFooterView(QWidget* view)
{
    if (view == d->tableFooterView)
        return;
    delete d->tableFooterView.data();
    d->tableFooterView = view;
    if (view) {
        View::addSubview(contentView(), view);
        view->show();
    }
    if (!d->needsReload)
        updateGeometries();
}

QWidget* TableView::tableFooterView() const
{
    return d->tableFooterView;
}

void TableView::setSeparatorStyleNone(bool none)
{
    // Only cells on screen change here; the rest pick up the setting when layoutRows shows them.
    d->separatorNone = none;
    for (const auto& [ip, cell] : d->visible) {
        if (cell)
            cell->setSeparatorVisible(!none);
    }
}

void TableView::reloadData()
{
    // A reload asked for from inside a data-source or delegate call during a reload is dropped.
    if (d->reloading)
        return;
    d->reloading = true;
    d->needsReload = false;
    ++d->generation;
    // Selection does not survive a reload, since an index path may now name a different row.
    d->selected.reset();
    for (const auto& [ip, cell] : d->visible)
        enqueue(cell);
    d->visible.clear();

    TableViewDataSource* source = d->dataSource;
    TableViewDelegate* delegate = tableDelegate();
    // The old header and footer views are kept aside, so that those the delegate hands back again
    // survive; the rest are deleted after the loop.
    const QList<QPointer<QWidget>> oldSectionViews = d->sectionViews;
    d->sectionViews.clear();
    d->sections.clear();

    // Negative counts from the data source count as zero.
    const int sectionCount = source ? std::max(0, source->numberOfSectionsInTableView(this)) : 0;
    d->sections.resize(size_t(sectionCount));
    const bool grouped = d->style == Style::Grouped;
    for (int s = 0; s < sectionCount; ++s) {
        Section& section = d->sections[size_t(s)];
        section.rows = std::max(0, source->tableViewNumberOfRowsInSection(this, s));

        // Header and footer: the delegate's view, else a label with the data source's title.
        auto makeSupplementary = [&](bool header) -> std::pair<QWidget*, qreal> {
            QWidget* view = delegate ? (header ? delegate->tableViewViewForHeaderInSection(this, s)
                                               : delegate->tableViewViewForFooterInSection(this, s))
                                     : nullptr;
            const QString title = header ? source->tableViewTitleForHeaderInSection(this, s)
                                         : source->tableViewTitleForFooterInSection(this, s);
            const bool hasContent = view || !title.isEmpty();
            qreal fallback = 0;
            if (grouped)
                fallback = hasContent ? kGroupedTitledHeaderHeight : kGroupedHeaderHeight;
            else if (hasContent)
                fallback = kPlainTitledHeaderHeight;
            // In plain style, a delegate view that has its own height uses it as the default;
            // grouped style keeps its fixed metrics.
            if (view && !grouped && view->height() > 0)
                fallback = view->height();
            // Without a delegate, −1 always falls through heightOr to the fallback.
            const qreal asked = delegate ? (header ? delegate->tableViewHeightForHeaderInSection(this, s)
                                                   : delegate->tableViewHeightForFooterInSection(this, s))
                                         : -1;
            // Example: grouped with a title and a delegate answering NaN gives 38. Plain with no
            // view, no title and no delegate gives 0, and no view is made.
            const qreal height = heightOr(asked, fallback);
            // Title labels are made afresh on every reload; those from the last load are not in
            // the new list, so they are deleted below.
            if (!view && !title.isEmpty())
                view = makeTitleView(title, header);
            if (view) {
                View::addSubview(contentView(), view);
                d->sectionViews.append(view);
            }
            return {view, height};
        };
        std::tie(section.headerView, section.headerHeight) = makeSupplementary(true);
        std::tie(section.footerView, section.footerHeight) = makeSupplementary(false);

        // Row heights: one fixed height unless the delegate answers otherwise for some row.
        section.uniformHeight = d->rowHeight;
        if (delegate && section.rows > 0) {
            std::vector<qreal> tops(size_t(section.rows) + 1, 0);
            bool uniform = true;
            qreal first = 0;
            // Each row is asked once per reload, so a section costs one delegate call per row
            // here.
            for (int r = 0; r < section.rows; ++r) {
                const qreal h =
                    heightOr(delegate->tableViewHeightForRowAtIndexPath(this, {s, r}), d->rowHeight);
                if (r == 0)
                    first = h;
                else if (h != first)
                    uniform = false;
                tops[size_t(r) + 1] = tops[size_t(r)] + h;
            }
            // Example: heights 44, 44, 44 keep one number and no table. Heights 44, 56, 44 keep
            // the tops {0, 44, 100, 144}.
            if (uniform)
                section.uniformHeight = first;
            else
                section.rowTops = std::move(tops);
        }
    }
    // Views of the last load that did not come back this time go now.
    for (const QPointer<QWidget>& old : oldSectionViews) {
        // A view the delegate returned again is in the new list and stays. Deletion waits until
        // the load is over, so a reused view is never deleted halfway through.
        if (old && !d->sectionViews.contains(old))
            delete old.data();
    }
    d->reloading = false;
    // Positions and cells come only after reloading is cleared, because layoutRows does nothing
    // while it is set.
    updateGeometries();
}

TableViewCell* TableView::dequeueReusableCellWithIdentifier(const QString& identifier)
{
    // Returns null when no cell with that identifier is waiting, so the caller then makes a new
    // one.
    auto it = d->reuseQueue.find(identifier);
    if (it == d->reuseQueue.end())
        return nullptr;
    while (!it->isEmpty()) {
        // Taking from the end reuses the cell enqueued most recently. Entries whose cell was
        // deleted are dropped on the way.
        QPointer<TableViewCell> cell = it->takeLast();
        if (cell) {
            // The cell is still hidden; layoutRows unhides and places it.
            cell->prepareForReuse();
            return cell;
        }
    }
    return nullptr;
}

int TableView::numberOfSections() const
{
    ensureLoaded();
    return int(d->sections.size());
}

int TableView::numberOfRowsInSection(int section) const
{
    ensureLoaded();
    if (section < 0 || section >= int(d->sections.size()))
        return 0;
    return d->sections[size_t(section)].rows;
}

QRectF TableView::rectForRowAtIndexPath(const IndexPath& indexPath) const
{
    ensureLoaded();
    if (!d->valid(indexPath))
        return {};
    const Section& s = d->sections[size_t(indexPath.section)];
    // The rectangle is in content coordinates and spans the table's full width.
    return QRectF(0, s.rowsTop + s.rowTop(indexPath.row), width(), s.rowHeight(indexPath.row));
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(const QPointF& point) const
{
    ensureLoaded();
    const qreal y = point.y();
    if (!std::isfinite(y) || !std::isfinite(point.x()))
        return std::nullopt;
    for (size_t i = 0; i < d->sections.size(); ++i) {
        const Section& s = d->sections[i];
        // Only a section's rows band is searched, so a point on a header or footer finds no row,
        // and neither does a zero-height row.
        if (y < s.rowsTop || y >= s.rowsTop + s.rowsHeight())
            continue;
        const int row = s.firstRowEndingAfter(y - s.rowsTop);
        if (row < s.rows && s.rowHeight(row) > 0)
            return IndexPath{int(i), row};
    }
    return std::nullopt;
}

QList<IndexPath> TableView::indexPathsForVisibleRows() const
{
    ensureLoaded();
    QList<IndexPath> rows;
    // Rows come out in IndexPath order, since visible is a map.
    for (const auto& [ip, cell] : d->visible)
        rows.append(ip);
    return rows;
}

QList<TableViewCell*> TableView::visibleCells() const
{
    ensureLoaded();
    QList<TableViewCell*> cells;
    for (const auto& [ip, cell] : d->visible) {
        if (cell)
            cells.append(cell);
    }
    return cells;
}

TableViewCell* TableView::cellForRowAtIndexPath(const IndexPath& indexPath) const
{
    ensureLoaded();
    const auto it = d->visible.find(indexPath);
    // Only rows on screen have cells, so a valid row that is off screen returns null.
    return it == d->visible.end() ? nullptr : it->second.data();
}

void TableView::scrollToRowAtIndexPath(const IndexPath& indexPath, ScrollPosition position, bool animated)
{
    ensureLoaded();
    if (!d->valid(indexPath))
        return;
    const QRectF row = rectForRowAtIndexPath(indexPath);
    const QMarginsF inset = contentInset();
    const qreal visibleHeight = height() - inset.top() - inset.bottom();
    const qreal current = contentOffset().y() + inset.top(); // top of the visible area in content
    qreal top = current;
    switch (position) {
    case ScrollPosition::Top:
        top = row.top();
        break;
    case ScrollPosition::Middle:
        top = row.center().y() - visibleHeight / 2;
        break;
    case ScrollPosition::Bottom:
        top = row.bottom() - visibleHeight;
        break;
    case ScrollPosition::None:
        // None scrolls only when the row is partly hidden, and then only far enough to show its
        // nearer edge.
        if (row.top() < current)
            top = row.top();
        else if (row.bottom() > current + visibleHeight)
            top = row.bottom() - visibleHeight;
        break;
    }
    // Never past the ends of the content.
    const qreal maxTop = std::max<qreal>(0, d->contentHeight - visibleHeight);
    // Example: content 500 tall and a visible height of 400 give maxTop 100, so asking for a top
    // of 300 scrolls to 100.
    top = std::clamp<qreal>(top, 0, maxTop);
    // Taking the inset off again turns the content y back into a scroll offset.
    setContentOffsetAnimated(QPointF(contentOffset().x(), top - inset.top()), animated);
}

std::optional<IndexPath> TableView::indexPathForSelectedRow() const
{
    return d->selected;
}

void TableView::selectRowAtIndexPath(const IndexPath& indexPath, bool animated)
{
    ensureLoaded();
    if (!d->valid(indexPath))
        return;
    // Only one row stays selected: the previous one is deselected first, without animation.
    if (d->selected && *d->selected != indexPath)
        deselectRowAtIndexPath(*d->selected, false);
    d->selected = indexPath;
    // A row off screen gets its look from d->selected when layoutRows shows it.
    if (TableViewCell* cell = cellForRowAtIndexPath(indexPath))
        cell->setSelectedAnimated(true, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath& indexPath, bool animated)
{
    if (d->selected == indexPath)
        d->selected.reset();
    // The highlight is cleared too, so a pressed row does not stay lit after it is deselected.
    if (TableViewCell* cell = cellForRowAtIndexPath(indexPath)) {
        cell->setHighlightedAnimated(false, false);
        cell->setSelectedAnimated(false, animated);
    }
}

// Does what a user tap does: clears the press highlight, selects the row, then tells the delegate.
void TableView::tapRowAtIndexPath(const IndexPath& indexPath)
{
    ensureLoaded();
    if (!d->valid(indexPath))
        return;
    if (TableViewCell* cell = cellForRowAtIndexPath(indexPath))
        cell->setHighlightedAnimated(false, false);
    selectRowAtIndexPath(indexPath, false);
    if (TableViewDelegate* delegate = tableDelegate())
        delegate->tableViewDidSelectRowAtIndexPath(this, indexPath);
}

int TableView::cellsCreated() const
{
    return d->cellsCreated;
}

bool TableView::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Each press starts fresh. Only a left press made while the scroll view is not
        // decelerating can become a tap.
        d->pressPosition.reset();
        d->pressedRow.reset();
        if (mouse->button() == Qt::LeftButton && !isDecelerating()) {
            d->pressPosition = mouse->position();
            // Rows are hit-tested in content coordinates, so the press point is mapped from the
            // table into the content view.
            d->pressedRow = indexPathForRowAtPoint(contentView()->mapFrom(this, mouse->position()));
            if (d->pressedRow) {
                if (TableViewCell* cell = cellForRowAtIndexPath(*d->pressedRow))
                    cell->setHighlightedAnimated(true, false);
            }
        }
        break;
    }
    case QEvent::MouseMove:
        if (d->pressPosition) {
            const QPointF moved = static_cast<QMouseEvent*>(event)->position() - *d->pressPosition;
            if (moved.manhattanLength() > kTapSlop || isDragging())
                cancelPress();
        }
        break;
    case QEvent::MouseButtonRelease: {
        // A tap: released over the row it pressed, without a drag in between. (The scroll view takes
        // the release of a drag itself, and tells the pressed view of it with a release far outside.)
        const QPointF position = static_cast<QMouseEvent*>(event)->position();
        const bool wasDragging = isDragging();
        // isDragging is read before the scroll view handles the release, which may end the drag.
        const bool result = ScrollView::event(event);
        const auto row = d->pressedRow;
        // Example: press row 2, move 3 points and release on row 2 for a tap. Releasing on row 3,
        // or after a drag, only clears the highlight.
        const bool tap = d->pressPosition && !wasDragging && row &&
                         indexPathForRowAtPoint(contentView()->mapFrom(this, position)) == row;
        // The press ends here either way, and its highlight goes with it.
        cancelPress();
        if (tap)
            tapRowAtIndexPath(*row);
        return result;
    }
    default:
        break;
    }
    return ScrollView::event(event);
}

void TableView::setBackgroundView(QWidget* view)
{
    if (view == d->backgroundView)
        return;
    delete d->backgroundView.data();
    d->backgroundView = view;
    if (!view) {
        setBackgroundColor(d->style == Style::Grouped ? kGroupedBackground : kPlainBackground);
        return;
    }
    // A background view makes the table's own fill transparent; removing the view restores the
    // style's colour above.
    setBackgroundColor(Qt::transparent);
    // It is parented to the table rather than the content view and lowered beneath its siblings;
    // resizeEvent keeps it the table's size.
    view->setParent(this);
    View::setFrame(view, QRectF(QPointF(0, 0), QSizeF(size())));
    view->lower();
    view->show();
}

QWidget* TableView::backgroundView() const
{
    return d->backgroundView;
}

void TableView::resizeEvent(QResizeEvent* event)
{
    ScrollView::resizeEvent(event);
    if (d->backgroundView)
        View::setFrame(d->backgroundView, QRectF(QPointF(0, 0), QSizeF(size())));
    if (!d->needsReload)
        updateGeometries();
}

void TableView::paintEvent(QPaintEvent* event)
{
    // Rows that fill their whole rectangle opaquely hide the table's background under them: only the
    // rest is filled, so a screen of rows is not filled twice.
    QRegion uncovered = event->region();
    // When the content view has a graphics effect nothing is subtracted, and the whole region
    // asked for is filled.
    if (!contentView()->graphicsEffect()) {
        for (const auto& [indexPath, cell] : d->visible) {
            if (cell && cell->isVisible() && cell->fillsOpaquely())
                uncovered -= QRect(cell->mapTo(this, QPoint(0, 0)), cell->size());
        }
    }
    paintBackground(uncovered);
}

void TableView::showEvent(QShowEvent* event)
{
    ScrollView::showEvent(event);
    // The first show loads the data source if nothing has loaded yet.
    ensureLoaded();
}

void TableView::layoutIfNeeded()
{
    ensureLoaded();
}

// Const queries may start a reload, hence the cast; nothing runs while a reload is already under
// way.
void TableView::ensureLoaded() const
{
    if (d->needsReload && !d->reloading)
        const_cast<TableView*>(this)->reloadData();
}

void TableView::cancelPress()
{
    if (d->pressedRow) {
        if (TableViewCell* cell = cellForRowAtIndexPath(*d->pressedRow))
            cell->setHighlightedAnimated(false, false);
    }
    d->pressPosition.reset();
    d->pressedRow.reset();
}

// updateGeometries finds the label again by its object name and sizes it to the header's height.
QWidget* TableView::makeTitleView(const QString& title, bool header)
{
    auto* view = new View();
    auto* label = new Label({}, view);
    label->setObjectName(QStringLiteral("title"));
    label->setText(title);
    if (d->style == Style::Grouped) {
        label->setSystemFont(13);
        label->setTextColor(kGroupedTitleColor);
        // Grouped titles sit on the edge next to the rows: the bottom of a header, the top of a
        // footer.
        label->setAlignment(Qt::AlignLeft | (header ? Qt::AlignBottom : Qt::AlignTop));
    } else {
        view->setBackgroundColor(kPlainHeaderBackground);
        label->setSystemFont(14, true);
    }
    label->show();
    return view;
}

// Works out every y position from the cached heights: table header, then each section's header,
// rows and footer, then table footer. The total becomes the content height.
void TableView::updateGeometries()
{
    const qreal w = width();
    qreal y = 0;
    if (d->tableHeaderView) {
        // The table header's own height decides its band; a negative or non-finite height counts
        // as 0.
        const qreal h = heightOr(d->tableHeaderView->height(), 0);
        View::setFrame(d->tableHeaderView, QRectF(0, 0, w, h));
        y += h;
    }
    auto placeSupplementary = [w](QWidget* view, qreal top, qreal height) {
        if (!view)
            return;
        View::setFrame(view, QRectF(0, top, w, height));
        if (auto* label = view->findChild<Label*>(QStringLiteral("title"), Qt::FindDirectChildrenOnly)) {
            const qreal margin = kTitleInset;
            // Example: a width of 320 and a 38-point header give the label the frame (15, 4, 290,
            // 30).
            View::setFrame(
                label, QRectF(margin, 4, std::max<qreal>(0, w - 2 * margin), std::max<qreal>(0, height - 8)));
        }
        // A zero-height header or footer is hidden rather than drawn squashed.
        View::setHidden(view, height <= 0);
    };
    for (Section& s : d->sections) {
        s.top = y;
        placeSupplementary(s.headerView, y, s.headerHeight);
        s.rowsTop = y + s.headerHeight;
        s.footerTop = s.rowsTop + s.rowsHeight();
        placeSupplementary(s.footerView, s.footerTop, s.footerHeight);
        y = s.footerTop + s.footerHeight;
    }
    if (d->tableFooterView) {
        const qreal h = heightOr(d->tableFooterView->height(), 0);
        View::setFrame(d->tableFooterView, QRectF(0, y, w, h));
        y += h;
    }
    d->contentHeight = y;
    setContentSize(QSizeF(w, y));
    // Cells already on screen may sit elsewhere now.
    for (const auto& [ip, cell] : d->visible)
        enqueue(cell);
    // Every cell goes back to the queue and layoutRows asks the data source again for the rows on
    // screen, so the same cells may be dequeued straight back.
    d->visible.clear();
    layoutRows();
}

void TableView::layoutRows()
{
    // Nothing is placed until a reload has run, and never in the middle of one.
    if (d->needsReload || d->reloading)
        return;
    const qreal offsetY = std::isfinite(contentOffset().y()) ? contentOffset().y() : 0;
    const qreal top = offsetY;
    // The band is the table's height from the current offset; insets are not added to it.
    const qreal bottom = offsetY + height();

    // The rows that meet the visible band; rows without height have no cell.
    std::vector<IndexPath> wanted;
    for (size_t i = 0; i < d->sections.size(); ++i) {
        const Section& s = d->sections[i];
        // Sections wholly above or below the band are skipped without looking at their rows.
        if (s.rows == 0 || s.rowsTop >= bottom || s.rowsTop + s.rowsHeight() <= top)
            continue;
        // Scanning starts at the first row whose bottom is below the band's top and stops at the
        // first row that starts at or past its bottom. Example: 44-point rows from rowsTop 0 and a
        // band from 100 to 500 give rows 2 to 11.
        for (int r = s.firstRowEndingAfter(top - s.rowsTop); r < s.rows; ++r) {
            const qreal rowTop = s.rowsTop + s.rowTop(r);
            if (rowTop >= bottom)
                break;
            if (s.rowHeight(r) > 0)
                wanted.push_back({int(i), r});
        }
    }

    // Rows that left the screen give their cells back first, so the new rows can reuse them.
    for (auto it = d->visible.begin(); it != d->visible.end();) {
        // The search relies on wanted being sorted, which holds because it is filled section by
        // section and row by row in increasing order.
        if (!std::binary_search(wanted.begin(), wanted.end(), it->first)) {
            enqueue(it->second);
            it = d->visible.erase(it);
        } else {
            ++it;
        }
    }

    TableViewDataSource* source = d->dataSource;
    const quint64 generation = d->generation;
    for (const IndexPath& ip : wanted) {
        if (d->visible.count(ip))
            continue;
        if (!source)
            break;
        // The data source may call dequeueReusableCellWithIdentifier here, which can return a cell
        // enqueued just above.
        TableViewCell* cell = source->tableViewCellForRowAtIndexPath(this, ip);
        if (!cell)
            continue;
        // A new cell is moved into the content view so that its frame is in content coordinates.
        if (cell->parentWidget() != contentView())
            cell->setParent(contentView());
        if (generation != d->generation) {
            // The table was reloaded while the row was asked for: the cell is not for this layout.
            if (!std::any_of(d->visible.begin(), d->visible.end(),
                             [cell](const auto& v) { return v.second == cell; }))
                enqueue(cell);
            // The reload has already laid out its rows through updateGeometries, so this pass
            // stops. The cell is queued only if that layout did not take it.
            return;
        }
        // The data source may have handed back a cell still waiting in the queue without dequeuing it.
        for (auto& queue : d->reuseQueue)
            queue.removeAll(cell);
        if (!cell->property(kCountedProperty).toBool()) {
            cell->setProperty(kCountedProperty, true);
            ++d->cellsCreated;
        }
        const Section& s = d->sections[size_t(ip.section)];
        View::setFrame(cell, QRectF(0, s.rowsTop + s.rowTop(ip.row), width(), s.rowHeight(ip.row)));
        cell->setSeparatorVisible(!d->separatorNone);
        // A reused cell may still look selected from its old row, so the state is set either way.
        cell->setSelectedAnimated(d->selected == ip, false);
        // Layout runs after the frame is set, so the subviews fit the row's size.
        cell->layoutSubviews();
        View::setHidden(cell, false);
        cell->show();
        d->visible[ip] = cell;
    }
}

// Hides the cell and clears its highlight, then stores it under its reuse identifier.
void TableView::enqueue(TableViewCell* cell)
{
    if (!cell)
        return;
    View::setHidden(cell, true);
    cell->setHighlightedAnimated(false, false);
    if (cell->reuseIdentifier().isEmpty()) {
        // A cell without an identifier can never be handed out again.
        cell->deleteLater();
        return;
    }
    auto& queue = d->reuseQueue[cell->reuseIdentifier()];
    // A cell that is already waiting is not added twice, so dequeuing can't hand the same cell to
    // two rows.
    if (!queue.contains(cell))
        queue.append(cell);
}
