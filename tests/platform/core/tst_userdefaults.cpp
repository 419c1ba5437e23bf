// The user defaults keep what was stored with its type, so the platform's reading rules hold even
// after the values went through the file.
#include "TempCaches.h"

#include "platform/core/UserDefaults.h"

#include <QFile>
#include <QtTest>

class tst_UserDefaults : public QObject
{
    Q_OBJECT

private slots:
    void absentIsNotStored();
    void readsFollowTheStoredType_data();
    void readsFollowTheStoredType();
    void everyWriteReachesTheFile();
    void removingAKey();
    void garbageFileReadsAsEmpty();

private:
    // Opens the same file again, as the next start of the application would.
    static void reopen()
    {
        const QString path = UserDefaults::storePath();
        UserDefaults::setStorePath(QString());
        UserDefaults::setStorePath(path);
    }
};

void tst_UserDefaults::absentIsNotStored()
{
    TempCaches caches;
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    const QString key = QStringLiteral("kantushu");

    QVERIFY(!defaults->objectForKey(key).has_value());
    QVERIFY(!defaults->contains(key));
    QCOMPARE(defaults->integerForKey(key), 0);
    QCOMPARE(defaults->boolForKey(key), false);
    QVERIFY(!defaults->stringForKey(key).has_value());

    // A stored 0 or NO reads like absent through the typed getters, but is there.
    defaults->setIntegerForKey(0, key);
    defaults->setBoolForKey(false, QStringLiteral("pingfen"));
    reopen();
    QVERIFY(defaults->contains(key));
    QCOMPARE(defaults->objectForKey(key).value_or(QVariant()).toLongLong(), 0);
    QVERIFY(defaults->contains(QStringLiteral("pingfen")));
    QCOMPARE(defaults->stringForKey(key), std::optional<QString>(QStringLiteral("0")));
}

void tst_UserDefaults::readsFollowTheStoredType_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<qint64>("asInteger");
    QTest::addColumn<bool>("asBool");
    QTest::addColumn<QVariant>("asString"); // invalid: no value

    QTest::newRow("bool YES") << QVariant(true) << qint64(1) << true << QVariant(QStringLiteral("1"));
    QTest::newRow("bool NO") << QVariant(false) << qint64(0) << false << QVariant(QStringLiteral("0"));
    QTest::newRow("integer 5") << QVariant(qint64(5)) << qint64(5) << true << QVariant(QStringLiteral("5"));
    QTest::newRow("integer 0") << QVariant(qint64(0)) << qint64(0) << false << QVariant(QStringLiteral("0"));
    QTest::newRow("negative") << QVariant(-3) << qint64(-3) << true << QVariant(QStringLiteral("-3"));
    QTest::newRow("real 3.8") << QVariant(3.8) << qint64(3) << true << QVariant(QStringLiteral("3.8"));
    QTest::newRow("real 0.4") << QVariant(0.4) << qint64(0) << true << QVariant(QStringLiteral("0.4"));
    QTest::newRow("huge real") << QVariant(1e300) << std::numeric_limits<qint64>::max() << true
                               << QVariant(QStringLiteral("1e+300"));
    QTest::newRow("text 3.8") << QVariant(QStringLiteral("3.8")) << qint64(3) << true
                              << QVariant(QStringLiteral("3.8"));
    QTest::newRow("text with blanks and sign")
        << QVariant(QStringLiteral("  -12px")) << qint64(-12) << true << QVariant(QStringLiteral("  -12px"));
    QTest::newRow("text YES") << QVariant(QStringLiteral("YES")) << qint64(0) << true
                              << QVariant(QStringLiteral("YES"));
    QTest::newRow("text NO") << QVariant(QStringLiteral("NO")) << qint64(0) << false
                             << QVariant(QStringLiteral("NO"));
    // A text that looks like a stored boolean is still a text: it must not read as 1.
    QTest::newRow("text true") << QVariant(QStringLiteral("true")) << qint64(0) << true
                               << QVariant(QStringLiteral("true"));
    QTest::newRow("text 007") << QVariant(QStringLiteral("007")) << qint64(7) << true
                              << QVariant(QStringLiteral("007"));
    QTest::newRow("text 000") << QVariant(QStringLiteral("000")) << qint64(0) << false
                              << QVariant(QStringLiteral("000"));
    QTest::newRow("empty text") << QVariant(QString()) << qint64(0) << false << QVariant(QString(""));
    QTest::newRow("text beyond 64 bits")
        << QVariant(QStringLiteral("99999999999999999999")) << std::numeric_limits<qint64>::max() << true
        << QVariant(QStringLiteral("99999999999999999999"));
    QTest::newRow("list") << QVariant(QVariantList{1, 2}) << qint64(0) << false << QVariant();
}

