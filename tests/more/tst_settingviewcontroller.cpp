// The settings screen: its rows, the three switches against the settings file and the user defaults,
// the cache row's measurement on the loader's worker, the clearing flow on the clock, and leaving the
// screen while a measurement or the clearing step is still under way.
#include "more/SettingViewController.h"

#include "data/Database.h"
#include "data/UserDefaultsKeys.h"
#include "data/UserSetting.h"
#include "home/MainViewController.h"
#include "more/AboutViewController.h"
#include "more/ShouCangListViewController.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/PropertyList.h"
#include "platform/core/SystemOpener.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/ImageLoader.h"
#include "platform/view/AlertController.h"
#include "platform/view/ImageButton.h"
#include "platform/view/ImageView.h"
#include "platform/view/Label.h"
#include "platform/view/NavigationController.h"
#include "platform/view/Switch.h"
#include "platform/view/TableView.h"
#include "platform/view/TableViewCell.h"
#include "platform/view/View.h"
#include "platform/view/Window.h"
#include "settings/BuildSettings.h"
#include "ui/NavigationControllerPro.h"
#include "ui/PortraitViewController.h"
#include "ui/ToastView.h"
#include "ui/WaitView.h"

#include "PackagedStores.h"
#include "ScreenTestFixture.h"
#include "TestContentServer.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <fcntl.h>
#include <linux/fs.h>
#include <memory>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Timeout in milliseconds for the QTRY_ waits below, so 15 seconds for an answer from the loader's
// worker to be delivered.
constexpr int kWait = 15000;
// Section 1, row 0: the cache row, which is the only row whose detail label shows text.
const IndexPath kCacheRow{1, 0};

// Sets or clears the file's immutable flag (which even root cannot delete past); false when the file
// system or the process's rights do not allow it.
bool setImmutable(const QString& path, bool on)
{
    // A read-only descriptor is enough for both flag ioctls; if the open fails, nothing is touched
    // and the result is false.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    int flags = 0;
    // Read-modify-write, so every other attribute flag on the file keeps its value and only the
    // immutable bit changes.
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    // The descriptor is closed on both the success and the failure path before returning.
    return ok;
}

// Writes `count` files of `bytes` bytes into the image loader's disk cache, spread over sub-folders.
void fillImageCache(int count, qint64 bytes)
{
    // Index i goes into sub-folder i % 3 under a unique name fN. With count 6, f0 and f3 land in
    // /0, f1 and f4 in /1, and f2 and f5 in /2.
    for (int i = 0; i < count; ++i) {
        const QString folder = ImageLoader::diskCachePath() + QStringLiteral("/%1").arg(i % 3);
        QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/f%1").arg(i));
        // A failing QVERIFY here records the failure and returns from this helper only; the
        // calling test carries on.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(bytes, 'x'));
    }
}

// Lists every non-directory entry below path, relative to it, recursing only into real
// directories. Empty folders add nothing, hidden and system entries count, and a missing path
// gives an empty list.
QStringList filesUnder(const QString& path)
{
    QStringList files;
    QDir dir(path);
    for (const QFileInfo& info :
         dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        if (info.isDir() && !info.isSymLink()) {
            for (const QString& inner : filesUnder(info.absoluteFilePath()))
                files << info.fileName() + u'/' + inner;
        } else {
            files << info.fileName();
        }
    }
    // Each level is sorted, so listings taken before and after a change compare equal regardless
    // of directory order.
    files.sort();
    return files;
}

} // namespace

// Each test builds a fresh window whose navigation stack starts at a plain home screen, then
// pushes one settings screen onto it.
class tst_SettingViewController : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void rows_data();
    void rows();
    void cacheRowShowsTheMeasuredSizeHalfASecondLater();
    void settingsFileSwitches_data();
    void settingsFileSwitches();
    void simplifiedSwitch_data();
    void simplifiedSwitch();
    void clearingReportsAfterTheStepAndKeepsTheStores();
    void failedClearingIsNotReportedAsDone_data();
    void failedClearingIsNotReportedAsDone();
    void clearingDeclined_data();
    void clearingDeclined();
    void measurementFromBeforeAClearingIsDropped();
    void screenLeftDuringTheMeasurement();
    void screenLeftDuringTheClearingStep();
    void rateRowOpensTheStorePageOnly();
    void feedbackRowPresentsTheFeedbackScreen();
    void favouritesAndAboutRowsPushTheirScreens();
    void backButtonReturnsToTheHomeList();
    void homeListSettingsButtonPushesANewScreenEachTime();

