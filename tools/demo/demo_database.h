#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "sources/sqlite_handle.h"

// Writing the demo's SQLite files: any failure throws std::runtime_error naming what failed.

// A new database file with `schema`, filled inside one transaction until commit().
class DemoDatabase {
public:
    DemoDatabase(const std::filesystem::path& file, const std::string& schema);

    sqlite3* get() const { return m_db.get(); }
    void execute(const std::string& sql, std::string_view what);
    void commit();

private:
    SqliteConnection m_db;
};

// One prepared INSERT, run once per row; a value is NULL, an integer or a text.
class Inserter {
public:
    using Value = std::variant<std::nullptr_t, std::int64_t, std::string_view>;

    Inserter(sqlite3* db, std::string_view sql);
    void row(std::span<const Value> values);
    void row(std::initializer_list<Value> values) { row(std::span(values.begin(), values.size())); }

private:
    void bind(int index, const Value& value);

    sqlite3* m_db;
    SqliteStatement m_statement;
};
