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

    FavouritesList() = default;
    explicit FavouritesList(QList<ShoucangItem> records);

    // The main store's favourites, read now.
    static FavouritesList fromMainStore();
    // The delete of the main store's favourites table.
    static StoreDelete mainStoreDelete();

    const QList<ShoucangItem>& records() const { return m_records; }
    qsizetype size() const { return m_records.size(); }
    bool isEmpty() const { return m_records.isEmpty(); }
    // The record at `index`, or nullptr when the index is out of range.
    const ShoucangItem* recordAt(qint64 index) const;

    // Applies the removals, all indexes meaning the list as it is now (before any of them). A pair
    // counts when its index is in range and the record there has that id (a record without an id
    // cannot be named to the store and stays); others are ignored, and a pair given twice counts once. For
    // each id that counts, the store is asked once to delete it: when it does, every record of that id leaves
    // the list (the store deletes them all, and the list shows what the store holds); when it refuses, they
    // all stay. Answers the indexes that left the list, ascending.
    QList<qint64> applyRemovals(const QList<Removal>& removals, const StoreDelete& deleteFromStore);

private:
    QList<ShoucangItem> m_records;
};
