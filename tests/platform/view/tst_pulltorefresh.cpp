// The pull-to-refresh header on a real table: its states and texts while pulled, the refresh call on
// release past the trigger, holding the list open while refreshing, and closing it when told.
#include "platform/view/Label.h"
#include "platform/view/PullToRefreshHeader.h"
#include "platform/view/PullToRefreshHeaderDelegate.h"
#include "platform/view/Spinner.h"
#include "platform/view/TableView.h"
#include "platform/view/TableViewCell.h"

#include "TestClock.h"

#include <QtTest>

#include <memory>

// Registering the enum lets it serve as a QTest column type, so the data rows can carry an
// expected state and QFETCH can read it back.
Q_DECLARE_METATYPE(PullToRefreshHeader::State)

namespace {

// A list screen as the application writes one: it feeds the header its table's events and answers
// the header's questions.
class Screen : public TableViewDataSource, public TableViewDelegate, public PullToRefreshHeaderDelegate
{
public:
    // Set by init only after the header exists; the two forwarding overrides dereference it
    // unchecked, so no table event may reach them before that assignment.
    PullToRefreshHeader* header = nullptr;
    // Read back by the header as its is-loading answer; the trigger callback sets it and the test
    // clears it before saying loading finished.
    bool loading = false;
    QDateTime lastUpdated;
    // Counts trigger callbacks, so the tests can prove a release fires exactly one refresh and a
    // second pull during loading fires none.
    int refreshes = 0;

    int tableViewNumberOfRowsInSection(TableView*, int) override { return 30; }
    TableViewCell* tableViewCellForRowAtIndexPath(TableView* table, const IndexPath&) override
    {
        // Reuses a queued cell when the table has one and otherwise creates one under the same
        // identifier, so later dequeues can find it.
        TableViewCell* cell = table->dequeueReusableCellWithIdentifier(QStringLiteral("cell"));
        return cell ? cell : new TableViewCell(TableViewCell::Style::Default, QStringLiteral("cell"));
    }
    // The header learns the offset only through these forwards; a screen that skipped them would
    // leave it stuck in its first state.
    void scrollViewDidScroll(ScrollView* view) override { header->scrollViewDidScroll(view); }
    void scrollViewDidEndDraggingWillDecelerate(ScrollView* view, bool) override
    {
        // The decelerate flag is dropped: the header decides from the offset at release, not from
        // whether the table glides on.
        header->scrollViewDidEndDragging(view);
    }
    void pullToRefreshHeaderDidTriggerRefresh(PullToRefreshHeader*) override
    {
        ++refreshes;
        // Marking loading here is what makes a second pull during the refresh see a load in
        // progress and not trigger again.
        loading = true;
    }
    bool pullToRefreshHeaderDataSourceIsLoading(PullToRefreshHeader*) override { return loading; }
    QDateTime pullToRefreshHeaderDataSourceLastUpdated(PullToRefreshHeader*) override { return lastUpdated; }
};

} // namespace

