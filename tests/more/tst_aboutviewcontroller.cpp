// The About screen: its page from the layout resource, the version line filled in one pass from the
// package's short version, the title, the back button and the portrait-only answers.
#include "more/AboutViewController.h"

#include "platform/core/DeviceProfile.h"
#include "platform/view/Label.h"
#include "platform/view/NavigationController.h"
#include "platform/view/View.h"
#include "platform/view/Window.h"
#include "ui/NavigationControllerPro.h"
#include "ui/PortraitViewController.h"

#include "ScreenTestFixture.h"

#include <QCoreApplication>
#include <QTest>

// Each test builds its own screen fixture, so the window, clock and device profile start fresh for
// every row.
class tst_AboutViewController : public QObject
{
    Q_OBJECT

private slots:
    // The line is "V " followed by the version verbatim: "2.3.4" becomes "V 2.3.4", and an empty
    // version becomes just "V ".
    void versionLine_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << QStringLiteral("2.3.4") << QStringLiteral("V 2.3.4");
        // A version that looks like a format is shown as it stands.
        QTest::newRow("percent signs") << QStringLiteral("1.0 %1 %@") << QStringLiteral("V 1.0 %1 %@");
        QTest::newRow("empty") << QString() << QStringLiteral("V ");
    }

    void versionLine()
    {
        QFETCH(QString, version);
        QFETCH(QString, shown);
        ScreenTestFixture screen;
        // The application version is process-wide, so it is saved and restored right after the
        // push. The label is still expected to show the test's version, which proves the line was
        // filled once while the view loaded and is not read again later.
        const QString saved = QCoreApplication::applicationVersion();
        QCoreApplication::setApplicationVersion(version);
        auto* home = new PortraitViewController;
        auto* nav = new NavigationControllerPro(home);
        screen.window()->setRootViewController(nav);
        auto* about = new AboutViewController;
        // Pushing without animation loads the About view at once, which is when the version line
        // is built.
        nav->pushViewControllerAnimated(about, false);
        QCoreApplication::setApplicationVersion(saved);

        QVERIFY(about->versionLabel);
        QCOMPARE(about->versionLabel->text(), shown);
        QVERIFY(about->versionLabel->isVisibleTo(about->view()));
        // The page background is a fixed grey, 231 in each channel.
        QCOMPARE(static_cast<View*>(about->view())->backgroundColor(), QColor(231, 231, 231));
        auto* title = qobject_cast<Label*>(about->navigationItem().titleView());
        QVERIFY(title);
        QCOMPARE(title->text(), QStringLiteral("关于我们"));

        // Portrait only: no autorotation, the portrait mask, and a refusal of landscape.
        QVERIFY(!about->shouldAutorotate());
        QCOMPARE(about->supportedInterfaceOrientations(), int(DeviceProfile::MaskPortrait));
        QVERIFY(!about->shouldAutorotateToInterfaceOrientation(DeviceProfile::LandscapeLeft));

        // The return button pops the screen. Advancing the clock by one second lets the pop finish
        // before the top of the stack is checked.
        about->returnButtonClick();
        screen.clock().advance(1);
        QCOMPARE(nav->topViewController(), home);
    }

    void pageStandsInTheMiddleOfWideScreens()
    {
        // A profile 414 points wide, so a centred label has its middle at 414 / 2 = 207.
        ScreenTestFixture screen(*DeviceProfile::parse(QStringLiteral("414x736@1242x2208,8.0")));
        AboutViewController about;
        // Calling view() loads the page without any window, so versionLabel exists.
        about.view();
        QWidget* label = about.versionLabel;
        QVERIFY(label);
        // The label's top-centre point is mapped into the page's coordinates; only its x is
        // compared.
        const QPointF centre = label->mapTo(about.view(), QPointF(label->width() / 2.0, 0));
        QCOMPARE(centre.x(), 207.0);
    }
};

QTEST_MAIN(tst_AboutViewController)
#include "tst_aboutviewcontroller.moc"
