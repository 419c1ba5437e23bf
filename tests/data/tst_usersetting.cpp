// The settings file: created once, rewritten whole by the settings switches, and read by the settings
// screen and the viewers each in their own way, whatever state the file is in.
#include "TempCaches.h"

#include "data/UserSetting.h"
#include "platform/core/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

// The four ways prepare can leave the settings path: absent, a written property-list dictionary, a
// broken XML fragment, or a folder.
enum class FileState { Missing, Dictionary, Garbage, Folder };

// The dictionary is used only for FileState::Dictionary. QVERIFY returns only from this helper, so
// the calling test goes on after a failed setup, with the failure already recorded.
void prepare(const TempCaches& caches, FileState state, const QVariantMap& dictionary = {})
{
    const QString path = caches.filePath(UserSetting::fileName());
    switch (state) {
    case FileState::Missing:
        break;
    case FileState::Dictionary:
        QVERIFY(PropertyList::writeDictionary(path, dictionary));
        break;
    case FileState::Garbage: {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The document stops inside the string and is never closed, so it is not a valid property
        // list even though the key name appears in it.
        file.write("<plist><dict><key>lockScren</key><string>NO");
        break;
    }
    case FileState::Folder:
        QVERIFY(QDir().mkpath(path));
        break;
    }
}

