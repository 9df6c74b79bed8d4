#include "sources/bmz/statistics.h"

#include <algorithm>
#include <ctime>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

#include <sqlite3.h>

#include "base/log.h"
#include "base/saturating.h"
#include "base/text_index.h"
#include "base/warnings.h"
#include "config/settings.h"
#include "os/utf8_path.h"
#include "sources/bmz/database.h"
#include "sources/bmz/library_charts.h"
#include "sources/row_range_pass.h"
#include "sources/sqlite_handle.h"

namespace {

constexpr const char* kSnapshotWarning =
    "前回スナップショット(bmz/snapshot.db)の保存に失敗しました。次回の「前回からの差分」が正しく表示されない可能性があります。\n"
    "  詳細は ravelmark.log を確認してください。";
constexpr const char* kSnapshotReadWarning =
    "前回スナップショット(bmz/snapshot.db)を読み込めなかったため、「前回からの差分」はこれまでの全記録になっています。\n"
    "  詳細は ravelmark.log を確認してください。";
constexpr const char* kCreateSnapshotTable =
    "CREATE TABLE IF NOT EXISTS snapshot (date INTEGER NOT NULL, total_notes INTEGER NOT NULL, playtime INTEGER NOT "
    "NULL);";
constexpr const char* kInsertSnapshot =
    "INSERT INTO snapshot (date, total_notes, playtime) VALUES (?1, ?2, ?3);";
constexpr const char* kNewestSnapshot =
    "SELECT date, total_notes, playtime FROM snapshot ORDER BY rowid DESC LIMIT 1;";

struct Cumulative {
    std::int64_t notes = 0;
    std::int64_t playtime = 0;  // seconds
};

// Every PlayerTotals field lies between 0 and the 32-bit limit.
std::int32_t clampToInt32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, 0, std::numeric_limits<std::int32_t>::max()));
}

std::string playerStatsSql() {
    return std::string("SELECT ") + judgeSumExpression + ", playtime_seconds FROM player_stats WHERE id = 1;";
}

// The cumulative notes and play time of player_stats row 1; nullopt when it cannot be read.
std::optional<Cumulative> readPlayerStats(sqlite3* db) {
    const std::string sql = playerStatsSql();
    SqliteStatement statement;
    if (prepareSqlite(db, sql, statement) != SQLITE_OK) {
        logPrepareError(db, sql);
        return std::nullopt;
    }
    if (!statement || sqlite3_step(statement.get()) != SQLITE_ROW) return std::nullopt;
    return Cumulative{columnInt64(statement.get(), 0), columnInt64(statement.get(), 1)};
}

// The newest snapshot's totals, telling its date as the period's start; zeros when there is none.
// Opened for writing although only read, so that SQLite can roll back a snapshot write a crash
// interrupted; a snapshot database that exists but cannot be read is told, since the period
// then silently becomes the whole history.
Cumulative newestSnapshot(const DataFile& snapshotFile, PeriodStart& found) {
    const std::filesystem::path path = dataFilePath(snapshotFile);
    std::error_code error;
    if (!std::filesystem::exists(path, error) && !error) return {};
    SqliteConnection db;
    int result = openSqlite(path, OpenMode::ReadWrite, db);
    SqliteStatement statement;
    if (result == SQLITE_OK) {
        result = prepareSqlite(db.get(), kNewestSnapshot, statement);
        if (result != SQLITE_OK) logPrepareError(db.get(), kNewestSnapshot);
    }
    if (result == SQLITE_OK && statement) {
        result = sqlite3_step(statement.get());
        if (result == SQLITE_DONE) return {};
        if (result == SQLITE_ROW) {
            found = columnInt64(statement.get(), 0);
            return {columnInt64(statement.get(), 1), columnInt64(statement.get(), 2)};
        }
    }
    logLine(LogTag::Error, "Failed to read the newest snapshot: ", sqliteErrorMessage(db.get()));
    addWarning(kSnapshotReadWarning);
    return {};
}

struct PeriodPlays {
    std::int64_t notes = 0;
    std::vector<std::pair<std::string, std::int64_t>> playsByChart;  // one entry per chart
};

// The plays of one range of rows: each chart's count, by its number in `charts`, and their notes.
struct PlayCounts {
    TextIndex charts;
    std::vector<std::int64_t> plays;
    std::int64_t notes = 0;

    void add(std::string_view chart, std::int64_t count) {
        const std::uint32_t number = charts.indexOf(chart);
        if (number == plays.size()) plays.push_back(0);
        plays[number] = saturatingAdd(plays[number], count);
    }
};

PeriodPlays readPeriodPlays(sqlite3* db, const std::filesystem::path& scoreDb, const TimeWindow& window) {
    // The plays are counted per chart here rather than by GROUP BY, which sorts every play of the
    // period first: about 270 ms on 100,000 plays, where a hash table takes a few. Counting needs
    // no order, so a window over most of the history reads the file as it lies, in ranges side by
    // side.
    const PlayOrder order = playOrderFor(db, window);
    RowPass pass = windowPlays(std::string("chart_sha256, ") + judgeSumExpression, "", window, order);
    pass.orderBy.clear();
    const std::vector<RowRange> ranges = playRanges(scoreDb, order);
    std::vector<PlayCounts> parts(ranges.size());
    const std::string failure = readRowRanges(scoreDb, pass, ranges, [&](std::size_t range, sqlite3_stmt* row) {
        PlayCounts& part = parts[range];
        part.add(columnView(row, 0), 1);
        part.notes = saturatingAdd(part.notes, columnInt64(row, 1));
    });
    PeriodPlays plays;
    if (!failure.empty()) {
        logLine(LogTag::Error, "Failed to count the period's plays: ", failure);
        return plays;
    }
    PlayCounts& counts = parts.front();
    for (std::size_t part = 1; part < parts.size(); ++part) {
        for (std::uint32_t chart = 0; chart < parts[part].plays.size(); ++chart)
            counts.add(parts[part].charts[chart], parts[part].plays[chart]);
        counts.notes = saturatingAdd(counts.notes, parts[part].notes);
    }
    plays.notes = counts.notes;
    plays.playsByChart.reserve(counts.plays.size());
    for (std::uint32_t chart = 0; chart < counts.plays.size(); ++chart)
        plays.playsByChart.emplace_back(std::string(counts.charts[chart]), counts.plays[chart]);
    // Probing library.db in key order walks its index pages in order, so each is read once.
    std::sort(plays.playsByChart.begin(), plays.playsByChart.end());
    return plays;
}

