#include "data/StoreSql.h"

#include "platform/core/LocalFile.h"
#include "platform/core/Storage.h"

#include <SQLiteCpp/SQLiteCpp.h>

std::unique_ptr<SQLite::Database> StoreSql::open(const QString& fileName)
{
    const QString path = Storage::cachesFolder() + u'/' + fileName;
    // Only a regular file (or a link to one) is opened: SQLite would block reading a FIFO and the
    // stores are never created here, so anything else is a store that fails every operation.
    if (LocalFile::kind(path) != LocalFile::Status::Ok)
        return nullptr;
    try {
        return std::make_unique<SQLite::Database>(path.toStdString(), SQLite::OPEN_READWRITE);
    } catch (const SQLite::Exception&) {
        return nullptr;
    }
}

void StoreSql::upgrade(SQLite::Database& db, const char* const* steps)
{
    for (; *steps; ++steps) {
        try {
            db.exec(*steps);
        } catch (const SQLite::Exception&) {
        }
    }
}

void StoreSql::bindText(SQLite::Statement& statement, int index, const std::optional<QString>& value)
{
    if (value)
        statement.bind(index, value->toStdString());
    else
        statement.bind(index);
}

std::optional<QString> StoreSql::columnText(const SQLite::Column& column)
{
    if (column.isNull())
        return std::nullopt;
    return QString::fromStdString(column.getString());
}
