/*
 * Points the caches folder and user-defaults file at paths inside a QTemporaryDir for one object's
 * lifetime. It remembers the previous settings to put them back, and runs every registered store
 * reset on entry and on exit.
 */
#include "TempCaches.h"

#include "platform/core/Storage.h"
#include "platform/core/UserDefaults.h"

#include <QDir>
#include <QList>

namespace {
QList<void (*)()>& sharedStoreResets()
{
    static QList<void (*)()> resets;
    return resets;
}
} // namespace

void TempCaches::addSharedStoreReset(void (*reset)())
{
    sharedStoreResets().append(reset);
}

void TempCaches::resetSharedStores()
{
    for (auto reset : sharedStoreResets())
        reset();
}

// m_dir is declared before m_caches, so the temporary folder already exists when its path is read
// here.
TempCaches::TempCaches(Folder folder)
    : m_caches(m_dir.path() + QStringLiteral("/Library/Caches")),
      m_defaults(m_dir.path() + QStringLiteral("/Preferences/defaults.defaults")),
      m_previousCaches(Storage::cachesFolderOverride()), m_previousDefaults(UserDefaults::storePath())
{
    if (folder == CreateFolder)
        QDir().mkpath(m_caches);
    Storage::setCachesFolderOverride(m_caches);
    UserDefaults::setStorePath(m_defaults);
    resetSharedStores();
}

TempCaches::~TempCaches()
{
    // Stores are dropped while the paths still point at the temporary folder, before those paths
    // are restored.
    resetSharedStores();
    UserDefaults::setStorePath(m_previousDefaults);
    Storage::setCachesFolderOverride(m_previousCaches);
}
