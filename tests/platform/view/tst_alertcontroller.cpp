// Alerts and action sheets: button indices as the platform numbers them, Escape and taps outside as
// the cancel button, drawn inside the window without blocking, and silent when their screen is gone.
#include "platform/core/DeviceProfile.h"
#include "platform/view/AlertController.h"
#include "platform/view/View.h"
#include "platform/view/Window.h"

#include "ScreenTestFixture.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

class tst_AlertController : public QObject
{
    Q_OBJECT

private slots:
    // Each test gets a fresh fixture and waits for its window before adding host at y 64. Taps use
    // window coordinates, so a point inside host is offset by 64.
    void init()
    {
        fixture = std::make_unique<ScreenTestFixture>();
        QVERIFY(fixture->waitForWindow());
        host = new View(QRectF(0, 64, 375, 603), window());
        View::addSubview(window(), host);
        answers.clear();
    }
    // Destroying the fixture must leave no current alert, whatever the test left open.
    void cleanup()
    {
        fixture.reset();
        QVERIFY(!AlertController::current());
    }

    // Sheets put the cancel title after the others, so with three others the cancel index is 3;
    // without a cancel title cancelButtonIndex is -1.
    void actionSheetIndices_data()
    {
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<int>("cancelIndex");
        const QStringList others{"刷新", "后退", "用Safari打开"};
        QTest::newRow("with cancel") << QStringLiteral("取消") << (others + QStringList{"取消"}) << 3;
        QTest::newRow("without cancel") << QString() << others << -1;
    }
    void actionSheetIndices()
    {
        QFETCH(QString, cancel);
        QFETCH(QStringList, titles);
        QFETCH(int, cancelIndex);
        auto* sheet = AlertController::showActionSheet(host, QString(), {"刷新", "后退", "用Safari打开"},
                                                       cancel, recorder());
        QVERIFY(sheet);
        QCOMPARE(AlertController::current(), sheet);
        QCOMPARE(sheet->style(), AlertController::Style::ActionSheet);
        QCOMPARE(sheet->buttonTitles(), titles);
        QCOMPARE(sheet->cancelButtonIndex(), cancelIndex);
        // Drawn over the whole window, the cancel button below the others.
        QCOMPARE(sheet->parentWidget(), window());
        // The sheet is parented to the window even though host was passed, and it covers the whole
        // window rect.
        QCOMPARE(sheet->geometry(), window()->rect());
        // Buttons stack downward in index order, and the cancel button sits strictly below the
        // last of the others.
        QVERIFY(sheet->buttonRect(0).bottom() <= sheet->buttonRect(1).top());
        if (cancelIndex >= 0)
            QVERIFY(sheet->buttonRect(cancelIndex).top() > sheet->buttonRect(2).bottom());

        // Escape is the cancel button; without one it does nothing.
        QTest::keyClick(sheet, Qt::Key_Escape);
        if (cancelIndex < 0) {
            QVERIFY(answers.isEmpty());
            QCOMPARE(AlertController::current(), sheet);
            sheet->clickButtonAtIndex(1);
            QCOMPARE(answers, QList<int>{1});
        } else {
            QCOMPARE(answers, QList<int>{cancelIndex});
        }
        // Any answer closes the sheet: it stops being current and is hidden.
        QVERIFY(!AlertController::current());
        QVERIFY(!sheet->isVisible());
    }

    // Alerts put the cancel title first, at index 0, before the others, which is the reverse of
    // sheets; with only a cancel title the alert has a single button.
    void alertIndices_data()
    {
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<QStringList>("others");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<int>("cancelIndex");
        QTest::newRow("cancel and one")
            << QStringLiteral("关闭") << QStringList{"给五星好评"} << QStringList{"关闭", "给五星好评"} << 0;
        QTest::newRow("cancel and two")
            << QStringLiteral("关闭") << QStringList{"a", "b"} << QStringList{"关闭", "a", "b"} << 0;
        QTest::newRow("no cancel") << QString() << QStringList{"a", "b"} << QStringList{"a", "b"} << -1;
        QTest::newRow("cancel only") << QStringLiteral("好") << QStringList{} << QStringList{"好"} << 0;
    }
    void alertIndices()
    {
        QFETCH(QString, cancel);
        QFETCH(QStringList, others);
        QFETCH(QStringList, titles);
        QFETCH(int, cancelIndex);
        auto* alert = AlertController::showAlert(host, QStringLiteral("图好看吗"), QString(), cancel, others,
                                                 recorder());
        QCOMPARE(alert->title(), QStringLiteral("图好看吗"));
        QCOMPARE(alert->buttonTitles(), titles);
        QCOMPARE(alert->cancelButtonIndex(), cancelIndex);
        // Every button has a non-empty rect, so each one can be hit.
        for (int i = 0; i < titles.size(); ++i)
            QVERIFY(!alert->buttonRect(i).isEmpty());

        // Each button answers its own index when tapped in the window.
        const int last = int(titles.size()) - 1;
        // buttonRect is in the alert's own coordinates, and mapTo turns it into window coordinates
        // for tap. For the "no cancel" row, last is 1.
        tap(alert->mapTo(window(), alert->buttonRect(last).center().toPoint()));
        QCOMPARE(answers, QList<int>{last});
        QVERIFY(!AlertController::current());
    }

