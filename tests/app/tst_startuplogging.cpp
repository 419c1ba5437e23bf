// The quiet start: the web engine's own log and its start-up report stay off unless the user asked.
#include "app/StartupLogging.h"

#include <QLoggingCategory>
#include <QtTest>

#include <optional>

// Checks StartupLogging::apply, which prepares QTWEBENGINE_CHROMIUM_FLAGS and logging rules before
// the web engine starts. When the variable is unset, it becomes quietEngineFlags(), followed by a
// space and any extra flags. When it is set, even to nothing, it is left as it is. apply also
// turns off info and debug output of the qt.webenginecontext category while keeping its warnings.
// Registering std::optional<QByteArray> lets data rows tell an unset variable from an empty one.
Q_DECLARE_METATYPE(std::optional<QByteArray>)

class tst_StartupLogging : public QObject
{
    Q_OBJECT

private slots:
    // The variable is process-wide, so every case starts without it.
    void cleanup() { qunsetenv("QTWEBENGINE_CHROMIUM_FLAGS"); }

    void engineFlagsOnlyWhereTheUserSetNone_data()
    {
        QTest::addColumn<std::optional<QByteArray>>("userFlags");
        QTest::addColumn<QByteArray>("moreFlags");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("none set") << std::optional<QByteArray>() << QByteArray()
                                  << StartupLogging::quietEngineFlags();
        QTest::newRow("none set, more flags")
            << std::optional<QByteArray>() << QByteArray("--renderer-process-limit=2")
            << StartupLogging::quietEngineFlags() + " --renderer-process-limit=2";
        QTest::newRow("the user's own")
            << std::optional<QByteArray>("--enable-logging --v=1") << QByteArray("--renderer-process-limit=2")
            << QByteArray("--enable-logging --v=1");
        // Set to nothing on purpose is still the user's choice.
        QTest::newRow("set empty") << std::optional<QByteArray>(QByteArray())
                                   << QByteArray("--renderer-process-limit=2") << QByteArray();
    }
    void engineFlagsOnlyWhereTheUserSetNone()
    {
        QFETCH(std::optional<QByteArray>, userFlags);
        QFETCH(QByteArray, moreFlags);
        QFETCH(QByteArray, expected);
        // An empty optional leaves the variable unset; a present value sets it, even when that
        // value is empty.
        if (userFlags)
            qputenv("QTWEBENGINE_CHROMIUM_FLAGS", *userFlags);
        else
            qunsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        StartupLogging::apply(moreFlags);
        // The variable is always set afterwards, including the "set empty" row where its value
        // stays empty.
        QVERIFY(qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"));
        QCOMPARE(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"), expected);
    }

    void startUpReportIsOffAndWarningsStayOn()
    {
        // The category object exists before apply runs, and apply's rules must still reach it.
        QLoggingCategory engineContext("qt.webenginecontext");
        StartupLogging::apply();
        QVERIFY(!engineContext.isInfoEnabled());
        QVERIFY(!engineContext.isDebugEnabled());
        QVERIFY(engineContext.isWarningEnabled());
        // Other categories keep their defaults.
        QLoggingCategory other("qt.network.ssl");
        QVERIFY(other.isWarningEnabled());
    }
};

QTEST_GUILESS_MAIN(tst_StartupLogging)
#include "tst_startuplogging.moc"
