#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// What every fuzz harness shares: the input as Qt bytes, the application object a reader needs, a
// private scratch folder for readers that take a path, and the abort that tells the fuzzer (and the
// replay) that a harness's own check failed.
class FuzzSupport
{
public:
    // The input, copied, so a reader that keeps a reference never sees the fuzzer's buffer change.
    static QByteArray bytes(const uint8_t* data, size_t size);
    // A QCoreApplication, made once for the whole process.
    static void ensureCoreApplication();
    // An offscreen QApplication (fonts, text layout, widgets) like the application's own, made once
    // for the whole process.
    static void ensureWidgetApplication();
    // A fresh path in the process's scratch folder; nothing exists there yet. Each call gives another
    // name, so a reader that caches files by path and time stamp never sees an older input.
    static QString freshPath(const QString& suffix);
    static void writeFile(const QString& path, const QByteArray& contents);
    [[noreturn]] static void fail(const char* what);
};
