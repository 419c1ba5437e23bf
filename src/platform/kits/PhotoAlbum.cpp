#include "platform/kits/PhotoAlbum.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QMutex>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QThreadPool>

#include <atomic>

namespace {
QMutex& overrideLock()
{
    static QMutex lock;
    return lock;
}

QString& overrideFolder()
{
    static QString folder;
    return folder;
}

// The file extension for the picture's own format, or empty when the bytes are no picture Qt reads.
QString extensionOf(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!reader.canRead() || !reader.size().isValid())
        return {};
    const QString format = QString::fromLatin1(reader.format()).toLower();
    return format == u"jpeg" ? QStringLiteral("jpg") : format;
}

// Writes the bytes under a new name in `dir`. The bytes go to a temporary file first and are then
// renamed to a name nobody holds (Qt's rename refuses to replace a file), so a half-written picture
// never shows under its final name and no existing picture is ever replaced, whoever else writes there.
bool writeNewFile(const QString& dir, const QByteArray& bytes, const QString& extension)
{
    static std::atomic<quint64> counter{0};
    if (!QDir().mkpath(dir))
        return false;
    QTemporaryFile temp(dir + QStringLiteral("/.saving-XXXXXX"));
    if (!temp.open() || temp.write(bytes) != bytes.size() || !temp.flush())
        return false;
    temp.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                        QFileDevice::ReadOther);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const QString name = QStringLiteral("%1/IMG-%2-%3.%4").arg(dir, stamp).arg(++counter).arg(extension);
        if (QFile::exists(name))
            continue;
        if (temp.rename(name)) {
            temp.setAutoRemove(false);
            return true;
        }
        if (!QFile::exists(name))
            return false; // the rename failed for another reason than a name taken meanwhile
    }
    return false;
}
} // namespace

QString PhotoAlbum::folder()
{
    {
        QMutexLocker locker(&overrideLock());
        if (!overrideFolder().isEmpty())
            return overrideFolder();
    }
    QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (pictures.isEmpty())
        pictures = QDir::homePath() + QStringLiteral("/Pictures");
    return pictures + QStringLiteral("/Lumivista");
}

void PhotoAlbum::setFolderOverride(const QString& folder)
{
    QMutexLocker locker(&overrideLock());
    overrideFolder() = folder;
}

void PhotoAlbum::saveImageData(const QByteArray& bytes, QObject* context, std::function<void(bool)> done)
{
    saveImageDataFrom([bytes] { return bytes; }, context, std::move(done));
}

void PhotoAlbum::saveImageDataFrom(std::function<QByteArray()> read, QObject* context,
                                   std::function<void(bool)> done)
{
    // The folder is read now, on the caller's thread: a test that changes the override afterwards
    // does not move a save already asked for.
    const QString dir = folder();
    QPointer<QObject> guard(context);
    QThreadPool::globalInstance()->start(
        [read = std::move(read), dir, guard, done = std::move(done)]() mutable {
            const QByteArray bytes = read ? read() : QByteArray();
            const QString extension = bytes.isEmpty() ? QString() : extensionOf(bytes);
            const bool ok = !extension.isEmpty() && writeNewFile(dir, bytes, extension);
            QCoreApplication* app = QCoreApplication::instance();
            if (!app)
                return;
            QMetaObject::invokeMethod(
                app,
                [guard, done = std::move(done), ok] {
                    if (guard && done)
                        done(ok);
                },
                Qt::QueuedConnection);
        });
}
