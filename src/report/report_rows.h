#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/records.h"

// One report entry as the difference view lists it, with what its position depends on. The entry
// stays in its map: a row per line must not carry a second copy of its title and labels.
struct ReportRow {
    const ReportEntry* entry;
    const LevelNames* names;  // what the entry's level ids stand for
    // One level number per configured table, in table order: the label's number, NoLevel for an
    // empty label or one without digits, 0 where the entry has no label for that table.
    std::vector<std::int32_t> levelKeys;
    bool course = false;
};

// The rows of every section of the difference view, in their shared order: courses first by
// title (byte-wise), then charts by level, hardest of the first table first, the further tables
// breaking ties, NoLevel after every number.
std::vector<ReportRow> buildReportRows(const ReportMap& entries, const LevelNames& names);

// The number of rows whose entry `qualifies`.
template <typename Qualifies>
std::size_t rowCount(const std::vector<ReportRow>& rows, Qualifies qualifies) {
    return static_cast<std::size_t>(
        std::count_if(rows.begin(), rows.end(), [&](const ReportRow& row) { return qualifies(*row.entry); }));
}
