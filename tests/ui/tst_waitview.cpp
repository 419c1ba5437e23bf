// The busy box: placed by the screen's size in the host's coordinates, dimmed as one layer, and
// transparent to clicks so the views under it keep working.
#include "ui/WaitView.h"

#include "platform/core/DeviceProfile.h"
#include "platform/view/Window.h"

#include "ScreenTestFixture.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

class tst_WaitView : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { fixture.reset(); }

    void boxIsPlacedByTheScreenSize_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<int>("hostTop");
        QTest::newRow("375x667, host under the bar") << QStringLiteral("375x667") << 64;
        QTest::newRow("375x667, full-screen host") << QStringLiteral("375x667") << 0;
        QTest::newRow("320x480, host under the bar") << QStringLiteral("320x480@640x960") << 64;
    }
    void boxIsPlacedByTheScreenSize()
    {
        QFETCH(QString, device);
        QFETCH(int, hostTop);
        makeWindow(*DeviceProfile::parse(device));
        const QSize screen = DeviceProfile::current().bounds().size();
        auto* host = new View(QRectF(0, hostTop, screen.width(), screen.height() - hostTop), window());
        View::addSubview(window(), host);

        WaitView wait;
        wait.waitingStartAddView(QStringLiteral("加载中"), host);
        View* box = wait.greenBack();
        QVERIFY(box);
        QCOMPARE(box->parentWidget(), host);
        // The same numbers in the host's coordinates, whatever the host's size: a host that starts
        // lower puts the box lower on the screen by as much.
        const QRect expected(screen.width() / 2 - 50, screen.height() / 2 - 100, 100, 100);
        QCOMPARE(box->geometry(), expected);
        QCOMPARE(box->mapTo(window(), QPoint(0, 0)), expected.topLeft() + QPoint(0, hostTop));
        QVERIFY(box->isVisible());
    }

    void contentsOfTheBox()
    {
        makeWindow();
        WaitView wait;
        wait.waitingStartAddView(QStringLiteral("保存中..."), window());
        View* box = wait.greenBack();
        Spinner* spinner = wait.activity();
        Label* label = wait.acticityLable();
        QCOMPARE(spinner->parentWidget(), box);
        QCOMPARE(label->parentWidget(), box);
        QCOMPARE(spinner->geometry(), QRect(25, 10, 50, 50));
        QCOMPARE(spinner->style(), Spinner::WhiteLarge);
        QVERIFY(spinner->isAnimating());
        QVERIFY(spinner->isVisible());
        QCOMPARE(label->geometry(), QRect(0, 60, 100, 20));
        QCOMPARE(label->text(), QStringLiteral("保存中..."));
        QCOMPARE(label->font().pixelSize(), 14);
        QCOMPARE(label->textColor(), QColor(Qt::white));
        QVERIFY(label->alignment() & Qt::AlignHCenter);
        QCOMPARE(box->backgroundColor(), QColor(Qt::black));
        QCOMPARE(box->cornerRadius(), 8.0);
        // The alpha belongs to the box, so it dims what is inside it as well.
        QCOMPARE(View::alpha(box), 0.6);
        QCOMPARE(View::alpha(spinner), 1.0);
        QCOMPARE(View::alpha(label), 1.0);
    }

    void clicksPassThroughTheBox()
    {
        makeWindow();
        auto* host = new View(QRectF(0, 64, 375, 603), window());
        View::addSubview(window(), host);
        auto* button = new QPushButton(host);
        // Under the middle of the box, where the spinner and the text are.
        button->setGeometry(100, 130, 175, 120);
        button->show();
        QSignalSpy clicked(button, &QPushButton::clicked);

        WaitView wait;
        wait.waitingStartAddView(QStringLiteral("加载中"), host);
        for (const QPoint inBox : {QPoint(187, 64 + 200), QPoint(187, 64 + 173), QPoint(150, 64 + 140)}) {
            QCOMPARE(window()->childAt(inBox), button);
            QTest::mouseClick(window()->windowHandle(), Qt::LeftButton, {}, inBox);
        }
        QCOMPARE(clicked.size(), 3);
    }

    void stopTakesTheBoxAway()
    {
        makeWindow();
        WaitView wait;
        wait.waitingStop(); // never started: nothing happens
        wait.waitingStartAddView(QStringLiteral("清理中"), window());
        QPointer<View> box = wait.greenBack();
        QPointer<Spinner> spinner = wait.activity();
        wait.waitingStop();
        QVERIFY(box && spinner);
        QVERIFY(!box->parentWidget());
        QVERIFY(!spinner->parentWidget());
        QVERIFY(!wait.acticityLable()->parentWidget());
        QVERIFY(!spinner->isAnimating());
        QVERIFY(window()->findChildren<View*>().isEmpty());
        wait.waitingStop();
        QVERIFY(box);

        // The next start replaces the views of the last one.
        wait.waitingStartAddView(QStringLiteral("加载中"), window());
        QVERIFY(!box);
        QCOMPARE(window()->findChildren<Spinner*>().size(), 1);
    }

    void startingAgainKeepsOneBox()
    {
        makeWindow();
        WaitView wait;
        wait.waitingStartAddView(QStringLiteral("a"), window());
        wait.waitingStartAddView(QStringLiteral("b"), window());
        QCOMPARE(window()->findChildren<Label*>().size(), 1);
        QCOMPARE(wait.acticityLable()->text(), QStringLiteral("b"));
    }

    void hostGoneFirst()
    {
        makeWindow();
        auto* host = new View(QRectF(0, 0, 100, 100), window());
        auto wait = std::make_unique<WaitView>();
        wait->waitingStartAddView(QStringLiteral("a"), host);
        delete host;
        QVERIFY(!wait->greenBack());
        wait->waitingStop();
        wait.reset();
    }

private:
    // The test's screen (clock, caches, key window) on the given device, shown.
    void makeWindow(const DeviceProfile& device = DeviceProfile())
    {
        fixture = std::make_unique<ScreenTestFixture>(device);
        QVERIFY(fixture->waitForWindow());
    }
    Window* window() const { return fixture->window(); }

    std::unique_ptr<ScreenTestFixture> fixture;
};

QTEST_MAIN(tst_WaitView)
#include "tst_waitview.moc"
