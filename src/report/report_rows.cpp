#include "report/report_rows.h"

#include <algorithm>

#include "report/report_text.h"

namespace {

std::vector<std::int32_t> levelKeysOf(const ReportEntry& entry, std::size_t tableCount) {
    std::vector<std::int32_t> keys(tableCount, 0);
    const std::size_t labelled = std::min(tableCount, entry.levels.size());
    for (std::size_t table = 0; table < labelled; ++table) keys[table] = levelNumber(entry.levels[table]);
    return keys;
}

// True when chart `a` stands before chart `b`.
bool chartPrecedes(const std::vector<std::int32_t>& a, const std::vector<std::int32_t>& b) {
    for (std::size_t table = 0; table < a.size() && table < b.size(); ++table) {
        if (a[table] == b[table]) continue;
        if (a[table] == NoLevel) return false;
        if (b[table] == NoLevel) return true;
        return a[table] > b[table];
    }
    return false;
}

bool rowPrecedes(const ReportRow& a, const ReportRow& b) {
    if (a.course != b.course) return a.course;
    if (a.course) return a.entry->title < b.entry->title;
    return chartPrecedes(a.levelKeys, b.levelKeys);
}

}  // namespace

std::vector<ReportRow> buildReportRows(const ReportMap& entries, std::size_t tableCount) {
    std::vector<ReportRow> rows;
    rows.reserve(entries.size());
    for (const auto& [key, entry] : entries) {
        rows.push_back(ReportRow{&entry, levelKeysOf(entry, tableCount), isCourse(entry.mode, key)});
    }
    std::sort(rows.begin(), rows.end(), rowPrecedes);
    return rows;
}
