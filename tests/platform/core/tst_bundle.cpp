// The application package: packaged files by name and type, the string table and the caches folder.
#include "platform/core/Bundle.h"
#include "platform/core/Storage.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

// QtTest runs each private slot in declaration order, and each slot ending in _data fills the rows
// that the slot of the same name then runs once per row.
class tst_Bundle : public QObject
{
    Q_OBJECT

private slots:
    void pathForResource_data();
    void pathForResource();
    void stringTable_data();
    void stringTable();
    void stringTableOverride();
    void packagedTableHoldsEveryLookedUpText_data();
    void packagedTableHoldsEveryLookedUpText();
    void shortVersion();
    void cachesFolderIsCreated();
};

void tst_Bundle::pathForResource_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("expected");

    // Name and type are joined into a file under ":/databases/", so "tavo12" with "rdb" resolves
    // to ":/databases/tavo12.rdb"; an empty expected path means the lookup must find nothing.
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
    // A folder name with no type names a directory, which must not count as a resource even though
    // it exists in the package.
    QTest::newRow("a folder is not a file") << "databases"
                                            << ""
                                            << "";
    // A name that steps out of its folder with ".." must give nothing, even though the packaged
    // string table exists one level up.
    QTest::newRow("no climbing out") << "../strings/Localizable"
                                     << "json"
                                     << "";
    QTest::newRow("empty name") << ""
                                << "rdb"
                                << "";
}

void tst_Bundle::pathForResource()
{
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(QString, expected);
    const QString path = Bundle::pathForResource(name, type);
    QCOMPARE(path, expected);
    // Only a found path is opened, and its first bytes are checked against the SQLite file header,
    // so a path that names some other file also fails.
    if (!path.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.read(16).startsWith("SQLite format 3"));
    }
}

void tst_Bundle::stringTable_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    // "appname" is the one key whose text differs from itself; the Chinese keys are their own
    // text, and an unknown or empty key comes back unchanged.
    QTest::newRow("product name") << "appname"
                                  << "Lumivista";
    QTest::newRow("loading") << "加载中"
                             << "加载中";
    QTest::newRow("loading with dots") << "加载中..."
                                       << "加载中...";
    QTest::newRow("browser menu") << "用浏览器打开"
                                  << "用浏览器打开";
    QTest::newRow("settings row") << "我的收藏"
                                  << "我的收藏";
    QTest::newRow("no entry shows the key") << "没有这个条目"
                                            << "没有这个条目";
    QTest::newRow("empty key") << ""
                               << "";
}

void tst_Bundle::stringTable()
{
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QCOMPARE(Bundle::localizedString(key), expected);
}

void tst_Bundle::packagedTableHoldsEveryLookedUpText_data()
{
    // Every text the screens look up: a missing entry shows the key, so a lookup alone cannot tell.
    QTest::addColumn<QString>("key");
    // Each text serves as both the row name and the key, so a failure names the text that is
    // missing.
    const char* const texts[] = {"加载中",
                                 "加载中...",
                                 "保存中...",
                                 "清理中",
                                 "关于我们",
                                 "应用推荐",
                                 "刷新",
                                 "后退",
                                 "用浏览器打开",
                                 "取消",
                                 "确定",
                                 "我的收藏",
                                 "清除图片缓存",
                                 "禁止横屏",
                                 "横屏默认显示图片描述",
                                 "简体切换",
                                 "去给我们打个分",
                                 "意见反馈",
                                 "图片描述的显示与隐藏",
                                 "图片描述切换为简体",
                                 "确认清理",
                                 "缓存图片清理完成",
                                 "缓存图片清理失败",
                                 "收藏夹空空如也",
                                 "暂无更多",
                                 "刷新失败",
                                 "图好看吗",
                                 "关闭",
                                 "给五星好评",
                                 "点击重新加载!",
                                 "无图片",
                                 "摄影",
                                 "来源",
                                 "取消收藏",
                                 "收藏成功",
                                 "内容分享",
                                 "分享成功",
                                 "图片成功保存到相册",
                                 "保存失败",
                                 "数据异常",
                                 "获取失败",
                                 "暂无推荐",
                                 "下拉刷新...",
                                 "释放立即刷新...",
                                 "正在刷新...",
                                 "上次刷新: %@",
                                 "没有可用的邮件程序",
                                 "没有可用的浏览器",
                                 "appname"};
    for (const char* text : texts)
        QTest::newRow(text) << QString::fromUtf8(text);
}

void tst_Bundle::packagedTableHoldsEveryLookedUpText()
{
    QFETCH(QString, key);
    QFile file(QStringLiteral(":/strings/Localizable.json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The packaged JSON is read directly rather than through Bundle::localizedString, because that
    // lookup returns the key when an entry is missing and would pass either way; the value must
    // also be a JSON string, not a number or object.
    const QJsonObject table = QJsonDocument::fromJson(file.readAll()).object();
    QVERIFY(table.value(key).isString());
}

void tst_Bundle::stringTableOverride()
{
    QVariantMap table;
    table.insert(QStringLiteral("加载中"), QStringLiteral("Loading"));
    table.insert(QStringLiteral("刷新"), 5); // not a text: the key is shown
    // The override replaces the packaged table rather than merging with it, so "appname", absent
    // from the override, falls back to its key; the numeric entry also falls back because only
    // text values are used.
    Bundle::setStringTableOverride(table);
    QCOMPARE(Bundle::localizedString(QStringLiteral("加载中")), QStringLiteral("Loading"));
    QCOMPARE(Bundle::localizedString(QStringLiteral("刷新")), QStringLiteral("刷新"));
    QCOMPARE(Bundle::localizedString(QStringLiteral("appname")), QStringLiteral("appname"));
    // Clearing with an empty map brings back the packaged table, and the reset keeps the override
    // from reaching later slots in the same process.
    Bundle::setStringTableOverride({});
    QCOMPARE(Bundle::localizedString(QStringLiteral("appname")), QStringLiteral("Lumivista"));
}

void tst_Bundle::shortVersion()
{
    // The application sets its version at start-up; the bundle answers with it.
    const QString version = QStringLiteral("3.1.4");
    // The application version is process-wide state, and the bundle reports whatever was last set
    // here.
    QCoreApplication::setApplicationVersion(version);
    QVERIFY(!Bundle::shortVersionString().isEmpty());
    QCOMPARE(Bundle::shortVersionString(), version);
}

void tst_Bundle::cachesFolderIsCreated()
{
    // The temporary directory and everything under it is removed when the slot ends; the override
    // points two levels down, at a folder that does not exist yet.
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Library/Caches"));
    Storage::setCachesFolderOverride(folder);
    QVERIFY(!QFileInfo::exists(folder));
    // Asking for the caches folder creates the missing nested folders as a side effect, which the
    // next check confirms.
    QCOMPARE(Storage::cachesFolder(), folder);
    QVERIFY(QFileInfo(folder).isDir());
    // Setting an empty override clears it, so later callers get the default caches folder.
    Storage::setCachesFolderOverride(QString());
    QVERIFY(Storage::cachesFolderOverride().isEmpty());
}

// The moc output is included because the test class with Q_OBJECT is declared in this source file
// rather than in a header.
QTEST_MAIN(tst_Bundle)
#include "tst_bundle.moc"
