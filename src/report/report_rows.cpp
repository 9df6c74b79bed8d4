/*
 * Turns the report's entries into sorted rows. Labels are parsed to numbers once per table, each
 * row picks its keys from those by level id, and the sort then compares keys, or titles between
 * courses. The rows point into `entries` and `names`, so both must outlive them.
 */
#include "report/report_rows.h"

#include <algorithm>

#include "report/report_text.h"

namespace {

// Each table's level numbers by level id, worked out once per distinct label.
std::vector<std::vector<std::int32_t>> levelNumbersOf(const LevelNames& names) {
    std::vector<std::vector<std::int32_t>> numbers(names.size());
    for (std::size_t table = 0; table < names.size(); ++table) {
        for (LevelId level = 0; level < names[table].size(); ++level)
            numbers[table].push_back(levelNumber(names[table][level]));
    }
    return numbers;
}

std::vector<std::int32_t> levelKeysOf(const ReportEntry& entry,
                                      const std::vector<std::vector<std::int32_t>>& levelNumbers) {
    // Tables the entry has no level for keep 0, which sorts below positive numbers but still
    // before NoLevel.
    std::vector<std::int32_t> keys(levelNumbers.size(), 0);
    const std::size_t labelled = std::min(levelNumbers.size(), entry.levels.size());
    for (std::size_t table = 0; table < labelled; ++table)
        keys[table] = levelNumbers[table][entry.levels[table]];
    return keys;
}

// True when chart `a` stands before chart `b`.
bool chartPrecedes(const std::vector<std::int32_t>& a, const std::vector<std::int32_t>& b) {
    // The first table that differs decides: {12, 3} stands before {12, 1}, as 12 ties and 3 is
    // higher.
    for (std::size_t table = 0; table < a.size() && table < b.size(); ++table) {
        if (a[table] == b[table]) continue;
        // NoLevel is tested before the numbers are compared, so its own value never affects the
        // order.
        if (a[table] == NoLevel) return false;
        if (b[table] == NoLevel) return true;
        return a[table] > b[table];
    }
    // Equal keys must give false both ways, as std::sort needs a strict order.
    return false;
}

bool rowPrecedes(const ReportRow& a, const ReportRow& b) {
    if (a.course != b.course) return a.course;
    if (a.course) return a.entry->title < b.entry->title;
    return chartPrecedes(a.levelKeys, b.levelKeys);
}

}  // namespace

std::vector<ReportRow> buildReportRows(const ReportMap& entries, const LevelNames& names) {
    const std::vector<std::vector<std::int32_t>> levelNumbers = levelNumbersOf(names);
    std::vector<ReportRow> rows;
    rows.reserve(entries.size());
    for (const auto& [key, entry] : entries) {
        rows.push_back(
            ReportRow{&entry, &names, levelKeysOf(entry, levelNumbers), isCourse(entry.mode, key)});
    }
    // std::sort is not stable: rows that compare equal come in no promised order.
    std::sort(rows.begin(), rows.end(), rowPrecedes);
    return rows;
}
