// The sharing kit's share menu: the connected networks in the order they were connected, mail handed
// to the desktop's mail program, networks without a client here, closing the menu, and outcomes that
// arrive on a later turn of the loop, Begin first.
#include "platform/kits/SharingKit.h"
#include "platform/core/SystemOpener.h"
#include "platform/view/AlertController.h"
#include "platform/view/Window.h"

#include "ScreenTestFixture.h"

#include <QUrlQuery>
#include <QtTest>

#include <memory>

namespace {
// One recorded call of the share callback, kept in the order the kit made it; end is true only on
// the last report of a share.
struct Outcome
{
    SharingKit::Network network;
    SharingKit::ShareState state;
    SharingKit::ShareError error;
    bool end;
};

// Builds the content every share test uses; the mail tests compare against mailAddress of this
// same value, so editing a field here changes both sides of those comparisons.
SharingKit::ShareContent sampleContent()
{
    SharingKit::ShareContent c;
    c.text =
        QStringLiteral("山间晨雾 清晨的山谷 (摄影:林) 我喜欢看《Lumivista》 https://s.example.invalid/lv");
    c.defaultText = QStringLiteral("我喜欢看《Lumivista》");
    c.image = QUrl(QStringLiteral("http://127.0.0.1:1/thumb/1.jpg"));
    c.title = QStringLiteral("Lumivista山间晨雾");
    c.link = QUrl(QStringLiteral("http://127.0.0.1:8642/index.php/Share/index/id/42"));
    c.description = QStringLiteral("山间晨雾 清晨的山谷");
    return c;
}
} // namespace

// Lets ShareState be a QTest data column, so it can be read with QFETCH in
// choosingANetworkReportsBeginThenItsOutcome.
Q_DECLARE_METATYPE(SharingKit::ShareState)

class tst_SharingKit : public QObject
{
    Q_OBJECT

private:
    // Recreated by init for each test; noWindowReportsFailure resets it to take the key window
    // away, and its opened list is read as the addresses a share handed out.
    std::unique_ptr<ScreenTestFixture> screen;
    std::unique_ptr<SharingKit> kit;
    // Every report passed to the share callback, appended in call order and cleared by init.
    QList<Outcome> outcomes;
    // Counts calls to the options' viewObserver; every test that sets it expects zero.
    int observerCalls = 0;

    // Shows the share menu with a recording callback and an observer counter. It then returns
    // AlertController::current(), which the tests treat as the menu just shown and check against
    // null.
    AlertController* showMenu(const QString& title = QStringLiteral("内容分享"))
    {
        SharingKit::ShareOptions options;
        options.sheetTitle = title;
        options.viewObserver = [this](ViewController*, SharingKit::Network) { ++observerCalls; };
        kit->showShareActionSheet(sampleContent(), options,
                                  [this](SharingKit::Network n, SharingKit::ShareState s,
                                         const SharingKit::ShareError& e, bool end) {
                                      outcomes.append({n, s, e, end});
                                  });
        return AlertController::current();
    }

    // Finds a network's button by the display name from networkName, so the tests don't rely on
    // button positions; gives -1 when the network is not in the menu.
    int indexOf(AlertController* sheet, SharingKit::Network network)
    {
        return int(sheet->buttonTitles().indexOf(SharingKit::networkName(network)));
    }

private slots:
    void init()
    {
        screen = std::make_unique<ScreenTestFixture>();
        kit = std::make_unique<SharingKit>();
        outcomes.clear();
        observerCalls = 0;
    }
    // Deletes any menu left open so the next test starts with no current alert, then drops the kit
    // before the fixture that owns the window.
    void cleanup()
    {
        if (AlertController* sheet = AlertController::current())
            delete sheet;
        kit.reset();
        screen.reset();
    }

    // Connecting Mail, QQ, Weibo and then QQ again gives one button per network in
    // first-connection order. The repeated QQ is not listed twice, and the cancel title comes
    // last.
    void menuListsNetworksInConnectionOrder()
    {
        // Connected in an order unlike the networks' declaration order, with one connected twice.
        kit->connectMail();
        kit->connectQQ(QStringLiteral("1"));
        kit->connectSinaWeibo(QStringLiteral("k"), QStringLiteral("s"), QStringLiteral("https://r.example"));
        kit->connectQQ(QStringLiteral("2"));
        AlertController* sheet = showMenu();
        QVERIFY(sheet);
        QCOMPARE(sheet->style(), AlertController::Style::ActionSheet);
        QCOMPARE(sheet->title(), QStringLiteral("内容分享"));
        QCOMPARE(sheet->buttonTitles(), (QStringList{QStringLiteral("邮件"), QStringLiteral("QQ"),
                                                     QStringLiteral("新浪微博"), QStringLiteral("取消")}));
        // The menu is drawn inside the fixture's window rather than in a window of its own.
        QCOMPARE(sheet->window(), static_cast<QWidget*>(screen->window()));
    }

