#include "PackagedStores.h"

#include "data/DatabaseCopier.h"

// Copies each packaged database into place with DatabaseCopier::copyIfMissing, passing its name,
// "rdb" and its file name.
bool PackagedStores::copyMainStore()
{
    return DatabaseCopier::copyIfMissing(QStringLiteral("tavo12"), QStringLiteral("rdb"),
                                         QStringLiteral("tavo12.rdb"));
}

bool PackagedStores::copyAdStore()
{
    return DatabaseCopier::copyIfMissing(QStringLiteral("ad"), QStringLiteral("rdb"),
                                         QStringLiteral("ad.rdb"));
}
