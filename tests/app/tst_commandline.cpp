// The command line's --screen: which names it takes, and the screen it pushes over the home list
// once the splash screen has handed over.
#include "app/CommandLine.h"

#include "app/RootViewController.h"
#include "more/AppRecommendViewController.h"
#include "platform/core/Application.h"
#include "platform/view/NavigationController.h"
#include "platform/view/Window.h"
#include "settings/BuildSettings.h"
#include "ui/PortraitViewController.h"

#include "ScreenTestFixture.h"
#include "TestContentServer.h"

#include <QTest>

// Checks how CommandLine::apply reads the --screen option, then drives a RootViewController
// through the splash screen to see the chosen start screen land over the home list. The
// data-driven case runs apply on an argument list that starts with a program name, then compares
// the optional exit code and the stored start screen. cleanup resets both the start screen and the
// server address, because both are process-wide and would otherwise carry from one case into the
// next.
class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        CommandLine::setStartScreen(CommandLine::StartScreen::None);
        BuildSettings::setServerUrl(QString());
    }

    void screenOption_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode"); // -1: the application goes on
        QTest::addColumn<int>("screen");
        const int none = int(CommandLine::StartScreen::None);
        const int recommendations = int(CommandLine::StartScreen::Recommendations);
        QTest::newRow("absent") << QStringList() << -1 << none;
        QTest::newRow("recommendations")
            << QStringList{QStringLiteral("--screen"), QStringLiteral("recommendations")} << -1
            << recommendations;
        QTest::newRow("with equals") << QStringList{QStringLiteral("--screen=recommendations")} << -1
                                     << recommendations;
        QTest::newRow("unknown name")
            << QStringList{QStringLiteral("--screen"), QStringLiteral("settings")} << 2 << none;
        // Name matching is case-sensitive, so a capitalised name fails with exit code 2 just like
        // an unknown one.
        QTest::newRow("other case") << QStringList{QStringLiteral("--screen=Recommendations")} << 2 << none;
        QTest::newRow("no value") << QStringList{QStringLiteral("--screen")} << 2 << none;
    }

    void screenOption()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(int, screen);
        // apply takes argv-style input whose first entry is the program name, so the data rows
        // hold only what follows it.
        arguments.prepend(QStringLiteral("lumivista"));
        const std::optional<int> result = CommandLine::apply(arguments);
        // An empty optional means the application goes on, and value_or(-1) maps it onto the -1
        // rows; a failed parse must also leave startScreen at None.
        QCOMPARE(result.value_or(-1), exitCode);
        QCOMPARE(int(CommandLine::startScreen()), screen);
    }

    void recommendationsArePushedOverTheHomeList()
    {
        ScreenTestFixture fixture;
        Application application;
        TestContentServer server;
        // No advertisement: the splash screen hands over as soon as its answer arrives.
        server.setBody(QStringLiteral("/jiekou/ad/ad.html"), "{\"adimg2\":\"\"}");
        BuildSettings::setServerUrl(server.baseUrl().toString(QUrl::StripTrailingSlash));
        CommandLine::setStartScreen(CommandLine::StartScreen::Recommendations);

        auto* root = new RootViewController;
        QPointer<ViewController> home;
        // The home screen is kept in a QPointer, so the later check compares the stack's first
        // entry with it, or with null if it was destroyed.
        root->homeFactory = [&home](const QString&) {
            home = new PortraitViewController;
            return home.data();
        };
        fixture.window()->setRootViewController(root);
        // Advancing the fixture's clock past the launch pause starts the advertisement request;
        // the hand-over then waits on real loopback traffic, so the wait retries for up to 15
        // seconds.
        fixture.clock().advance(RootViewController::kLaunchPauseSeconds);
        QTRY_VERIFY_WITH_TIMEOUT(root->isHandedOver(), 15000);

        auto* stack = qobject_cast<NavigationController*>(root->presentedViewController());
        QVERIFY(stack);
        // Two entries means the recommendations screen was pushed onto the same stack as the home
        // list rather than replacing it.
        QCOMPARE(stack->viewControllers().size(), 2);
        QCOMPARE(stack->viewControllers().first(), home.data());
        QVERIFY(qobject_cast<AppRecommendViewController*>(stack->topViewController()));
    }
};

QTEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
