#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

struct sqlite3_stmt;

// A pass over every row of one table of a player's database that a single core would take long
// for (a song table of 200,000 charts, a history of 100,000 plays), split into rowid ranges read
// side by side, each on a read-only connection of its own.
struct RowRange {
    std::int64_t first = 0;
    std::int64_t last = 0;
    bool bounded = true;  // false: the whole table (one without rowids)
};

// The whole table as one range: a pass read in an index's order rather than the file's.
inline constexpr RowRange kWholeTable{0, 0, false};

// About equal rowid ranges of `table` in `database`, one per core (at most four: beyond that the
// reads only wait for each other); one unbounded range when the table has no rowids or its range
// cannot be asked for, so that the pass itself meets and reports what is wrong.
std::vector<RowRange> splitRowids(const std::filesystem::path& database, const std::string& table);

// What one pass reads: "SELECT columns FROM table", "WHERE condition" when `condition` is not
// empty and "ORDER BY orderBy" (within each range) when `orderBy` is not. Constant texts only;
// `table` may carry "NOT INDEXED". The condition's parameters ?1, ?2, ... take `values`.
struct RowPass {
    std::string columns;
    std::string table;
    std::string condition = {};
    std::vector<std::int64_t> values = {};
    std::string orderBy = {};
};

// Reads the rows of `pass` in every range of `ranges`, all but the first on threads of their own
// (a range whose thread cannot be started is read here), calling `onRow(range, row)` for each:
// calls for one range come from one thread, in rowid order. Returns the first failure, SQLite's
// message or what `onRow` threw, for the caller to log; "" when every row was read. `onRow` must
// not log: it may run on another thread.
std::string readRowRanges(const std::filesystem::path& database, const RowPass& pass,
                          const std::vector<RowRange>& ranges,
                          const std::function<void(std::size_t, sqlite3_stmt*)>& onRow);
