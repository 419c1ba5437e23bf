#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace SQLite {
class Database;
}

// The ad store over "ad.rdb" in the caches folder: how often each end-page advertisement was picked
// on a given day (table `ade`: adid, addate, adcount). Each operation is one statement with bound
// values; a failure leaves the data unchanged and gives the empty result of its kind.
class Databasead
{
public:
    ~Databasead();
    Databasead(const Databasead&) = delete;
    Databasead& operator=(const Databasead&) = delete;

    static Databasead* sharedDatabase();
    static void resetSharedDatabase();

    // Runs `writes` (calls of this store) as one transaction: one disk sync for all of them. Each
    // statement still succeeds or fails on its own, as outside. Nested calls join the outer one.
    void inOneTransaction(const std::function<void()>& writes);

    // Adds a counter row; an advertisement without an id gets none (nothing could count it).
    void insertintoAdDataAndDate(const std::optional<QString>& adid, const std::optional<QString>& date);
    void updateAdCountWhereAdid(qint64 count, const std::optional<QString>& adid);
    void updateAdDateWhereAdid(const std::optional<QString>& date, const std::optional<QString>& adid);
    // `adcount` of the latest row for the id, read as a 32-bit integer; 0 when none (or NULL).
    qint64 selectAdCountWithAdid(const std::optional<QString>& adid);
    // How many rows the id has.
    qint64 selectCountWithAdid(const std::optional<QString>& adid);
    // `addate` of the latest row for the id; no value when there is none.
    std::optional<QString> selectDateWithAdid(const std::optional<QString>& adid);

private:
    Databasead();

    std::unique_ptr<SQLite::Database> mDB1;
    bool m_inTransaction = false;
};
