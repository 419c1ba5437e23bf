// The toast queue: one toast at a time with the fade-in, the stay and the fade-out on the clock, the
// next one in the view of the one before while that view is on screen, placement under and over a
// view, and a host view that disappears while its toast shows.
#include "ui/ToastView.h"

#include "platform/core/DeviceProfile.h"
#include "platform/view/Label.h"
#include "platform/view/View.h"
#include "platform/view/Window.h"

#include "ScreenTestFixture.h"

#include <QtTest>

#include <memory>

class tst_ToastView : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        screen = std::make_unique<ScreenTestFixture>();
        clock = &screen->clock();
        Window* window = screen->window();
        first = new View(QRectF(0, 64, 375, 603), window);
        second = new View(QRectF(0, 0, 200, 300), window);
        View::addSubview(window, first);
        View::addSubview(window, second);
    }
    void cleanup()
    {
        clock->advance(60);
        QVERIFY(ToastView::queuedToasts().isEmpty());
        screen.reset();
    }

    void threeQuickToastsShowOneAfterTheOther()
    {
        ToastView::toastInViewWithText(first, QStringLiteral("one"));
        clock->advance(0.3);
        ToastView::toastInViewWithText(first, QStringLiteral("two"));
        clock->advance(0.3);
        ToastView::toastInViewTopWithText(first, QStringLiteral("three"));
        QCOMPARE(ToastView::queuedToasts().size(), 3);

        // Each toast: in at its start, fully shown 0.5 s later, fading from 2.0 s, gone at 2.2 s; the
        // next one starts as the one before goes.
        double now = 0.6;
        auto at = [&](double t) {
            clock->advance(t - now);
            now = t;
        };
        double start = 0;
        for (const QString& text : {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}) {
            QPointer<ToastView> toast = ToastView::queuedToasts().value(0);
            QVERIFY(toast);
            QCOMPARE(toast->textLabel()->text(), text);
            QCOMPARE(toast->parentWidget(), first.data());
            // Only the first toast is in a view.
            for (ToastView* waiting : ToastView::queuedToasts().mid(1))
                QVERIFY(!waiting->parentWidget());

            if (start > 0) {
                QVERIFY(!toast->isVisible());
                at(start + 0.25);
                QVERIFY(toast->isVisible());
                QVERIFY(View::alpha(toast) > 0.1 && View::alpha(toast) < 0.9);
            }
            at(start + 0.5);
            QCOMPARE(View::alpha(toast), 1.0);
            at(start + 1.999);
            QCOMPARE(View::alpha(toast), 1.0);
            at(start + 2.1);
            QVERIFY(View::alpha(toast) < 1.0);
            QVERIFY(toast->isVisible());
            at(start + 2.199);
            QCOMPARE(ToastView::queuedToasts().value(0), toast.data());
            at(start + 2.2);
            QVERIFY(!toast);
            start += 2.2;
        }
        QVERIFY(ToastView::queuedToasts().isEmpty());
        QVERIFY(first->findChildren<ToastView*>().isEmpty());
    }

    void nextToastShowsInTheViewBeforeAtItsOwnFrame_data()
    {
        QTest::addColumn<QString>("viewBefore");
        QTest::addColumn<bool>("inViewBefore");
        QTest::newRow("on screen") << "on screen" << true;
        // Alive but out of the window: nobody would see a toast there, so it shows in its own view.
        QTest::newRow("its screen popped") << "hidden" << false;
        QTest::newRow("taken out of the window") << "removed" << false;
    }
    void nextToastShowsInTheViewBeforeAtItsOwnFrame()
    {
        QFETCH(QString, viewBefore);
        QFETCH(bool, inViewBefore);
        ToastView::toastInViewWithText(first, QStringLiteral("for the first view"));
        clock->advance(1);
        ToastView::toastInViewWithText(second, QStringLiteral("for the second view"));
        QPointer<ToastView> queued = ToastView::queuedToasts().value(1);
        const QRect ownFrame = queued->geometry();
        // Placed for the second view: 200 points wide, 300 high.
        QCOMPARE(ownFrame.bottom() + 1, 300 - 50);
        std::unique_ptr<View> outOfTheWindow;
        if (viewBefore == u"hidden") {
            first->hide();
        } else if (viewBefore == u"removed") {
            first->setParent(nullptr);
            outOfTheWindow.reset(first.data());
        }
        clock->advance(1.2);
        QCOMPARE(ToastView::queuedToasts().value(0), queued.data());
        QCOMPARE(queued->parentWidget(), inViewBefore ? first.data() : second.data());
        QCOMPARE(queued->geometry(), ownFrame);
        QCOMPARE(second->findChildren<ToastView*>().isEmpty(), inViewBefore);
        clock->advance(0.25); // fading in: seen where it shows
        QVERIFY(queued->isVisible());
    }

    void hostGoneMidQueue_data()
    {
        QTest::addColumn<bool>("nextForTheSameView");
        QTest::newRow("next toast for another view") << false;
        QTest::newRow("next toast for the same view") << true;
    }
    void hostGoneMidQueue()
    {
        QFETCH(bool, nextForTheSameView);
        QPointer<QWidget> doomed = new View(QRectF(0, 0, 300, 300), screen->window());
        ToastView::toastInViewWithText(doomed, QStringLiteral("shown"));
        ToastView::toastInViewWithText(nextForTheSameView ? doomed.data() : second.data(),
                                       QStringLiteral("next"));
        ToastView::toastInViewWithText(doomed, QStringLiteral("last"));
        clock->advance(1);
        QPointer<ToastView> shown = ToastView::queuedToasts().value(0);

        delete doomed.data();
        QVERIFY(!shown);
        clock->advance(0);
        if (nextForTheSameView) {
            // Nowhere left to show the other two: the queue is gone.
            QVERIFY(ToastView::queuedToasts().isEmpty());
        } else {
            // The next one shows at once in the view it was made for; the last one waits for it.
            const auto queue = ToastView::queuedToasts();
            QCOMPARE(queue.size(), 2);
            QCOMPARE(queue.at(0)->textLabel()->text(), QStringLiteral("next"));
            QCOMPARE(queue.at(0)->parentWidget(), second.data());
            // The last one was made for the view that is gone; it shows where the one before showed.
            clock->advance(2.2);
            QCOMPARE(ToastView::queuedToasts().size(), 1);
            QCOMPARE(ToastView::queuedToasts().value(0)->parentWidget(), second.data());
            clock->advance(2.2);
            QVERIFY(ToastView::queuedToasts().isEmpty());
        }
        // The queue is in working order afterwards.
        ToastView::toastInViewWithText(first, QStringLiteral("later"));
        QCOMPARE(ToastView::queuedToasts().value(0)->parentWidget(), first.data());
        clock->advance(2.2);
        QVERIFY(ToastView::queuedToasts().isEmpty());
    }

    void hostGoneWhileNextIsQueuedForIt()
    {
        // The showing toast's view survives; the view the next one was made for does not.
        ToastView::toastInViewWithText(first, QStringLiteral("shown"));
        ToastView::toastInViewWithText(second, QStringLiteral("next"));
        clock->advance(1);
        delete second.data();
        clock->advance(1.2);
        // Shown in the view of the toast before, which still exists.
        QCOMPARE(ToastView::queuedToasts().value(0)->parentWidget(), first.data());
    }

    void bottomPlacement_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("top");
        QTest::newRow("short") << QStringLiteral("刷新失败") << false;
        QTest::newRow("wider than the view") << QString(60, u'长') << false;
        QTest::newRow("share failure")
            << QStringLiteral("分享失败:-1 微信好友 没有安装或者没有登录，请安装后重试一次") << false;
        QTest::newRow("short, centred") << QStringLiteral("已收藏") << true;
        QTest::newRow("wider than the view, centred") << QString(60, u'长') << true;
    }
    void bottomPlacement()
    {
        QFETCH(QString, text);
        QFETCH(bool, top);
        if (top)
            ToastView::toastInViewTopWithText(first, text);
        else
            ToastView::toastInViewWithText(first, text);
        ToastView* toast = ToastView::queuedToasts().value(0);
        const Label* label = toast->textLabel();
        const QFontMetricsF fm(label->font());
        const bool fits = fm.horizontalAdvance(text) <= first->width() - 40;
        // One line when it fits inside the margins, not shrunk; wrapped on several lines otherwise.
        QCOMPARE(label->wordWrap(), !fits);
        if (fits) {
            QCOMPARE(label->width(), qCeil(fm.horizontalAdvance(text)));
            QCOMPARE(label->height(), qCeil(fm.height()));
        } else {
            QCOMPARE(label->width(), first->width() - 40);
            QVERIFY(label->height() >= 2 * qFloor(fm.height()));
            // Every line of the text fits the label's width.
            const QRect needed =
                QFontMetrics(label->font())
                    .boundingRect(QRect(0, 0, label->width(), 10000), Qt::TextWordWrap, text);
            QVERIFY(needed.width() <= label->width());
            QVERIFY(label->height() >= needed.height());
        }
        QCOMPARE(label->pos(), QPoint(10, 5));
        QCOMPARE(label->font().pixelSize(), 14);
        const qreal lw = label->width();
        const qreal lh = label->height();
        QCOMPARE(toast->size(), QSize(int(lw) + 20, int(lh) + 10));
        // Centred across the view, inside its edges with a margin.
        const int left = toast->x();
        const int right = first->width() - (toast->x() + toast->width());
        QVERIFY(qAbs(left - right) <= 1);
        QVERIFY(left >= 10 && right >= 10);
        if (!top) {
            QCOMPARE(toast->y(), int(first->height() - lh - 60));
            QCOMPARE(toast->y() + toast->height(), first->height() - 50);
        }
        // What the window shows there is the toast's text.
        clock->advance(ToastView::kFadeInSeconds);
        const QPoint middle = toast->mapTo(screen->window(), toast->rect().center());
        QWidget* hit = screen->window()->childAt(middle);
        QVERIFY(hit == toast || toast->isAncestorOf(hit));
    }

    void topPlacementUsesTheViewsCentreInItsParent()
    {
        ToastView::toastInViewTopWithText(first, QStringLiteral("已收藏"));
        ToastView* toast = ToastView::queuedToasts().value(0);
        // The centre of `first` in the window's coordinates is (187.5, 365.5); the toast is placed there
        // inside `first`, so it sits 64 points lower than the middle of `first`.
        const QPointF centre = QRectF(toast->geometry()).center();
        QVERIFY(qAbs(centre.x() - 187.5) <= 1);
        QVERIFY(qAbs(centre.y() - 365.5) <= 1);
    }

    void toastIsABlackRoundedBox()
    {
        ToastView toast(QStringLiteral("x"));
        QCOMPARE(toast.backgroundColor(), QColor(0, 0, 0, 178));
        QCOMPARE(toast.cornerRadius(), 5.0);
        QCOMPARE(toast.textLabel()->textColor(), QColor(Qt::white));
        QCOMPARE(toast.textLabel()->parentWidget(), &toast);
    }

private:
    std::unique_ptr<ScreenTestFixture> screen;
    TestClock* clock = nullptr;
    QPointer<View> first;
    QPointer<View> second;
};

QTEST_MAIN(tst_ToastView)
#include "tst_toastview.moc"