class tst_PullToRefresh : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The clock comes first and goes last in cleanup, so it outlives everything animated on
        // it.
        clock = std::make_unique<TestClock>();
        screen = std::make_unique<Screen>();
        screen->lastUpdated = QDateTime(QDate(2026, 12, 14), QTime(8, 30));
        table = std::make_unique<TableView>(QRectF(0, 0, 320, 480));
        table->setDataSource(screen.get());
        table->setTableDelegate(screen.get());
        // A frame 480 tall starting at -480 ends exactly at the content's top edge, so it stays
        // hidden until the content is pulled down to negative offsets.
        header = new PullToRefreshHeader(QRectF(0, -480, 320, 480), table->contentView());
        screen->header = header;
        header->setDelegate(screen.get());
        // Must follow setDelegate, since the date label is filled from the delegate's last-updated
        // answer checked later.
        header->refreshLastUpdatedDate();
        table->layoutIfNeeded();
    }
    void cleanup()
    {
        // The table goes before the screen it still points at as data source and delegate; the
        // header is passed the content view as parent and is never deleted here.
        table.reset();
        screen.reset();
        clock.reset();
    }

    void pullShowsItsStateAndText_data()
    {
        QTest::addColumn<QList<qreal>>("pulls");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<PullToRefreshHeader::State>("state");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qreal>("arrow");
        using S = PullToRefreshHeader::State;
        const QString pull = QStringLiteral("下拉刷新...");
        const QString release = QStringLiteral("释放立即刷新...");
        // The trigger lies between 65 and 66 points of pull: -65 stays PullDown with the arrow at
        // 0, while -66 switches to Release with the arrow turned 180.
        QTest::newRow("a little") << QList<qreal>{-30} << false << S::PullDown << pull << qreal(0);
        QTest::newRow("just short of the trigger")
            << QList<qreal>{-65} << false << S::PullDown << pull << qreal(0);
        QTest::newRow("past the trigger")
            << QList<qreal>{-30, -66} << false << S::Release << release << qreal(180);
        // Going back under the trigger after passing it returns the header to PullDown.
        QTest::newRow("past and back") << QList<qreal>{-80, -40} << false << S::PullDown << pull << qreal(0);
        // While a load runs, even a 90-point pull never reaches Release.
        QTest::newRow("past, while a load runs")
            << QList<qreal>{-90} << true << S::PullDown << pull << qreal(0);
    }
    void pullShowsItsStateAndText()
    {
        QFETCH(QList<qreal>, pulls);
        QFETCH(bool, loading);
        QFETCH(PullToRefreshHeader::State, state);
        QFETCH(QString, text);
        QFETCH(qreal, arrow);
        screen->loading = loading;
        // The drag must be begun so the offsets count as a pull; each step waits 0.05 s, and the
        // final wait lets the arrow turn finish before its angle is read.
        table->beginDrag();
        for (qreal y : pulls) {
            table->setContentOffset(QPointF(0, y));
            clock->advance(0.05);
        }
        clock->advance(PullToRefreshHeader::kAnimationSeconds);
        QCOMPARE(header->state(), state);
        QCOMPARE(header->statusLabel()->text(), text);
        QCOMPARE(header->arrowAngle(), arrow);
        QVERIFY(header->isArrowVisible());
        QVERIFY(!header->spinner()->isAnimating());
        QCOMPARE(header->lastUpdatedLabel()->text(), QStringLiteral("上次刷新: 2026-12-14 08:30"));
        // No release happens in these rows, so no refresh may be triggered.
        QCOMPARE(screen->refreshes, 0);
    }

    void releasePastTheTriggerRefreshesAndHoldsTheListOpen()
    {
        table->beginDrag();
        // Ending the drag at -80, past the trigger, refreshes at once and sets the top inset, and
        // once the animation ends the offset settles at minus that inset.
        table->setContentOffset(QPointF(0, -80));
        table->endDrag();
        QCOMPARE(screen->refreshes, 1);
        QCOMPARE(header->state(), PullToRefreshHeader::State::Refreshing);
        QCOMPARE(header->statusLabel()->text(), QStringLiteral("正在刷新..."));
        QVERIFY(header->spinner()->isAnimating());
        QVERIFY(!header->isArrowVisible());
        QCOMPARE(table->contentInset().top(), PullToRefreshHeader::kRefreshingInset);
        clock->advance(PullToRefreshHeader::kAnimationSeconds + 0.05);
        QCOMPARE(table->contentOffset().y(), -PullToRefreshHeader::kRefreshingInset);

        // Pulled again while it refreshes: no second refresh.
        table->beginDrag();
        // A deeper pull during the refresh changes neither the count nor where the list rests once
        // let go.
        table->setContentOffset(QPointF(0, -100));
        table->endDrag();
        clock->advance(1);
        QCOMPARE(screen->refreshes, 1);
        QCOMPARE(table->contentOffset().y(), -PullToRefreshHeader::kRefreshingInset);

        // Loading finished: the list closes in 0.2 s and shows the new date.
        screen->loading = false;
        screen->lastUpdated = QDateTime(QDate(2026, 12, 14), QTime(9, 5));
        // Finishing drops the inset to 0 at once but animates the offset, so halfway through it
        // lies strictly between -kRefreshingInset and 0.
        header->scrollViewDataSourceDidFinishLoading(table.get());
        QCOMPARE(header->state(), PullToRefreshHeader::State::PullDown);
        QCOMPARE(header->statusLabel()->text(), QStringLiteral("下拉刷新..."));
        QVERIFY(!header->spinner()->isAnimating());
        QCOMPARE(header->lastUpdatedLabel()->text(), QStringLiteral("上次刷新: 2026-12-14 09:05"));
        QCOMPARE(table->contentInset().top(), 0.0);
        clock->advance(PullToRefreshHeader::kAnimationSeconds / 2);
        const qreal midway = table->contentOffset().y();
        QVERIFY2(midway < 0 && midway > -PullToRefreshHeader::kRefreshingInset,
                 qPrintable(QString::number(midway)));
        clock->advance(PullToRefreshHeader::kAnimationSeconds / 2 + 0.05);
        QCOMPARE(table->contentOffset().y(), 0.0);

        // And it can be pulled again.
        table->beginDrag();
        // After closing, a 70-point pull is past the trigger again and gives the second refresh.
        table->setContentOffset(QPointF(0, -70));
        table->endDrag();
        QCOMPARE(screen->refreshes, 2);
    }

    void releaseShortOfTheTriggerOrWhileLoadingDoesNotRefresh_data()
    {
        QTest::addColumn<qreal>("y");
        QTest::addColumn<bool>("loading");
        // One point short of the 65-point trigger.
        QTest::newRow("short") << qreal(-64) << false;
        QTest::newRow("past, while loading") << qreal(-90) << true;
    }
    void releaseShortOfTheTriggerOrWhileLoadingDoesNotRefresh()
    {
        QFETCH(qreal, y);
        QFETCH(bool, loading);
        screen->loading = loading;
        table->beginDrag();
        table->setContentOffset(QPointF(0, y));
        table->endDrag();
        // finishScrolling ends the spring back, so the offset can be checked at its rest of 0.
        table->finishScrolling();
        QCOMPARE(screen->refreshes, 0);
        QCOMPARE(header->state(), PullToRefreshHeader::State::PullDown);
        QCOMPARE(table->contentInset().top(), 0.0);
        QCOMPARE(table->contentOffset().y(), 0.0);
    }

    void finishWhileScrolledDownLeavesTheOffset()
    {
        table->beginDrag();
        table->setContentOffset(QPointF(0, -80));
        table->endDrag();
        clock->advance(0.3);
        // The list is scrolled down to 200 during the load, and the test expects the top inset to
        // read 0 there.
        table->setContentOffset(QPointF(0, 200)); // the user scrolled on while it loads
        QCOMPARE(table->contentInset().top(), 0.0);
        header->scrollViewDataSourceDidFinishLoading(table.get());
        clock->advance(0.3);
        // Finishing while scrolled down leaves the offset where the user put it.
        QCOMPARE(table->contentOffset().y(), 200.0);
    }

    void withoutDelegateOrDate()
    {
        // An empty date must give an empty label.
        screen->lastUpdated = {};
        header->refreshLastUpdatedDate();
        QVERIFY(header->lastUpdatedLabel()->text().isEmpty());
        // Destroying the screen must clear the header's delegate; the calls after it, one with a
        // null view, must leave the header in PullDown.
        screen.reset(); // the delegate goes first; the table and header stay usable
        QVERIFY(header->delegate() == nullptr);
        header->scrollViewDidScroll(table.get());
        header->scrollViewDidEndDragging(table.get());
        header->scrollViewDataSourceDidFinishLoading(table.get());
        header->scrollViewDidScroll(nullptr);
        QCOMPARE(header->state(), PullToRefreshHeader::State::PullDown);
    }

private:
    std::unique_ptr<TestClock> clock;
    std::unique_ptr<Screen> screen;
    std::unique_ptr<TableView> table;
    PullToRefreshHeader* header = nullptr;
};

// Runs every slot with init before and cleanup after each one, and once for each data row.
QTEST_MAIN(tst_PullToRefresh)
#include "tst_pulltorefresh.moc"
