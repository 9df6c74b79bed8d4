#include "tables/level_matching.h"

#include <algorithm>
#include <iostream>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>

#include <sqlite3.h>

#include "base/warnings.h"
#include "config/settings.h"
#include "sources/bmz/database.h"
#include "tables/table_files.h"

namespace {

constexpr const char* kBmzLevelQuery =
    "SELECT dt.symbol, dte.level, LOWER(CASE WHEN dte.md5 <> '' THEN dte.md5 ELSE COALESCE(("
    "SELECT c.md5 FROM charts c WHERE dte.sha256 <> '' AND c.sha256 = LOWER(dte.sha256) LIMIT 1), '') END) "
    "FROM difficulty_table_entries dte JOIN difficulty_tables dt ON dt.id = dte.table_id "
    "WHERE dt.source_url = ?1;";

constexpr const char* kEmptyLabelsNote = "\n  (この表の難易度は空欄として処理します)";

// Reads one table's labels with the prepared level query; the statement is reset afterwards.
LevelMap readBmzTableLevels(sqlite3_stmt* query, const std::string& url) {
    LevelMap levels = emptyLevelMap();
    sqlite3_bind_text(query, 1, url.data(), static_cast<int>(url.size()), SQLITE_TRANSIENT);
    int result = SQLITE_ROW;
    while ((result = sqlite3_step(query)) == SQLITE_ROW) {
        std::string md5 = columnText(query, 2);
        if (!md5.empty()) {
            levels.insert_or_assign(std::move(md5), columnText(query, 0) + columnText(query, 1));
        }
    }
    sqlite3_reset(query);
    sqlite3_clear_bindings(query);
    if (result != SQLITE_DONE) std::cerr << "[ERROR] Failed to read BMZ table: " << url << '\n';
    return levels;
}

std::vector<LevelMap> readBmzLevelMaps(const std::vector<DifficultyTable>& tables,
                                       const std::filesystem::path& libraryDb) {
    const std::filesystem::path database =
        libraryDb.empty() ? songDatabasePath(settings().playerFolder) : libraryDb;
    std::vector<LevelMap> maps;
    if (loadBmzLevelMaps(database, tables, maps)) {
        addWarning("BMZの難易度表(library.db)を読み込めませんでした。難易度は空欄として処理します。\n  " +
                   database.string());
    }
    maps.resize(tables.size());
    return maps;
}

// The levels of one ".bmt" file; an unreadable file gives an empty map, with a warning when the
// file exists but cannot be opened or decoded. Refused files and decoding failures are thrown to
// the caller.
LevelMap readBeatorajaLevelMap(const DifficultyTable& table) {
    const std::filesystem::path path(table.path);
    const std::optional<std::string> bytes = readTableFile(path);
    if (!bytes) {
        std::cerr << "[WARN] Failed to open table file: " << table.path << '\n';
        if (pathExists(path)) {
            addWarning("難易度表ファイルを開けませんでした: " + table.name + "\n  " + table.path +
                       kEmptyLabelsNote);
        }
        return {};
    }
    std::optional<LevelMap> levels = readLevelMap(*bytes);
    if (!levels) {
        std::cerr << "[ERROR] JSON parse error in " << table.path << '\n';
        addWarning("難易度表の解析に失敗しました: " + table.name + "\n  " + table.path + kEmptyLabelsNote);
        return {};
    }
    return std::move(*levels);
}

std::vector<LevelMap> readBeatorajaLevelMaps(const std::vector<DifficultyTable>& tables) {
    std::vector<LevelMap> maps;
    maps.reserve(tables.size());
    for (const DifficultyTable& table : tables) {
        try {
            maps.push_back(readBeatorajaLevelMap(table));
        } catch (const std::exception& failure) {
            std::cerr << "[ERROR] Exception while processing " << table.path << ": " << failure.what()
                      << '\n';
            addWarning("難易度表の処理中にエラーが発生しました: " + table.name + "\n  " + table.path +
                       "\n  " + failure.what() + kEmptyLabelsNote);
            maps.emplace_back();
        }
    }
    return maps;
}

// Every report entry, then every timeline item; each label list is emptied and reserved for one
// label per table, so the workers never reallocate it.
std::vector<LevelWorkItem> buildWorkList(ReportMap& entries, std::vector<TimelineItem>& timeline) {
    std::vector<LevelWorkItem> work;
    work.reserve(entries.size() + timeline.size());
    for (auto& [key, entry] : entries) work.push_back({&key, &entry.levels});
    for (TimelineItem& item : timeline) work.push_back({&item.key, &item.entry.levels});
    return work;
}

// A worker that stopped early leaves the rest of its range short of labels; those become empty.
void padLabels(WorkRange range, const std::vector<LevelWorkItem>& work, std::size_t tableCount) {
    for (std::size_t i = range.begin; i < range.end; ++i) {
        if (work[i].levels->size() < tableCount) work[i].levels->resize(tableCount);
    }
}

void matchGuarded(WorkRange range, const std::vector<LevelWorkItem>& work, const std::vector<LevelMap>& maps,
                  std::exception_ptr& failure) noexcept {
    try {
        matchLevelRange(range, work, maps);
    } catch (...) {
        failure = std::current_exception();
    }
}

// One worker per range, joined in start order. A range whose thread cannot be started is matched
// on this thread instead, so every range is done and no worker outlives the call. Failures are
// reported here, after the join, so that only this thread writes the log.
void matchOnWorkers(const std::vector<LevelWorkItem>& work, const std::vector<LevelMap>& maps) {
    const std::vector<WorkRange> ranges = workerRanges(work.size(), std::thread::hardware_concurrency());
    std::vector<std::exception_ptr> failures(ranges.size());
    std::vector<std::thread> workers;
    workers.reserve(ranges.size());
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        try {
            workers.emplace_back(matchGuarded, ranges[i], std::cref(work), std::cref(maps),
                                 std::ref(failures[i]));
        } catch (const std::system_error&) {
            matchGuarded(ranges[i], work, maps, failures[i]);
        }
    }
    for (std::thread& worker : workers) worker.join();
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        if (!failures[i]) continue;
        reportWorkerFailure(failures[i]);
        padLabels(ranges[i], work, maps.size());
    }
}

}  // namespace

