#include "TempCaches.h"

#include "data/Database.h"
#include "data/Databasead.h"
#include "platform/core/Storage.h"
#include "platform/core/UserDefaults.h"

#include <QDir>

TempCaches::TempCaches(Folder folder)
    : m_caches(m_dir.path() + QStringLiteral("/Library/Caches")),
      m_defaults(m_dir.path() + QStringLiteral("/Preferences/defaults.defaults")),
      m_previousCaches(Storage::cachesFolderOverride()), m_previousDefaults(UserDefaults::storePath())
{
    if (folder == CreateFolder)
        QDir().mkpath(m_caches);
    Storage::setCachesFolderOverride(m_caches);
    UserDefaults::setStorePath(m_defaults);
    Database::resetSharedDatabase();
    Databasead::resetSharedDatabase();
}

TempCaches::~TempCaches()
{
    Database::resetSharedDatabase();
    Databasead::resetSharedDatabase();
    UserDefaults::setStorePath(m_previousDefaults);
    Storage::setCachesFolderOverride(m_previousCaches);
}
