/*
 * Wraps one SQLite connection to the caches-folder store in a process-wide instance made on first
 * use. Each call becomes a prepared statement with bound values inside a try block, so a SQLite
 * exception gives the empty result of the call's kind. The read-mark and cached-album calls first
 * compare the table name with the one table they serve and do nothing for any other name. Readers
 * go through cutColumns() and cutText(): the query cuts long texts and the C++ side cuts them
 * again to JsonText's length, so the contents of a store file cannot make a row arbitrarily large.
 */
#include "data/Database.h"

#include "data/JsonText.h"
#include "data/StoreSql.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <array>
#include <string>

namespace {

// The slot behind sharedDatabase() and resetSharedDatabase(); as a function-local static it exists
// before any caller needs it.
Database*& sharedInstance()
{
    static Database* instance = nullptr;
    return instance;
}

// Each table-name argument is compared with these; a name matching neither gives the call's empty
// result, and the name itself never reaches the SQL text.
const QString kReadTable = QStringLiteral("read");
const QString kPicListTable = QStringLiteral("piclist");

// The favourite columns, in the order of the table and of the dictionary keys a row is built from.
constexpr std::array<const char*, 13> kShoucangColumns = {
    "id",     "albumid", "title",   "content", "url",  "size",        "addtime",
    "author", "thumb",   "encoded", "weburl",  "type", "lenspostlink"};

// Favourites and cached albums hold texts of the answers they came from, cut the same way.
static_assert(Database::kMaxFavouriteText == JsonText::kMaxTextLength);

// The select list of `columns`, each long text cut in the query (in characters, so at most twice as
// many UTF-16 units; cutText() finishes on a UTF-16 boundary): a file written elsewhere may hold
// anything. Only a long one: length() and substr() stop at a NUL character, which a short text keeps.
template <std::size_t N> std::string cutColumns(const std::array<const char*, N>& columns)
{
    // The limit is written into the SQL as a number rather than bound, so the list can go into a
    // select string built once and kept.
    const std::string limit = std::to_string(JsonText::kMaxTextLength);
    std::string list;
    for (const char* column : columns) {
        const std::string quoted = std::string("\"") + column + "\"";
        list += list.empty() ? "" : ", ";
        // For "id" and a limit of 8192 an entry reads CASE WHEN length("id") > 8192 THEN
        // substr("id", 1, 8192) ELSE "id" END AS "id"; the alias keeps the column's name for
        // getColumn().
        list += "CASE WHEN length(" + quoted + ") > " + limit + " THEN substr(" + quoted + ", 1, " + limit +
                ") ELSE " + quoted + " END AS " + quoted;
    }
    return list;
}

// Reads a column of the current row by the alias cutColumns() gave it; only a text over the limit
// is copied through JsonText::cut().
std::optional<QString> cutText(const SQLite::Statement& query, const char* column)
{
    std::optional<QString> value = StoreSql::columnText(query.getColumn(column));
    if (value && value->size() > JsonText::kMaxTextLength)
        value = JsonText::cut(*value);
    return value;
}

} // namespace

// Stores copied before the read marks were indexed get the index on first open.
constexpr const char* kUpgradeSteps[] = {R"(CREATE INDEX IF NOT EXISTS "read_picid" ON "read" ("picid"))",
                                         R"(CREATE INDEX IF NOT EXISTS "shoucang_id" ON "shoucang" ("id"))",
                                         nullptr};

// When opening fails mDB stays null and every later call returns early; the upgrade steps run on
// each open, and IF NOT EXISTS makes them do nothing once the indexes are there.
Database::Database() : mDB(StoreSql::open(QStringLiteral("tavo12.rdb")))
{
    if (mDB)
        StoreSql::upgrade(*mDB, kUpgradeSteps);
}

Database::~Database() = default;

Database* Database::sharedDatabase()
{
    // Kept until the process ends: the connection stays open for the whole run.
    Database*& instance = sharedInstance();
    if (!instance)
        instance = new Database;
    return instance;
}

