/*
 * Keeps favourites either as a full in-memory list or as a Source read on demand in
 * kBatchRows-sized batches, with at most kKeptBatches kept. recordAt() serves both plain reads and
 * the checks in applyRemovals(). applyRemovals() deletes through the store, then either refreshes
 * the count and drops every batch (source list) or removes the held records (in-memory list).
 */
#include "data/FavouritesList.h"

#include "data/Database.h"

#include <algorithm>
#include <utility>

FavouritesList::FavouritesList(QList<ShoucangItem> records) : m_records(std::move(records)) {}

FavouritesList::FavouritesList(Source source) : m_source(std::move(source))
{
    // A negative count reads as an empty list.
    m_total = std::max<qint64>(0, m_source->count());
}

FavouritesList FavouritesList::fromMainStore()
{
    return FavouritesList(mainStore());
}

FavouritesList::Source FavouritesList::mainStore()
{
    return Source{[] { return Database::sharedDatabase()->countShouCang(); },
                  [](qint64 offset, qint64 limit) {
                      return Database::sharedDatabase()->selectShouCangData(offset, limit);
                  },
                  [](const std::optional<QString>& id) {
                      return Database::sharedDatabase()->selectShouCangPositionsWithId(id);
                  }};
}

FavouritesList::StoreDelete FavouritesList::mainStoreDelete()
{
    return [](const std::optional<QString>& id) { return Database::sharedDatabase()->deleteDataWhereId(id); };
}

qsizetype FavouritesList::size() const
{
    // A source list answers the count last read, so it has its full size before any record is
    // read.
    return m_source ? qsizetype(m_total) : m_records.size();
}

qsizetype FavouritesList::recordsHeld() const
{
    if (!m_source)
        return m_records.size();
    qsizetype held = 0;
    for (const Batch& batch : m_batches)
        held += batch.records.size();
    return held;
}

QList<ShoucangItem> FavouritesList::records()
{
    if (!m_source)
        return m_records;
    // Limit -1 reads every row straight from the source, without using or filling the batches.
    return m_source->read(0, -1);
}

std::optional<ShoucangItem> FavouritesList::recordAt(qint64 index)
{
    if (index < 0 || index >= size())
        return std::nullopt;
    if (!m_source)
        return m_records.at(index);
    // The batch start for the index: index 123 with kBatchRows 50 falls in the batch at 100, as
    // its entry 23.
    const qint64 first = index - index % kBatchRows;
    auto batch = std::find_if(m_batches.begin(), m_batches.end(),
                              [first](const Batch& b) { return b.first == first; });
    if (batch == m_batches.end()) {
        // With kKeptBatches batches held, the one with the smallest lastUse (the least recently
        // asked for) goes before the new one is read.
        if (m_batches.size() >= size_t(kKeptBatches)) {
            m_batches.erase(
                std::min_element(m_batches.begin(), m_batches.end(),
                                 [](const Batch& a, const Batch& b) { return a.lastUse < b.lastUse; }));
        }
        m_batches.push_back(Batch{first, m_source->read(first, kBatchRows), 0});
        batch = m_batches.end() - 1;
    }
    // Each access takes the next use number, so a larger lastUse means a more recent use.
    batch->lastUse = ++m_uses;
    const qint64 at = index - first;
    // The store answered fewer rows than it counted: it changed under the list.
    if (at >= batch->records.size())
        return std::nullopt;
    return batch->records.at(at);
}

QList<qint64> FavouritesList::applyRemovals(const QList<Removal>& removals,
                                            const StoreDelete& deleteFromStore)
{
    // The ids to delete, in the order the removals name them, each once.
    QList<std::optional<QString>> ids;
    for (const Removal& removal : removals) {
        const std::optional<ShoucangItem> record = recordAt(removal.index);
        // A favourite without an id cannot be named to the store: it stays.
        if (!removal.id || !record || record->ids() != removal.id || ids.contains(removal.id))
            continue;
        ids.append(removal.id);
    }

    // Where each id stands in the list before anything is deleted.
    QList<QList<qint64>> positions;
    // Positions are gathered for all ids before anything is deleted, so they match the indexes the
    // removals meant.
    for (const std::optional<QString>& id : ids) {
        if (m_source) {
            positions.append(m_source->positionsOf(id));
            continue;
        }
        QList<qint64> at;
        for (qint64 i = 0; i < m_records.size(); ++i) {
            if (m_records.at(i).ids() == id)
                at.append(i);
        }
        positions.append(at);
    }

    QList<qint64> removed;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        // Without a StoreDelete nothing is deleted; only ids the store confirms deleting
        // contribute positions.
        if (deleteFromStore && deleteFromStore(ids.at(i)))
            removed.append(positions.at(i));
    }
    // The positions of all deleted ids are merged into one ascending list.
    std::sort(removed.begin(), removed.end());
    removed.erase(std::unique(removed.begin(), removed.end()), removed.end());

    if (m_source) {
        // The list shows what the store holds now.
        m_batches.clear();
        m_total = std::max<qint64>(0, m_source->count());
    } else {
        // Largest first, so the indexes still to go stay valid.
        for (auto it = removed.crbegin(); it != removed.crend(); ++it)
            m_records.removeAt(*it);
    }
    return removed;
}