void tst_UserDefaults::readsFollowTheStoredType()
{
    QFETCH(QVariant, stored);
    QFETCH(qint64, asInteger);
    QFETCH(bool, asBool);
    QFETCH(QVariant, asString);
    const std::optional<QString> expectedString =
        asString.isValid() ? std::optional<QString>(asString.toString()) : std::nullopt;

    TempCaches caches;
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    const QString key = QStringLiteral("value");
    defaults->setObjectForKey(stored, key);

    // Both in the running process and after the value went through the file.
    for (int pass = 0; pass < 2; ++pass) {
        QVERIFY(defaults->contains(key));
        QCOMPARE(defaults->integerForKey(key), asInteger);
        QCOMPARE(defaults->boolForKey(key), asBool);
        QCOMPARE(defaults->stringForKey(key), expectedString);
        reopen();
    }
}

void tst_UserDefaults::everyWriteReachesTheFile()
{
    TempCaches caches;
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    defaults->setBoolForKey(true, QStringLiteral("pingfen"));
    defaults->setIntegerForKey(20, QStringLiteral("kantushu"));
    defaults->setObjectForKey(QStringLiteral("1.0.0"), QStringLiteral("newVersion"));

    // A copy taken now, without any explicit synchronising, already holds all three values.
    const QString copy = caches.path() + QStringLiteral("/copy.defaults");
    QVERIFY(QFile::copy(caches.defaultsPath(), copy));
    UserDefaults::setStorePath(copy);
    QCOMPARE(defaults->boolForKey(QStringLiteral("pingfen")), true);
    QCOMPARE(defaults->integerForKey(QStringLiteral("pingfen")), 1);
    QCOMPARE(defaults->integerForKey(QStringLiteral("kantushu")), 20);
    QCOMPARE(defaults->stringForKey(QStringLiteral("newVersion")),
             std::optional<QString>(QStringLiteral("1.0.0")));
}

void tst_UserDefaults::removingAKey()
{
    TempCaches caches;
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    defaults->setIntegerForKey(5, QStringLiteral("a"));
    defaults->setIntegerForKey(6, QStringLiteral("b"));
    defaults->removeObjectForKey(QStringLiteral("a"));
    defaults->setObjectForKey(QVariant(), QStringLiteral("b"));
    reopen();
    QVERIFY(!defaults->contains(QStringLiteral("a")));
    QVERIFY(!defaults->contains(QStringLiteral("b")));
}

void tst_UserDefaults::garbageFileReadsAsEmpty()
{
    TempCaches caches;
    QDir().mkpath(QFileInfo(caches.defaultsPath()).path());
    QFile file(caches.defaultsPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("kantushu=5\n\x01\x02 not ours");
    file.close();
    reopen();

    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    QVERIFY(!defaults->contains(QStringLiteral("kantushu")));
    QCOMPARE(defaults->integerForKey(QStringLiteral("kantushu")), 0);
}

QTEST_MAIN(tst_UserDefaults)
#include "tst_userdefaults.moc"
