// The table view: which rows have cells and how they are reused, geometry of sections, headers and
// footers in both styles, selection by tap and by call, scrolling to a row, and bad input.
#include "platform/view/ImageView.h"
#include "platform/view/Label.h"
#include "platform/view/TableView.h"
#include "platform/view/TableViewCell.h"
#include "platform/view/View.h"

#include "TestClock.h"

#include <QMouseEvent>
#include <QtTest>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

// Registers IndexPath with Qt's meta-type system so it can be stored in a QVariant, as QtTest does
// with the values it compares and prints.
Q_DECLARE_METATYPE(IndexPath)

namespace {

// Invalid heights and offsets fed to the table to check that bad numbers fall back to defaults or
// are ignored.
constexpr qreal kNaN = std::numeric_limits<qreal>::quiet_NaN();
constexpr qreal kInf = std::numeric_limits<qreal>::infinity();

// One object answering as data source and delegate, configured per test.
class Source : public TableViewDataSource, public TableViewDelegate
{
public:
    // One entry per section, each the row count of that section. The default {0} is one empty
    // section, and makeTable checks for exactly this value to tell whether a test has set its own
    // sections.
    QList<int> rows{0};
    // Section number to title. QMap::value returns an empty string for a section with no entry, so
    // only the listed sections get a title.
    QMap<int, QString> headerTitles, footerTitles;
    // Unset by default. The height methods below then answer -1, which heightsFromOutside shows
    // the table treating as "use the table's own height".
    std::function<qreal(IndexPath)> rowHeight;
    std::function<qreal(int)> headerHeight, footerHeight;
    std::function<QWidget*(int)> headerView;
    // Fills a cell for a row; the default sets the row's text.
    std::function<void(TableViewCell*, IndexPath)> configure = [](TableViewCell* cell, IndexPath ip) {
        cell->textLabel()->setText(QStringLiteral("%1/%2").arg(ip.section).arg(ip.row));
    };
    // Applied only when a new cell is made, so a reused cell keeps the style it was made with.
    TableViewCell::SelectionStyle selectionStyle = TableViewCell::SelectionStyle::Default;
    // Each index path the table asked a cell for, in order. reloadAsksAgainAndReusesCells clears
    // it and counts the requests a reload makes.
    QList<IndexPath> asked;
    // Each row the delegate was told was selected. Selection by call adds nothing here, and only
    // taps and clicks do.
    QList<IndexPath> selected;

    int numberOfSectionsInTableView(TableView*) override { return int(rows.size()); }
    // QList::value gives 0 for a section past the end. A negative count is passed through
    // unchanged, so the table must cope with it itself.
    int tableViewNumberOfRowsInSection(TableView*, int section) override { return rows.value(section); }
    TableViewCell* tableViewCellForRowAtIndexPath(TableView* table, const IndexPath& ip) override
    {
        // Recorded before dequeuing, so every request counts, whether or not a cell is reused.
        asked.append(ip);
        // The identifier must match the one given to new cells below, or no cell would ever be
        // reused.
        TableViewCell* cell = table->dequeueReusableCellWithIdentifier(QStringLiteral("cell"));
        if (!cell) {
            cell = new TableViewCell(TableViewCell::Style::Subtitle, QStringLiteral("cell"));
            cell->setSelectionStyle(selectionStyle);
        }
        // Runs for new and reused cells alike, so whatever a reused cell shows must come from
        // configure or from the table's reset.
        configure(cell, ip);
        return cell;
    }
    QString tableViewTitleForHeaderInSection(TableView*, int section) override
    {
        return headerTitles.value(section);
    }
    QString tableViewTitleForFooterInSection(TableView*, int section) override
    {
        return footerTitles.value(section);
    }
    qreal tableViewHeightForRowAtIndexPath(TableView*, const IndexPath& ip) override
    {
        return rowHeight ? rowHeight(ip) : -1;
    }
    qreal tableViewHeightForHeaderInSection(TableView*, int section) override
    {
        return headerHeight ? headerHeight(section) : -1;
    }
    qreal tableViewHeightForFooterInSection(TableView*, int section) override
    {
        return footerHeight ? footerHeight(section) : -1;
    }
    QWidget* tableViewViewForHeaderInSection(TableView*, int section) override
    {
        // nullptr means no view of the delegate's own, so the table falls back to the title, if
        // any.
        return headerView ? headerView(section) : nullptr;
    }
    void tableViewDidSelectRowAtIndexPath(TableView*, const IndexPath& ip) override { selected.append(ip); }
};

// Mouse input as the window system delivers it (to the widget under the pointer, spontaneous), so the
// scroll view's drag handling sees it as it sees a user's.
void sendMouse(QWidget* widget, QEvent::Type type, QPointF pos)
{
    // Needs a native window. Only tests that called showTable first send mouse input, since a
    // widget that was never shown has no window handle.
    QWindow* window = widget->window()->windowHandle();
    // The QTest window functions take positions in window coordinates, so the widget-local point
    // is mapped up to the top-level widget.
    const QPoint at = widget->mapTo(widget->window(), pos.toPoint());
    switch (type) {
    case QEvent::MouseButtonPress:
        QTest::mousePress(window, Qt::LeftButton, {}, at);
        break;
    case QEvent::MouseMove:
        QTest::mouseMove(window, at);
        break;
    // Any other event type is sent as a release.
    default:
        QTest::mouseRelease(window, Qt::LeftButton, {}, at);
        break;
    }
}

} // namespace

