#pragma once

#include <QString>
#include <QTemporaryDir>

// A throw-away home for one test: the caches folder and the user-defaults file live in a temporary
// folder, and the two shared stores are dropped so they open the files found there. Everything is
// put back when it goes out of scope.
class TempCaches
{
public:
    enum Folder { CreateFolder, NoFolder };

    // With NoFolder the caches folder does not exist yet (a fresh machine); it appears when the
    // application first asks for it.
    explicit TempCaches(Folder folder = CreateFolder);
    ~TempCaches();
    TempCaches(const TempCaches&) = delete;
    TempCaches& operator=(const TempCaches&) = delete;

    // The caches folder.
    QString path() const { return m_caches; }
    // "<caches folder>/<name>".
    QString filePath(const QString& name) const { return m_caches + u'/' + name; }
    // The user-defaults file (outside the caches folder).
    QString defaultsPath() const { return m_defaults; }

private:
    QTemporaryDir m_dir;
    QString m_caches;
    QString m_defaults;
    QString m_previousCaches;
    QString m_previousDefaults;
};
