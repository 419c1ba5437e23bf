#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// The image loader's disk cache: the downloaded bytes of each picture, one file per address named by
// the SHA-1 of the whole address, in a folder of its own under the caches folder. Every function may
// be called from any thread.
class ImageDiskCache
{
public:
    // No entry is larger than the loader's bound on one download.
    static constexpr qint64 kMaxEntryBytes = 64LL * 1024 * 1024;

    // "<caches folder>/ImageCache": the loader's own folder, never the caches folder itself.
    static QString path();
    // The file that holds the bytes of `url`. Nothing of the address itself ever becomes part of a path.
    static QString filePath(const QUrl& url);
    // The bytes stored for the file, or empty when there are none. Only a regular file (or a link to
    // one) of at most `maxBytes` is read, and nothing can block the read (a FIFO is never opened for
    // reading); any other entry at the name is removed (the entry, not what a link leads to).
    static QByteArray read(const QString& filePath, qint64 maxBytes = kMaxEntryBytes);
    // Writes the bytes whole or not at all; failing only costs a download next time. An entry that is
    // not a regular file is removed first, never written through.
    static void store(const QString& filePath, const QByteArray& bytes);
    static void remove(const QString& filePath);
    // Sum of the sizes of the files in the folder and its sub-folders (0 when it does not exist).
    // Folders weigh nothing, and links are neither counted nor followed: a link to a large file or
    // folder elsewhere is not the cache's.
    static qint64 size();
    // Removes everything inside the folder; the caches folder and its other files stay, and so does
    // whatever a link inside points to. A link in place of the folder is removed, never followed. True
    // when nothing is left inside (a missing folder counts as cleared).
    static bool clear();

    // The address as the caches know it.
    static QString key(const QUrl& url) { return url.toString(QUrl::FullyEncoded); }
};
