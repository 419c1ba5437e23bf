#include "platform/core/Storage.h"

#include <QDir>
#include <QStandardPaths>

namespace {
QString& overridePath()
{
    static QString path;
    return path;
}
} // namespace

QString Storage::cachesFolder()
{
    QString folder = overridePath();
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    // No cache location can be determined without a home: never fall back to a relative path.
    if (folder.isEmpty())
        folder = QDir::homePath() + QStringLiteral("/Library/Caches");
    QDir().mkpath(folder);
    return folder;
}

void Storage::setCachesFolderOverride(const QString& path)
{
    overridePath() = path;
}

QString Storage::cachesFolderOverride()
{
    return overridePath();
}