private:
    SettingViewController* push();
    void waitForStored(QSignalSpy& spy, int count);
    QString cacheRowText() const;
    // Runs a measurement of its own after everything asked before it, and waits for its answer: every
    // earlier answer has been delivered (or dropped) by then.
    void barrier();

    // Rebuilt in init and dropped at the end of cleanup, so no test sees another's window, clock
    // or caches folder.
    std::unique_ptr<ScreenTestFixture> m_screen;
    // Guarded pointers: they go null once their object is deleted, which is how the tests see that
    // a popped screen is gone.
    QPointer<NavigationController> m_nav;
    QPointer<ViewController> m_home;
    QPointer<SettingViewController> m_settings;
};

void tst_SettingViewController::init()
{
    // The home screen is the navigation root, so popping the settings screen always returns to
    // m_home.
    m_screen = std::make_unique<ScreenTestFixture>();
    m_home = new PortraitViewController;
    m_nav = new NavigationControllerPro(m_home);
    m_screen->window()->setRootViewController(m_nav);
    QVERIFY(m_screen->waitForWindow());
}

void tst_SettingViewController::cleanup()
{
    // A confirmation left open is cancelled first, so its flow does not go on during teardown.
    AlertController* alert = AlertController::current();
    if (alert)
        alert->cancel();
    // The clock runs past the two-second clearing step. The barrier then delivers any measurement
    // still on the worker, and the second advance fires the half-second report those answers
    // start. Only then is the fixture destroyed.
    m_screen->clock().advance(30);
    barrier();
    m_screen->clock().advance(30);
    m_screen.reset();
}

SettingViewController* tst_SettingViewController::push()
{
    // Also kept in m_settings so tests can later check that the controller was deleted.
    m_settings = new SettingViewController;
    m_nav->pushViewControllerAnimated(m_settings, false);
    // Touching view() loads it, and loading asks the worker for the first cache measurement.
    m_settings->view();
    // Laying out the table first lets cellForRowAtIndexPath return the visible cells.
    m_settings->settingTable->layoutIfNeeded();
    return m_settings;
}

void tst_SettingViewController::waitForStored(QSignalSpy& spy, int count)
{
    // QTRY_ keeps spinning the event loop while polling, so queued answers from the worker get
    // delivered during the wait.
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), count, kWait);
}

QString tst_SettingViewController::cacheRowText() const
{
    TableViewCell* cell = m_settings->settingTable->cellForRowAtIndexPath(kCacheRow);
    // A placeholder instead of a null dereference, so a missing cell shows up in the failure
    // message.
    return cell ? cell->detailTextLabel()->text() : QStringLiteral("<no cell>");
}

void tst_SettingViewController::barrier()
{
    // The callback is bound to this stack object, and the size it receives is ignored. The wait
    // below keeps the object alive until the answer has set the flag.
    QObject context;
    bool answered = false;
    ImageLoader::measureDiskCache(&context, [&answered](qint64) { answered = true; });
    QTRY_VERIFY_WITH_TIMEOUT(answered, kWait);
}

void tst_SettingViewController::rows_data()
{
    // The profile string gives the screen geometry and the system version. Version 8.0 stands for
    // systems showing icons and 6.1 for those that do not.
    QTest::addColumn<QString>("system");
    QTest::addColumn<bool>("icons");
    QTest::newRow("7.0 and later: icons") << QStringLiteral("375x667@750x1334,8.0") << true;
    QTest::newRow("before 7.0: no icons") << QStringLiteral("320x480@640x960,6.1") << false;
}