    void tapOutsideAnActionSheetCancels()
    {
        auto* sheet = AlertController::showActionSheet(host, QStringLiteral("title"), {"one"},
                                                       QStringLiteral("cancel"), recorder());
        // A tap on the panel but not on a button does nothing.
        tap(sheet->buttonRect(0).topLeft().toPoint() + QPoint(10, -10));
        QVERIFY(answers.isEmpty());
        // (100,100) is outside the panel and counts as the cancel button, which is index 1 after
        // the single other button.
        tap(QPoint(100, 100));
        QCOMPARE(answers, QList<int>{1});
    }

    void tapOutsideAnAlertDoesNothing()
    {
        auto* alert = AlertController::showAlert(host, QStringLiteral("t"), QStringLiteral("m"),
                                                 QStringLiteral("cancel"), {}, recorder());
        // An alert ignores taps outside it; only a button or Escape answers, and here Escape gives
        // the cancel at index 0.
        tap(QPoint(10, 100));
        QVERIFY(answers.isEmpty());
        QCOMPARE(AlertController::current(), alert);
        QTest::keyClick(alert, Qt::Key_Escape);
        QCOMPARE(answers, QList<int>{0});
    }

    void alertCoversTheScreenBelow()
    {
        // The button is a child of host, so its rect (0,0,375,100) covers y 64 to 164 in the
        // window, and the tap at (100,100) lands on it.
        auto* button = new QPushButton(host);
        button->setGeometry(0, 0, 375, 100);
        button->show();
        QSignalSpy clicked(button, &QPushButton::clicked);
        AlertController::showAlert(host, QStringLiteral("t"), QString(), QStringLiteral("ok"), {},
                                   recorder());
        tap(QPoint(100, 100));
        // While the alert is shown it takes the tap, so the button underneath gets no click.
        QCOMPARE(clicked.size(), 0);
        // cancel() closes the alert without a tap, and the same tap then reaches the button.
        AlertController::current()->cancel();
        tap(QPoint(100, 100));
        QCOMPARE(clicked.size(), 1);
    }

    void handlerMayShowTheNextAlert()
    {
        AlertController* second = nullptr;
        // The first alert's handler is not the recorder, so answers only ever holds the second
        // alert's answers.
        AlertController::showAlert(
            host, QStringLiteral("first"), QString(), QStringLiteral("ok"), {}, [&](int) {
                second = AlertController::showAlert(host, QStringLiteral("second"), QString(),
                                                    QStringLiteral("ok"), {}, recorder());
            });
        AlertController::current()->clickButtonAtIndex(0);
        // Showing an alert from inside a handler works: the new alert is current as soon as the
        // first click returns.
        QVERIFY(second);
        QCOMPARE(AlertController::current(), second);
        QCOMPARE(second->title(), QStringLiteral("second"));
        // A second answer to an answered alert is ignored.
        second->clickButtonAtIndex(0);
        second->clickButtonAtIndex(0);
        QCOMPARE(answers, QList<int>{0});
    }

    void outOfRangeIndexIsIgnored()
    {
        auto* alert =
            AlertController::showAlert(host, QString(), QString(), QStringLiteral("ok"), {"a"}, recorder());
        // With "ok" at 0 and "a" at 1, indices 2 and -1 are out of range; they call nothing and
        // leave the alert current.
        alert->clickButtonAtIndex(2);
        alert->clickButtonAtIndex(-1);
        QVERIFY(answers.isEmpty());
        QCOMPARE(AlertController::current(), alert);
        alert->clickButtonAtIndex(1);
        QCOMPARE(answers, QList<int>{1});
    }

    void hostGoneClosesSilently()
    {
        QPointer<AlertController> sheet =
            AlertController::showActionSheet(host, QString(), {"a"}, QStringLiteral("cancel"), recorder());
        // Deleting the host closes the sheet without calling the handler, and the QPointer field
        // host becomes null.
        delete host;
        QVERIFY(!AlertController::current());
        // The sheet is deleted later, so only flushing the DeferredDelete events makes the
        // QPointer sheet null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!sheet);
        QVERIFY(answers.isEmpty());
    }

