// The launch defaults: written on a fresh installation, never reset by a later start.
#include "TempCaches.h"

#include "data/UserDefaultsKeys.h"
#include "platform/core/UserDefaults.h"

#include <QtTest>

// Checks that writeLaunchDefaults fills in kantushu, pingfen and jianti on an empty store, leaves
// newVersion unset, and keeps any value already stored under those keys.
class tst_UserDefaultsKeys : public QObject
{
    Q_OBJECT

private slots:
    void freshInstallation();
    void laterStartsKeepChanges();
    void onlyAbsentKeysAreWritten();
};

void tst_UserDefaultsKeys::freshInstallation()
{
    TempCaches caches;
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    UserDefaultsKeys::writeLaunchDefaults();

    QVERIFY(defaults->contains(UserDefaultsKeys::kantushu()));
    // On a fresh store kantushu starts at 0, pingfen at false and jianti at true.
    QCOMPARE(defaults->integerForKey(UserDefaultsKeys::kantushu()), 0);
    QVERIFY(defaults->contains(UserDefaultsKeys::pingfen()));
    QCOMPARE(defaults->boolForKey(UserDefaultsKeys::pingfen()), false);
    QCOMPARE(defaults->boolForKey(UserDefaultsKeys::jianti()), true);
    // The album viewer reads "jianti" as an integer.
    QCOMPARE(defaults->integerForKey(UserDefaultsKeys::jianti()), 1);
    // newVersion is not written as a launch default, so a fresh store has no such key.
    QVERIFY(!defaults->contains(UserDefaultsKeys::newVersion()));
}

void tst_UserDefaultsKeys::laterStartsKeepChanges()
{
    TempCaches caches;
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    UserDefaultsKeys::writeLaunchDefaults();
    // Raises kantushu from its default 0 to 5 and flips both flags, so each one differs from the
    // default that a later write would put in.
    defaults->setIntegerForKey(defaults->integerForKey(UserDefaultsKeys::kantushu()) + 5,
                               UserDefaultsKeys::kantushu());
    defaults->setBoolForKey(true, UserDefaultsKeys::pingfen());
    defaults->setBoolForKey(false, UserDefaultsKeys::jianti());

    // The next start reads the file again and writes its defaults.
    UserDefaults::setStorePath(QString());
    // The same `defaults` pointer is read afterwards, so the reload has to happen inside the
    // shared instance.
    UserDefaults::setStorePath(caches.defaultsPath());
    UserDefaultsKeys::writeLaunchDefaults();

    QCOMPARE(defaults->integerForKey(UserDefaultsKeys::kantushu()), 5);
    QCOMPARE(defaults->boolForKey(UserDefaultsKeys::pingfen()), true);
    QCOMPARE(defaults->boolForKey(UserDefaultsKeys::jianti()), false);
    // jianti stored as false reads as the integer 0, the counterpart of the 1 read in
    // freshInstallation.
    QCOMPARE(defaults->integerForKey(UserDefaultsKeys::jianti()), 0);
}

// A key that exists under any type is left alone: kantushu as the text "20" and jianti as the
// integer 0. Only pingfen, which is absent, gets its default.
void tst_UserDefaultsKeys::onlyAbsentKeysAreWritten()
{
    TempCaches caches;
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    // Stored under another type, the values still count as present.
    defaults->setObjectForKey(QStringLiteral("20"), UserDefaultsKeys::kantushu());
    defaults->setIntegerForKey(0, UserDefaultsKeys::jianti());
    UserDefaultsKeys::writeLaunchDefaults();

    // The text "20" converts to the integer 20, which shows it was not replaced by the default 0.
    QCOMPARE(defaults->integerForKey(UserDefaultsKeys::kantushu()), 20);
    // The integer 0 reads as false, not as jianti's default true.
    QCOMPARE(defaults->boolForKey(UserDefaultsKeys::jianti()), false);
    QCOMPARE(defaults->boolForKey(UserDefaultsKeys::pingfen()), false);
    QVERIFY(defaults->contains(UserDefaultsKeys::pingfen()));
}

QTEST_MAIN(tst_UserDefaultsKeys)
#include "tst_userdefaultskeys.moc"
