/*
 * Writes SQLite files and turns failed result codes into exceptions. Constructing a DemoDatabase
 * replaces the file, applies the schema and opens a transaction; Inserters then add rows on its
 * connection until commit() ends it.
 */
#include "demo_database.h"

#include <stdexcept>
#include <string>

#include <sqlite3.h>

#include "os/utf8_path.h"

namespace {

// sqlite3_step answers a finished INSERT with SQLITE_DONE, not SQLITE_OK, so both count as
// success.
void check(int result, sqlite3* db, std::string_view what) {
    if (result != SQLITE_OK && result != SQLITE_DONE) {
        throw std::runtime_error(std::string(what) + ": " + sqliteErrorMessage(db));
    }
}

}  // namespace

DemoDatabase::DemoDatabase(const std::filesystem::path& file, const std::string& schema) {
    std::filesystem::remove(file);
    check(openSqlite(file, OpenMode::ReadWriteCreate, m_db), m_db.get(), os::utf8FromPath(file));
    execute(schema, "schema");
    execute("PRAGMA synchronous = OFF; BEGIN;", "begin");
}

void DemoDatabase::execute(const std::string& sql, std::string_view what) {
    check(executeSqlite(m_db.get(), sql.c_str()), m_db.get(), what);
}

void DemoDatabase::commit() {
    execute("COMMIT;", "commit");
}

Inserter::Inserter(sqlite3* db, std::string_view sql) : m_db(db) {
    check(prepareSqlite(db, sql, m_statement), db, sql);
}

// Values fill the parameters in order, counted from 1. A reset keeps old bindings, so a row that
// is too short would repeat values of the row before.
void Inserter::row(std::span<const Value> values) {
    int index = 1;
    for (const Value& value : values) bind(index++, value);
    check(sqlite3_step(m_statement.get()), m_db, "insert");
    sqlite3_reset(m_statement.get());
}

void Inserter::bind(int index, const Value& value) {
    sqlite3_stmt* statement = m_statement.get();
    if (const auto* number = std::get_if<std::int64_t>(&value)) {
        sqlite3_bind_int64(statement, index, *number);
    } else if (const auto* text = std::get_if<std::string_view>(&value)) {
        // SQLITE_TRANSIENT makes SQLite copy the text, so the view need not outlive this call.
        sqlite3_bind_text(statement, index, text->data(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
    } else {
        sqlite3_bind_null(statement, index);
    }
}
