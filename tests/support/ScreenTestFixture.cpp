#include "ScreenTestFixture.h"

#include "platform/core/Bundle.h"
#include "platform/core/SystemOpener.h"
#include "platform/net/ImageLoader.h"
#include "platform/view/Window.h"

#include <QCoreApplication>
#include <QTest>

namespace {
// Set before the members are built, so the clock, the caches and the window see the test's device.
DeviceProfile swapDevice(const DeviceProfile& device)
{
    DeviceProfile saved = DeviceProfile::current();
    DeviceProfile::setCurrent(device);
    return saved;
}
} // namespace

ScreenTestFixture::ScreenTestFixture(const DeviceProfile& device, WindowStart start,
                                     TempCaches::Folder caches)
    : m_savedDevice(swapDevice(device)), m_caches(caches)
{
    Bundle::setStringTableOverride({});
    SystemOpener::setHandler([this](const QUrl& url) {
        opened.append(url);
        return true;
    });
    if (start == NoWindow)
        return;
    m_window = std::make_unique<Window>(DeviceProfile::current().bounds());
    if (start == ShownWindow)
        m_window->makeKeyAndVisible();
}

ScreenTestFixture::~ScreenTestFixture()
{
    m_window.reset();
    // Screens and views the window let go of with deleteLater go now, while the overrides still hold.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (QCoreApplication::instance())
        ImageLoader::shared().clearMemory();
    SystemOpener::setHandler({});
    Bundle::setStringTableOverride({});
    DeviceProfile::setCurrent(m_savedDevice);
    // The kits, the caches folder and the clock are put back by their own destructors, in that order.
}

bool ScreenTestFixture::waitForWindow()
{
    return m_window && QTest::qWaitForWindowExposed(m_window.get());
}

void ScreenTestFixture::setStringTable(const QVariantMap& table)
{
    Bundle::setStringTableOverride(table);
}

void ScreenTestFixture::setDevice(const DeviceProfile& device, WindowSize size)
{
    DeviceProfile::setCurrent(device);
    if (size == FitWindowToDevice && m_window)
        m_window->setFixedSize(device.bounds().size());
}
