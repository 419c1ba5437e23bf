// The user-defaults file, read as the application reads it at start: each key the application keeps,
// read in every way it reads one.

#include "FuzzSupport.h"

#include "data/UserDefaultsKeys.h"
#include "platform/core/UserDefaults.h"

#include <QFile>
#include <QStringList>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The application has a GUI application object, and a stored value may be of a GUI type.
    FuzzSupport::ensureWidgetApplication();
    // A fresh name for each input: the settings layer keeps files it read by name.
    const QString path = FuzzSupport::freshPath(QStringLiteral(".defaults"));
    FuzzSupport::writeFile(path, FuzzSupport::bytes(data, size));
    UserDefaults::setStorePath(path);
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    const QStringList keys{UserDefaultsKeys::kantushu(), UserDefaultsKeys::pingfen(),
                           UserDefaultsKeys::jianti(), UserDefaultsKeys::newVersion(), QString()};
    for (const QString& key : keys) {
        const bool stored = defaults->contains(key);
        if (stored != defaults->objectForKey(key).has_value())
            FuzzSupport::fail("a key is stored and absent at once");
        defaults->integerForKey(key);
        defaults->boolForKey(key);
        defaults->stringForKey(key);
    }
    // Points the defaults away before the file goes, so nothing is ever written back to it.
    UserDefaults::setStorePath(FuzzSupport::freshPath(QStringLiteral(".unused")));
    QFile::remove(path);
    return 0;
}
