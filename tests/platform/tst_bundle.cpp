// The application package: packaged files by name and type, the string table and the caches folder.
#include "platform/core/Bundle.h"
#include "platform/core/Storage.h"
#include "settings/BuildSettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Tests for the static Bundle and Storage lookups; each `_data` slot feeds rows to the slot of the
// same name, which QtTest runs once per row.
class TestBundle : public QObject
{
    Q_OBJECT

private slots:
    void pathForResource_data();
    void pathForResource();
    void stringTable_data();
    void stringTable();
    void stringTableOverride();
    void shortVersion();
    void cachesFolderIsCreated();
};

// The two found paths both sit under the ":/databases" resource prefix. Every other row expects
// the empty string, which is how a refused lookup answers: an unknown name, a known name with the
// wrong type, a folder name, a name that climbs out with "../", and an empty name.
void TestBundle::pathForResource_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("expected");

    QTest::newRow("main database") << "tavo12"
                                   << "rdb"
                                   << ":/databases/tavo12.rdb";
    QTest::newRow("ad database") << "ad"
                                 << "rdb"
                                 << ":/databases/ad.rdb";
    QTest::newRow("not in the package") << "tavo13"
                                        << "rdb"
                                        << "";
    QTest::newRow("wrong type") << "tavo12"
                                << "sqlite"
                                << "";
    QTest::newRow("a folder is not a file") << "databases"
                                            << ""
                                            << "";
    QTest::newRow("no climbing out") << "../strings/Localizable"
                                     << "json"
                                     << "";
    QTest::newRow("empty name") << ""
                                << "rdb"
                                << "";
}

void TestBundle::pathForResource()
{
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(QString, expected);
    const QString path = Bundle::pathForResource(name, type);
    QCOMPARE(path, expected);
    // Only when a path came back: reading its first 16 bytes and finding the SQLite header shows
    // that the path opens a real database file, not merely a string that matches.
    if (!path.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.read(16).startsWith("SQLite format 3"));
    }
}

// Every row except the product name expects the key itself, so a key with no differing entry, the
// empty key included, comes back unchanged rather than as an empty string.
void TestBundle::stringTable_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    QTest::newRow("product name") << "appname"
                                  << "Lumivista";
    QTest::newRow("loading") << "加载中"
                             << "加载中";
    QTest::newRow("loading with dots") << "加载中..."
                                       << "加载中...";
    QTest::newRow("browser menu") << "用Safari打开"
                                  << "用Safari打开";
    QTest::newRow("settings row") << "我的收藏"
                                  << "我的收藏";
    QTest::newRow("no entry shows the key") << "没有这个条目"
                                            << "没有这个条目";
    QTest::newRow("empty key") << ""
                               << "";
}

void TestBundle::stringTable()
{
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QCOMPARE(Bundle::localizedString(key), expected);
}

// The override replaces the packaged table instead of merging with it: while it is set, "appname"
// falls back to its key. The key mapped to the number 5 shows that only text values are used.
void TestBundle::stringTableOverride()
{
    QVariantMap table;
    table.insert(QStringLiteral("加载中"), QStringLiteral("Loading"));
    table.insert(QStringLiteral("刷新"), 5); // not a text: the key is shown
    Bundle::setStringTableOverride(table);
    QCOMPARE(Bundle::localizedString(QStringLiteral("加载中")), QStringLiteral("Loading"));
    QCOMPARE(Bundle::localizedString(QStringLiteral("刷新")), QStringLiteral("刷新"));
    QCOMPARE(Bundle::localizedString(QStringLiteral("appname")), QStringLiteral("appname"));
    // Clearing with an empty map is what brings the packaged table back; without this the
    // override, being static state, would keep answering for later lookups in the process.
    Bundle::setStringTableOverride({});
    QCOMPARE(Bundle::localizedString(QStringLiteral("appname")), QStringLiteral("Lumivista"));
}

void TestBundle::shortVersion()
{
    // The application sets its version at start-up; the bundle answers with it.
    QCoreApplication::setApplicationVersion(BuildSettings::version());
    // The non-empty check stops the comparison below from passing when the build version is itself
    // empty.
    QVERIFY(!Bundle::shortVersionString().isEmpty());
    QCOMPARE(Bundle::shortVersionString(), BuildSettings::version());
}

void TestBundle::cachesFolderIsCreated()
{
    // The temporary folder is new, so "Library/Caches" inside it cannot exist yet; the isDir check
    // after the call then shows that cachesFolder() created it, nested levels included.
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Library/Caches"));
    Storage::setCachesFolderOverride(folder);
    QVERIFY(!QFileInfo::exists(folder));
    QCOMPARE(Storage::cachesFolder(), folder);
    QVERIFY(QFileInfo(folder).isDir());
    // An empty string turns the override off, which cachesFolderOverride() then reports as empty.
    Storage::setCachesFolderOverride(QString());
    QVERIFY(Storage::cachesFolderOverride().isEmpty());
}

QTEST_MAIN(TestBundle)
#include "tst_bundle.moc"
