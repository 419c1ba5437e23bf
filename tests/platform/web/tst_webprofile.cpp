// The renderer-process limit's flag: start-up writes it into the engine's flags where the user set
// none (tests/app/tst_startuplogging covers the user's own flags); asking for no limit writes none.
#include "platform/web/WebProfile.h"

#include <QTest>

class tst_WebProfile : public QObject
{
    Q_OBJECT

private slots:
    void rendererLimit_data();
    void rendererLimit();
};

void tst_WebProfile::rendererLimit_data()
{
    QTest::addColumn<int>("processes");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("two") << 2 << QByteArray("--renderer-process-limit=2");
    QTest::newRow("one") << 1 << QByteArray("--renderer-process-limit=1");
    QTest::newRow("no limit asked") << 0 << QByteArray();
    QTest::newRow("negative: no limit") << -3 << QByteArray();
}

void tst_WebProfile::rendererLimit()
{
    QFETCH(int, processes);
    QFETCH(QByteArray, expected);
    QCOMPARE(WebProfile::rendererLimitFlag(processes), expected);
    QCOMPARE(QByteArray(WebProfile::flagsVariable()), QByteArray("QTWEBENGINE_CHROMIUM_FLAGS"));
}

QTEST_GUILESS_MAIN(tst_WebProfile)
#include "tst_webprofile.moc"
