// The renderer-process limit set at start-up: written into the engine's flags when the user has set
// none, and the user's own flags left exactly as they are.
#include "platform/web/WebProfile.h"

#include <QTest>

class tst_WebProfile : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void rendererLimit_data();
    void rendererLimit();
};

void tst_WebProfile::cleanup()
{
    qunsetenv(WebProfile::flagsVariable());
}

void tst_WebProfile::rendererLimit_data()
{
    QTest::addColumn<bool>("userSet");
    QTest::addColumn<QByteArray>("userFlags");
    QTest::addColumn<int>("processes");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("no flags") << false << QByteArray() << 2 << QByteArray("--renderer-process-limit=2");
    QTest::newRow("the user's flags")
        << true << QByteArray("--disable-gpu") << 2 << QByteArray("--disable-gpu");
    // Set but empty is still the user's choice.
    QTest::newRow("the user's empty flags") << true << QByteArray() << 2 << QByteArray();
    QTest::newRow("no limit asked") << false << QByteArray() << 0 << QByteArray();
}

void tst_WebProfile::rendererLimit()
{
    QFETCH(bool, userSet);
    QFETCH(QByteArray, userFlags);
    QFETCH(int, processes);
    QFETCH(QByteArray, expected);
    qunsetenv(WebProfile::flagsVariable());
    if (userSet)
        qputenv(WebProfile::flagsVariable(), userFlags);
    WebProfile::limitRendererProcesses(processes);
    QCOMPARE(qgetenv(WebProfile::flagsVariable()), expected);
    QCOMPARE(qEnvironmentVariableIsSet(WebProfile::flagsVariable()), userSet || !expected.isEmpty());
}

QTEST_GUILESS_MAIN(tst_WebProfile)
#include "tst_webprofile.moc"