// Builds a dictionary of text values. A null pointer leaves that key out, while "" inserts an
// empty text; the readings rows tell these two apart.
QVariantMap settings(const char* picJianjieShow, const char* lockScren)
{
    QVariantMap map;
    if (picJianjieShow)
        map.insert(QStringLiteral("picJianjieShow"), QString::fromUtf8(picJianjieShow));
    if (lockScren)
        map.insert(QStringLiteral("lockScren"), QString::fromUtf8(lockScren));
    return map;
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Registered with the metatype system so that FileState can be a QTest data column.
Q_DECLARE_METATYPE(FileState)

class tst_UserSetting : public QObject
{
    Q_OBJECT

private slots:
    void createdWithBothNo();
    void existingFileOrFolderIsNotTouched_data();
    void existingFileOrFolderIsNotTouched();
    void readings_data();
    void readings();
    void switchRewritesWholeFile();
    void switchWritesNothingWithoutReadableFile_data();
    void switchWritesNothingWithoutReadableFile();
};

// Checks that createIfMissing writes userSetting.plist in the caches folder with both keys set to
// "NO", starting from TempCaches::NoFolder.
void tst_UserSetting::createdWithBothNo()
{
    TempCaches caches(TempCaches::NoFolder);
    QVERIFY(!UserSetting::exists());
    QVERIFY(UserSetting::createIfMissing());
    QVERIFY(UserSetting::exists());
    QCOMPARE(UserSetting::path(), caches.filePath(QStringLiteral("userSetting.plist")));
    QCOMPARE(UserSetting::read(), settings("NO", "NO"));
    // The file begins with an XML declaration, so it is written as an XML property list.
    QVERIFY(contents(UserSetting::path()).startsWith("<?xml"));
}

void tst_UserSetting::existingFileOrFolderIsNotTouched_data()
{
    QTest::addColumn<FileState>("state");
    QTest::newRow("edited file") << FileState::Dictionary;
    QTest::newRow("unreadable file") << FileState::Garbage;
    QTest::newRow("folder") << FileState::Folder;
}

// createIfMissing must return false for any existing entry at the path. The bytes (empty for a
// folder) and the folder itself stay as they were.
void tst_UserSetting::existingFileOrFolderIsNotTouched()
{
    QFETCH(FileState, state);
    TempCaches caches;
    prepare(caches, state, settings("YES", "NO"));
    const QByteArray before = contents(UserSetting::path());

    QVERIFY(!UserSetting::createIfMissing());
    QCOMPARE(contents(UserSetting::path()), before);
    QCOMPARE(QFileInfo(UserSetting::path()).isDir(), state == FileState::Folder);
}

void tst_UserSetting::readings_data()
{
    QTest::addColumn<FileState>("state");
    QTest::addColumn<QVariantMap>("dictionary");
    QTest::addColumn<bool>("captionSwitch");
    QTest::addColumn<bool>("lockSwitch");
    QTest::addColumn<bool>("barsShown");
    QTest::addColumn<bool>("locked");

    // The settings screen shows a switch on unless its value is "NO" (off without a file); the
    // viewers show the bars only for "YES" and unlock only for "NO" (shown and unlocked without a file).
    QTest::newRow("no file") << FileState::Missing << QVariantMap() << false << false << true << false;
    QTest::newRow("as created") << FileState::Dictionary << settings("NO", "NO") << false << false << false
                                << false;
    QTest::newRow("both YES") << FileState::Dictionary << settings("YES", "YES") << true << true << true
                              << true;
    // With a readable file but neither key, both switches show on while the bars stay hidden and
    // rotation is locked. Each of the four readings differs from the no-file row.
    QTest::newRow("neither key") << FileState::Dictionary << QVariantMap() << true << true << false << true;
    // The match is case-sensitive: "yes" is not "YES" and "no" is not "NO", so these read like any
    // other text.
    QTest::newRow("other texts") << FileState::Dictionary << settings("yes", "no") << true << true << false
                                 << true;
    QTest::newRow("empty texts") << FileState::Dictionary << settings("", "") << true << true << false
                                 << true;
    QVariantMap booleans;
    booleans.insert(QStringLiteral("picJianjieShow"), true);
    booleans.insert(QStringLiteral("lockScren"), false);
    // Boolean values are not the texts "YES" or "NO", so false does not count as "NO" and true
    // does not count as "YES".
    QTest::newRow("booleans, not texts")
        << FileState::Dictionary << booleans << true << true << false << true;
    // An unreadable file or a folder reads like a file with no keys, not like a missing file.
    QTest::newRow("unreadable file") << FileState::Garbage << QVariantMap() << true << true << false << true;
    QTest::newRow("folder") << FileState::Folder << QVariantMap() << true << true << false << true;
}

void tst_UserSetting::readings()
{
    QFETCH(FileState, state);
    QFETCH(QVariantMap, dictionary);
    QFETCH(bool, captionSwitch);
    QFETCH(bool, lockSwitch);
    QFETCH(bool, barsShown);
    QFETCH(bool, locked);
    TempCaches caches;
    prepare(caches, state, dictionary);

    QCOMPARE(UserSetting::switchIsOn(UserSetting::picJianjieShowKey()), captionSwitch);
    QCOMPARE(UserSetting::switchIsOn(UserSetting::lockScrenKey()), lockSwitch);
    QCOMPARE(UserSetting::landscapeBarsShown(), barsShown);
    QCOMPARE(UserSetting::rotationLocked(), locked);
}

// Each setValue keeps the unknown key "other" from the existing dictionary and stores the switch
// as the text "YES" or "NO", not as a boolean.
void tst_UserSetting::switchRewritesWholeFile()
{
    TempCaches caches;
    QVariantMap start = settings("NO", "NO");
    start.insert(QStringLiteral("other"), QStringLiteral("kept"));
    prepare(caches, FileState::Dictionary, start);

    QVERIFY(UserSetting::setValue(UserSetting::lockScrenKey(), true));
    QVariantMap expected = start;
    expected.insert(QStringLiteral("lockScren"), QStringLiteral("YES"));
    QCOMPARE(UserSetting::read(), expected);
    QVERIFY(UserSetting::rotationLocked());

    QVERIFY(UserSetting::setValue(UserSetting::picJianjieShowKey(), true));
    QVERIFY(UserSetting::setValue(UserSetting::lockScrenKey(), false));
    expected.insert(QStringLiteral("picJianjieShow"), QStringLiteral("YES"));
    expected.insert(QStringLiteral("lockScren"), QStringLiteral("NO"));
    QCOMPARE(UserSetting::read(), expected);
    QVERIFY(UserSetting::landscapeBarsShown());
    QVERIFY(!UserSetting::rotationLocked());
    // Nothing but the file is left behind.
    QCOMPARE(QDir(caches.path()).entryList(QDir::Files | QDir::Hidden), QStringList{UserSetting::fileName()});
}

void tst_UserSetting::switchWritesNothingWithoutReadableFile_data()
{
    QTest::addColumn<FileState>("state");
    QTest::newRow("no file") << FileState::Missing;
    QTest::newRow("unreadable file") << FileState::Garbage;
    QTest::newRow("folder") << FileState::Folder;
}

// With no readable dictionary, setValue returns false and changes nothing. A missing file stays
// missing, an unreadable one keeps its bytes and a folder stays a folder.
void tst_UserSetting::switchWritesNothingWithoutReadableFile()
{
    QFETCH(FileState, state);
    TempCaches caches;
    prepare(caches, state);
    const QByteArray before = contents(UserSetting::path());

    QVERIFY(!UserSetting::setValue(UserSetting::lockScrenKey(), true));
    QCOMPARE(UserSetting::exists(), state != FileState::Missing);
    QCOMPARE(contents(UserSetting::path()), before);
    QCOMPARE(QFileInfo(UserSetting::path()).isDir(), state == FileState::Folder);
}

QTEST_MAIN(tst_UserSetting)
#include "tst_usersetting.moc"
