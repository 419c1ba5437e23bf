#pragma once

// The application's two packaged databases put into the test's caches folder the way its first start
// puts them: the main store ("tavo12.rdb": list page, read marks, favourites) and the ad store
// ("ad.rdb"). Screens that read or write a store need its copy there first.
class PackagedStores
{
public:
    // Each is true when it copied; false when a copy was already there or the copy failed.
    static bool copyMainStore();
    static bool copyAdStore();
};
