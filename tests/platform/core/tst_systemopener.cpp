// The system opener hands only web and mail addresses to the desktop.
#include "platform/core/SystemOpener.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class tst_SystemOpener : public QObject
{
    Q_OBJECT

private slots:
    // Clears the handler after each test so openURL goes to the desktop again, which
    // desktopWithoutOpenerOpensNothingQuietly relies on.
    void cleanup() { SystemOpener::setHandler({}); }

    // Only http, https and mailto pass, in any letter case. http needs a host, and mailto needs
    // something after the colon, either an address or just a query.
    void opensWebAndMailOnly_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opens");
        QTest::newRow("http") << "http://example.invalid/a" << true;
        QTest::newRow("https with query") << "https://apps.example/app/id1?mt=8" << true;
        QTest::newRow("scheme in capitals") << "HTTPS://example.invalid/" << true;
        QTest::newRow("mailto") << "mailto:someone@example.invalid?subject=Hi" << true;
        QTest::newRow("mailto without address") << "mailto:" << false;
        QTest::newRow("mailto prepared message") << "mailto:?subject=Hi&body=There" << true;
        QTest::newRow("http without host") << "http:///a" << false;
        QTest::newRow("store") << "itms-appss://apps.example/app/id1" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("data") << "data:text/html,x" << false;
        QTest::newRow("tel") << "tel:+100" << false;
        QTest::newRow("empty") << "" << false;
    }
    void opensWebAndMailOnly()
    {
        QFETCH(QString, address);
        QFETCH(bool, opens);
        QList<QUrl> opened;
        // The handler records each URL it is given and reports success, so the list shows exactly
        // what openURL let through.
        SystemOpener::setHandler([&](const QUrl& url) {
            opened.append(url);
            return true;
        });
        const QUrl url(address);
        QCOMPARE(SystemOpener::isAllowed(url), opens);
        QCOMPARE(SystemOpener::openURL(url), opens);
        // An allowed address reaches the handler once and unchanged; a refused one never reaches
        // it.
        QCOMPARE(opened, opens ? QList<QUrl>({url}) : QList<QUrl>());
    }

    // A desktop without any browser or opener program: the address is not opened, and nothing is
    // printed (the desktop's own opener would print the whole address, a share text included).
    void desktopWithoutOpenerOpensNothingQuietly_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("web") << "https://example.invalid/a";
        QTest::newRow("mail") << "mailto:?subject=Hi&body=A%20long%20share%20text";
    }
    void desktopWithoutOpenerOpensNothingQuietly()
    {
        QFETCH(QString, address);
        QTemporaryDir empty;
        const QByteArray path = qgetenv("PATH");
        const QByteArray browser = qgetenv("BROWSER");
        const QByteArray defaultBrowser = qgetenv("DEFAULT_BROWSER");
        // PATH names an empty folder and both browser variables are unset, so no opener program
        // can be found.
        qputenv("PATH", empty.path().toLocal8Bit());
        qunsetenv("BROWSER");
        qunsetenv("DEFAULT_BROWSER");
        // Any warning printed from here on fails the test.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        const bool opened = SystemOpener::openURL(QUrl(address));
        // The environment is restored before the check, so a failing QVERIFY cannot leave it
        // changed for later tests.
        qputenv("PATH", path);
        if (!browser.isNull())
            qputenv("BROWSER", browser);
        if (!defaultBrowser.isNull())
            qputenv("DEFAULT_BROWSER", defaultBrowser);
        QVERIFY(!opened);
    }
};

QTEST_MAIN(tst_SystemOpener)
#include "tst_systemopener.moc"
