#pragma once

#include <QString>
#include <QTemporaryDir>

// A throw-away home for one test: the caches folder and the user-defaults file live in a temporary
// folder, and the shared stores registered with addSharedStoreReset are dropped so they open the files
// found there. Everything is put back when it goes out of scope.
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

    // Shared stores above the platform (the application's databases) hold files in the caches folder
    // open; each registered reset drops one, on entry and on exit, so it reopens in the right folder.
    // The platform knows nothing of them, so the application's test support registers them.
    static void addSharedStoreReset(void (*reset)());

    // The caches folder.
    QString path() const { return m_caches; }
    // "<caches folder>/<name>".
    QString filePath(const QString& name) const { return m_caches + u'/' + name; }
    // The user-defaults file (outside the caches folder).
    QString defaultsPath() const { return m_defaults; }

private:
    static void resetSharedStores();

    QTemporaryDir m_dir;
    QString m_caches;
    QString m_defaults;
    QString m_previousCaches;
    QString m_previousDefaults;
};
