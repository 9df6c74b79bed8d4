#include "sources/row_range_pass.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>

#include <sqlite3.h>

#include "base/side_by_side.h"
#include "sources/sqlite_handle.h"

namespace {

// The first and last rowid of `table`; nullopt for a table without rowids. Asked apart, each is
// one step down the table's tree; together they would be a scan.
std::optional<std::pair<std::int64_t, std::int64_t>> rowidRange(sqlite3* db, const std::string& table) {
    const std::string sql = "SELECT (SELECT MIN(rowid) FROM " + table + "), (SELECT MAX(rowid) FROM " + table + ");";
    SqliteStatement statement;
    if (prepareSqlite(db, sql, statement) != SQLITE_OK || !statement || sqlite3_step(statement.get()) != SQLITE_ROW) {
        return std::nullopt;
    }
    return std::pair{columnInt64(statement.get(), 0), columnInt64(statement.get(), 1)};
}

// The range's ends are the two parameters after the condition's own.
std::string selectOf(const RowPass& pass, bool bounded) {
    std::string sql = "SELECT " + pass.columns + " FROM " + pass.table;
    if (!pass.condition.empty()) sql += " WHERE (" + pass.condition + ')';
    if (bounded) {
        const std::size_t first = pass.values.size() + 1;
        sql += pass.condition.empty() ? " WHERE " : " AND ";
        sql += "rowid BETWEEN ?" + std::to_string(first) + " AND ?" + std::to_string(first + 1);
    }
    if (!pass.orderBy.empty()) sql += " ORDER BY " + pass.orderBy;
    return sql;
}

constexpr const char* kRangeCacheSize = "PRAGMA cache_size = -256;";  // KiB

// Reads one range; runs on a thread of its own, so it only says what went wrong.
void readRange(const std::filesystem::path& database, const RowPass& pass, const RowRange& range, std::size_t index,
               const std::function<void(std::size_t, sqlite3_stmt*)>& onRow, std::string& failure) noexcept {
    try {
        SqliteConnection db;
        SqliteStatement statement;
        if (openSqlite(database, OpenMode::ReadOnly, db) != SQLITE_OK ||
            prepareSqlite(db.get(), selectOf(pass, range.bounded), statement) != SQLITE_OK || !statement) {
            failure = sqliteErrorMessage(db.get());
            if (failure.empty()) failure = "no statement";
            return;
        }
        // A range is read page after page, each page once: SQLite's usual cache would only keep
        // pages that are not read again, and each of the side-by-side connections has its own.
        executeSqlite(db.get(), kRangeCacheSize);
        sqlite3_stmt* row = statement.get();
        int parameter = 0;
        for (const std::int64_t value : pass.values) sqlite3_bind_int64(row, ++parameter, value);
        if (range.bounded) {
            sqlite3_bind_int64(row, ++parameter, range.first);
            sqlite3_bind_int64(row, ++parameter, range.last);
        }
        if (stepRows(row, [&] { onRow(index, row); }) != SQLITE_DONE) failure = sqliteErrorMessage(db.get());
    } catch (const std::exception& error) {
        failure = error.what();
    }
}

}  // namespace

std::vector<RowRange> splitRowids(const std::filesystem::path& database, const std::string& table) {
    std::optional<std::pair<std::int64_t, std::int64_t>> range;
    {
        SqliteConnection db;
        if (openSqlite(database, OpenMode::ReadOnly, db) == SQLITE_OK) range = rowidRange(db.get(), table);
    }
    if (!range) return {kWholeTable};
    const auto [first, last] = *range;
    const std::int64_t parts = readParts();
    const std::int64_t size = std::max<std::int64_t>(1, (last - first) / parts + 1);
    std::vector<RowRange> split;
    // An empty table gives NULL for both, read as 0: one range that finds nothing.
    for (std::int64_t start = first; start <= last; start += size) split.push_back({start, start + size - 1, true});
    return split;
}

std::string readRowRanges(const std::filesystem::path& database, const RowPass& pass,
                          const std::vector<RowRange>& ranges,
                          const std::function<void(std::size_t, sqlite3_stmt*)>& onRow) {
    std::vector<std::string> failures(ranges.size());
    runSideBySide(ranges.size(), [&](std::size_t i) { readRange(database, pass, ranges[i], i, onRow, failures[i]); });
    for (const std::string& failure : failures) {
        if (!failure.empty()) return failure;
    }
    return {};
}