    // Networks are stored as int and cast back. openerAccepts decides whether the test's opener
    // handler takes the address, and mailOpened says whether exactly one address should be
    // recorded.
    void choosingANetworkReportsBeginThenItsOutcome_data()
    {
        QTest::addColumn<int>("network");
        QTest::addColumn<bool>("openerAccepts");
        QTest::addColumn<SharingKit::ShareState>("outcome");
        QTest::addColumn<bool>("mailOpened");
        QTest::newRow("mail handed over")
            << int(SharingKit::Mail) << true << SharingKit::ShareState::Success << true;
        QTest::newRow("mail program refuses")
            << int(SharingKit::Mail) << false << SharingKit::ShareState::Failure << false;
        QTest::newRow("no client: weibo")
            << int(SharingKit::SinaWeibo) << true << SharingKit::ShareState::Failure << false;
        QTest::newRow("no client: wechat moments")
            << int(SharingKit::WeChatTimeline) << true << SharingKit::ShareState::Failure << false;
    }
    void choosingANetworkReportsBeginThenItsOutcome()
    {
        QFETCH(int, network);
        QFETCH(bool, openerAccepts);
        QFETCH(SharingKit::ShareState, outcome);
        QFETCH(bool, mailOpened);
        QList<QUrl> opened;
        // Replaces the system opener for this test. A refusal records nothing and returns false,
        // which the refusing mail row expects to end as Failure.
        SystemOpener::setHandler([&](const QUrl& url) {
            if (openerAccepts)
                opened.append(url);
            return openerAccepts;
        });
        // All three networks are connected, so the chosen one is always in the menu and indexOf
        // never gives -1 here.
        kit->connectSinaWeibo(QStringLiteral("k"), QStringLiteral("s"), QStringLiteral("https://r.example"));
        kit->connectWeChatTimeline(QStringLiteral("wx"));
        kit->connectMail();
        AlertController* sheet = showMenu();
        QVERIFY(sheet);
        const auto chosen = SharingKit::Network(network);
        sheet->clickButtonAtIndex(indexOf(sheet, chosen));
        // Nothing is reported inside the tap: the caller hears of it on a later turn.
        QVERIFY(outcomes.isEmpty());
        // QTRY_COMPARE runs the event loop until two reports arrive: Begin with end false, then
        // the outcome with end true, both naming the chosen network.
        QTRY_COMPARE(outcomes.size(), 2);
        QCOMPARE(outcomes[0].state, SharingKit::ShareState::Begin);
        QCOMPARE(outcomes[0].network, chosen);
        QVERIFY(!outcomes[0].end);
        QCOMPARE(outcomes[1].state, outcome);
        QCOMPARE(outcomes[1].network, chosen);
        QVERIFY(outcomes[1].end);
        // A failure carries a negative code and a description. For networks other than mail, the
        // description must also contain that network's display name.
        if (outcome == SharingKit::ShareState::Failure) {
            QVERIFY2(outcomes[1].error.code < 0, qPrintable(QString::number(outcomes[1].error.code)));
            QVERIFY(!outcomes[1].error.description.isEmpty());
            if (chosen != SharingKit::Mail)
                QVERIFY(outcomes[1].error.description.contains(SharingKit::networkName(chosen)));
        } else {
            QCOMPARE(outcomes[1].error.code, 0);
        }
        // Only an accepted mail share records an address, and that address must equal mailAddress
        // for the same content.
        QCOMPARE(opened.size(), mailOpened ? 1 : 0);
        if (mailOpened) {
            QCOMPARE(opened[0].scheme(), QStringLiteral("mailto"));
            QCOMPARE(opened[0], SharingKit::mailAddress(sampleContent()));
        }
        // This kit shows no full-screen view of its own.
        QCOMPARE(observerCalls, 0);
        // Exactly one end, nothing after it.
        QCoreApplication::processEvents();
        QCOMPARE(outcomes.size(), 2);
    }

