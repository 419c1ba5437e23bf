#include "platform/net/ImageDiskCache.h"

#include "platform/core/LocalFile.h"
#include "platform/core/Storage.h"
#include "platform/net/ImageDownloadQueue.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

static_assert(ImageDiskCache::kMaxEntryBytes == ImageDownloadQueue::kDefaultMaxBytes,
              "a cached picture is bounded like its download");

QString ImageDiskCache::path()
{
    return Storage::cachesFolder() + QStringLiteral("/ImageCache");
}

QString ImageDiskCache::filePath(const QUrl& url)
{
    const QByteArray hash = QCryptographicHash::hash(key(url).toUtf8(), QCryptographicHash::Sha1);
    return path() + u'/' + QString::fromLatin1(hash.toHex());
}

QByteArray ImageDiskCache::read(const QString& filePath, qint64 maxBytes)
{
    const LocalFile::Read file = LocalFile::read(filePath, maxBytes);
    // An entry the loader could not have written (a FIFO, a device, a folder, a link to one, or a
    // file past the size limit) is not the cache's: it goes, and the picture is downloaded again.
    if (file.status == LocalFile::Status::NotRegular || file.status == LocalFile::Status::TooLarge)
        remove(filePath);
    return file.ok() ? file.bytes : QByteArray();
}

void ImageDiskCache::store(const QString& filePath, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    if (!LocalFile::canReplace(filePath))
        remove(filePath);
    LocalFile::writeAtomically(filePath, bytes);
}

void ImageDiskCache::remove(const QString& filePath)
{
    // The entry itself: a link goes, never what it leads to; an empty folder goes too.
    const QFileInfo entry(filePath);
    if (entry.isDir() && !entry.isSymLink())
        QDir().rmdir(filePath);
    else
        QFile::remove(filePath);
}

qint64 ImageDiskCache::size()
{
    // A link in place of the folder leads to files that are not the cache's.
    if (QFileInfo(path()).isSymLink())
        return 0;
    qint64 total = 0;
    QDirIterator it(path(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

bool ImageDiskCache::clear()
{
    const QString folder = path();
    const QFileInfo info(folder);
    // A link where the folder should be leads somewhere that is not ours (it could be the caches
    // folder itself, which holds the databases and the settings file): only the link goes.
    if (info.isSymLink())
        return QFile::remove(folder);
    if (!info.exists())
        return true;
    if (!info.isDir())
        return QFile::remove(folder);
    QDir dir(folder);
    const QString caches = QDir(Storage::cachesFolder()).canonicalPath();
    if (dir.canonicalPath().isEmpty() || dir.canonicalPath() == caches)
        return false;
    bool cleared = true;
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir() && !entry.isSymLink())
            cleared = QDir(entry.absoluteFilePath()).removeRecursively() && cleared;
        else
            cleared = QFile::remove(entry.absoluteFilePath()) && cleared;
    }
    return cleared;
}
