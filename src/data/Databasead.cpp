/*
 * Keeps the advertisement counters in "ad.rdb" through a process-wide connection made on first
 * use, with one bound statement per call; SQLite exceptions are swallowed, so reads give 0 or no
 * value. Rows in "ade" are looked up by adid, and the readers take the newest row by rowid when an
 * id has several. inOneTransaction() groups several of these calls into a single commit, and a
 * nested group runs inside the outer one.
 */
#include "data/Databasead.h"

#include "data/StoreSql.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <cstdint>
#include <functional>

namespace {

// The slot for sharedDatabase(); resetSharedDatabase() deletes what it points to, so a pointer
// taken earlier must not outlive a reset.
Databasead*& sharedInstance()
{
    static Databasead* instance = nullptr;
    return instance;
}

} // namespace

// Stores copied before the counters were indexed get the index on first open.
constexpr const char* kUpgradeSteps[] = {R"(CREATE INDEX IF NOT EXISTS "ade_adid" ON "ade" ("adid"))",
                                         nullptr};

// A failed open leaves mDB1 null and every call returns its empty result; index creation repeats
// on each open and does nothing once done.
Databasead::Databasead() : mDB1(StoreSql::open(QStringLiteral("ad.rdb")))
{
    if (mDB1)
        StoreSql::upgrade(*mDB1, kUpgradeSteps);
}

void Databasead::inOneTransaction(const std::function<void()>& writes)
{
    // Without a transaction each statement is its own commit, a disk sync per counter.
    std::unique_ptr<SQLite::Transaction> transaction;
    // Only the outermost call begins a transaction; a nested call finds m_inTransaction set and
    // runs its writes inside the outer one.
    if (mDB1 && !m_inTransaction) {
        try {
            transaction = std::make_unique<SQLite::Transaction>(*mDB1);
        } catch (const SQLite::Exception&) {
        }
    }
    // If beginning the transaction failed, the writes still run, each statement committing alone.
    const bool outer = transaction != nullptr;
    if (outer)
        m_inTransaction = true;
    writes();
    if (outer) {
        m_inTransaction = false;
        try {
            transaction->commit();
        } catch (const SQLite::Exception&) {
        }
    }
}

Databasead::~Databasead() = default;

Databasead* Databasead::sharedDatabase()
{
    // Kept until the process ends: the connection stays open for the whole run.
    Databasead*& instance = sharedInstance();
    if (!instance)
        instance = new Databasead;
    return instance;
}

void Databasead::resetSharedDatabase()
{
    Databasead*& instance = sharedInstance();
    delete instance;
    instance = nullptr;
}

void Databasead::insertintoAdDataAndDate(const std::optional<QString>& adid,
                                         const std::optional<QString>& date)
{
    // A row without an id is never found again (NULL matches no id): each visit would add another.
    if (!mDB1 || !adid)
        return;
    try {
        SQLite::Statement insert(*mDB1, R"(INSERT INTO "ade" ("adid", "addate") VALUES (?, ?))");
        StoreSql::bindText(insert, 1, adid);
        StoreSql::bindText(insert, 2, date);
        insert.exec();
    } catch (const SQLite::Exception&) {
    }
}

void Databasead::updateAdCountWhereAdid(qint64 count, const std::optional<QString>& adid)
{
    if (!mDB1)
        return;
    try {
        // Sets the counter on every row with the id; an id with no row changes nothing, so the row
        // must be inserted first.
        SQLite::Statement update(*mDB1, R"(UPDATE "ade" SET "adcount" = ? WHERE "adid" = ?)");
        update.bind(1, static_cast<int64_t>(count));
        StoreSql::bindText(update, 2, adid);
        update.exec();
    } catch (const SQLite::Exception&) {
    }
}

void Databasead::updateAdDateWhereAdid(const std::optional<QString>& date, const std::optional<QString>& adid)
{
    if (!mDB1)
        return;
    try {
        SQLite::Statement update(*mDB1, R"(UPDATE "ade" SET "addate" = ? WHERE "adid" = ?)");
        StoreSql::bindText(update, 1, date);
        StoreSql::bindText(update, 2, adid);
        update.exec();
    } catch (const SQLite::Exception&) {
    }
}

qint64 Databasead::selectAdCountWithAdid(const std::optional<QString>& adid)
{
    if (!mDB1)
        return 0;
    try {
        // The newest row's counter when the id was inserted more than once.
        SQLite::Statement query(
            *mDB1, R"(SELECT "adcount" FROM "ade" WHERE "adid" = ? ORDER BY rowid DESC LIMIT 1)");
        StoreSql::bindText(query, 1, adid);
        // Read as a 32-bit integer, as the counter always was; NULL reads 0.
        if (query.executeStep())
            return qint64(query.getColumn("adcount").getInt());
    } catch (const SQLite::Exception&) {
    }
    return 0;
}

qint64 Databasead::selectCountWithAdid(const std::optional<QString>& adid)
{
    if (!mDB1)
        return 0;
    try {
        // Counts rows, not the counter: 0 tells a caller that the id has no row yet.
        SQLite::Statement query(*mDB1, R"(SELECT count(*) FROM "ade" WHERE "adid" = ?)");
        StoreSql::bindText(query, 1, adid);
        if (query.executeStep())
            return qint64(query.getColumn(0).getInt64());
    } catch (const SQLite::Exception&) {
    }
    return 0;
}

std::optional<QString> Databasead::selectDateWithAdid(const std::optional<QString>& adid)
{
    if (!mDB1)
        return std::nullopt;
    try {
        SQLite::Statement query(*mDB1,
                                R"(SELECT "addate" FROM "ade" WHERE "adid" = ? ORDER BY rowid DESC LIMIT 1)");
        StoreSql::bindText(query, 1, adid);
        if (query.executeStep())
            return StoreSql::columnText(query.getColumn("addate"));
    } catch (const SQLite::Exception&) {
    }
    return std::nullopt;
}