void tst_SettingViewController::rows()
{
    QFETCH(QString, system);
    QFETCH(bool, icons);
    m_screen->setDevice(*DeviceProfile::parse(system));
    SettingViewController* settings = push();
    TableView* table = settings->settingTable;

    // The view as it was built: the whole screen, the bars included.
    QCOMPARE(View::frame(table).height(), DeviceProfile::current().bounds().height() - (icons ? 64 : 44));
    QCOMPARE(table->style(), TableView::Style::Grouped);
    QVERIFY(qobject_cast<ImageView*>(table->backgroundView()));
    // Four sections of 1, 3, 1 and 3 rows make the eight rows listed below.
    QCOMPARE(table->numberOfSections(), 4);

    // accessory is the exact widget expected as the cell's accessory view (null for none).
    // disclosure says whether the row shows the disclosure indicator.
    struct Row
    {
        IndexPath at;
        QString title;
        QWidget* accessory;
        bool disclosure;
    };
    const QList<Row> rows = {
        {{0, 0}, QStringLiteral("我的收藏"), nullptr, true},
        {{1, 0}, QStringLiteral("清除图片缓存"), nullptr, false},
        {{1, 1}, QStringLiteral("禁止横屏"), settings->lockScrenSwitch, false},
        {{1, 2}, QStringLiteral("横屏默认显示图片描述"), settings->picJieshaoSwitch, false},
        {{2, 0}, QStringLiteral("简体切换"), settings->jiantiSwitch, false},
        {{3, 0}, QStringLiteral("去给我们打个分"), nullptr, true},
        {{3, 1}, QStringLiteral("意见反馈"), nullptr, true},
        {{3, 2}, QStringLiteral("关于我们"), nullptr, true},
    };
    const QList<int> rowsPerSection = {1, 3, 1, 3};
    for (int section = 0; section < 4; ++section)
        QCOMPARE(table->numberOfRowsInSection(section), rowsPerSection[section]);
    for (const Row& row : rows) {
        const QByteArray where = row.title.toUtf8();
        TableViewCell* cell = table->cellForRowAtIndexPath(row.at);
        QVERIFY2(cell, where.constData());
        QCOMPARE(cell->textLabel()->text(), row.title);
        QCOMPARE(cell->selectionStyle(), TableViewCell::SelectionStyle::Gray);
        // The accessory must be the controller's own switch object, so toggling it is the same as
        // toggling what the row shows.
        QCOMPARE(cell->accessoryView(), row.accessory);
        QCOMPARE(cell->accessoryType() == TableViewCell::AccessoryType::DisclosureIndicator, row.disclosure);
        QCOMPARE(!cell->imageView()->image().isNull(), icons);
        // Before any measurement has arrived, the cache row reads 0.00M; every other row has an
        // empty detail label.
        QCOMPARE(cell->detailTextLabel()->text(), row.at == kCacheRow ? QStringLiteral("0.00M") : QString());
        // Every title shows whole, beside its switch or size too.
        QVERIFY2(cell->textLabel()->width() >= cell->textLabel()->sizeHint().width(), where.constData());
    }
    // All three switches share one on-tint colour.
    for (Switch* s :
         {settings->lockScrenSwitch.data(), settings->picJieshaoSwitch.data(), settings->jiantiSwitch.data()})
        QCOMPARE(s->onTintColor(), QColor(255, 215, 0));

    // A reload builds every row anew; the switches move into the new rows instead of going with the
    // old ones.
    QPointer<Switch> lock = settings->lockScrenSwitch;
    table->reloadData();
    // Flushing deferred deletes destroys the cells the reload replaced. If a switch were still a
    // child of one of those cells, the guarded pointer would go null here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(lock);
    QCOMPARE(table->cellForRowAtIndexPath({1, 1})->accessoryView(), lock.data());
}

void tst_SettingViewController::cacheRowShowsTheMeasuredSizeHalfASecondLater()
{
    fillImageCache(6, 256 * 1024); // 1.5 MB over three folders
    // 6 × 262,144 = 1,572,864 bytes, which is 1.5 × 1024 × 1024, so sizes are reported in units of
    // 1024×1024 bytes. This static call measures on the spot.
    QCOMPARE(SettingViewController::folderSizeAtPath(SettingViewController::loadCachePath()), 1.5f);
    // The caches folder around it (the stores, the settings file) is never measured.
    QCOMPARE(SettingViewController::folderSizeAtPath(m_screen->caches().path()), 0.0f);
    SettingViewController* settings = push();
    // The load's request was made inside push, but its answer comes through the event loop, so a
    // spy connected now still catches it.
    QSignalSpy stored(settings, &SettingViewController::cacheSizeStored);
    QCOMPARE(cacheRowText(), QStringLiteral("0.00M"));
    waitForStored(stored, 1);
    QCOMPARE(stored.first().first().toDouble(), 1.5);
    // The stored value reaches the row only half a second later on the fixture's clock: at 0.49 s
    // it still reads 0.00M, and at 0.50 s it reads 1.50M with two decimals.
    m_screen->clock().advance(0.49);
    QCOMPARE(cacheRowText(), QStringLiteral("0.00M"));
    m_screen->clock().advance(0.01);
    QCOMPARE(cacheRowText(), QStringLiteral("1.50M"));
}

