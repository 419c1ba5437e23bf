#include "platform/core/LocalFile.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Closes a descriptor when it goes out of scope.
class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Reads up to `size` bytes at `into`; the count read (short only at the end of the file), or -1.
qint64 readFully(int fd, char* into, qint64 size)
{
    qint64 total = 0;
    while (total < size) {
        const ssize_t got = ::read(fd, into + total, size_t(size - total));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        total += got;
    }
    return total;
}

} // namespace

LocalFile::Status LocalFile::kind(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat link = {};
    if (name.isEmpty() || ::lstat(name.constData(), &link) != 0)
        return errno == ENOENT || errno == ENOTDIR || name.isEmpty() ? Status::Missing : Status::Failed;
    struct stat target = {};
    if (::stat(name.constData(), &target) != 0)
        return S_ISLNK(link.st_mode) ? Status::NotRegular : Status::Failed;
    return S_ISREG(target.st_mode) ? Status::Ok : Status::NotRegular;
}

bool LocalFile::canReplace(const QString& path)
{
    const Status status = kind(path);
    return status == Status::Missing || status == Status::Ok;
}

LocalFile::Read LocalFile::read(const QString& path, qint64 maxBytes)
{
    Read result;
    // Looked at before opening: opening some devices has effects of its own.
    result.status = kind(path);
    if (result.status != Status::Ok)
        return result;
    // Non-blocking, so a FIFO put there after the look cannot hold the caller in open(); the
    // descriptor's own type is checked again before anything is read.
    const Descriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) {
        result.status = errno == ENOENT ? Status::Missing : Status::Failed;
        return result;
    }
    struct stat info = {};
    if (::fstat(fd.get(), &info) != 0) {
        result.status = Status::Failed;
        return result;
    }
    if (!S_ISREG(info.st_mode)) {
        result.status = Status::NotRegular;
        return result;
    }
    if (info.st_size > maxBytes) {
        result.status = Status::TooLarge;
        return result;
    }
    // The file's own size, then a small probe to see whether it grew past the limit meanwhile.
    QByteArray bytes(qsizetype(info.st_size), Qt::Uninitialized);
    qint64 total = readFully(fd.get(), bytes.data(), info.st_size);
    while (total == bytes.size() && total <= maxBytes) {
        char probe[4096];
        const qint64 got = readFully(fd.get(), probe, qint64(sizeof probe));
        if (got <= 0) {
            total = got < 0 ? -1 : total;
            break;
        }
        bytes.append(probe, qsizetype(got));
        total += got;
    }
    if (total < 0) {
        result.status = Status::Failed;
        return result;
    }
    if (total > maxBytes) {
        result.status = Status::TooLarge;
        return result;
    }
    bytes.resize(qsizetype(total));
    result.bytes = std::move(bytes);
    result.status = Status::Ok;
    return result;
}

bool LocalFile::writeAtomically(const QString& path, const QByteArray& bytes)
{
    if (!canReplace(path))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
