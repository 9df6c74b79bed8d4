// A whole report run, as instant mode does it, over databases of both players generated from
// the input: every value may be NULL, an extreme of 32 or 64 bits, a real, a huge or invalid
// text or a blob, and any column may be missing. The first byte chooses the backend and the
// reference mode; then come the rows, then what spoils each table (a view, a FIFO, a text of
// megabytes).
#include <sqlite3.h>
#include <sys/stat.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <limits>
#include <string>
#include <vector>

#include "backends/registry.h"
#include "base/warnings.h"
#include "config/settings.h"
#include "fuzz_support.h"
#include "pipeline/report_run.h"

namespace {

struct Table {
    const char* database;
    const char* name;
    std::vector<const char*> columns;
};

// The tables and columns the program reads, beatoraja's first, then BMZ's. Columns carry no
// type or constraint, so that any value fits.
const std::array<Table, 9> kTables{{
    {"beatoraja/songdata.db", "song", {"md5", "sha256", "title", "subtitle", "notes", "path", "mode"}},
    {"beatoraja/player/p1/scorelog.db",
     "scorelog",
     {"sha256", "mode", "clear", "oldclear", "score", "oldscore", "combo", "oldcombo", "minbp", "oldminbp",
      "date"}},
    {"beatoraja/player/p1/score.db",
     "player",
     {"date", "playcount", "clear", "epg", "lpg", "egr", "lgr", "egd", "lgd", "ebd", "lbd", "epr", "lpr",
      "ems", "lms", "playtime", "maxcombo"}},
    {"results.db",
     "bms_results",
     {"sha256", "clear", "exscore", "ebd", "lbd", "epr", "lpr", "ems", "lms", "mode", "date"}},
    {"bmz-data/profiles/p1/score.db",
     "score_history",
     {"id",          "chart_sha256", "double_option", "played_at",      "clear_type",   "ex_score",
      "bp",          "autoplay",     "source_kind",   "old_clear_type", "old_ex_score", "old_bp",
      "fast_pgreat", "slow_pgreat",  "fast_great",    "slow_great",     "fast_good",    "slow_good",
      "fast_bad",    "slow_bad",     "fast_poor",     "slow_poor"}},
    {"bmz-data/profiles/p1/score.db",
     "course_scores",
     {"id", "course_hash", "title", "ex_score", "max_ex_score", "clear_type", "bp", "played_at", "ln_policy",
      "rule_mode", "replay_only"}},
    {"bmz-data/profiles/p1/score.db",
     "player_stats",
     {"id", "playtime_seconds", "fast_pgreat", "slow_pgreat", "fast_great", "slow_great", "fast_good",
      "slow_good", "fast_bad", "slow_bad", "fast_poor", "slow_poor"}},
    {"bmz-data/library.db", "charts", {"sha256", "md5", "title", "subtitle", "total_notes", "length_ms"}},
    {"bmz-data/library.db", "difficulty_tables", {"id", "name", "symbol", "source_url"}},
}};

// Values that make rows meet: a few chart hashes, clear names and sources, and play dates near
// the reference time, besides the hostile ones.
const std::array<const char*, 8> kTexts{"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
                                        "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
                                        "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaabbbb"
                                        "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"
                                        "bbbbbbbbbbbbbbbb",
                                        "Easy",
                                        "FullCombo",
                                        "Local",
                                        "Off",
                                        "\xFF\xFE\x00title"};

constexpr std::int64_t kReferenceTime = 1717171200;  // 2024-06-01

void bindValue(sqlite3_stmt* insert, int index, InputReader& input) {
    const std::uint8_t kind = input.byte();
    switch (kind % 12) {
        case 0:
            sqlite3_bind_null(insert, index);
            break;
        case 1:
            sqlite3_bind_int64(insert, index, input.byte());
            break;
        case 2:
            sqlite3_bind_int64(insert, index, std::numeric_limits<std::int32_t>::max() - (kind >> 4));
            break;
        case 3:
            sqlite3_bind_int64(insert, index, std::numeric_limits<std::int32_t>::min() + (kind >> 4));
            break;
        case 4:
            sqlite3_bind_int64(insert, index, std::numeric_limits<std::int64_t>::max() - (kind >> 4));
            break;
        case 5:
            sqlite3_bind_int64(insert, index, std::numeric_limits<std::int64_t>::min() + (kind >> 4));
            break;
        case 6:
            sqlite3_bind_double(insert, index, static_cast<double>(input.byte()) * 1e17 - 1e18);
            break;
        case 7:
            sqlite3_bind_int64(insert, index, kReferenceTime + input.byte() * 3600 - 86400);
            break;
        case 8: {
            const std::string_view text = input.bytes(input.byte());
            sqlite3_bind_text(insert, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            break;
        }
        case 9: {
            const std::string text(std::size_t{input.byte()} << 10, static_cast<char>(input.byte()));
            sqlite3_bind_text(insert, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            break;
        }
        case 10: {
            const std::string_view blob = input.bytes(input.byte() % 16);
            sqlite3_bind_blob(insert, index, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const char* text = kTexts[input.byte() % kTexts.size()];
            sqlite3_bind_text(insert, index, text, -1, SQLITE_STATIC);
            break;
        }
    }
}

// One table: a byte of column-dropping bits, a row count, then the rows' values.
void writeTable(const Table& table, InputReader& input) {
    std::filesystem::create_directories(std::filesystem::path(table.database).parent_path().empty()
                                            ? std::filesystem::path(".")
                                            : std::filesystem::path(table.database).parent_path());
    sqlite3* db = nullptr;
    if (sqlite3_open(table.database, &db) != SQLITE_OK) {
        sqlite3_close(db);
        return;
    }
    const std::uint8_t dropped = input.byte();
    std::string columns;
    std::string parameters;
    for (std::size_t index = 0; index < table.columns.size(); ++index) {
        // Only the first eight columns can be left out; the byte's bits say which.
        if (index < 8 && (dropped & (1u << index)) != 0 && (dropped & 0x80u) != 0) continue;
        if (!columns.empty()) {
            columns += ", ";
            parameters += ", ";
        }
        columns += table.columns[index];
        parameters += "?";
    }
    const std::string create = std::string("CREATE TABLE ") + table.name + " (" + columns + ");";
    sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN;", nullptr, nullptr, nullptr);
    const std::string sql =
        std::string("INSERT INTO ") + table.name + " (" + columns + ") VALUES (" + parameters + ");";
    sqlite3_stmt* insert = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &insert, nullptr) == SQLITE_OK) {
        const int rows = input.byte() % 8;
        for (int row = 0; row < rows; ++row) {
            for (int index = 1; index <= sqlite3_bind_parameter_count(insert); ++index)
                bindValue(insert, index, input);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Runs `sql` on `database` unless a FIFO already stands there, which would block this harness.
void runOn(const char* database, const std::string& sql) {
    if (!std::filesystem::is_regular_file(database)) return;
    sqlite3* db = nullptr;
    if (sqlite3_open(database, &db) == SQLITE_OK) sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// What a hostile or damaged installation makes of a table, chosen by one byte after the rows
// (none when the input ends there): a view in its place, which the program must refuse; a FIFO
// in place of its whole database, which must not block the run; a text of megabytes in its first
// column, which must neither be taken whole into a page nor sorted by SQLite.
void spoilTable(const Table& table, std::uint8_t how) {
    const std::string name = table.name;
    switch (how % 16) {
        case 1:
            runOn(table.database, "ALTER TABLE " + name + " RENAME TO " + name + "_rows; CREATE VIEW " + name +
                                      " AS SELECT * FROM " + name + "_rows;");
            break;
        case 2:
            std::filesystem::remove(table.database);
            ::mkfifo(table.database, 0600);
            break;
        case 3:
            runOn(table.database, "UPDATE " + name + " SET " + table.columns[0] + " = printf('%.*c', " +
                                      std::to_string(((std::size_t{how} >> 4) + 1) << 19) + ", 'x');");
            break;
        default:
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    freshWorkingFolder();
    InputReader input(data, size);
    const std::uint8_t choice = input.byte();
    for (const Table& table : kTables) writeTable(table, input);
    for (const Table& table : kTables) spoilTable(table, input.byte());

    const bool bmz = (choice & 1) != 0;
    const PlayerBackend& backend = playerBackend(bmz ? Backend::BMZ : Backend::beatoraja);
    Settings current = defaultSettings();
    current.playerFolder = bmz ? "bmz-data/profiles/p1" : "beatoraja/player/p1";
    current.referenceMode = static_cast<ReferenceMode>((choice >> 1) % 3);
    current.rangeStart = kReferenceTime - 86400;
    current.rangeEnd = kReferenceTime + 86400 * 7;
    current.openOutput = false;
    current.report.historyTimeline = (choice & 0x10) != 0;
    current.report.diffTimeline = (choice & 0x20) != 0;
    if (bmz && (choice & 0x40) != 0) current.tables.push_back({"table", "http://example.invalid/table"});
    RunContext run{static_cast<std::int32_t>(kReferenceTime), "page"};
    try {
        runReport(current, run, backend);
    } catch (const std::exception&) {
        // A stopped run is an ordinary outcome: its message is the user's.
    }
    savePlayerSnapshot(current, backend);
    takeWarnings();
    return 0;
}