void tst_SettingViewController::settingsFileSwitches_data()
{
    // What is at the settings file's path, how both of its switches show, and what a toggle leaves:
    // the value then stored under the toggled key (empty: the file is left as it was) and the switch.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<bool>("initiallyOn");
    QTest::addColumn<QString>("storedAfterToggle");
    QTest::addColumn<bool>("onAfterToggle");

    // Returns the bytes of a real property list holding both switch keys set to value (neither key
    // when value is empty) plus an unrelated "other" key. The temporary folder is removed on
    // return, after the bytes have been read.
    const auto plist = [](const QString& value) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("s.plist"));
        QVariantMap map;
        if (!value.isEmpty()) {
            map.insert(UserSetting::lockScrenKey(), value);
            map.insert(UserSetting::picJianjieShowKey(), value);
        }
        map.insert(QStringLiteral("other"), QStringLiteral("kept"));
        PropertyList::writeDictionary(path, map);
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // Both keys hold integers rather than text.
    const QByteArray numbers =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
        "<key>lockScren</key><integer>0</integer><key>picJianjieShow</key><integer>0</integer>"
        "</dict></plist>\n";

    // No file: the switches show off and a toggle has nowhere to go, so the switch goes back.
    QTest::newRow("missing") << QByteArray() << false << false << QString() << false;
    // Taken together, these rows show each switch off only when there is no file or its key holds
    // exactly the text NO. A missing key, "no", a number, YES and an unparsable file all show on.
    QTest::newRow("NO") << plist(QStringLiteral("NO")) << false << false << QStringLiteral("YES") << true;
    QTest::newRow("YES") << plist(QStringLiteral("YES")) << false << true << QStringLiteral("NO") << false;
    QTest::newRow("missing key") << plist(QString()) << false << true << QStringLiteral("NO") << false;
    QTest::newRow("other text") << plist(QStringLiteral("no")) << false << true << QStringLiteral("NO")
                                << false;
    QTest::newRow("a number") << numbers << false << true << QStringLiteral("NO") << false;
    // A file that cannot be read or parsed shows on; a toggle writes a fresh file with what both
    // switches show, so the app can mend it.
    QTest::newRow("garbage") << QByteArray("\x01\x02 not a property list") << false << true
                             << QStringLiteral("NO") << false;
    QTest::newRow("empty file") << QByteArray(" ") << false << true << QStringLiteral("NO") << false;
    // A valid file with both keys NO, which the test makes write-only, so reading fails and the
    // switches show on as they do for garbage.
    QTest::newRow("unreadable") << plist(QStringLiteral("NO")) << false << true << QStringLiteral("NO")
                                << false;
    // A folder at the path cannot take the change: the switch goes back.
    QTest::newRow("folder at the path") << QByteArray() << true << true << QString() << true;
}

void tst_SettingViewController::settingsFileSwitches()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, folder);
    QFETCH(bool, initiallyOn);
    QFETCH(QString, storedAfterToggle);
    QFETCH(bool, onAfterToggle);

    const QString path = UserSetting::path();
    // Permission bits do not stop root from reading, so the unreadable row cannot be arranged when
    // running as root.
    const bool unreadable = QByteArray(QTest::currentDataTag()) == "unreadable";
    if (unreadable && geteuid() == 0)
        QSKIP("root reads every file");
    if (folder) {
        QVERIFY(QDir().mkpath(path));
    } else if (!file.isEmpty()) {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(file);
        out.close();
        // Only the owner's write bit is left, so the file can still be overwritten but not read.
        if (unreadable)
            QVERIFY(out.setPermissions(QFileDevice::WriteOwner));
    }

    // Each key is tried in turn on a fresh screen, starting from the same file bytes.
    for (const QString& key : {UserSetting::lockScrenKey(), UserSetting::picJianjieShowKey()}) {
        SettingViewController* settings = push();
        Switch* toggled =
            key == UserSetting::lockScrenKey() ? settings->lockScrenSwitch : settings->picJieshaoSwitch;
        Switch* other =
            key == UserSetting::lockScrenKey() ? settings->picJieshaoSwitch : settings->lockScrenSwitch;
        QCOMPARE(toggled->isOn(), initiallyOn);
        QCOMPARE(other->isOn(), initiallyOn);

        toggled->click();
        // The clock is advanced a second so anything the toggle schedules on it has run before the
        // switches are checked.
        m_screen->clock().advance(1);
        QCOMPARE(toggled->isOn(), onAfterToggle);
        QCOMPARE(other->isOn(), initiallyOn);
        // An empty expected value means nothing was written. A folder stays a folder; otherwise
        // the file exists only if bytes were given, and it still holds those same bytes.
        if (storedAfterToggle.isEmpty()) {
            QCOMPARE(QFileInfo(path).isDir(), folder);
            if (!folder) {
                QFile in(path);
                QCOMPARE(in.exists(), !file.isEmpty());
                // The unreadable file cannot be read by the test either, so only its existence is
                // checked.
                if (in.exists() && !unreadable) {
                    QVERIFY(in.open(QIODevice::ReadOnly));
                    QCOMPARE(in.readAll(), file);
                }
            }
        } else {
            bool readable = false;
            QVariantMap stored = PropertyList::readDictionary(path, &readable);
            QVERIFY(readable);
            QCOMPARE(stored.value(key).toString(), storedAfterToggle);
            // The other switch's key reads as that switch shows.
            const QString otherKey = key == UserSetting::lockScrenKey() ? UserSetting::picJianjieShowKey()
                                                                        : UserSetting::lockScrenKey();
            // Any value other than NO reads as on, matching the rule in the data rows.
            QCOMPARE(stored.value(otherKey).toString() != QStringLiteral("NO"), other->isOn());
            // The rest of the file stays as it was.
            if (stored.contains(QStringLiteral("other")))
                QCOMPARE(stored.value(QStringLiteral("other")).toString(), QStringLiteral("kept"));
            // The next screen shows what was stored.
            m_nav->popViewControllerAnimated(false);
            // A new screen reads the file again, which shows whether the stored value survives
            // beyond the controller that wrote it.
            push();
            Switch* again = key == UserSetting::lockScrenKey() ? m_settings->lockScrenSwitch
                                                               : m_settings->picJieshaoSwitch;
            QCOMPARE(again->isOn(), onAfterToggle);
            // Put the file back for the other key.
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(file);
        }
        // Back to the home screen, so the next iteration's push builds a screen on a known stack.
        m_nav->popToRootViewControllerAnimated(false);
    }
}

