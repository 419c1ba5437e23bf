#include "data/FavouritesList.h"

#include "data/Database.h"

#include <utility>

FavouritesList::FavouritesList(QList<ShoucangItem> records) : m_records(std::move(records)) {}

FavouritesList::FavouritesList(QList<ShoucangItem> first, qint64 total, ReadRest readRest)
    : m_records(std::move(first)), m_total(total), m_readRest(std::move(readRest))
{
    if (m_total <= m_records.size())
        m_readRest = nullptr;
}

FavouritesList FavouritesList::fromMainStore(qint64 firstCount)
{
    Database* store = Database::sharedDatabase();
    if (firstCount < 0)
        return FavouritesList(store->selectShouCangData());
    const qint64 total = store->countShouCang();
    return FavouritesList(store->selectShouCangData(0, firstCount), total, [](qint64 offset) {
        return Database::sharedDatabase()->selectShouCangData(offset, -1);
    });
}

FavouritesList::StoreDelete FavouritesList::mainStoreDelete()
{
    return [](const std::optional<QString>& id) { return Database::sharedDatabase()->deleteDataWhereId(id); };
}

qsizetype FavouritesList::size() const
{
    return m_readRest ? qsizetype(m_total) : m_records.size();
}

void FavouritesList::readRest()
{
    if (!m_readRest)
        return;
    const ReadRest read = std::exchange(m_readRest, nullptr);
    m_records.append(read(m_records.size()));
}

const QList<ShoucangItem>& FavouritesList::records()
{
    readRest();
    return m_records;
}

std::optional<ShoucangItem> FavouritesList::recordAt(qint64 index)
{
    if (index >= m_records.size())
        readRest();
    if (index < 0 || index >= m_records.size())
        return std::nullopt;
    return m_records.at(index);
}

QList<qint64> FavouritesList::applyRemovals(const QList<Removal>& removals,
                                            const StoreDelete& deleteFromStore)
{
    // Indexes and ids mean the whole list, and the rest is read from where the first part ends.
    readRest();
    // The ids to delete, in the order the removals name them, each once.
    QList<std::optional<QString>> ids;
    for (const Removal& removal : removals) {
        const std::optional<ShoucangItem> record = recordAt(removal.index);
        // A favourite without an id cannot be named to the store: it stays.
        if (!removal.id || !record || record->ids() != removal.id || ids.contains(removal.id))
            continue;
        ids.append(removal.id);
    }

    QList<std::optional<QString>> deleted;
    for (const std::optional<QString>& id : ids) {
        if (deleteFromStore && deleteFromStore(id))
            deleted.append(id);
    }

    QList<qint64> removed;
    for (qint64 i = 0; i < m_records.size(); ++i) {
        if (deleted.contains(m_records.at(i).ids()))
            removed.append(i);
    }
    // Largest first, so the indexes still to go stay valid.
    for (auto it = removed.crbegin(); it != removed.crend(); ++it)
        m_records.removeAt(*it);
    return removed;
}
