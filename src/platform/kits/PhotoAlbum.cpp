#include "platform/kits/PhotoAlbum.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QStandardPaths>

namespace {
QString& overrideFolder()
{
    static QString folder;
    return folder;
}
} // namespace

QString PhotoAlbum::folder()
{
    if (!overrideFolder().isEmpty())
        return overrideFolder();
    QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (pictures.isEmpty())
        pictures = QDir::homePath() + QStringLiteral("/Pictures");
    return pictures + QStringLiteral("/Lumivista");
}

void PhotoAlbum::setFolderOverride(const QString& folder)
{
    overrideFolder() = folder;
}

void PhotoAlbum::saveImageData(const QByteArray& bytes, QObject* context, std::function<void(bool)> done)
{
    // Minimal first version: written on the UI thread, answered on the next turn.
    const QString dir = folder();
    bool ok = !bytes.isEmpty() && QDir().mkpath(dir);
    if (ok) {
        QFile f(dir + QStringLiteral("/picture.jpg"));
        ok = f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }
    QPointer<QObject> guard(context);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [guard, done = std::move(done), ok] {
            if (guard && done)
                done(ok);
        },
        Qt::QueuedConnection);
}
