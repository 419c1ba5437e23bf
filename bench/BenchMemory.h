#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// A memory figure (`field`, such as "VmRSS") from a /proc status file, in megabytes; 0 where the
// kernel does not say.
inline double statusFieldMb(const QString& statusPath, const QByteArray& field)
{
    QFile status(statusPath);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = field + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// The process's peak resident memory so far (VmHWM), in megabytes.
inline double peakResidentMb()
{
    return statusFieldMb(QStringLiteral("/proc/self/status"), "VmHWM");
}
