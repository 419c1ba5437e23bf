#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace SQLite {
class Column;
class Database;
class Statement;
} // namespace SQLite

// What the two stores share: opening their file in the caches folder, binding texts and reading
// text columns, with "no value" kept apart from the empty text on both ways.
class StoreSql
{
public:
    // Opens "<caches folder>/<fileName>" for reading and writing. Null when that fails. A missing
    // file is not created: an empty file would stand in the way of the packaged copy at the next start.
    static std::unique_ptr<SQLite::Database> open(const QString& fileName);
    // Brings a store copied by an earlier version up to the current schema, keeping its rows: runs
    // each idempotent statement of `steps` (CREATE INDEX IF NOT EXISTS, ...). A step that fails (a
    // read-only or damaged file) is skipped: the store then works as before, only slower.
    static void upgrade(SQLite::Database& db, const char* const* steps);

    // Binds a text as text, no value as NULL.
    static void bindText(SQLite::Statement& statement, int index, const std::optional<QString>& value);
    // A column's text; no value for NULL.
    static std::optional<QString> columnText(const SQLite::Column& column);
};
