#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

// The user's photo album: pictures saved byte for byte into a Lumivista folder under the user's
// Pictures folder, off the UI thread.
class PhotoAlbum
{
public:
    // Saves a picture's original bytes into the user's Pictures folder (a Lumivista sub-folder) on a
    // worker thread: unique name, written atomically, never overwriting. `done` runs on the UI thread
    // with the outcome, unless `context` has gone.
    static void saveImageData(const QByteArray& bytes, QObject* context, std::function<void(bool)> done);
    // The same for bytes that `read` gives on the worker thread (a cached file, read there so the UI
    // thread never waits on a disk); empty bytes are a failed save.
    static void saveImageDataFrom(std::function<QByteArray()> read, QObject* context,
                                  std::function<void(bool)> done);
    static void setFolderOverride(const QString& folder); // tests; empty restores the default

    // Where pictures go now (the override, or "<Pictures>/Lumivista").
    static QString folder();
};