// Deletes the connection and clears the slot; any Database pointer taken earlier must not be used
// after this call.
void Database::resetSharedDatabase()
{
    Database*& instance = sharedInstance();
    delete instance;
    instance = nullptr;
}

void Database::insertintoReadWithTableWithPicid(const QString& table, const std::optional<QString>& picid)
{
    // A new row leaves "read" unset, which selectReadWithTablePicid reports as no value until
    // updateReadWhitTableWithPicid marks it.
    if (!mDB || table != kReadTable)
        return;
    try {
        SQLite::Statement insert(*mDB, R"(INSERT INTO "read" ("picid") VALUES (?))");
        StoreSql::bindText(insert, 1, picid);
        insert.exec();
    } catch (const SQLite::Exception&) {
    }
}

void Database::updateReadWhitTableWithPicid(const QString& table, const std::optional<QString>& picid)
{
    if (!mDB || table != kReadTable)
        return;
    try {
        // Marks every row with the id, not only the latest; with no row for the id the update
        // changes nothing and inserts none.
        SQLite::Statement update(*mDB, R"(UPDATE "read" SET "read" = ? WHERE "picid" = ?)");
        update.bind(1, "YES");
        StoreSql::bindText(update, 2, picid);
        update.exec();
    } catch (const SQLite::Exception&) {
    }
}

std::optional<QString> Database::selectReadWithTablePicid(const QString& table,
                                                          const std::optional<QString>& picid)
{
    if (!mDB || table != kReadTable)
        return std::nullopt;
    try {
        // The newest row wins when the same id was inserted more than once.
        SQLite::Statement query(*mDB,
                                R"(SELECT "read" FROM "read" WHERE "picid" = ? ORDER BY rowid DESC LIMIT 1)");
        StoreSql::bindText(query, 1, picid);
        if (query.executeStep())
            return StoreSql::columnText(query.getColumn("read"));
    } catch (const SQLite::Exception&) {
    }
    return std::nullopt;
}

bool Database::hasReadRowWithPicid(const QString& table, const std::optional<QString>& picid)
{
    if (!mDB || table != kReadTable)
        return false;
    try {
        // IS rather than = so that an id with no value also finds rows stored with NULL; with =
        // such a row would never match, and insertMissingReadRows would add another on each call.
        SQLite::Statement query(*mDB, R"(SELECT 1 FROM "read" WHERE "picid" IS ? LIMIT 1)");
        StoreSql::bindText(query, 1, picid);
        return query.executeStep();
    } catch (const SQLite::Exception&) {
    }
    return false;
}

void Database::insertMissingReadRows(const QString& table, const QList<std::optional<QString>>& picids)
{
    if (!mDB || table != kReadTable || picids.isEmpty())
        return;
    try {
        SQLite::Transaction transaction(*mDB);
        for (const std::optional<QString>& picid : picids) {
            // The check runs on the same connection inside the open transaction, so it sees rows
            // inserted earlier in this loop: the list {a, a, b} on an empty table adds two rows,
            // not three. A failure on any row leaves the loop, and the transaction's destructor
            // rolls all of them back.
            if (hasReadRowWithPicid(table, picid))
                continue;
            SQLite::Statement insert(*mDB, R"(INSERT INTO "read" ("picid") VALUES (?))");
            StoreSql::bindText(insert, 1, picid);
            insert.exec();
        }
        transaction.commit();
    } catch (const SQLite::Exception&) {
    }
}

namespace {

// Shared by the single insert and the replace, so both store the same four members; it throws
// SQLite::Exception to its caller.
void insertPicListRow(SQLite::Database& db, const QJsonObject& values)
{
    SQLite::Statement insert(db,
                             R"(INSERT INTO "piclist" ("id", "title", "url", "adshow") VALUES (?, ?, ?, ?))");
    StoreSql::bindText(insert, 1, JsonText::text(values, QStringLiteral("id")));
    StoreSql::bindText(insert, 2, JsonText::text(values, QStringLiteral("title")));
    StoreSql::bindText(insert, 3, JsonText::text(values, QStringLiteral("url")));
    StoreSql::bindText(insert, 4, JsonText::text(values, QStringLiteral("adshow")));
    insert.exec();
}

} // namespace

