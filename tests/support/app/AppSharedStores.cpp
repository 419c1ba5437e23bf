// Registers the application's shared databases with TempCaches, so every test's temporary caches
// folder drops them on entry and on exit. Built into each application suite as an object file, so the
// registration runs before main in every one of them.

#include "TempCaches.h"

#include "data/Database.h"
#include "data/Databasead.h"

namespace {
[[maybe_unused]] const bool registered = [] {
    TempCaches::addSharedStoreReset(&Database::resetSharedDatabase);
    TempCaches::addSharedStoreReset(&Databasead::resetSharedDatabase);
    return true;
}();
} // namespace
