#pragma once

#include "data/ShoucangItem.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The favourite pictures one favourites list shows, in the store's order. The list screen owns it
// (through a std::shared_ptr); the favourites viewer borrows it through a std::weak_ptr, so a viewer
// that outlives the list finds nothing rather than a dangling list. The viewer never edits the records
// itself: it records the pictures taken back as removals and hands them over when it is left.
//
// A long list is read in two parts, so its first screen costs what a short list's does: the number of
// favourites and the first few records at once, the rest just after (readRest), or as soon as anything
// asks for a record that is not read yet. Nothing else writes the favourites while a list screen is
// open (the viewer writes them only through applyRemovals, which reads the rest first), so the two
// parts make one reading of the store.
class FavouritesList
{
public:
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
    // The records from `offset` on, to the end.
    using ReadRest = std::function<QList<ShoucangItem>(qint64 offset)>;

    FavouritesList() = default;
    explicit FavouritesList(QList<ShoucangItem> records);
    // `first` read already, out of `total`; `readRest` gives the others when needed.
    FavouritesList(QList<ShoucangItem> first, qint64 total, ReadRest readRest);

    // The main store's favourites: the first `firstCount` now (all when negative), the rest later.
    static FavouritesList fromMainStore(qint64 firstCount = -1);
    // The delete of the main store's favourites table.
    static StoreDelete mainStoreDelete();

    // Every favourite, read or not yet.
    qsizetype size() const;
    bool isEmpty() const { return size() == 0; }
    bool isFullyRead() const { return !m_readRest; }
    void readRest();
    // Every record (reads the rest first).
    const QList<ShoucangItem>& records();
    // A copy of the record at `index` (the list may change under a reference kept), or none when the
    // index is out of range. Reads the rest when the index is past what is read.
    std::optional<ShoucangItem> recordAt(qint64 index);

    // Applies the removals, all indexes meaning the list as it is now (before any of them). A pair
    // counts when its index is in range and the record there has that id (a record without an id
    // cannot be named to the store and stays); others are ignored, and a pair given twice counts once.
    // For each id that counts, the store is asked once to delete it: when it does, every record of that
    // id leaves the list (the store deletes them all, and the list shows what the store holds); when it
    // refuses, they all stay. Answers the indexes that left the list, ascending.
    QList<qint64> applyRemovals(const QList<Removal>& removals, const StoreDelete& deleteFromStore);

private:
    QList<ShoucangItem> m_records;
    qint64 m_total = 0;
    ReadRest m_readRest;
};
