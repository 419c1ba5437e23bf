/*
 * Seeds the three launch defaults in the standard user defaults; whether the key is present
 * decides, not its value, so a stored 0 or false stays.
 */
#include "data/UserDefaultsKeys.h"

#include "platform/core/UserDefaults.h"

void UserDefaultsKeys::writeLaunchDefaults()
{
    UserDefaults* defaults = UserDefaults::standardUserDefaults();
    if (!defaults->contains(kantushu()))
        defaults->setIntegerForKey(0, kantushu());
    if (!defaults->contains(pingfen()))
        defaults->setBoolForKey(false, pingfen());
    if (!defaults->contains(jianti()))
        defaults->setBoolForKey(true, jianti());
}
