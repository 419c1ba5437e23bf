// The side screens' title label and back button in the navigation bar.
#include "ui/TitleBarBuilder.h"

#include "platform/core/DeviceProfile.h"
#include "platform/view/ImageButton.h"
#include "platform/view/Images.h"
#include "platform/view/Label.h"
#include "platform/view/NavigationController.h"
#include "platform/view/View.h"
#include "platform/view/Window.h"

#include "TestClock.h"

#include <QtTest>

#include <memory>

namespace {
// A side screen that builds its bar in viewDidLoad, as every side screen does.
class SideScreen : public ViewController
{
public:
    // Stores the title, tag and image names so that viewDidLoad can build the bar from them once
    // the view is loaded.
    SideScreen(QString title, int tag, QString normal, QString pressed)
        : m_title(std::move(title)), m_tag(tag), m_normal(std::move(normal)), m_pressed(std::move(pressed))
    {
    }
    // Keeps the pointers that TitleBarBuilder returns, so the test can check the exact label and
    // button that were put into the navigation item.
    void viewDidLoad() override
    {
        titleLabel = TitleBarBuilder::setTitleView(this, m_title, m_tag);
        // The callback captures this, so a tap on the button or a back key reaches
        // returnButtonClick on this screen.
        backButton =
            TitleBarBuilder::returnButton(this, m_normal, m_pressed, [this] { returnButtonClick(); });
    }
    void returnButtonClick()
    {
        // The count proves that this screen's own action ran, not just that the stack shrank some
        // other way.
        ++clicks;
        // The pop is animated, so the stack only shrinks after the test advances the clock.
        navigationController()->popViewControllerAnimated(true);
    }
    // Both stay null until viewDidLoad has run.
    Label* titleLabel = nullptr;
    ImageButton* backButton = nullptr;
    int clicks = 0;

private:
    QString m_title;
    int m_tag;
    QString m_normal;
    QString m_pressed;
};
} // namespace

class tst_TitleBarBuilder : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        clock = std::make_unique<TestClock>();
        window = std::make_unique<Window>(DeviceProfile::current().bounds());
        // The root is a plain ViewController that builds no back button, so once the side screen
        // is popped, a back key has nothing to press.
        nav = new NavigationController(new ViewController);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        // Waits for the window to be exposed so that the synthesized mouse clicks land on real
        // widgets.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanup()
    {
        // The window is destroyed before the clock.
        window.reset();
        clock.reset();
    }

    void titleAndBackButton_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("tag");
        QTest::addColumn<QString>("normal");
        QTest::addColumn<QString>("pressed");
        // One row has a zero tag and one a nonzero tag; only the nonzero tag is also looked up in
        // the bar.
        QTest::newRow("settings") << QStringLiteral("更多") << 0 << QStringLiteral("back-nor")
                                  << QStringLiteral("back-down");
        QTest::newRow("browser") << QStringLiteral("加载中...") << 10 << QStringLiteral("back-norx")
                                 << QStringLiteral("back-downx");
    }
    void titleAndBackButton()
    {
        QFETCH(QString, title);
        QFETCH(int, tag);
        QFETCH(QString, normal);
        QFETCH(QString, pressed);
        auto* screen = new SideScreen(title, tag, normal, pressed);
        nav->pushViewControllerAnimated(screen, true);
        // Moves past the animated push, so the screen is on top and its bar items are shown.
        clock->advance(0.35);

        Label* label = screen->titleLabel;
        QCOMPARE(screen->navigationItem().titleView(), label);
        QCOMPARE(label->size(), QSize(200, 30));
        QCOMPARE(label->text(), title);
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(label->textColor(), QColor(Qt::white));
        QCOMPARE(label->backgroundColor().alpha(), 0);
        QCOMPARE(label->font().pixelSize(), 18);
        QVERIFY(label->font().bold());
        QVERIFY(label->alignment() & Qt::AlignHCenter);
        QCOMPARE(View::tag(label), tag);
        if (tag)
            QCOMPARE(View::viewWithTag(nav->navigationBar(), tag), label);
        // Shown centred in the bar.
        QVERIFY(label->isVisible());
        QCOMPARE(label->parentWidget(), nav->navigationBar());
        // Allows one point of slack for the integer halving of the bar's width.
        QVERIFY(qAbs(label->geometry().center().x() - nav->navigationBar()->width() / 2) <= 1);

        ImageButton* button = screen->backButton;
        QCOMPARE(screen->navigationItem().leftBarButtonItem(), button);
        QCOMPARE(button->size(), QSize(24, 24));
        QCOMPARE(button->backgroundImage(ImageButton::Normal).toImage(),
                 Images::imageNamed(normal).toImage());
        QCOMPARE(button->backgroundImage(ImageButton::Highlighted).toImage(),
                 Images::imageNamed(pressed).toImage());
        QVERIFY(button->isVisible());

        // A tap on the button runs the screen's return action, which pops it.
        QPointer<SideScreen> guard(screen);
        // mouseClick on the window handle takes window coordinates, so the button's centre is
        // mapped up to the window first.
        const QPoint centre = button->mapTo(window.get(), button->rect().center());
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, centre);
        // The action runs as part of the click, while the pop finishes only after the clock moves
        // on.
        QCOMPARE(screen->clicks, 1);
        clock->advance(0.35);
        QCOMPARE(nav->viewControllers().size(), 1);
    }

    // The desktop's back keys press the same button, so they take the same road as a tap.
    void backKeysPressTheReturnButton_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier);
        QTest::newRow("Alt+Left") << int(Qt::Key_Left) << int(Qt::AltModifier);
    }
    void backKeysPressTheReturnButton()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        auto* screen = new SideScreen(QStringLiteral("关于我们"), 0, QStringLiteral("back-nor"),
                                      QStringLiteral("back-down"));
        nav->pushViewControllerAnimated(screen, true);
        clock->advance(0.35);
        // The window must be active for the key clicks to be delivered to it.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));

        QTest::keyClick(window.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(screen->clicks, 1);
        clock->advance(0.35);
        QCOMPARE(nav->viewControllers().size(), 1);
        // The list under it has no back button: another press does nothing.
        QTest::keyClick(window.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // The stack still holds just the root after the second press.
        QCOMPARE(nav->viewControllers().size(), 1);
    }

    // Items set after a non-animated push, while the screen is already on top, must reach the bar
    // without any clock advance.
    void itemsChangedWhileOnTopShowAtOnce()
    {
        auto* screen = new ViewController;
        nav->pushViewControllerAnimated(screen, false);
        // Called without a tag, so the label is only reached through the returned pointer.
        Label* label = TitleBarBuilder::setTitleView(screen, QStringLiteral("我的收藏"));
        QVERIFY(label->isVisible());
        QCOMPARE(label->parentWidget(), nav->navigationBar());
    }

private:
    std::unique_ptr<TestClock> clock;
    std::unique_ptr<Window> window;
    // Set in each init; the test keeps a raw pointer to it.
    NavigationController* nav = nullptr;
};

// QTEST_MAIN generates the main function that runs every private slot as a test, with init and
// cleanup around each one.
QTEST_MAIN(tst_TitleBarBuilder)
#include "tst_titlebarbuilder.moc"