void tst_SettingViewController::simplifiedSwitch_data()
{
    QTest::addColumn<int>("stored"); // -1 absent, 0 NO, 1 YES
    QTest::addColumn<bool>("storeBroken");
    QTest::addColumn<bool>("initiallyOn");
    QTest::addColumn<bool>("onAfterToggle");
    QTest::newRow("absent") << -1 << false << false << true;
    QTest::newRow("NO") << 0 << false << false << true;
    QTest::newRow("YES") << 1 << false << true << false;
    // With the defaults unwritable, the switch returns to off after the toggle, and the defaults
    // still read off.
    QTest::newRow("defaults cannot be written") << -1 << true << false << false;
}

void tst_SettingViewController::simplifiedSwitch()
{
    QFETCH(int, stored);
    QFETCH(bool, storeBroken);
    QFETCH(bool, initiallyOn);
    QFETCH(bool, onAfterToggle);

    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    // Only the absent row leaves the key unset, and it shows off just like NO.
    if (stored >= 0)
        defaults->setBoolForKey(stored == 1, UserDefaultsKeys::jianti());
    if (storeBroken) {
        // A folder where the defaults' file should be: nothing can be written.
        const QString folder = m_screen->caches().path() + QStringLiteral("/defaults-folder");
        QVERIFY(QDir().mkpath(folder));
        UserDefaults::setStorePath(folder);
    }
    SettingViewController* settings = push();
    QCOMPARE(settings->jiantiSwitch->isOn(), initiallyOn);
    settings->jiantiSwitch->click();
    m_screen->clock().advance(1);
    QCOMPARE(settings->jiantiSwitch->isOn(), onAfterToggle);
    // The requests read the same answer as the switch shows.
    QCOMPARE(defaults->boolForKey(UserDefaultsKeys::jianti()), onAfterToggle);
    // The fixture's defaults path is restored, so cleanup and later tests write to a real file.
    if (storeBroken)
        UserDefaults::setStorePath(m_screen->caches().defaultsPath());
}

