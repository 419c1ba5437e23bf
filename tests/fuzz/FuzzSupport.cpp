#include "FuzzSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

int g_argc = 1;
char g_name[] = "lumivista-fuzz";
char* g_argv[] = {g_name, nullptr};

// In memory where the system has such a folder: readers that write save through fsync, which on a
// disk would make every input cost a disk flush.
QString scratchTemplate()
{
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    if (shm.isDir() && shm.isWritable())
        return QStringLiteral("/dev/shm/lumivista-fuzz-XXXXXX");
    return QDir::tempPath() + QStringLiteral("/lumivista-fuzz-XXXXXX");
}

QTemporaryDir& scratch()
{
    static QTemporaryDir dir(scratchTemplate());
    if (!dir.isValid())
        FuzzSupport::fail("no scratch folder");
    return dir;
}

} // namespace

QByteArray FuzzSupport::bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

void FuzzSupport::ensureCoreApplication()
{
    if (QCoreApplication::instance())
        return;
    // Lives for the whole process and is never destroyed: Qt's clean-up at exit, after the harness's
    // statics are gone, is not what the harness tests.
    static QCoreApplication* app = new QCoreApplication(g_argc, g_argv);
    Q_UNUSED(app);
}

void FuzzSupport::ensureWidgetApplication()
{
    if (QCoreApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(g_argc, g_argv); // never destroyed, as above
    Q_UNUSED(app);
}

QString FuzzSupport::freshPath(const QString& suffix)
{
    static quint64 counter = 0;
    return scratch().filePath(QStringLiteral("input-%1%2").arg(++counter).arg(suffix));
}

void FuzzSupport::writeFile(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(contents) != contents.size())
        fail("cannot write the scratch file");
}

void FuzzSupport::fail(const char* what)
{
    std::fprintf(stderr, "fuzz harness check failed: %s\n", what);
    std::fflush(stderr);
    std::abort();
}
