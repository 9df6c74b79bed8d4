#include "sources/bmz/library_charts.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "base/side_by_side.h"
#include "base/text_encoding.h"
#include "sources/bmz/database.h"
#include "sources/found_texts.h"
#include "sources/sqlite_handle.h"

namespace {

// What one lookup reads of a chart and where its columns are; -1 for columns it does not read.
struct ChartQuery {
    const char* columns;
    int dataColumn;  // md5, title, subtitle and total_notes from here on
    int lengthColumn;
};

constexpr ChartQuery kEveryColumn{"md5, title, subtitle, total_notes, length_ms", 0, 4};
constexpr ChartQuery kDataColumns{"md5, title, subtitle, total_notes", 0, -1};
constexpr ChartQuery kLengthColumn{"length_ms", -1, 0};

// One chart's row, for one hash bound as ?1.
std::string probeSql(const ChartQuery& query) {
    return std::string("SELECT ") + query.columns + " FROM charts WHERE sha256 = ?1 LIMIT 1;";
}

// The rows of many charts, whose hashes are bound as one JSON array ?1, each after the position
// of its hash in the array. Each hash is one step down the sha256 index, as its probe would be,
// without a statement run anew for every hash.
std::string partSql(const ChartQuery& query) {
    return std::string("SELECT j.key, ") + query.columns +
           " FROM json_each(?1) AS j JOIN charts ON charts.sha256 = j.value;";
}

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
                 std::span<const std::string_view> hashes, KnownCharts& into) {
    const ReadTransaction transaction(db);
    for (const std::string_view hash : hashes) {
        KnownChart& chart = into.add(hash);
        sqlite3_bind_text(statement, 1, hash.data(), static_cast<int>(hash.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(statement) == SQLITE_ROW) readChart(statement, query, hash, chart);
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
}

// `hashes` as a JSON array of strings.
std::string jsonArrayOf(std::span<const std::string_view> hashes) {
    constexpr char kHexDigits[] = "0123456789abcdef";
    std::string array = "[";
    array.reserve(hashes.size() * 67 + 2);
    for (const std::string_view hash : hashes) {
        if (array.size() > 1) array += ',';
        array += '"';
        for (const char c : hash) {
            const auto byte = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                array += '\\';
                array += c;
            } else if (byte < 0x20) {
                array.append("\\u00").append(1, kHexDigits[byte >> 4]).append(1, kHexDigits[byte & 0xf]);
            } else {
                array += c;
            }
        }
        array += '"';
    }
    array += ']';
    return array;
}

// The rows one part of a look-up found: md5, title and subtitle of row n are texts 3n to 3n + 2.
struct FoundCharts {
    struct Row {
        std::uint32_t hash = 0;  // its position in the part
        std::int32_t notes = 0;
        bool hasLength = false;
        std::int64_t lengthMs = 0;
    };

    // Room for the rows of `charts` charts with texts of a usual length; longer ones grow it.
    void reserve(std::size_t charts) {
        rows.reserve(charts);
        texts.reserve(3 * charts, 72 * charts);
    }

    // Keeps the row when it is the first for its hash, as a probe's LIMIT 1 would.
    void add(sqlite3_stmt* statement, const ChartQuery& query) {
        const auto hash = static_cast<std::uint32_t>(columnInt64(statement, 0));
        if (!rows.empty() && rows.back().hash == hash) return;
        Row row;
        row.hash = hash;
        if (query.dataColumn >= 0) {
            const int first = query.dataColumn + 1;
            for (int text = 0; text < 3; ++text) texts.append(statement, first + text);
            row.notes = columnInt(statement, first + 3);
        }
        if (query.lengthColumn >= 0 && !columnIsNull(statement, query.lengthColumn + 1)) {
            row.hasLength = true;
            row.lengthMs = columnInt64(statement, query.lengthColumn + 1);
        }
        rows.push_back(row);
    }

    // An entry in `into` for every hash of the part, with what its row gave.
    void addTo(std::span<const std::string_view> hashes, const ChartQuery& query, KnownCharts& into) const {
        for (const std::string_view hash : hashes) into.add(hash);
        std::size_t text = 0;
        for (const Row& row : rows) {
            const std::string_view hash = hashes[row.hash];
            KnownChart& chart = into.add(hash);
            if (query.dataColumn >= 0) {
                chart.rows.push_back(SongInfo{std::string(hash), asciiLower(std::string(texts[text])),
                                              std::string(texts[text + 1]), std::string(texts[text + 2]), row.notes});
                text += 3;
            }
            if (row.hasLength) chart.lengthMs = row.lengthMs;
        }
    }

    std::vector<Row> rows;
    FoundTexts texts;
};

// Reads one part on a read-only connection of its own; false when it could not, for the caller
// to probe the part instead. Runs on a thread of its own, so it says nothing.
bool readPart(const std::filesystem::path& libraryDb, const ChartQuery& query,
              std::span<const std::string_view> hashes, FoundCharts& found) noexcept {
    try {
        SqliteConnection db;
        SqliteStatement statement;
        if (openSqlite(libraryDb, OpenMode::ReadOnly, db) != SQLITE_OK ||
            prepareSqlite(db.get(), partSql(query), statement) != SQLITE_OK || !statement) {
            return false;
        }
        const std::string array = jsonArrayOf(hashes);
        sqlite3_bind_text(statement.get(), 1, array.data(), static_cast<int>(array.size()), SQLITE_STATIC);
        return stepRows(statement.get(), [&] { found.add(statement.get(), query); }) == SQLITE_DONE;
    } catch (...) {
        // Nothing may leave a worker thread (the program would end); a part that failed in any
        // way, memory running out included, is probed again on the calling thread's connection.
        return false;
    }
}

// probeCharts for many hashes: contiguous parts of them (in key order, each part walks its own
// stretch of the index) are read side by side on connections of their own. A long period names
// tens of thousands of charts. A part that cannot be read so is probed on `db`.
void lookUpCharts(const std::filesystem::path& libraryDb, sqlite3* db, sqlite3_stmt* probe, const ChartQuery& query,
                  const std::vector<std::string_view>& hashes, KnownCharts& into) {
    const std::vector<std::span<const std::string_view>> ranges = readingParts(hashes, kFewestHashesPerPart);
    if (ranges.size() <= 1) {
        probeCharts(db, probe, query, hashes, into);
        return;
    }
    std::vector<FoundCharts> parts(ranges.size());
    for (std::size_t part = 0; part < parts.size(); ++part) parts[part].reserve(ranges[part].size());
    std::vector<char> read(ranges.size(), 0);
    runSideBySide(ranges.size(), [&](std::size_t part) { read[part] = readPart(libraryDb, query, ranges[part], parts[part]); });
    for (std::size_t part = 0; part < parts.size(); ++part) {
        if (read[part]) {
            parts[part].addTo(ranges[part], query, into);
            // The charts of the next part take its room.
            parts[part] = FoundCharts();
        } else {
            probeCharts(db, probe, query, ranges[part], into);
        }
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
    if (prepareSqlite(db.get(), probeSql(kEveryColumn), statement) == SQLITE_OK && statement) {
        lookUpCharts(libraryDb, db.get(), statement.get(), kEveryColumn, unknown, known);
        return &known;
    }
    const ChartQuery& own = step == ChartColumns::Data ? kDataColumns : kLengthColumn;
    if (!prepareStatement(db.get(), probeSql(own), statement)) return nullptr;
    lookUpCharts(libraryDb, db.get(), statement.get(), own, hashes, local);
    return &local;
}
