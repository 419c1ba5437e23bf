#include "platform/net/ImageDiskCache.h"

#include "platform/core/Storage.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

QString ImageDiskCache::path()
{
    return Storage::cachesFolder() + QStringLiteral("/ImageCache");
}

QString ImageDiskCache::filePath(const QUrl& url)
{
    const QByteArray hash = QCryptographicHash::hash(key(url).toUtf8(), QCryptographicHash::Sha1);
    return path() + u'/' + QString::fromLatin1(hash.toHex());
}

QByteArray ImageDiskCache::read(const QString& filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void ImageDiskCache::store(const QString& filePath, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    QSaveFile file(filePath);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size())
        file.commit();
}

void ImageDiskCache::remove(const QString& filePath)
{
    QFile::remove(filePath);
}

qint64 ImageDiskCache::size()
{
    qint64 total = 0;
    QDirIterator it(path(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

void ImageDiskCache::clear()
{
    const QString folder = path();
    const QString caches = QDir(Storage::cachesFolder()).canonicalPath();
    QDir dir(folder);
    // Guards the one folder that must never go: the caches folder holds the databases and settings.
    if (!dir.exists() || dir.canonicalPath() == caches || dir.canonicalPath().isEmpty())
        return;
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.absoluteFilePath()).removeRecursively();
        else
            QFile::remove(entry.absoluteFilePath());
    }
}
