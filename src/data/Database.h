#pragma once

#include "data/ShoucangItem.h"
#include "data/TujiItem.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace SQLite {
class Database;
}

// The main store over "tavo12.rdb" in the caches folder: the cached first page of the album list
// (`piclist`), the read marks (`read`) and the favourites (`shoucang`). Each operation is one statement
// with bound values; a failure leaves the data unchanged and gives the empty result of its kind.
// A table-name argument names one of the store's own tables and is never put into the SQL.
class Database
{
public:
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // The one store of the process, opened on first use and kept until the process ends.
    static Database* sharedDatabase();
    // Drops the shared store so the next call opens the file again (tests that move the caches folder).
    static void resetSharedDatabase();

    // Read marks (table "read").
    void insertintoReadWithTableWithPicid(const QString& table, const std::optional<QString>& picid);
    void updateReadWhitTableWithPicid(const QString& table, const std::optional<QString>& picid);
    // `read` of the latest row for the id; no value when there is none or it holds NULL.
    std::optional<QString> selectReadWithTablePicid(const QString& table,
                                                    const std::optional<QString>& picid);
    // True when the id has a row, read or not (a row just inserted holds NULL).
    bool hasReadRowWithPicid(const QString& table, const std::optional<QString>& picid);
    // Adds an unread row for each id that has none yet, in one transaction: one write to the disk for a
    // whole page of albums instead of one for each row shown.
    void insertMissingReadRows(const QString& table, const QList<std::optional<QString>>& picids);

    // Cached albums (table "piclist"): the values under "id", "title", "url", "adshow".
    void insertintoPicListWithValues(const QString& table, const QJsonObject& values);
    void insertintoPicListWithValues(const QString& table, const QVariantMap& values);
    // At most kMaxPicListRows albums, in the order stored, each text cut to JsonText's text length.
    static constexpr qsizetype kMaxPicListRows = 100;
    QList<TujiItem> selectPicListDataWithTable(const QString& table);
    void deleteData(const QString& table);
    // Empties the table and stores `rows` in their order, in one transaction: when any statement
    // fails the table keeps its old rows. True when the new rows were stored.
    bool replacePicListWithValues(const QString& table, const QList<QJsonObject>& rows);

    // Favourites (table "shoucang"). The row takes the value under each column's name; a missing
    // key stores NULL. A row with a text longer than kMaxFavouriteText is refused: nothing is stored.
    // Texts are read cut to that length (on a UTF-16 boundary), whatever a file holds.
    static constexpr qsizetype kMaxFavouriteText = 8192;
    bool selectShoucangWithPicid(const std::optional<QString>& picid);
    void insertintoShoucangWithValues(const QVariantMap& values);
    QList<ShoucangItem> selectShouCangData();
    // At most `limit` favourites (all when negative) in the store's order, from the `offset`-th on.
    QList<ShoucangItem> selectShouCangData(qint64 offset, qint64 limit);
    // Where the favourites with the id stand in the store's order (0 first), ascending.
    QList<qint64> selectShouCangPositionsWithId(const std::optional<QString>& picid);
    // The number of favourites stored; 0 when the store cannot answer.
    qint64 countShouCang();
    // Deletes every favourite with the id. False when the statement failed: nothing was deleted.
    bool deleteDataWhereId(const std::optional<QString>& picid);

private:
    Database();

    // Null when the file could not be opened; every operation then gives its empty result.
    std::unique_ptr<SQLite::Database> mDB;
};