void Database::insertintoPicListWithValues(const QString& table, const QJsonObject& values)
{
    if (!mDB || table != kPicListTable)
        return;
    try {
        insertPicListRow(*mDB, values);
    } catch (const SQLite::Exception&) {
    }
}

bool Database::replacePicListWithValues(const QString& table, const QList<QJsonObject>& rows)
{
    if (!mDB || table != kPicListTable)
        return false;
    try {
        // Rolled back by its destructor unless committed, so a failure half-way keeps the old page.
        SQLite::Transaction transaction(*mDB);
        // Deleting and inserting happen inside the transaction: an empty rows list commits an
        // empty table and still returns true.
        mDB->exec(R"(DELETE FROM "piclist")");
        for (const QJsonObject& row : rows)
            insertPicListRow(*mDB, row);
        transaction.commit();
        return true;
    } catch (const SQLite::Exception&) {
        return false;
    }
}

// Converted to JSON so that one code path reads the members.
void Database::insertintoPicListWithValues(const QString& table, const QVariantMap& values)
{
    insertintoPicListWithValues(table, QJsonObject::fromVariantMap(values));
}

QList<TujiItem> Database::selectPicListDataWithTable(const QString& table)
{
    QList<TujiItem> items;
    if (!mDB || table != kPicListTable)
        return items;
    try {
        // The table holds one answer's albums; a file written elsewhere may hold any number of rows,
        // of any length: only the first rows are read, their texts cut.
        static const std::string select =
            "SELECT " + cutColumns(std::array<const char*, 4>{"id", "title", "url", "adshow"}) +
            R"( FROM "piclist" ORDER BY rowid LIMIT )" + std::to_string(kMaxPicListRows);
        // The select string is static, built on the first call and reused; LIMIT caps the rows at
        // kMaxPicListRows, whatever the file holds.
        SQLite::Statement query(*mDB, select);
        while (query.executeStep()) {
            TujiItem item;
            item.setIds(cutText(query, "id"));
            item.setPicTitle(cutText(query, "title"));
            item.setPicUrl(cutText(query, "url"));
            item.setAdshow(cutText(query, "adshow"));
            items.append(item);
        }
    } catch (const SQLite::Exception&) {
        // A failure mid-read drops the rows already read rather than giving part of the page.
        return {};
    }
    return items;
}

void Database::deleteData(const QString& table)
{
    if (!mDB || table != kPicListTable)
        return;
    try {
        // Not in a transaction; replacePicListWithValues does its own delete inside one.
        mDB->exec(R"(DELETE FROM "piclist")");
    } catch (const SQLite::Exception&) {
    }
}

bool Database::selectShoucangWithPicid(const std::optional<QString>& picid)
{
    if (!mDB)
        return false;
    try {
        SQLite::Statement query(*mDB, R"(SELECT EXISTS (SELECT 1 FROM "shoucang" WHERE "id" = ?))");
        StoreSql::bindText(query, 1, picid);
        // EXISTS always yields one row holding 0 or 1, so executeStep() is true whenever the query
        // ran.
        return query.executeStep() && query.getColumn(0).getInt() != 0;
    } catch (const SQLite::Exception&) {
        return false;
    }
}

void Database::insertintoShoucangWithValues(const QVariantMap& values)
{
    if (!mDB)
        return;
    try {
        SQLite::Statement insert(*mDB, R"(INSERT INTO "shoucang" ("id", "albumid", "title", "content", "url",
                                          "size", "addtime", "author", "thumb", "encoded", "weburl", "type",
                                          "lenspostlink") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?))");
        // Placeholders are numbered from 1 and follow kShoucangColumns, the same order as the
        // column list in the statement.
        int index = 1;
        for (const char* column : kShoucangColumns) {
            const auto it = values.constFind(QString::fromLatin1(column));
            // A key missing from the map binds no value; a present value is turned into text by
            // JsonText::text().
            const std::optional<QString> text = it == values.cend() ? std::nullopt : JsonText::text(*it);
            // A text this long is no picture's: stored, it would cost seconds each time the list reads it.
            if (text && text->size() > kMaxFavouriteText)
                return;
            StoreSql::bindText(insert, index++, text);
        }
        // Reached only when every column passed the length check; an early return above leaves the
        // statement unexecuted, so a refused row stores nothing.
        insert.exec();
    } catch (const SQLite::Exception&) {
    }
}