    // On every device profile each button of a tall menu or alert can be reached and chosen by touch:
    // the panel starts with its title below the status bar and scrolls when taller than the window.
    void everyButtonReachableOnEveryProfile_data()
    {
        // Window sizes in points, one per profile. Each size gets a long share menu, a short one
        // and an alert with many buttons.
        QTest::addColumn<QSize>("points");
        QTest::addColumn<bool>("sheet");
        QTest::addColumn<int>("others");
        const QList<QSize> profiles{{320, 480}, {320, 568}, {375, 667}, {414, 736}};
        for (const QSize& p : profiles) {
            const QByteArray name = QByteArray::number(p.width()) + "x" + QByteArray::number(p.height());
            QTest::newRow((name + " share menu").constData()) << p << true << 8;
            QTest::newRow((name + " short menu").constData()) << p << true << 3;
            QTest::newRow((name + " alert with many buttons").constData()) << p << false << 12;
        }
    }
    void everyButtonReachableOnEveryProfile()
    {
        QFETCH(QSize, points);
        QFETCH(bool, sheet);
        QFETCH(int, others);
        // FitWindowToDevice sizes the window to the profile's points, and window()->rect() is then
        // compared with the alert.
        fixture->setDevice(DeviceProfile(points, points * 2, QStringLiteral("8.0")),
                           ScreenTestFixture::FitWindowToDevice);
        QStringList titles;
        for (int i = 0; i < others; ++i)
            titles << QStringLiteral("分享到第%1个网络").arg(i + 1);
        // The cancel button adds one, so every index from 0 to others is tried, each on a freshly
        // shown alert.
        const int count = others + 1;
        for (int index = 0; index < count; ++index) {
            answers.clear();
            // With a null host the alert still goes into the window; the alert case adds a
            // 20-character message, which makes the panel taller.
            AlertController* alert =
                sheet ? AlertController::showActionSheet(nullptr, QStringLiteral("内容分享"), titles,
                                                         QStringLiteral("取消"), recorder())
                      : AlertController::showAlert(nullptr, QStringLiteral("内容分享"), QString(20, u'长'),
                                                   QStringLiteral("取消"), titles, recorder());
            QVERIFY(alert);
            QCOMPARE(alert->geometry(), window()->rect());
            // visibleRect is the on-screen part of the panel and is read once. Dragging moves the
            // buttons, and their rects are read again at each step.
            const QRectF visible = alert->visibleRect();
            QVERIFY(visible.top() >= 0 && visible.bottom() <= points.height());
            if (index == 0) {
                // The first button is on screen from the start, below the status bar.
                QVERIFY(alert->scrollRange() == 0 || visible.top() >= 20);
                // In an alert, index 0 is the cancel button, so index 1 is checked as the first of
                // the others.
                QVERIFY(visible.contains(alert->buttonRect(sheet ? 0 : 1)));
            }
            // Drag the panel until the button is on screen, as a finger would.
            for (int step = 0; step < 40 && !visible.contains(alert->buttonRect(index)); ++step) {
                const bool below = alert->buttonRect(index).center().y() > visible.center().y();
                const QPoint from = visible.center().toPoint();
                const QPoint to = from + QPoint(0, below ? -60 : 60);
                QTest::mousePress(window()->windowHandle(), Qt::LeftButton, {}, from);
                for (int move = 1; move <= 6; ++move)
                    QTest::mouseMove(window()->windowHandle(), from + (to - from) * move / 6);
                QTest::mouseRelease(window()->windowHandle(), Qt::LeftButton, {}, to);
                QVERIFY2(answers.isEmpty(), "a drag chose a button");
            }
            QVERIFY(visible.contains(alert->buttonRect(index)));
            const QPoint centre = alert->buttonRect(index).center().toPoint();
            // childAt gives the deepest widget at that point; it must be the alert itself, so
            // nothing covers the button.
            QCOMPARE(window()->childAt(centre), alert);
            tap(centre);
            QCOMPARE(answers, QList<int>{index});
            QVERIFY(!AlertController::current());
        }
    }

    void followsTheWindowSize()
    {
        auto* sheet =
            AlertController::showActionSheet(nullptr, QString(), {"a"}, QStringLiteral("cancel"), recorder());
        QCOMPARE(sheet->parentWidget(), window());
        // The sheet follows the resize: its geometry becomes the new rect, and the cancel button,
        // index 1, ends within one point of y 375 - 8 = 367.
        window()->setFixedSize(667, 375);
        QCOMPARE(sheet->geometry(), QRect(0, 0, 667, 375));
        QVERIFY(qAbs(sheet->buttonRect(1).bottom() - (375 - 8)) < 1);
        // Closes the sheet so that cleanup finds no current alert.
        sheet->cancel();
    }

private:
    // Handler that appends each answered index to answers, in order.
    std::function<void(int)> recorder()
    {
        return [this](int index) { answers.append(index); };
    }
    // Clicks through the window handle, so the window's own hit testing picks the widget, as a
    // real touch would.
    void tap(QPoint pos) { QTest::mouseClick(window()->windowHandle(), Qt::LeftButton, {}, pos); }

    Window* window() const { return fixture->window(); }

    std::unique_ptr<ScreenTestFixture> fixture;
    // A QPointer, so it reads null once hostGoneClosesSilently deletes the view; the view is
    // created with the window as its parent.
    QPointer<View> host;
    QList<int> answers;
};

QTEST_MAIN(tst_AlertController)
#include "tst_alertcontroller.moc"