void tst_SettingViewController::clearingReportsAfterTheStepAndKeepsTheStores()
{
    // The caches folder holds the stores, the settings file and a folder of someone else's beside the
    // image cache; only the image cache is emptied.
    QVERIFY(PackagedStores::copyMainStore());
    QVERIFY(PackagedStores::copyAdStore());
    QVERIFY(UserSetting::createIfMissing());
    // A favourite with id 77 is stored so the test can show it survives the clearing.
    Database::sharedDatabase()->insertintoShoucangWithValues(
        {{QStringLiteral("id"), QStringLiteral("77")}, {QStringLiteral("title"), QStringLiteral("kept")}});
    QVERIFY(QDir().mkpath(m_screen->caches().filePath(QStringLiteral("ImageCacheOther"))));
    fillImageCache(5, 1024 * 1024);
    // A snapshot of every file under the caches folder whose relative path does not start with
    // ImageCache/, taken before the clearing so it can be compared afterwards.
    const QStringList others =
        filesUnder(m_screen->caches().path()).filter(QRegularExpression("^(?!ImageCache/)"));

    SettingViewController* settings = push();
    QSignalSpy stored(settings, &SettingViewController::cacheSizeStored);
    QSignalSpy finished(settings, &SettingViewController::clearingFinished);
    // After the load's measurement and the half-second delay, the row shows 5.00M, which is 5 ×
    // 1024 × 1024 bytes.
    waitForStored(stored, 1);
    m_screen->clock().advance(0.5);
    QCOMPARE(cacheRowText(), QStringLiteral("5.00M"));

    // The tap opens the two-button confirmation, deselects the row and sets qingchuLock while the
    // confirmation is up.
    settings->settingTable->tapRowAtIndexPath(kCacheRow);
    QPointer<AlertController> alert = AlertController::current();
    QVERIFY(alert);
    QCOMPARE(alert->title(), QStringLiteral("确认清理"));
    QCOMPARE(alert->buttonTitles(), (QStringList{QStringLiteral("取消"), QStringLiteral("确定")}));
    QVERIFY(settings->qingchuLock);
    QVERIFY(!settings->settingTable->indexPathForSelectedRow());
    // A second tap while the confirmation is up only deselects.
    settings->settingTable->tapRowAtIndexPath(kCacheRow);
    QCOMPARE(AlertController::current(), alert.data());

    // Index 1 is the second button title, the confirming one. The wait view then appears inside
    // the table.
    alert->clickButtonAtIndex(1);
    QVERIFY(settings->waitA->greenBack() && settings->waitA->greenBack()->isVisible());
    QCOMPARE(settings->waitA->acticityLable()->text(), QStringLiteral("清理中"));
    QCOMPARE(settings->waitA->greenBack()->parentWidget(), settings->settingTable.data());
    // Nor does a tap while clearing.
    settings->settingTable->tapRowAtIndexPath(kCacheRow);
    QVERIFY(!AlertController::current());

    // The clearing step fires exactly two seconds after confirming: at 1.999 s the wait view still
    // shows and nothing has been reported.
    m_screen->clock().advance(1.999);
    QVERIFY(settings->waitA->greenBack()->isVisible());
    QVERIFY(ToastView::queuedToasts().isEmpty());
    m_screen->clock().advance(0.001);
    // The step has come: once the clearing has answered, the wait view goes and the cache is measured
    // again; half a second after that measurement the clearing is reported.
    waitForStored(stored, 2);
    QCOMPARE(stored.last().first().toDouble(), 0.0);
    QVERIFY(!settings->waitA->greenBack() || !settings->waitA->greenBack()->isVisible());
    QVERIFY(ToastView::queuedToasts().isEmpty());
    // The lock is still held between the new measurement and the report.
    QVERIFY(settings->qingchuLock);
    // The report comes exactly half a second after the measurement. It brings
    // clearingFinished(true), one toast, the lock released and the row at 0.00M.
    m_screen->clock().advance(0.499);
    QVERIFY(ToastView::queuedToasts().isEmpty());
    m_screen->clock().advance(0.001);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().toBool(), true);
    QCOMPARE(ToastView::queuedToasts().size(), 1);
    QCOMPARE(ToastView::queuedToasts().first()->textLabel()->text(), QStringLiteral("缓存图片清理完成"));
    QVERIFY(!settings->qingchuLock);
    QCOMPARE(cacheRowText(), QStringLiteral("0.00M"));

    QCOMPARE(filesUnder(ImageLoader::diskCachePath()), QStringList());
    QCOMPARE(filesUnder(m_screen->caches().path()).filter(QRegularExpression("^(?!ImageCache/)")), others);
    QVERIFY(QFileInfo(UserSetting::path()).isFile());
    // The shared database is reopened, so the favourite is read from a newly opened database.
    Database::resetSharedDatabase();
    const QList<ShoucangItem> favourites = Database::sharedDatabase()->selectShouCangData();
    QCOMPARE(favourites.size(), 1);
    QCOMPARE(favourites.first().ids(), std::optional<QString>(QStringLiteral("77")));

    // The row works again.
    settings->settingTable->tapRowAtIndexPath(kCacheRow);
    QVERIFY(AlertController::current());
}

void tst_SettingViewController::failedClearingIsNotReportedAsDone_data()
{
    QTest::addColumn<bool>("immutable");
    QTest::newRow("file in a folder that cannot be written to") << false;
    QTest::newRow("file that cannot be deleted") << true;
}

