// Builds a database file from an SQL schema: used at build time for the two packaged databases.
#include <SQLiteCpp/SQLiteCpp.h>

#include <fstream>
#include <iostream>
#include <sstream>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: lumivista-make-db SCHEMA.sql OUTPUT.rdb\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "lumivista-make-db: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::stringstream sql;
    sql << in.rdbuf();
    try {
        SQLite::Database db(argv[2], SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec(sql.str());
    } catch (const std::exception& e) {
        std::cerr << "lumivista-make-db: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
