#include "data/DatabaseCopier.h"

#include "platform/core/Bundle.h"
#include "platform/core/LocalFile.h"
#include "platform/core/Storage.h"

#include <QFile>
#include <QTemporaryFile>

bool DatabaseCopier::copyIfMissing(const QString& resourceName, const QString& type, const QString& fileName)
{
    const QString folder = Storage::cachesFolder();
    const QString destination = folder + u'/' + fileName;
    // Anything at the name (a file, a folder, a FIFO, a link even to nowhere) is kept as it is and
    // never opened: the copy is only ever made where nothing is.
    if (LocalFile::kind(destination) != LocalFile::Status::Missing)
        return false;

    const QString source = Bundle::pathForResource(resourceName, type);
    if (source.isEmpty())
        return false;
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly))
        return false;

    // Copy under a temporary name in the same folder and rename at the end, so the destination only
    // ever appears whole. A copy from the resources would keep their read-only mode: the temporary
    // file is created writable by its owner.
    QTemporaryFile temporary(folder + u'/' + fileName + QStringLiteral(".XXXXXX.part"));
    if (!temporary.open())
        return false;
    char buffer[64 * 1024];
    for (;;) {
        const qint64 read = input.read(buffer, sizeof buffer);
        if (read < 0)
            return false;
        if (read == 0)
            break;
        if (temporary.write(buffer, read) != read)
            return false;
    }
    if (!temporary.flush())
        return false;
    temporary.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // The temporary file removes itself unless the rename succeeds; a rename never replaces a file
    // that appeared at the destination meanwhile.
    temporary.close();
    const QString temporaryPath = temporary.fileName();
    temporary.setAutoRemove(false);
    if (!QFile::rename(temporaryPath, destination)) {
        QFile::remove(temporaryPath);
        return false;
    }
    return true;
}
