#pragma once

#include <filesystem>
#include <vector>

#include "model/fetch_status.h"
#include "model/records.h"
#include "sources/known_charts.h"
#include "tables/difficulty_table.h"
#include "tables/level_matching.h"

// Reads the improving plays of the reported period from the score log, looks up their chart
// data in the song database and replaces `entries` (and, with the update timeline enabled,
// `timeline`) with the report's lines, the entries' level labels filled from `levels`; only the
// charts `known` lacks are looked up, and added to it. Timeline
// items keep empty label lists: the page shows each with the labels of the entry of its key. A period without
// plays leaves both as they were. Every failure is raised as UserError carrying the message for
// the user (a failing existence test as std::filesystem::filesystem_error); the result is
// always success.
FetchStatus fetchDelta(const std::filesystem::path& scoreLogPath, const std::filesystem::path& songDbPath,
                       TableLevels& levels, KnownCharts& known, ReportMap& entries,
                       std::vector<TimelineItem>& timeline);

// The same with `tables` read just for this call.
FetchStatus fetchDelta(const std::filesystem::path& scoreLogPath, const std::filesystem::path& songDbPath,
                       const std::vector<DifficultyTable>& tables, ReportMap& entries,
                       std::vector<TimelineItem>& timeline);

// One record per chartHash, in order of first appearance: the first record's hash, mode and date
// with the best values after and the worst values before over all of that hash's records.
std::vector<UpdateRecord> mergeUpdates(const std::vector<UpdateRecord>& records);

// The report map of the merged records that have chart data, keyed by MD5 (course: chartHash).
// Records without chart data are counted in one log line.
ReportMap buildReportEntries(const std::vector<UpdateRecord>& merged, const std::vector<SongInfo>& songs);

// One item per record with chart data, in record order, dated with the record's date.
std::vector<TimelineItem> buildTimeline(const std::vector<UpdateRecord>& records,
                                        const std::vector<SongInfo>& songs);
