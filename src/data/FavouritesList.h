#pragma once

#include "data/ShoucangItem.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// The favourite pictures one favourites list shows, in the store's order. The list screen owns it
// (through a std::shared_ptr); the favourites viewer borrows it through a std::weak_ptr, so a viewer
// that outlives the list finds nothing rather than a dangling list. The viewer never edits the records
// itself: it records the pictures taken back as removals and hands them over when it is left.
//
// A list read from a store holds only the records asked for: the number of favourites at once, then
// batches of kBatchRows records around the ones asked for, at most kKeptBatches of them (the least
// recently used goes), so a list of a million favourites costs what a short one does. Nothing else
// writes the favourites while a list screen is open (the viewer writes them only through
// applyRemovals), so the batches make one reading of the store.
class FavouritesList
{
public:
    static constexpr qint64 kBatchRows = 50;
    static constexpr int kKeptBatches = 8;

    // A picture taken back: its index in the list as the viewer saw it, and its id. The pair is checked
    // against the list when applied, so a stale or mistaken index never removes another picture.
    struct Removal
    {
        qint64 index = 0;
        std::optional<QString> id;
        friend bool operator==(const Removal&, const Removal&) = default;
    };
    // Deletes every stored favourite with the id; answers whether the store did so.
    using StoreDelete = std::function<bool(const std::optional<QString>& id)>;
    // What a list reads from its store: the number of favourites, at most `limit` records (all when
    // negative) from `offset` on, and the indexes of the records with an id.
    struct Source
    {
        std::function<qint64()> count;
        std::function<QList<ShoucangItem>(qint64 offset, qint64 limit)> read;
        std::function<QList<qint64>(const std::optional<QString>& id)> positionsOf;
    };

    FavouritesList() = default;
    // Every record held at once.
    explicit FavouritesList(QList<ShoucangItem> records);
    // Records read from `source` in batches when first asked for.
    explicit FavouritesList(Source source);

    // The main store's favourites, read in batches.
    static FavouritesList fromMainStore();
    // The main store's favourites table as a source.
    static Source mainStore();
    // The delete of the main store's favourites table.
    static StoreDelete mainStoreDelete();

    // Every favourite, read or not yet.
    qsizetype size() const;
    bool isEmpty() const { return size() == 0; }
    // Records held in memory now.
    qsizetype recordsHeld() const;
    // Every record, read at once (for short lists and checks: a long list is read by recordAt).
    QList<ShoucangItem> records();
    // A copy of the record at `index`, or none when the index is out of range. Reads its batch when
    // it is not held.
    std::optional<ShoucangItem> recordAt(qint64 index);

    // Applies the removals, all indexes meaning the list as it is now (before any of them). A pair
    // counts when its index is in range and the record there has that id (a record without an id
    // cannot be named to the store and stays); others are ignored, and a pair given twice counts once.
    // For each id that counts, the store is asked once to delete it: when it does, every record of that
    // id leaves the list (the store deletes them all, and the list shows what the store holds); when it
    // refuses, they all stay. Answers the indexes that left the list, ascending.
    QList<qint64> applyRemovals(const QList<Removal>& removals, const StoreDelete& deleteFromStore);

private:
    struct Batch
    {
        qint64 first = 0;
        QList<ShoucangItem> records;
        quint64 lastUse = 0;
    };

    QList<ShoucangItem> m_records; // the whole list, when it is not read from a source
    std::optional<Source> m_source;
    qint64 m_total = 0;
    std::vector<Batch> m_batches;
    quint64 m_uses = 0;
};