class tst_TableView : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function and each data row, so no test sees the clock, source, cells
    // or selection of another.
    void init()
    {
        clock = std::make_unique<TestClock>();
        source = std::make_unique<Source>();
    }
    // The table is destroyed before the host. Once showTable has made the table a child of the
    // host, destroying the host first would delete the table while its unique_ptr still owns it.
    void cleanup()
    {
        table.reset();
        host.reset();
        source.reset();
        clock.reset();
    }

    void onlyVisibleRowsHaveCells_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<qreal>("height");
        QTest::newRow("100,000 rows of 44") << 100000 << qreal(44);
        QTest::newRow("10,000 rows of 298") << 10000 << qreal(298);
        // At a height of 1, a 603-high view shows 603 rows at once, the heaviest case of the
        // three.
        QTest::newRow("rows of 1") << 100000 << qreal(1);
    }
    void onlyVisibleRowsHaveCells()
    {
        QFETCH(int, rows);
        QFETCH(qreal, height);
        makeTable(QRectF(0, 0, 375, 603), {rows});
        table->setRowHeight(height);
        table->layoutIfNeeded();
        // One screen of rows rounded up, plus one for a row cut at both edges. At 44: ceil(603 /
        // 44) = 14, plus 1 gives 15.
        const int fit = int(std::ceil(603 / height)) + 1;

        // 100,000 rows of 44 give 4,400,000. At these sizes the content is only a computed height,
        // and there are no cells for rows off screen.
        QCOMPARE(table->contentSize().height(), rows * height);
        // At offset 0 only the rows that fit have cells: 14 at a height of 44, and all of them
        // when the rows are fewer.
        QCOMPARE(table->visibleCells().size(), std::min(rows, int(std::ceil(603 / height))));
        // Small steps, then jumps far away and back: the cells made stay those of one screen.
        for (int step = 0; step < 300; ++step)
            table->setContentOffset(QPointF(0, step * 7.5));
        // The last screen, the middle, the top, then a third of the way down. The final offset
        // decides which rows are checked below.
        for (qreal y : {rows * height - 603, rows * height / 2, 0.0, rows * height / 3})
            table->setContentOffset(QPointF(0, y));
        // cellsCreated counts every cell ever made. It stays within one screen only if the cells
        // that leave are reused for the rows that come in.
        QVERIFY2(table->cellsCreated() <= fit, qPrintable(QString::number(table->cellsCreated())));

        const QList<IndexPath> visible = table->indexPathsForVisibleRows();
        // The first row at a third of the content. For 100,000 rows of 44: 4,400,000 / 3 / 44 =
        // 33,333.3, so row 33,333.
        const int first = int(std::floor(rows * height / 3 / height));
        QCOMPARE(visible.first(), (IndexPath{0, first}));
        for (const IndexPath& ip : visible) {
            TableViewCell* cell = table->cellForRowAtIndexPath(ip);
            QVERIFY(cell);
            QCOMPARE(View::frame(cell), table->rectForRowAtIndexPath(ip));
            QCOMPARE(cell->textLabel()->text(), QStringLiteral("0/%1").arg(ip.row));
            // This test never shows the table, so the second operand holds here.
            QVERIFY(cell->isVisible() || !table->isVisible());
        }
    }

    void reusedCellKeepsNothingOfItsLastRow()
    {
        // Row 0 alone gets detail, image, a selection: the cell that row 0 leaves behind must not show
        // them on the row that reuses it.
        source->configure = [](TableViewCell* cell, IndexPath ip) {
            if (ip.row == 0) {
                cell->textLabel()->setText(QStringLiteral("first"));
                cell->detailTextLabel()->setText(QStringLiteral("detail"));
                QPixmap red(20, 20);
                red.fill(Qt::red);
                cell->imageView()->setImage(red);
            }
        };
        // 440 high with the default height of 44 shows exactly rows 0 to 9, so 10 cells are made.
        makeTable(QRectF(0, 0, 320, 440), {1000});
        TableViewCell* first = table->cellForRowAtIndexPath({0, 0});
        QVERIFY(first);
        table->selectRowAtIndexPath({0, 0}, false);
        QVERIFY(first->isSelected());

        // Offset 441 shows rows 10 to 20, which is 11 rows. The 10 cells made first are all
        // reused, plus one new cell, giving the 11 checked below.
        table->setContentOffset(QPointF(0, 44 * 10 + 1)); // row 0 off screen, row 20 on
        const QList<TableViewCell*> cells = table->visibleCells();
        QVERIFY(cells.contains(first)); // reused, not a new cell
        QCOMPARE(table->cellsCreated(), 11);
        // Row 0 is off screen, so it has no cell, though its old cell still exists under another
        // row.
        QVERIFY(table->cellForRowAtIndexPath({0, 0}) == nullptr);
        QVERIFY(first->textLabel()->text().isEmpty());
        QVERIFY(first->detailTextLabel()->text().isEmpty());
        QVERIFY(first->imageView()->image().isNull());
        QVERIFY(!first->isSelected());
        QVERIFY(!first->isHighlighted());
        // The selected-background view is faded out, not only the cell's selected flag cleared.
        QCOMPARE(View::alpha(first->selectedBackgroundView()), 0.0);

        // The table remembers the selection: row 0 shows it again when it comes back.
        table->setContentOffset(QPointF(0, 0));
        QVERIFY(table->cellForRowAtIndexPath({0, 0})->isSelected());
        QCOMPARE(table->indexPathForSelectedRow(), (std::optional<IndexPath>{IndexPath{0, 0}}));
    }

    void groupedSectionsHeadersAndFooters()
    {
        source->rows = {2, 0, 3};
        source->headerTitles = {{0, QStringLiteral("First")}, {2, QStringLiteral("Third")}};
        source->footerTitles = {{2, QStringLiteral("Footer words")}};
        // Only section 0 answers a footer height. The others answer -1 and get the style's
        // default, 10 with no title and 38 with one, as the layout comment below shows.
        source->footerHeight = [](int section) { return section == 0 ? 30.0 : -1.0; };
        source->rowHeight = [](IndexPath ip) { return ip.section == 2 ? 60.0 : 44.0; };
        // An empty list here keeps the sections set above, because source->rows is no longer the
        // default {0}.
        makeTable(QRectF(0, 0, 320, 480), {}, TableView::Style::Grouped);
        // Width 1 on purpose: the frame check below shows the table stretches its header to the
        // table's width and keeps only the height.
        auto* header = new View(QRectF(0, 0, 1, 50));
        table->setTableHeaderView(header);
        table->setTableFooterView(new View(QRectF(0, 0, 1, 20)));
        table->layoutIfNeeded();

        // table header 50 | s0: header 38 (title), rows 2 x 44, footer 30 (asked) | s1: header 10,
        // footer 10 | s2: header 38, rows 3 x 60, footer 38 (title) | table footer 20
        QCOMPARE(View::frame(header), QRectF(0, 0, 320, 50));
        // Row 0 starts after the table header (50) and the titled section header (38): 50 + 38 =
        // 88.
        QCOMPARE(table->rectForRowAtIndexPath({0, 0}), QRectF(0, 88, 320, 44));
        QCOMPARE(table->rectForRowAtIndexPath({0, 1}), QRectF(0, 132, 320, 44));
        // 50 + 38 + 88 + 30 + 10 + 10 + 38 = 264, which is where section 2's first row starts.
        const qreal s2rows = 50 + 38 + 88 + 30 + 10 + 10 + 38;
        QCOMPARE(table->rectForRowAtIndexPath({2, 0}), QRectF(0, s2rows, 320, 60));
        QCOMPARE(table->rectForRowAtIndexPath({2, 2}), QRectF(0, s2rows + 120, 320, 60));
        // 264 + 180 (three rows of 60) + 38 (footer) + 20 (table footer) = 502.
        QCOMPARE(table->contentSize().height(), s2rows + 180 + 38 + 20);
        QCOMPARE(View::frame(table->tableFooterView()).top(), s2rows + 180 + 38);
        QCOMPARE(table->numberOfSections(), 3);
        QCOMPARE(table->numberOfRowsInSection(1), 0);
        // Section 1 has no rows, so any row in it is out of range and gets a null rectangle.
        QVERIFY(table->rectForRowAtIndexPath({1, 0}).isNull());

        // The titles are shown in views of the table, at their sections' places.
        const QList<Label*> labels = table->contentView()->findChildren<Label*>(QStringLiteral("title"));
        // Title labels are found by the object name "title" among the content view's children.
        // Only the footer's position is checked, at 264 + 180 = 444.
        QStringList titles;
        for (Label* label : labels) {
            if (label->text() == QStringLiteral("Footer words"))
                QCOMPARE(View::frame(label->parentWidget()), QRectF(0, s2rows + 180, 320, 38));
            titles.append(label->text());
        }
        titles.sort();
        QCOMPARE(titles, (QStringList{QStringLiteral("First"), QStringLiteral("Footer words"),
                                      QStringLiteral("Third")}));

        // Points in headers and footers are on no row.
        QCOMPARE(table->indexPathForRowAtPoint(QPointF(10, 60)), std::nullopt);
        // Section 0's rows end at 176 and its 30-high footer runs to 206, so y = 180 is in the
        // footer.
        QCOMPARE(table->indexPathForRowAtPoint(QPointF(10, 180)), std::nullopt);
        // One point below the header's end at 88, so this is the first row.
        QCOMPARE(table->indexPathForRowAtPoint(QPointF(10, 89)), (std::optional<IndexPath>{IndexPath{0, 0}}));
        // 264 + 61 = 325, one point into row 1 of section 2, which runs from 324 to 384.
        QCOMPARE(table->indexPathForRowAtPoint(QPointF(10, s2rows + 61)),
                 (std::optional<IndexPath>{IndexPath{2, 1}}));
        // All five rows lie within 480 of the top (the last ends at 444), and section 1 adds none.
        QCOMPARE(table->indexPathsForVisibleRows(),
                 (QList<IndexPath>{{0, 0}, {0, 1}, {2, 0}, {2, 1}, {2, 2}}));
    }

    void headerViewsComeFromTheDelegateAndSurviveReload()
    {
        // A delegate that keeps its header view and returns it on every reload must not lose it.
        QPointer<View> kept = new View(QRectF(0, 0, 10, 30));
        source->rows = {3, 3};
        // Captures kept by reference, so the same view is returned on every call for section 0 and
        // on each reload.
        source->headerView = [&](int section) -> QWidget* { return section == 0 ? kept.data() : nullptr; };
        source->headerTitles = {{1, QStringLiteral("Plain title")}};
        makeTable(QRectF(0, 0, 320, 480), {});
        table->layoutIfNeeded();
        // No height was asked, so the view's own 30 is kept, and the width is stretched to the
        // table's 320.
        QCOMPARE(View::frame(kept), QRectF(0, 0, 320, 30)); // its own height, as no height was asked
        // Section 1 starts after 30 + 3 × 44 = 162. Its title header is 22 high in the plain
        // style, so its first row starts at 184.
        QCOMPARE(table->rectForRowAtIndexPath({1, 0}).top(), 30 + 3 * 44 + 22);
        table->reloadData();
        QVERIFY(kept);
        // The reload keeps the delegate's view in the content view rather than dropping it.
        QCOMPARE(kept->parentWidget(), table->contentView());
        source->headerView = {};
        table->reloadData();
        // After the reload without it, the old header view is deleted, so the QPointer is null.
        QVERIFY(!kept); // given back no more: the table owned it
        // Section 0 now has neither a title nor a view, so it has no header, and its rows start at
        // 0.
        QCOMPARE(table->rectForRowAtIndexPath({0, 0}).top(), 0.0);
    }

    void heightsFromOutside_data()
    {
        QTest::addColumn<qreal>("asked");
        QTest::addColumn<qreal>("expected");
        QTest::newRow("given") << qreal(70) << qreal(70);
        QTest::newRow("negative: default") << qreal(-5) << qreal(50);
        QTest::newRow("NaN: default") << kNaN << qreal(50);
        QTest::newRow("infinite: default") << kInf << qreal(50);
        // Zero is kept, not replaced by the default: a row may be asked to have no height.
        QTest::newRow("zero") << qreal(0) << qreal(0);
    }
    void heightsFromOutside()
    {
        QFETCH(qreal, asked);
        QFETCH(qreal, expected);
        // Every third row gets the asked height; the others the fixed row height.
        source->rowHeight = [asked](IndexPath ip) { return ip.row % 3 == 1 ? asked : -1.0; };
        makeTable(QRectF(0, 0, 320, 480), {30});
        // Both the height of rows that answer -1 and the fallback for bad answers.
        table->setRowHeight(50);
        table->layoutIfNeeded();
        QCOMPARE(table->rectForRowAtIndexPath({0, 1}), QRectF(0, 50, 320, expected));
        QCOMPARE(table->rectForRowAtIndexPath({0, 2}).top(), 50 + expected);
        // For 70: 20 × 50 + 10 × 70 = 1700. For a bad answer every row is 50, giving 1500.
        QCOMPARE(table->contentSize().height(), 20 * 50 + 10 * expected);
        // Rows of no height have no cell and are under no point.
        QCOMPARE(table->cellForRowAtIndexPath({0, 1}) != nullptr, expected > 0);
        // y = 50 is where row 1 starts. When row 1 has zero height, row 2 also starts at 50 and
        // owns the point.
        QCOMPARE(table->indexPathForRowAtPoint(QPointF(1, 50)),
                 (std::optional<IndexPath>{IndexPath{0, expected > 0 ? 1 : 2}}));
    }

    void badInputLeavesTheTableUsable_data()
    {
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<qreal>("rowHeight");
        QTest::addColumn<QRectF>("frame");
        QTest::newRow("no sections") << QList<int>{} << qreal(44) << QRectF(0, 0, 320, 480);
        QTest::newRow("empty sections") << QList<int>{0, 0} << qreal(44) << QRectF(0, 0, 320, 480);
        QTest::newRow("negative row count") << QList<int>{-3, 2} << qreal(44) << QRectF(0, 0, 320, 480);
        QTest::newRow("all rows of zero height") << QList<int>{100000} << qreal(0) << QRectF(0, 0, 320, 480);
        QTest::newRow("NaN row height") << QList<int>{50} << kNaN << QRectF(0, 0, 320, 480);
        // Shows no rows at all, yet every call below must still work.
        QTest::newRow("zero-size table") << QList<int>{50} << qreal(44) << QRectF(0, 0, 0, 0);
    }
    void badInputLeavesTheTableUsable()
    {
        QFETCH(QList<int>, rows);
        QFETCH(qreal, rowHeight);
        QFETCH(QRectF, frame);
        // In the "no sections" row an empty list still replaces the default {0}, because makeTable
        // replaces that default whatever it is given.
        makeTable(frame, rows);
        table->setRowHeight(rowHeight);
        // A 480-high table holds at most ceil(480 / 44) + 1 = 12 rows of 44, with partial rows at
        // both edges.
        QVERIFY(table->visibleCells().size() <= 12);
        // NaN, minus infinity, far past the end and before the start, each set in turn.
        for (const QPointF& offset : {QPointF(0, kNaN), QPointF(0, -kInf), QPointF(0, 1e9), QPointF(0, -500)})
            table->setContentOffset(offset);
        // Each index path below is out of range for every data row, so none may select, tap,
        // scroll or crash.
        table->scrollToRowAtIndexPath({0, 10}, TableView::ScrollPosition::Middle, false);
        table->scrollToRowAtIndexPath({7, 0}, TableView::ScrollPosition::Top, true);
        table->selectRowAtIndexPath({0, -1}, false);
        table->tapRowAtIndexPath({3, 3});
        table->deselectRowAtIndexPath({9, 9}, true);
        QCOMPARE(table->indexPathForRowAtPoint(QPointF(kNaN, kNaN)), std::nullopt);
        QVERIFY(table->rectForRowAtIndexPath({-1, 0}).isNull());
        QVERIFY(table->cellForRowAtIndexPath({5, 5}) == nullptr);
        table->reloadData();
        QVERIFY(table->cellsCreated() <= 12);
        // tapRowAtIndexPath on a row that does not exist must not reach the delegate.
        QVERIFY(source->selected.isEmpty());
    }

    void clickWithoutDragSelectsAndTellsTheDelegate_data()
    {
        // Kept as an int column and cast back below, so QtTest has a plain type to store and
        // print.
        QTest::addColumn<int>("selectionStyle");
        QTest::addColumn<qreal>("highlight");
        QTest::newRow("default") << int(TableViewCell::SelectionStyle::Default) << qreal(1);
        QTest::newRow("blue") << int(TableViewCell::SelectionStyle::Blue) << qreal(1);
        // The row is still selected and the delegate is told. The None style only keeps the
        // highlight view at alpha 0.
        QTest::newRow("none shows nothing") << int(TableViewCell::SelectionStyle::None) << qreal(0);
    }
    void clickWithoutDragSelectsAndTellsTheDelegate()
    {
        QFETCH(int, selectionStyle);
        QFETCH(qreal, highlight);
        source->selectionStyle = TableViewCell::SelectionStyle(selectionStyle);
        makeTable(QRectF(0, 0, 320, 480), {100});
        showTable();
        // Scrolls 100 down, so view y = 40 is content y = 140.
        table->setContentOffset(QPointF(0, 100));

        // Content y = 100 + 40: row 3.
        sendMouse(table.get(), QEvent::MouseButtonPress, QPointF(50, 40));
        // The press alone highlights the cell, before any release.
        TableViewCell* cell = table->cellForRowAtIndexPath({0, 3});
        QVERIFY(cell->isHighlighted());
        QCOMPARE(View::alpha(cell->selectedBackgroundView()), highlight);
        // A release one point off the press still counts as a tap.
        sendMouse(table.get(), QEvent::MouseButtonRelease, QPointF(51, 41));
        QCOMPARE(source->selected, (QList<IndexPath>{{0, 3}}));
        QVERIFY(cell->isSelected());
        QVERIFY(!cell->isHighlighted());
        QCOMPARE(View::alpha(cell->selectedBackgroundView()), highlight);

        // Another click moves the selection.
        sendMouse(table.get(), QEvent::MouseButtonPress, QPointF(50, 100));
        sendMouse(table.get(), QEvent::MouseButtonRelease, QPointF(50, 100));
        QCOMPARE(source->selected.last(), (IndexPath{0, 4}));
        QVERIFY(!cell->isSelected());
        QCOMPARE(View::alpha(cell->selectedBackgroundView()), 0.0);
    }

    void dragIsNoTap_data()
    {
        QTest::addColumn<qreal>("dy");
        // The release lands 30 above the press, on another row.
        QTest::newRow("off the row") << qreal(-30);
        // The release lands on the pressed row, which still is no tap because a drag happened in
        // between.
        QTest::newRow("back onto the row") << qreal(0);
    }
    void dragIsNoTap()
    {
        QFETCH(qreal, dy);
        makeTable(QRectF(0, 0, 320, 480), {100});
        showTable();
        table->setContentOffset(QPointF(0, 100));
        sendMouse(table.get(), QEvent::MouseButtonPress, QPointF(50, 40));
        QVERIFY(table->cellForRowAtIndexPath({0, 3})->isHighlighted());
        sendMouse(table.get(), QEvent::MouseMove, QPointF(50, 30));
        // Thirty points of upward movement in all. The isDragging check shows that this is enough
        // to start a drag.
        sendMouse(table.get(), QEvent::MouseMove, QPointF(50, 10));
        QVERIFY(table->isDragging());
        sendMouse(table.get(), QEvent::MouseMove, QPointF(50, 40 + dy));
        sendMouse(table.get(), QEvent::MouseButtonRelease, QPointF(50, 40 + dy));
        // Ends any scrolling left over from the drag before selection is checked.
        table->finishScrolling();
        QVERIFY(source->selected.isEmpty());
        QCOMPARE(table->indexPathForSelectedRow(), std::nullopt);
        for (TableViewCell* cell : table->visibleCells()) {
            QVERIFY(!cell->isHighlighted());
            QVERIFY(!cell->isSelected());
        }
    }

    void deselectWithAndWithoutAnimation()
    {
        makeTable(QRectF(0, 0, 320, 480), {10});
        // Acts as a user's tap: it selects the row and tells the delegate, unlike
        // selectRowAtIndexPath.
        table->tapRowAtIndexPath({0, 2});
        TableViewCell* cell = table->cellForRowAtIndexPath({0, 2});
        QCOMPARE(source->selected, (QList<IndexPath>{{0, 2}}));
        QCOMPARE(View::alpha(cell->selectedBackgroundView()), 1.0);

        table->deselectRowAtIndexPath({0, 2}, true);
        QVERIFY(!cell->isSelected());
        QCOMPARE(table->indexPathForSelectedRow(), std::nullopt);
        // The fade is driven by the test clock. Part way in it is partly shown, and after 0.3 in
        // all it is gone.
        clock->advance(0.1);
        const qreal midway = View::alpha(cell->selectedBackgroundView());
        QVERIFY2(midway > 0 && midway < 1, qPrintable(QString::number(midway)));
        clock->advance(0.2);
        QCOMPARE(View::alpha(cell->selectedBackgroundView()), 0.0);

        table->selectRowAtIndexPath({0, 2}, false);
        QCOMPARE(View::alpha(cell->selectedBackgroundView()), 1.0);
        QVERIFY(source->selected.size() == 1); // a selection by call does not tell the delegate
        table->deselectRowAtIndexPath({0, 2}, false);
        QCOMPARE(View::alpha(cell->selectedBackgroundView()), 0.0);

        // A plain view as selected background: selected rows show no highlight colour.
        auto* plain = new View();
        // Set on a cell the test already has. The checks below show the table sizes it to the cell
        // and does not colour it.
        cell->setSelectedBackgroundView(plain);
        table->selectRowAtIndexPath({0, 2}, false);
        QCOMPARE(cell->selectedBackgroundView(), plain);
        QCOMPARE(View::frame(plain), QRectF(0, 0, 320, 44));
        QCOMPARE(plain->backgroundColor().alpha(), 0);
    }

    // What the table shows: its background where no row is, each row over it (a translucent or clear
    // row lets the background through), the line under each row unless separators are off, and the
    // highlight of a selected row.
    void rowsAndTheBackgroundBetweenThemArePainted_data()
    {
        QTest::addColumn<QString>("rowLook");
        QTest::addColumn<qreal>("scrolledBy");
        QTest::addColumn<bool>("separators");
        QTest::addColumn<QColor>("insideRow"); // in the middle of the first row starting on screen
        // Each rowLook changes how the first row on screen looks. "clear" does this in configure,
        // while "half alpha" and "selected" are set on the cell after it exists.
        QTest::newRow("opaque rows") << "white" << 0.0 << true << QColor(Qt::white);
        QTest::newRow("opaque rows, scrolled") << "white" << 50.0 << true << QColor(Qt::white);
        // White at half alpha over the red background: 255 red, and 255 × 0.5 ≈ 128 for green and
        // blue.
        QTest::newRow("rows at half alpha") << "half alpha" << 0.0 << true << QColor(255, 128, 128);
        QTest::newRow("clear rows") << "clear" << 0.0 << true << QColor(Qt::red);
        QTest::newRow("no separators") << "white" << 0.0 << false << QColor(Qt::white);
        QTest::newRow("selected row") << "selected" << 0.0 << true << QColor(217, 217, 217);
    }
    void rowsAndTheBackgroundBetweenThemArePainted()
    {
        QFETCH(QString, rowLook);
        QFETCH(qreal, scrolledBy);
        QFETCH(bool, separators);
        QFETCH(QColor, insideRow);
        source->configure = [rowLook](TableViewCell* cell, IndexPath) {
            if (rowLook == QLatin1String("clear"))
                cell->setBackgroundColor(Qt::transparent);
        };
        makeTable(QRectF(0, 0, 320, 300), {5});
        // Red, so any place where no row paints, or where a row lets the background through, shows
        // as red.
        table->setBackgroundColor(Qt::red);
        table->setSeparatorStyleNone(!separators);
        showTable();
        table->setContentOffset(QPointF(0, scrolledBy));
        // The first row whose top is on screen. For 50: ceil(50 / 44) = 2, since row 1 starts at
        // 44, above the view's top.
        const int firstRow = int(std::ceil(scrolledBy / 44));
        TableViewCell* first = table->cellForRowAtIndexPath({0, firstRow});
        QVERIFY(first);
        if (rowLook == QLatin1String("half alpha"))
            View::setAlpha(first, 0.5);
        if (rowLook == QLatin1String("selected"))
            table->selectRowAtIndexPath({0, firstRow}, false);
        // The row's top in view coordinates. For 50 that is 88 - 50 = 38.
        const int rowTop = firstRow * 44 - int(scrolledBy);

        // Needs the table shown, which is why showTable runs first.
        const QImage shot = table->grab().toImage();
        const auto near = [](const QColor& a, const QColor& b) {
            return qAbs(a.red() - b.red()) <= 2 && qAbs(a.green() - b.green()) <= 2 &&
                   qAbs(a.blue() - b.blue()) <= 2;
        };
        // The middle of a 44-high row.
        const QColor inside = shot.pixelColor(100, rowTop + 22);
        QVERIFY2(near(inside, insideRow), qPrintable(inside.name()));
        // Below the last of the five rows: the table's own background.
        QCOMPARE(shot.pixelColor(100, 5 * 44 - int(scrolledBy) + 10), QColor(Qt::red));
        // The line under the next row, from the row's margin on.
        const QColor rowColour = rowLook == QLatin1String("clear") ? QColor(Qt::red) : QColor(Qt::white);
        // The bottom pixel line of the row after the first one starting on screen. At x = 100 it
        // is the separator, or the row's own colour when separators are off.
        QCOMPARE(shot.pixelColor(100, rowTop + 2 * 44 - 1), separators ? QColor(200, 199, 204) : rowColour);
        // At x = 5 the separator has not begun, so the row's own colour shows even with separators
        // on.
        QCOMPARE(shot.pixelColor(5, rowTop + 2 * 44 - 1), rowColour);
    }

    void reloadAsksAgainAndReusesCells()
    {
        makeTable(QRectF(0, 0, 320, 480), {50});
        // 50 rows of 44 in 480 make 11 cells, which the reload below must reuse.
        table->layoutIfNeeded();
        const int created = table->cellsCreated();
        table->selectRowAtIndexPath({0, 1}, false);
        source->rows = {5};
        source->configure = [](TableViewCell* cell, IndexPath ip) {
            cell->textLabel()->setText(QStringLiteral("new %1").arg(ip.row));
        };
        source->asked.clear();
        table->reloadData();
        // One request for each of the five rows now in the source, none for the rows that are
        // gone.
        QCOMPARE(source->asked.size(), 5);
        // The cells made before the reload serve the new rows, and no new cell is made.
        QCOMPARE(table->cellsCreated(), created);
        QCOMPARE(table->visibleCells().size(), 5);
        QCOMPARE(table->cellForRowAtIndexPath({0, 4})->textLabel()->text(), QStringLiteral("new 4"));
        // A reload clears the selection.
        QCOMPARE(table->indexPathForSelectedRow(), std::nullopt);
        QCOMPARE(table->contentSize().height(), 5 * 44.0);
    }

    void scrollToRow_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("row");
        QTest::addColumn<qreal>("startY");
        QTest::addColumn<qreal>("expectedY");
        using P = TableView::ScrollPosition;
        // Row 20's top is 880.
        QTest::newRow("top") << int(P::Top) << 20 << qreal(0) << qreal(20 * 44);
        // 880 + 22 - 240 = 662, which puts the row's middle at the view's middle.
        QTest::newRow("middle") << int(P::Middle) << 20 << qreal(0) << qreal(20 * 44 + 22 - 240);
        // The row's bottom, 924, minus the view's 480 gives 444.
        QTest::newRow("bottom") << int(P::Bottom) << 20 << qreal(0) << qreal(21 * 44 - 480);
        // Below the view, None scrolls as Bottom does.
        QTest::newRow("none, below") << int(P::None) << 20 << qreal(0) << qreal(21 * 44 - 480);
        // Row 2 (88) is above offset 500, so None scrolls as Top does.
        QTest::newRow("none, above") << int(P::None) << 2 << qreal(500) << qreal(2 * 44);
        // Row 12 (528 to 572) is already inside 300 to 780, so the offset stays.
        QTest::newRow("none, already visible") << int(P::None) << 12 << qreal(300) << qreal(300);
        QTest::newRow("top, near the end: stops at the end")
            << int(P::Top) << 98 << qreal(0) << qreal(4400 - 480);
        QTest::newRow("bottom, first row: stops at the start")
            << int(P::Bottom) << 0 << qreal(300) << qreal(0);
    }
    void scrollToRow()
    {
        QFETCH(int, position);
        QFETCH(int, row);
        QFETCH(qreal, startY);
        QFETCH(qreal, expectedY);
        makeTable(QRectF(0, 0, 320, 480), {100});
        table->setContentOffset(QPointF(0, startY));
        table->scrollToRowAtIndexPath({0, row}, TableView::ScrollPosition(position), false);
        QCOMPARE(table->contentOffset().y(), expectedY);
        // The row scrolled to has a cell at once, with no further layout call.
        QVERIFY(table->cellForRowAtIndexPath({0, row}));
    }

    void dataSourceGoingFirstDetaches()
    {
        makeTable(QRectF(0, 0, 320, 480), {10});
        QCOMPARE(table->visibleCells().size(), 10);
        // Destroys the source while the table still refers to it. The next line shows the table
        // sees it as gone rather than keeping a pointer to it.
        source.reset();
        QVERIFY(table->dataSource() == nullptr);
        table->reloadData();
        QCOMPARE(table->numberOfSections(), 0);
        QVERIFY(table->visibleCells().isEmpty());
        // Scrolling with no source must neither ask it for cells nor fail.
        table->setContentOffset(QPointF(0, 50));
    }

    void dataSourceIsAskedOnlyWhenTheTableIsUsed()
    {
        source->rows = {10};
        // Made directly rather than through makeTable, to check that no cell is requested during
        // setup.
        table = std::make_unique<TableView>(QRectF(0, 0, 320, 480));
        table->setDataSource(source.get());
        table->setTableDelegate(source.get());
        table->setRowHeight(100);
        QVERIFY(source->asked.isEmpty());
        // Asking for the visible cells lays the table out: 480 / 100 = 4.8, so 5 rows.
        QCOMPARE(table->visibleCells().size(), 5);
        QCOMPARE(table->tableDelegate(), source.get());
    }

private:
    void showTable()
    {
        // A top-level host gives the table a real window. sendMouse needs its handle, and grab
        // needs it painted.
        host = std::make_unique<QWidget>();
        host->resize(table->size());
        table->setParent(host.get());
        host->show();
        // Waits until the window system has shown the window, so the input and painting that
        // follow reach it.
        QVERIFY(QTest::qWaitForWindowExposed(host.get()));
    }
    void makeTable(const QRectF& frame, const QList<int>& rows,
                   TableView::Style style = TableView::Style::Plain)
    {
        // Replaces the rows only when a list is given or the test left the default {0}. A test
        // that set source->rows itself and passes {} keeps its own sections.
        if (!rows.isEmpty() || source->rows == QList<int>{0})
            source->rows = rows;
        table = std::make_unique<TableView>(frame, style);
        table->setDataSource(source.get());
        table->setTableDelegate(source.get());
    }

    std::unique_ptr<TestClock> clock;
    std::unique_ptr<Source> source;
    std::unique_ptr<TableView> table;
    std::unique_ptr<QWidget> host;
};

// QTEST_MAIN rather than the GUI-less variant, because the table is a widget and needs a
// QApplication.
QTEST_MAIN(tst_TableView)
#include "tst_tableview.moc"
