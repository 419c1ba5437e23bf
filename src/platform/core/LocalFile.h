#pragma once

#include <QByteArray>
#include <QString>

// How the application opens and saves its own files (settings, defaults, cached pictures, the
// feedback outbox, copied databases), so that whatever sits at their paths cannot stall or fool it:
// a FIFO, a device, a socket or a folder (or a link to one) is never read and never replaced by a
// save, nothing blocks in open(), and a read takes what the file holds, never more than a limit.
class LocalFile
{
public:
    enum class Status {
        Ok,
        Missing,    // nothing at the path (a dangling link counts as something)
        NotRegular, // a FIFO, device, socket, folder or dangling link, or a link to one
        TooLarge,   // a regular file past the limit
        Failed,     // anything else: permissions, read errors
    };

    struct Read
    {
        Status status = Status::Failed;
        QByteArray bytes;
        bool ok() const { return status == Status::Ok; }
    };

    // The bytes of the regular file at `path` (links followed), at most `maxBytes` of them. The
    // buffer is the file's own size, so a small file costs a small read.
    static Read read(const QString& path, qint64 maxBytes);

    // Missing, a regular file, or something else at the path (links followed; a dangling link is
    // something else).
    static Status kind(const QString& path);

    // True when a save may replace the path: nothing is there, or a regular file is, directly or
    // through links.
    static bool canReplace(const QString& path);

    // Writes `bytes` whole or not at all: a temporary file beside the target renamed over it, so the
    // old file stays whole until the new one is complete. Refused (false, nothing touched) when the
    // path is something canReplace() says no to.
    static bool writeAtomically(const QString& path, const QByteArray& bytes);
};
