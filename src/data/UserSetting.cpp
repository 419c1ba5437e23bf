/*
 * Reads and writes the settings dictionary as a property list at a fixed path in the caches
 * folder. Writes always hand PropertyList a whole dictionary, so setValue reads the file first and
 * rewrites every key. The three readers each call exists() first and then compare one stored text,
 * and each has its own answer for a missing file.
 */
#include "data/UserSetting.h"

#include "platform/core/PropertyList.h"
#include "platform/core/Storage.h"

#include <QFileInfo>

namespace {

const QString kYes = QStringLiteral("YES");
const QString kNo = QStringLiteral("NO");

// True only when the key is present, holds a string and equals `text`; a number or bool under the
// key never matches, so the callers fall back to their defaults.
bool isText(const QVariantMap& map, const QString& key, const QString& text)
{
    const auto it = map.constFind(key);
    return it != map.cend() && it->typeId() == QMetaType::QString && it->toString() == text;
}

} // namespace

QString UserSetting::path()
{
    return Storage::cachesFolder() + u'/' + fileName();
}

bool UserSetting::exists()
{
    const QFileInfo info(path());
    // A dangling link still occupies the name.
    return info.exists() || info.isSymLink();
}

bool UserSetting::createIfMissing()
{
    if (exists())
        return false;
    QVariantMap settings;
    settings.insert(picJianjieShowKey(), kNo);
    settings.insert(lockScrenKey(), kNo);
    return PropertyList::writeDictionary(path(), settings);
}

QVariantMap UserSetting::read()
{
    return PropertyList::readDictionary(path());
}

bool UserSetting::setValue(const QString& key, bool on)
{
    bool readable = false;
    QVariantMap settings = PropertyList::readDictionary(path(), &readable);
    if (!readable)
        return false;
    settings.insert(key, on ? kYes : kNo);
    return PropertyList::writeDictionary(path(), settings);
}

bool UserSetting::switchIsOn(const QString& key)
{
    if (!exists())
        return false;
    // Example: "NO" gives false; "YES", any other text or a missing key gives true.
    return !isText(read(), key, kNo);
}

bool UserSetting::landscapeBarsShown()
{
    if (!exists())
        return true;
    return isText(read(), picJianjieShowKey(), kYes);
}

bool UserSetting::rotationLocked()
{
    if (!exists())
        return false;
    return !isText(read(), lockScrenKey(), kNo);
}
