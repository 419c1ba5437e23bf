#pragma once

#include "RecordingKits.h"
#include "TempCaches.h"
#include "TestClock.h"

#include "platform/core/DeviceProfile.h"

#include <QList>
#include <QUrl>
#include <QVariantMap>

#include <memory>

class Window;

// Everything a screen test changes for the whole process, set in one place and put back in one place:
// the test clock, the device profile, a temporary caches folder (and user defaults), an empty string
// table override, a system opener that records instead of opening, recording kits, and a window the
// size of the device's screen (shown and made key unless the test asks otherwise). On destruction the
// window (with its screens) goes first, then every override is restored and the shared image loader's
// memory cache is emptied, so nothing of one test reaches the next.
class ScreenTestFixture
{
public:
    // How the fixture starts the window. A test that puts its screens in the window before showing it
    // (appearance calls come when the window shows) asks for a hidden one and shows it itself; a test
    // of code that makes the application's window itself asks for none.
    enum WindowStart { ShownWindow, HiddenWindow, NoWindow };
    // Whether setDevice leaves the window as it is or gives it the new device's screen size.
    enum WindowSize { KeepWindowSize, FitWindowToDevice };

    explicit ScreenTestFixture(const DeviceProfile& device = DeviceProfile(), WindowStart start = ShownWindow,
                               TempCaches::Folder caches = TempCaches::CreateFolder);
    ~ScreenTestFixture();
    ScreenTestFixture(const ScreenTestFixture&) = delete;
    ScreenTestFixture& operator=(const ScreenTestFixture&) = delete;

    TestClock& clock() { return m_clock; }
    TempCaches& caches() { return m_caches; }
    RecordingKits& kits() { return m_kits; }
    // The window, the size of the device's screen: made key and shown unless the test asked otherwise;
    // null with NoWindow.
    Window* window() const { return m_window.get(); }
    // Waits until the window is on the (offscreen) screen; false when it was not in time or there is
    // no window.
    [[nodiscard]] bool waitForWindow();

    // The string table to use instead of the packaged one (lookups of missing keys show the key).
    void setStringTable(const QVariantMap& table);
    // Changes the device profile for the rest of the test. The window keeps its size unless asked to
    // fit the new screen, which is meant for before a screen is put in it: its screens are not laid out
    // again, as a rotation would.
    void setDevice(const DeviceProfile& device, WindowSize size = KeepWindowSize);

    // Every address handed to the system opener, in order (the opener's own scheme check applies).
    QList<QUrl> opened;

private:
    DeviceProfile m_savedDevice;
    TestClock m_clock;
    TempCaches m_caches;
    RecordingKits m_kits;
    std::unique_ptr<Window> m_window;
};
