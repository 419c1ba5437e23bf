// The screen fixture itself: how it starts the window, where it puts the caches folder, and that a
// device change in one test does not reach the next.
#include "ScreenTestFixture.h"

#include "platform/core/DeviceProfile.h"
#include "platform/view/Window.h"

#include <QFileInfo>
#include <QTest>

// Tests ScreenTestFixture with Qt Test data-driven slots: each _data slot lists rows, and the
// matching slot fetches one row, builds a fixture and checks the window, the key window, the
// caches folder or the device profile. The metatype declarations let the fixture's enums serve as
// data columns. The last test builds its fixture in an inner scope, so the checks after that scope
// see what the fixture's destruction left behind.
Q_DECLARE_METATYPE(ScreenTestFixture::WindowStart)
Q_DECLARE_METATYPE(ScreenTestFixture::WindowSize)
Q_DECLARE_METATYPE(TempCaches::Folder)

class tst_ScreenTestFixture : public QObject
{
    Q_OBJECT

private slots:
    void windowStart_data()
    {
        QTest::addColumn<ScreenTestFixture::WindowStart>("start");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("shownAndKey");
        // A shown window exists and is visible and key. A hidden one exists but is neither.
        // NoWindow gives no window at all.
        QTest::newRow("shown") << ScreenTestFixture::ShownWindow << true << true;
        QTest::newRow("hidden") << ScreenTestFixture::HiddenWindow << true << false;
        QTest::newRow("none") << ScreenTestFixture::NoWindow << false << false;
    }
    void windowStart()
    {
        QFETCH(ScreenTestFixture::WindowStart, start);
        QFETCH(bool, exists);
        QFETCH(bool, shownAndKey);
        const DeviceProfile device = *DeviceProfile::parse(QStringLiteral("320x480@640x960"));
        ScreenTestFixture fixture(device, start);
        QCOMPARE(fixture.window() != nullptr, exists);
        if (exists)
            QCOMPARE(fixture.window()->size(), QSize(320, 480));
        // The null check keeps the "none" row from dereferencing a missing window. waitForWindow
        // is expected to succeed only for the shown row.
        QCOMPARE(fixture.window() && fixture.window()->isVisible(), shownAndKey);
        QCOMPARE(Window::keyWindow() != nullptr, shownAndKey);
        QCOMPARE(fixture.waitForWindow(), shownAndKey);
        // A hidden window becomes key once shown, and then waitForWindow succeeds.
        if (start == ScreenTestFixture::HiddenWindow) {
            // The test shows it when its screens are in place.
            fixture.window()->makeKeyAndVisible();
            QCOMPARE(Window::keyWindow(), fixture.window());
            QVERIFY(fixture.waitForWindow());
        }
    }

    void cachesFolder_data()
    {
        QTest::addColumn<TempCaches::Folder>("folder");
        QTest::newRow("made") << TempCaches::CreateFolder;
        QTest::newRow("not yet there") << TempCaches::NoFolder;
    }
    void cachesFolder()
    {
        QFETCH(TempCaches::Folder, folder);
        ScreenTestFixture fixture(DeviceProfile(), ScreenTestFixture::NoWindow, folder);
        // The caches path exists on disk right after construction only with CreateFolder.
        QCOMPARE(QFileInfo::exists(fixture.caches().path()), folder == TempCaches::CreateFolder);
    }

    void deviceChangeFitsTheWindowAndEndsWithTheTest_data()
    {
        QTest::addColumn<ScreenTestFixture::WindowSize>("size");
        QTest::addColumn<QSize>("windowAfter");
        // Both rows switch a 375 by 667 device to 414 by 736. Kept leaves the window at 375 by
        // 667; fitted resizes it to 414 by 736.
        QTest::newRow("kept") << ScreenTestFixture::KeepWindowSize << QSize(375, 667);
        QTest::newRow("fitted") << ScreenTestFixture::FitWindowToDevice << QSize(414, 736);
    }
    void deviceChangeFitsTheWindowAndEndsWithTheTest()
    {
        QFETCH(ScreenTestFixture::WindowSize, size);
        QFETCH(QSize, windowAfter);
        // The profile in effect before the fixture is saved for the checks after its scope ends.
        const DeviceProfile before = DeviceProfile::current();
        {
            ScreenTestFixture fixture(*DeviceProfile::parse(QStringLiteral("375x667@750x1334")),
                                      ScreenTestFixture::HiddenWindow);
            fixture.setDevice(*DeviceProfile::parse(QStringLiteral("414x736@1242x2208")), size);
            QCOMPARE(DeviceProfile::current().portraitPoints(), QSize(414, 736));
            QCOMPARE(fixture.window()->size(), windowAfter);
            // Showing the window must not change the size that setDevice left.
            fixture.window()->makeKeyAndVisible();
            QVERIFY(fixture.waitForWindow());
            QCOMPARE(fixture.window()->size(), windowAfter);
        }
        // After the inner scope ends, the device's points and pixels are back to their earlier
        // values and no key window remains.
        QCOMPARE(DeviceProfile::current().portraitPoints(), before.portraitPoints());
        QCOMPARE(DeviceProfile::current().pixels(), before.pixels());
        QVERIFY(!Window::keyWindow());
    }
};

// QTEST_MAIN creates the application and runs each private slot. The moc include is needed because
// the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(tst_ScreenTestFixture)
#include "tst_screentestfixture.moc"