QList<ShoucangItem> Database::selectShouCangData()
{
    // Offset 0 and limit -1: the whole table in rowid order.
    return selectShouCangData(0, -1);
}

qint64 Database::countShouCang()
{
    if (!mDB)
        return 0;
    try {
        SQLite::Statement query(*mDB, R"(SELECT count(*) FROM "shoucang")");
        // count(*) always gives one row; the fallback 0 covers only a step that yields none.
        return query.executeStep() ? query.getColumn(0).getInt64() : 0;
    } catch (const SQLite::Exception&) {
        return 0;
    }
}

QList<ShoucangItem> Database::selectShouCangData(qint64 offset, qint64 limit)
{
    QList<ShoucangItem> items;
    if (!mDB)
        return items;
    try {
        static const std::string select =
            "SELECT " + cutColumns(kShoucangColumns) + R"( FROM "shoucang" ORDER BY rowid LIMIT ? OFFSET ?)";
        SQLite::Statement query(*mDB, select);
        // SQLite treats a negative LIMIT as no limit, so every negative request is passed as -1;
        // the offset is clamped so a negative one starts at the first row. Example: offset 20 and
        // limit 10 give the 21st to 30th rows in rowid order.
        query.bind(1, static_cast<int64_t>(limit < 0 ? -1 : limit));
        query.bind(2, static_cast<int64_t>(std::max<qint64>(0, offset)));
        // Every column is read through cutText(), so each field is at most JsonText's length.
        const auto text = [&query](const char* column) { return cutText(query, column); };
        while (query.executeStep()) {
            ShoucangItem item;
            item.setIds(text("id"));
            item.setAlbumid(text("albumid"));
            item.setTitle(text("title"));
            item.setContent(text("content"));
            item.setUrl(text("url"));
            item.setSize(text("size"));
            item.setAddtime(text("addtime"));
            item.setAuthor(text("author"));
            item.setThumb(text("thumb"));
            item.setEncoded(text("encoded"));
            item.setWeburl(text("weburl"));
            item.setType(text("type"));
            item.setLenspostlink(text("lenspostlink"));
            items.append(item);
        }
    } catch (const SQLite::Exception&) {
        return {};
    }
    return items;
}

QList<qint64> Database::selectShouCangPositionsWithId(const std::optional<QString>& picid)
{
    QList<qint64> positions;
    if (!mDB)
        return positions;
    try {
        // Each matching row's position is the number of rows with a smaller rowid: with rowids 3,
        // 7 and 9 and the id on 7, the result is [1]. Gaps in rowid left by deletions do not
        // matter, since rows are counted rather than rowids subtracted.
        SQLite::Statement query(*mDB, R"(SELECT (SELECT count(*) FROM "shoucang" AS "before"
                                                 WHERE "before".rowid < "row".rowid)
                                         FROM "shoucang" AS "row" WHERE "row"."id" = ? ORDER BY "row".rowid)");
        StoreSql::bindText(query, 1, picid);
        while (query.executeStep())
            positions.append(query.getColumn(0).getInt64());
    } catch (const SQLite::Exception&) {
        return {};
    }
    return positions;
}

bool Database::deleteDataWhereId(const std::optional<QString>& picid)
{
    if (!mDB)
        return false;
    try {
        SQLite::Statement remove(*mDB, R"(DELETE FROM "shoucang" WHERE "id" = ?)");
        StoreSql::bindText(remove, 1, picid);
        // True even when no row had the id: success means the statement ran, not that anything was
        // removed.
        remove.exec();
        return true;
    } catch (const SQLite::Exception&) {
        return false;
    }
}
