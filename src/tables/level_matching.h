#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/side_by_side.h"
#include "model/records.h"
#include "tables/difficulty_table.h"

// A chart's level in one table ("★12", "sl3"), UTF-8; "" when the table does not list it.
using LevelLabel = std::string;
// One table's levels: chart MD5 -> label, keys compared byte for byte.
using LevelMap = std::unordered_map<std::string, LevelLabel>;

// An empty level map to fill. Most lookups miss, since a chart is listed in few of the tables;
// with a sparse bucket array a miss mostly ends at an empty bucket (matching takes about half
// the time it takes at the default load factor).
inline LevelMap emptyLevelMap() {
    LevelMap levels;
    levels.max_load_factor(0.25f);
    return levels;
}

// One target of level matching: the lookup key and the label list that receives the labels.
struct LevelWorkItem {
    const std::string* key;
    std::vector<LevelLabel>* levels;
};

// Reads one level map per table, in table order.
using LevelMapReader = std::function<std::vector<LevelMap>(const std::vector<DifficultyTable>&)>;

// The selected tables' levels for one report run. Every table is read (and a beatoraja table
// decompressed and parsed) once, at the first use, however many lists the run labels; reading
// failures become warnings and empty maps then.
class TableLevels {
public:
    TableLevels(std::vector<DifficultyTable> tables, LevelMapReader read);

    // Gives every item exactly one label per table, in table order ("" where a table does not
    // list the key), on worker threads.
    void match(const std::vector<LevelWorkItem>& work);

private:
    const std::vector<LevelMap>& maps();

    std::vector<DifficultyTable> m_tables;
    LevelMapReader m_read;
    std::optional<std::vector<LevelMap>> m_maps;
};

// Gives every entry of `entries` exactly one level label per table, in table order ("" where a
// table does not list the key). Failures become warnings and empty labels.
void fetchTableLevels(TableLevels& levels, ReportMap& entries);

// One map per ".bmt" file of `tables` (their paths are files); a file that cannot be read or
// decoded gives an empty map and a warning.
std::vector<LevelMap> readTableFileLevelMaps(const std::vector<DifficultyTable>& tables);

// Appends, for each item in `range`, its label in every map in map order.
void matchLevelRange(WorkRange range, const std::vector<LevelWorkItem>& work,
                     const std::vector<LevelMap>& maps);

// Logs and warns about a worker that stopped on `failure`.
void reportWorkerFailure(const std::exception_ptr& failure);