TableLevels::TableLevels(std::vector<DifficultyTable> tables, std::filesystem::path libraryDb)
    : m_tables(std::move(tables)), m_libraryDb(std::move(libraryDb)) {}

const std::vector<LevelMap>& TableLevels::maps() {
    if (!m_maps) {
        m_maps = currentBackend() == Backend::BMZ ? readBmzLevelMaps(m_tables, m_libraryDb)
                                                  : readBeatorajaLevelMaps(m_tables);
    }
    return *m_maps;
}

void TableLevels::match(const std::vector<LevelWorkItem>& work) {
    for (const LevelWorkItem& item : work) {
        item.levels->clear();
        item.levels->reserve(m_tables.size());
    }
    matchOnWorkers(work, maps());
}

void fetchTableLevels(TableLevels& levels, ReportMap& entries, std::vector<TimelineItem>& timeline) {
    std::cout << "[INFO] Start fetching difficulty from tables\n";
    levels.match(buildWorkList(entries, timeline));
}

void fetchTableLevels(const std::vector<DifficultyTable>& tables, ReportMap& entries,
                      std::vector<TimelineItem>& timeline, const std::filesystem::path& libraryDb) {
    TableLevels levels(tables, libraryDb);
    fetchTableLevels(levels, entries, timeline);
}

FetchStatus loadBmzLevelMaps(const std::filesystem::path& libraryDb,
                             const std::vector<DifficultyTable>& tables, std::vector<LevelMap>& maps) {
    if (tables.empty()) return fetchSuccess();
    SqliteConnection db;
    if (!openDatabase(db, libraryDb)) return fetchFailure();
    SqliteStatement query;
    if (!prepareStatement(db.get(), kBmzLevelQuery, query)) return fetchFailure();
    for (const DifficultyTable& table : tables) {
        LevelMap levels = readBmzTableLevels(query.get(), table.path);
        if (levels.empty()) {
            addWarning(std::string("BMZの難易度表が library.db に見つからないか、") +
                       "空でした(この表の難易度は空欄になります)。\n  " + table.path);
        }
        maps.push_back(std::move(levels));
    }
    return fetchSuccess();
}

std::vector<WorkRange> workerRanges(std::size_t itemCount, unsigned threadCount) {
    const std::size_t threads = std::max(threadCount, 1u);
    const std::size_t chunk = (itemCount + threads - 1) / threads;
    std::vector<WorkRange> ranges;
    for (std::size_t i = 0; i < threads && i * chunk < itemCount; ++i) {
        ranges.push_back({i * chunk, std::min(itemCount, (i + 1) * chunk)});
    }
    return ranges;
}

void matchLevelRange(WorkRange range, const std::vector<LevelWorkItem>& work,
                     const std::vector<LevelMap>& maps) {
    for (std::size_t i = range.begin; i < range.end; ++i) {
        const LevelWorkItem& item = work[i];
        for (const LevelMap& levels : maps) {
            const auto found = levels.find(*item.key);
            item.levels->push_back(found != levels.end() ? found->second : LevelLabel());
        }
    }
}

void reportWorkerFailure(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        std::cerr << "[ERROR] Exception in table matching thread: " << error.what() << '\n';
        addWarning(std::string("難易度表の照合中にエラーが発生しました: ") + error.what());
    } catch (...) {
        std::cerr << "[ERROR] Unknown exception in table matching thread\n";
        addWarning("難易度表の照合中に未知のエラーが発生しました。");
    }
}
