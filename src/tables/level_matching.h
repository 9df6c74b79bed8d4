#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/side_by_side.h"
#include "model/records.h"
#include "tables/difficulty_table.h"

// One table's chart MD5 -> the number of its label, keys compared byte for byte.
using ChartLevels = std::unordered_map<std::string, LevelId>;

// One table's levels as read: its labels, and each listed chart's.
struct LevelMap {
    // Most lookups miss, since a chart is listed in few of the tables; with a sparse bucket array
    // a miss mostly ends at an empty bucket (matching takes about half the time it takes at the
    // default load factor).
    LevelMap() { charts.max_load_factor(0.25f); }

    // Lists `md5` at `label`; a later listing of the same chart replaces an earlier one.
    void list(std::string md5, std::string_view label) {
        charts.insert_or_assign(std::move(md5), labels.idOf(label));
    }
    bool empty() const noexcept { return charts.empty(); }

    TableLabels labels;
    ChartLevels charts;
};

// One target of level matching: the lookup key and the list that receives its level ids.
struct LevelWorkItem {
    const std::string* key;
    std::vector<LevelId>* levels;
};

// Reads one level map per table, in table order.
using LevelMapReader = std::function<std::vector<LevelMap>(const std::vector<DifficultyTable>&)>;

// The selected tables' levels for one report run. Every table is read (and a beatoraja table
// decompressed and parsed) once, at the first use, however many lists the run labels; reading
// failures become warnings and empty maps then.
class TableLevels {
public:
    TableLevels(std::vector<DifficultyTable> tables, LevelMapReader read);

    // Reads every table now, unless that was done: decoding a table briefly needs much memory,
    // which is best found before the run holds its plays.
    void read() { readOnce(); }

    // Gives every item exactly one level per table, in table order (kUnlisted where a table does
    // not list the key), on worker threads.
    void match(const std::vector<LevelWorkItem>& work);

    // What the levels that match gives stand for.
    const LevelNames& names();

private:
    void readOnce();

    std::vector<DifficultyTable> m_tables;
    LevelMapReader m_read;
    bool m_readDone = false;
    LevelNames m_names;
    std::vector<ChartLevels> m_charts;
};

// Gives every entry of `entries` exactly one level per table, in table order (kUnlisted where a
// table does not list the key). Failures become warnings and unlisted levels.
void fetchTableLevels(TableLevels& levels, ReportMap& entries);

// One map per ".bmt" file of `tables` (their paths are files); a file that cannot be read or
// decoded gives an empty map and a warning.
std::vector<LevelMap> readTableFileLevelMaps(const std::vector<DifficultyTable>& tables);

// Appends, for each item in `range`, its level in every table in table order.
void matchLevelRange(WorkRange range, const std::vector<LevelWorkItem>& work,
                     const std::vector<ChartLevels>& tables);

// Logs and warns about a worker that stopped on `failure`.
void reportWorkerFailure(const std::exception_ptr& failure);