    void closingTheMenuReportsCancel_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("cancel button") << "button";
        QTest::newRow("escape") << "escape";
    }
    // Both the cancel button and Escape on the focused menu end the share with a single Cancel
    // report, which arrives only after the event loop turns.
    void closingTheMenuReportsCancel()
    {
        QFETCH(QString, how);
        kit->connectMail();
        kit->connectQQ(QStringLiteral("1"));
        AlertController* sheet = showMenu();
        QVERIFY(sheet);
        if (how == u"button") {
            sheet->clickButtonAtIndex(sheet->cancelButtonIndex());
        } else {
            // Escape is delivered to the focused widget, so the menu takes focus first.
            sheet->setFocus();
            QTest::keyClick(sheet, Qt::Key_Escape);
        }
        QVERIFY(outcomes.isEmpty());
        QTRY_COMPARE(outcomes.size(), 1);
        QCOMPARE(outcomes[0].state, SharingKit::ShareState::Cancel);
        QVERIFY(outcomes[0].end);
        // No address is handed out, because no network was chosen.
        QVERIFY(screen->opened.isEmpty());
    }

    // The kit is destroyed before the tap, yet both reports still arrive and the mail address is
    // still handed out.
    void outcomeOutlivesTheKitThatShowedTheMenu()
    {
        kit->connectMail();
        AlertController* sheet = showMenu();
        QVERIFY(sheet);
        kit.reset();
        // Index 0 is mail, the only connected network; the cancel button follows it.
        sheet->clickButtonAtIndex(0);
        QTRY_COMPARE(outcomes.size(), 2);
        QCOMPARE(outcomes[1].state, SharingKit::ShareState::Success);
        QCOMPARE(screen->opened.size(), 1);
    }

    // The rows hold characters that matter inside a mailto query (&, =, +, #, ? and %),
    // QString::arg markers, a null title, mixed line ends and a character outside the BMP.
    void mailCarriesTitleTextAndLinkVerbatim_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("chinese") << QStringLiteral("Lumivista山间")
                                 << QStringLiteral("清晨的山谷 我喜欢看《Lumivista》");
        QTest::newRow("query delimiters")
            << QStringLiteral("a&b=c") << QStringLiteral("x&body=evil+1 #frag ?q");
        QTest::newRow("percent and arg markers") << QStringLiteral("100% %1") << QStringLiteral("%2 %20 %%");
        QTest::newRow("empty title, new lines") << QString() << QStringLiteral("one\ntwo\r\nthree");
        QTest::newRow("emoji") << QStringLiteral("😀") << QStringLiteral("a😀b");
    }
    // Each title and text must come back unchanged after being encoded into the address and
    // decoded again.
    void mailCarriesTitleTextAndLinkVerbatim()
    {
        QFETCH(QString, title);
        QFETCH(QString, text);
        SharingKit::ShareContent content = sampleContent();
        content.title = title;
        content.text = text;
        const QUrl url = SharingKit::mailAddress(content);
        QVERIFY(SystemOpener::isAllowed(url));
        QCOMPARE(url.scheme(), QStringLiteral("mailto"));
        // The address names no recipient; everything it carries is in the query.
        QVERIFY(url.path().isEmpty());
        // Read back as a mail program would: from the encoded text.
        const QUrlQuery query(QUrl::fromEncoded(url.toEncoded()));
        // There must be exactly two items, subject and body, so text such as "&body=" inside the
        // title or body cannot add an item or split one.
        QCOMPARE(query.queryItems().size(), 2);
        QCOMPARE(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), title);
        // The body is the text, then one newline, then the link as a string.
        QCOMPARE(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
                 text + u'\n' + content.link.toString());
    }

    // With no window the kit shows no menu. The caller gets a single Failure report, with no Begin
    // before it, on a later turn of the loop.
    void noWindowReportsFailure()
    {
        kit->connectMail();
        screen.reset(); // the key window goes with the fixture
        SharingKit::ShareOptions options;
        options.sheetTitle = QStringLiteral("内容分享");
        kit->showShareActionSheet(sampleContent(), options,
                                  [this](SharingKit::Network n, SharingKit::ShareState s,
                                         const SharingKit::ShareError& e, bool end) {
                                      outcomes.append({n, s, e, end});
                                  });
        QVERIFY(outcomes.isEmpty());
        QTRY_COMPARE(outcomes.size(), 1);
        QCOMPARE(outcomes[0].state, SharingKit::ShareState::Failure);
        QVERIFY(outcomes[0].error.code < 0);
        // Gives cleanup a fixture to tear down, as in the other tests.
        screen = std::make_unique<ScreenTestFixture>();
    }
};

QTEST_MAIN(tst_SharingKit)
#include "tst_sharingkit.moc"
