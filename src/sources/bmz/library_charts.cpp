#include "sources/bmz/library_charts.h"

#include <string>

#include <sqlite3.h>

#include "base/text_encoding.h"
#include "sources/bmz/database.h"
#include "sources/sqlite_handle.h"

namespace {

// One probe statement and where its columns are; -1 for columns it does not read.
struct ChartQuery {
    const char* sql;
    int dataColumn;  // md5, title, subtitle and total_notes from here on
    int lengthColumn;
};

constexpr ChartQuery kEveryColumn{
    "SELECT md5, title, subtitle, total_notes, length_ms FROM charts WHERE sha256 = ?1 LIMIT 1;", 0, 4};
constexpr ChartQuery kDataColumns{
    "SELECT md5, title, subtitle, total_notes FROM charts WHERE sha256 = ?1 LIMIT 1;", 0, -1};
constexpr ChartQuery kLengthColumn{"SELECT length_ms FROM charts WHERE sha256 = ?1 LIMIT 1;", -1, 0};

void readChart(sqlite3_stmt* row, const ChartQuery& query, std::string_view hash, KnownChart& chart) {
    if (query.dataColumn >= 0) {
        const int first = query.dataColumn;
        chart.rows.push_back(SongInfo{std::string(hash), asciiLower(columnText(row, first)),
                                      columnText(row, first + 1), columnText(row, first + 2),
                                      columnInt(row, first + 3)});
    }
    if (query.lengthColumn >= 0 && !columnIsNull(row, query.lengthColumn))
        chart.lengthMs = columnInt64(row, query.lengthColumn);
}

// Binds each hash in turn and steps once: an entry in `into` for every hash, with what its row gave.
void probeCharts(sqlite3* db, sqlite3_stmt* statement, const ChartQuery& query,
                 const std::vector<std::string_view>& hashes, KnownCharts& into) {
    const ReadTransaction transaction(db);
    for (const std::string_view hash : hashes) {
        KnownChart& chart = into.add(hash);
        sqlite3_bind_text(statement, 1, hash.data(), static_cast<int>(hash.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(statement) == SQLITE_ROW) readChart(statement, query, hash, chart);
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
}

}  // namespace

const KnownCharts* lookUpLibraryCharts(const std::filesystem::path& libraryDb,
                                       const std::vector<std::string_view>& hashes, ChartColumns step,
                                       KnownCharts& known, KnownCharts& local) {
    const std::vector<std::string_view> unknown = known.unknownOf(hashes);
    if (unknown.empty()) return &known;
    SqliteConnection db;
    if (!openDatabase(db, libraryDb)) return nullptr;
    SqliteStatement statement;
    if (prepareSqlite(db.get(), kEveryColumn.sql, statement) == SQLITE_OK && statement) {
        probeCharts(db.get(), statement.get(), kEveryColumn, unknown, known);
        return &known;
    }
    const ChartQuery& own = step == ChartColumns::Data ? kDataColumns : kLengthColumn;
    if (!prepareStatement(db.get(), own.sql, statement)) return nullptr;
    probeCharts(db.get(), statement.get(), own, hashes, local);
    return &local;
}