// Milliseconds of play: each chart's length times its plays; charts library.db lacks add nothing.
std::int64_t estimatedPlayMilliseconds(const std::filesystem::path& libraryDb, const PeriodPlays& plays,
                                       KnownCharts& known) {
    if (plays.playsByChart.empty()) return 0;
    std::vector<std::string_view> hashes;
    hashes.reserve(plays.playsByChart.size());
    for (const auto& [hash, count] : plays.playsByChart) hashes.push_back(hash);
    KnownCharts local;
    const KnownCharts* charts = lookUpLibraryCharts(libraryDb, hashes, ChartColumns::Length, known, local);
    if (charts == nullptr) return 0;
    std::int64_t total = 0;
    for (const auto& [hash, count] : plays.playsByChart) {
        const std::optional<std::int64_t>& length = charts->find(hash)->lengthMs;
        if (length) total = saturatingAdd(total, saturatingMultiply(*length, count));
    }
    return total;
}

}  // namespace

PlayerTotals readBmzTotals(const std::filesystem::path& scoreDb, const std::filesystem::path& libraryDb,
                           const DataFile& snapshotFile, const Period& period, KnownCharts& known, PeriodStart& found) {
    logLine(LogTag::Info, "Start note count calculation (BMZ)");
    PlayerTotals totals;
    SqliteConnection db;
    if (!openDatabase(db, scoreDb)) {
        addWarning("score.db を開けなかったため、プレイ数・ノーツ数の統計は表示できません。\n  " +
                   os::utf8FromPath(scoreDb));
        return totals;
    }
    const std::optional<Cumulative> current = readPlayerStats(db.get());
    if (!current) {
        addWarning(
            "BMZのプレイ統計(player_stats)を読み込めなかったため、累計ノーツ数・累計プレイ時間は 0 と表示されます。");
    }
    const Cumulative now = current.value_or(Cumulative{});
    totals.totalNotes = clampToInt32(now.notes);
    totals.totalPlaytime = clampToInt32(now.playtime);

    if (period.mode == ReferenceMode::LastLaunch) {
        const Cumulative earlier = newestSnapshot(snapshotFile, found);
        totals.periodNotes = clampToInt32(saturatingSubtract(now.notes, earlier.notes));
        totals.periodPlaytime = clampToInt32(saturatingSubtract(now.playtime, earlier.playtime));
        return totals;
    }
    TimeWindow window;
    if (!referenceWindow(db.get(), period, window, found)) return totals;
    const PeriodPlays plays = readPeriodPlays(db.get(), scoreDb, window);
    totals.periodNotes = clampToInt32(plays.notes);
    db.reset();
    totals.periodPlaytime = clampToInt32(estimatedPlayMilliseconds(libraryDb, plays, known) / 1000);
    return totals;
}

void saveBmzSnapshot(const std::filesystem::path& playerFolder, const DataFile& snapshotFile) {
    std::optional<Cumulative> current;
    {
        SqliteConnection source;
        if (!openDatabase(source, playerFolder / "score.db")) {
            addWarning(kSnapshotWarning);
            return;
        }
        current = readPlayerStats(source.get());
    }
    if (!current) {
        addWarning(kSnapshotWarning);
        return;
    }
    const std::filesystem::path path = dataFilePath(snapshotFile);
    SqliteConnection db;
    if (openSqlite(path, OpenMode::ReadWriteCreate, db) != SQLITE_OK) {
        logLine(LogTag::Error, "Failed to open DB: ", os::utf8FromPath(path));
        addWarning(kSnapshotWarning);
        return;
    }
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    if (executeSqlite(db.get(), kCreateSnapshotTable) != SQLITE_OK) {
        logLine(LogTag::Error, "Failed to create snapshot table: ", sqliteErrorMessage(db.get()));
        addWarning(kSnapshotWarning);
        return;
    }
    SqliteStatement insert;
    if (prepareSqlite(db.get(), kInsertSnapshot, insert) != SQLITE_OK || !insert) {
        logPrepareError(db.get(), kInsertSnapshot);
        addWarning(kSnapshotWarning);
        return;
    }
    sqlite3_bind_int64(insert.get(), 1, static_cast<std::int64_t>(std::time(nullptr)));
    sqlite3_bind_int64(insert.get(), 2, current->notes);
    sqlite3_bind_int64(insert.get(), 3, current->playtime);
    if (sqlite3_step(insert.get()) == SQLITE_DONE) {
        logLine(LogTag::Info, "BMZ snapshot saved (notes=", current->notes, ", playtime=", current->playtime, ")");
    } else {
        logLine(LogTag::Error, "Failed to insert snapshot");
        addWarning(kSnapshotWarning);
    }
}