void tst_SettingViewController::failedClearingIsNotReportedAsDone()
{
    // A file stays behind: the clearing measures the cache again, shows what is left and says the
    // clearing was incomplete.
    QFETCH(bool, immutable);
    fillImageCache(1, 1000);
    const QString locked = ImageLoader::diskCachePath() + QStringLiteral("/locked");
    QVERIFY(QDir().mkpath(locked));
    const QString keptPath = locked + QStringLiteral("/kept");
    QFile kept(keptPath);
    QVERIFY(kept.open(QIODevice::WriteOnly));
    kept.write(QByteArray(50'000, 'x'));
    kept.close();
    // Undoes both kinds of lock when the function returns, including after a QSKIP, so the fixture
    // can remove the folder.
    const auto unlock = qScopeGuard([&] {
        setImmutable(keptPath, false);
        QFile::setPermissions(locked,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    });
    if (immutable) {
        if (!setImmutable(keptPath, true))
            QSKIP("the file system or the process's rights do not allow an immutable file");
    } else {
        // Root ignores directory permission bits and could delete the file anyway.
        if (geteuid() == 0)
            QSKIP("root may delete anything");
        // Without write permission on the folder, its entries cannot be removed.
        QVERIFY(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }

    SettingViewController* settings = push();
    QSignalSpy stored(settings, &SettingViewController::cacheSizeStored);
    QSignalSpy finished(settings, &SettingViewController::clearingFinished);
    // Confirmed before the load's measurement can arrive, so the one size stored is the one after.
    settings->settingTable->tapRowAtIndexPath(kCacheRow);
    AlertController::current()->clickButtonAtIndex(1);
    // Two seconds: the clearing step.
    m_screen->clock().advance(2);
    waitForStored(stored, 1);
    // The locked file is still there, so the new measurement is above zero.
    QVERIFY(stored.first().first().toDouble() > 0);
    m_screen->clock().advance(0.5);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().toBool(), false);
    QCOMPARE(ToastView::queuedToasts().first()->textLabel()->text(), QStringLiteral("缓存图片清理失败"));
    // 50,000 bytes is about 0.048 of 1024×1024, which shows as 0.05M with two decimals.
    QCOMPARE(cacheRowText(), QStringLiteral("0.05M"));
    QVERIFY(QFileInfo::exists(keptPath));
    // The lock is released after a failed clearing too, not only after a successful one.
    QVERIFY(!settings->qingchuLock);
}

void tst_SettingViewController::clearingDeclined_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("cancel button") << false;
    QTest::newRow("escape key") << true;
}

void tst_SettingViewController::clearingDeclined()
{
    QFETCH(bool, escape);
    fillImageCache(2, 1000);
    const QStringList files = filesUnder(ImageLoader::diskCachePath());
    SettingViewController* settings = push();
    settings->settingTable->tapRowAtIndexPath(kCacheRow);
    QPointer<AlertController> alert = AlertController::current();
    QVERIFY(alert);
    // The escape key closes the confirmation in the same way as the cancel button.
    if (escape)
        QTest::keyClick(alert, Qt::Key_Escape);
    else
        alert->clickButtonAtIndex(alert->cancelButtonIndex());
    QVERIFY(!AlertController::current());
    // Declining releases the lock at once, with no delay on the clock.
    QVERIFY(!settings->qingchuLock);
    // The clock runs well past where the two-second step would fall, and the barrier flushes the
    // worker. No file is gone and no toast is queued.
    m_screen->clock().advance(5);
    barrier();
    QCOMPARE(filesUnder(ImageLoader::diskCachePath()), files);
    QVERIFY(ToastView::queuedToasts().isEmpty());
    // The row works again at once.
    settings->settingTable->tapRowAtIndexPath(kCacheRow);
    QVERIFY(AlertController::current());
}

void tst_SettingViewController::measurementFromBeforeAClearingIsDropped()
{
    fillImageCache(3, 1024 * 1024);
    // The first measurement is asked for on load, and the clearing begins before the event loop runs
    // again: whatever that measurement found arrives after the clearing began.
    SettingViewController* settings = push();
    QSignalSpy stored(settings, &SettingViewController::cacheSizeStored);
    // The selection handler is called directly, so nothing spins the event loop between the load's
    // request and the confirmation.
    settings->tableViewDidSelectRowAtIndexPath(settings->settingTable, kCacheRow);
    AlertController::current()->clickButtonAtIndex(1);

    m_screen->clock().advance(2);
    // The only stored value is 0, the measurement after the clearing. The load's answer of 3 ×
    // 1024 × 1024 bytes is never stored, and the barrier makes sure it had its chance to arrive.
    waitForStored(stored, 1);
    m_screen->clock().advance(0.5);
    barrier();
    QCOMPARE(stored.count(), 1);
    QCOMPARE(stored.first().first().toDouble(), 0.0);
    QCOMPARE(cacheRowText(), QStringLiteral("0.00M"));
}

void tst_SettingViewController::screenLeftDuringTheMeasurement()
{
    fillImageCache(30, 1000);
    push();
    // The controller is popped and destroyed while the load's measurement is still on the worker.
    // The barrier then delivers that answer with no screen to receive it, and the home screen
    // stays on top.
    m_nav->popViewControllerAnimated(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!m_settings);
    barrier();
    m_screen->clock().advance(1);
    QCOMPARE(m_nav->topViewController(), m_home.data());
}

void tst_SettingViewController::screenLeftDuringTheClearingStep()
{
    fillImageCache(3, 1000);
    SettingViewController* settings = push();
    settings->settingTable->tapRowAtIndexPath(kCacheRow);
    AlertController::current()->clickButtonAtIndex(1);
    // The screen is left one second into the two-second wait.
    m_screen->clock().advance(1);
    m_nav->popViewControllerAnimated(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!m_settings);
    // The clock runs past both the step and the half-second report, and the barrier delivers the
    // measurement in between; still no toast is queued.
    m_screen->clock().advance(5);
    barrier();
    m_screen->clock().advance(5);
    QVERIFY(ToastView::queuedToasts().isEmpty());
    // The clearing itself was done.
    QCOMPARE(filesUnder(ImageLoader::diskCachePath()), QStringList());
}

void tst_SettingViewController::rateRowOpensTheStorePageOnly()
{
    SettingViewController* settings = push();
    settings->settingTable->tapRowAtIndexPath({3, 0});
    // The fixture records every URL opened. Exactly one is recorded, the store page, and the
    // rating key is not written to the defaults.
    QCOMPARE(m_screen->opened, QList<QUrl>{QUrl(BuildSettings::storeUrl())});
    QVERIFY(!UserDefaults::standardUserDefaults()->contains(UserDefaultsKeys::pingfen()));
    QVERIFY(!settings->settingTable->indexPathForSelectedRow());
    QVERIFY(ToastView::queuedToasts().isEmpty());

    // Without a browser on the desktop the row says so.
    SystemOpener::setHandler([](const QUrl&) { return false; });
    settings->settingTable->tapRowAtIndexPath({3, 0});
    const QList<ToastView*> toasts = ToastView::queuedToasts();
    QCOMPARE(toasts.size(), 1);
    QCOMPARE(toasts.first()->textLabel()->text(), QStringLiteral("没有可用的浏览器"));
    m_screen->clock().advance(0.5);
    // Half a second after it appears, the toast is the topmost widget at its own centre.
    const QPoint middle = toasts.first()->mapTo(m_screen->window(), toasts.first()->rect().center());
    QWidget* hit = m_screen->window()->childAt(middle);
    QVERIFY(hit == toasts.first() || toasts.first()->isAncestorOf(hit));
}

void tst_SettingViewController::feedbackRowPresentsTheFeedbackScreen()
{
    SettingViewController* settings = push();
    settings->settingTable->tapRowAtIndexPath({3, 1});
    // The fixture's log records exactly one request for the feedback screen; one second later it
    // is presented on top of the window.
    QCOMPARE(m_screen->kits().log.filter(QStringLiteral("feedback.screen")).size(), 1);
    m_screen->clock().advance(1);
    QVERIFY(m_nav->presentedViewController());
    QCOMPARE(m_screen->window()->topViewController(), m_nav->presentedViewController());
    // A second tap while it shows presents nothing more and leaks nothing.
    settings->tableViewDidSelectRowAtIndexPath(settings->settingTable, {3, 1});
    QCOMPARE(m_nav->viewControllers().last(), settings);
}

void tst_SettingViewController::favouritesAndAboutRowsPushTheirScreens()
{
    SettingViewController* settings = push();
    settings->settingTable->tapRowAtIndexPath({0, 0});
    m_screen->clock().advance(1);
    QVERIFY(qobject_cast<ShouCangListViewController*>(m_nav->topViewController()));
    m_nav->popViewControllerAnimated(false);
    // Coming back from the favourites screen leaves no row selected.
    QVERIFY(!settings->settingTable->indexPathForSelectedRow());

    settings->settingTable->tapRowAtIndexPath({3, 2});
    m_screen->clock().advance(1);
    QVERIFY(qobject_cast<AboutViewController*>(m_nav->topViewController()));
}

void tst_SettingViewController::backButtonReturnsToTheHomeList()
{
    // An extra screen sits between home and settings. The return button pops to the root, not just
    // one level.
    m_nav->pushViewControllerAnimated(new PortraitViewController, false);
    SettingViewController* settings = push();
    QCOMPARE(m_nav->viewControllers().size(), 3);
    settings->returnButtonClick();
    m_screen->clock().advance(1);
    QCOMPARE(m_nav->viewControllers(), QList<ViewController*>{m_home.data()});
}

void tst_SettingViewController::homeListSettingsButtonPushesANewScreenEachTime()
{
    // The home list's own requests have nowhere to go: only its bar matters here.
    BuildSettings::setServerUrl(QStringLiteral("http://127.0.0.1:%1").arg(TestContentServer::closedPort()));
    auto* home = new MainViewController;
    auto* nav = new NavigationControllerPro(home);
    m_screen->window()->setRootViewController(nav);
    // The home screen's right bar button must be an ImageButton for its touch signal to be emitted
    // below.
    auto* button = qobject_cast<ImageButton*>(home->navigationItem().rightBarButtonItem());
    QVERIFY(button);

    // Two presses one second apart push two distinct settings screens, giving home plus two on the
    // stack.
    emit button->touchUpInside();
    m_screen->clock().advance(1);
    emit button->touchUpInside();
    m_screen->clock().advance(1);
    const QList<ViewController*> stack = nav->viewControllers();
    QCOMPARE(stack.size(), 3);
    QVERIFY(qobject_cast<SettingViewController*>(stack[1]));
    QVERIFY(qobject_cast<SettingViewController*>(stack[2]));
    QVERIFY(stack[1] != stack[2]);
    // The server URL is cleared so later tests do not inherit the closed port.
    BuildSettings::setServerUrl(QString());
}

QTEST_MAIN(tst_SettingViewController)
#include "tst_settingviewcontroller.moc"
