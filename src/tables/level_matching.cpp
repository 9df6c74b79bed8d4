#include "tables/level_matching.h"

#include <stdexcept>
#include <thread>
#include <utility>

#include "base/log.h"
#include "base/side_by_side.h"
#include "base/warnings.h"
#include "tables/table_files.h"

namespace {

constexpr const char* kEmptyLabelsNote = "\n  (この表の難易度は空欄として処理します)";

// The levels of one ".bmt" file; an unreadable file gives an empty map (with a warning where
// readDecodedTable gives one).
LevelMap readBeatorajaLevelMap(const DifficultyTable& table) {
    std::optional<LevelMap> levels = readDecodedTable<LevelMap>(table, readLevelMap, kEmptyLabelsNote);
    return levels ? std::move(*levels) : LevelMap();
}

std::vector<LevelWorkItem> buildWorkList(ReportMap& entries) {
    std::vector<LevelWorkItem> work;
    work.reserve(entries.size());
    for (auto& [key, entry] : entries) work.push_back({&key, &entry.levels});
    return work;
}

// A worker that stopped early leaves the rest of its range short of levels; those are unlisted.
void padLevels(WorkRange range, const std::vector<LevelWorkItem>& work, std::size_t tableCount) {
    for (std::size_t i = range.begin; i < range.end; ++i) {
        if (work[i].levels->size() < tableCount) work[i].levels->resize(tableCount, kUnlisted);
    }
}

void matchGuarded(WorkRange range, const std::vector<LevelWorkItem>& work,
                  const std::vector<ChartLevels>& tables, std::exception_ptr& failure) noexcept {
    try {
        matchLevelRange(range, work, tables);
    } catch (...) {
        // A worker hands whatever stopped it back to the calling thread, which alone logs; one
        // let out of the thread would end the program.
        failure = std::current_exception();
    }
}

// One range per core. Failures are reported here, once every range is done, so that only this
// thread writes the log.
void matchOnWorkers(const std::vector<LevelWorkItem>& work, const std::vector<ChartLevels>& tables) {
    const std::vector<WorkRange> ranges = workerRanges(work.size(), std::thread::hardware_concurrency());
    std::vector<std::exception_ptr> failures(ranges.size());
    runSideBySide(ranges.size(), [&](std::size_t i) { matchGuarded(ranges[i], work, tables, failures[i]); });
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        if (!failures[i]) continue;
        reportWorkerFailure(failures[i]);
        padLevels(ranges[i], work, tables.size());
    }
}

}  // namespace

TableLevels::TableLevels(std::vector<DifficultyTable> tables, LevelMapReader read)
    : m_tables(std::move(tables)), m_read(std::move(read)) {}

void TableLevels::readOnce() {
    if (m_readDone) return;
    std::vector<LevelMap> maps = m_read(m_tables);
    // A reader gives one map per table; one that gave fewer leaves the rest unlisted.
    maps.resize(m_tables.size());
    for (LevelMap& map : maps) {
        m_names.push_back(std::move(map.labels));
        m_charts.push_back(std::move(map.charts));
    }
    m_readDone = true;
}

const LevelNames& TableLevels::names() {
    readOnce();
    return m_names;
}

void TableLevels::match(const std::vector<LevelWorkItem>& work) {
    readOnce();
    for (const LevelWorkItem& item : work) {
        item.levels->clear();
        item.levels->reserve(m_charts.size());
    }
    matchOnWorkers(work, m_charts);
}

void fetchTableLevels(TableLevels& levels, ReportMap& entries) {
    logLine(LogTag::Info, "Start fetching difficulty from tables");
    levels.match(buildWorkList(entries));
}

std::vector<LevelMap> readTableFileLevelMaps(const std::vector<DifficultyTable>& tables) {
    std::vector<LevelMap> maps;
    maps.reserve(tables.size());
    for (const DifficultyTable& table : tables) maps.push_back(readBeatorajaLevelMap(table));
    return maps;
}

void matchLevelRange(WorkRange range, const std::vector<LevelWorkItem>& work,
                     const std::vector<ChartLevels>& tables) {
    for (std::size_t i = range.begin; i < range.end; ++i) {
        const LevelWorkItem& item = work[i];
        for (const ChartLevels& levels : tables) {
            const auto found = levels.find(*item.key);
            item.levels->push_back(found != levels.end() ? found->second : kUnlisted);
        }
    }
}

void reportWorkerFailure(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        logLine(LogTag::Error, "Exception in table matching thread: ", error.what());
        addWarning(std::string("難易度表の照合中にエラーが発生しました: ") + error.what());
    } catch (...) {
        // matchGuarded hands back anything thrown; one without a text gets the general warning.
        logLine(LogTag::Error, "Unknown exception in table matching thread");
        addWarning("難易度表の照合中に未知のエラーが発生しました。");
    }
}
