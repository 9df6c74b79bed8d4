#pragma once

#include <filesystem>
#include <vector>

#include "model/fetch_status.h"
#include "model/records.h"
#include "model/period.h"
#include "sources/known_charts.h"
#include "sources/player_backend.h"
#include "tables/level_matching.h"

// The player's files one report run reads.
struct PlayerFiles {
    std::filesystem::path folder;    // the player (BMZ: profile) folder
    std::filesystem::path scoreLog;  // where the period's improvements are read from
    std::filesystem::path songDb;
};

// Reads the improving plays of `period` through `backend`, looks up their chart data in the song
// database and replaces `entries` (and, `withTimeline`, `timeline`) with the report's lines, the
// entries' level labels filled from `levels`; only the charts `known` lacks are looked up, and
// added to it. Timeline items keep empty label lists: the page shows each with the labels of the
// entry of its key. The period's start the plays fix is taken into `period`. A period without
// plays leaves both lists as they were. Every failure is raised as UserError carrying the message
// for the user (a failing existence test as UserError too); the result is always success.
FetchStatus fetchDelta(const PlayerBackend& backend, const PlayerFiles& files, bool withTimeline, Period& period,
                       TableLevels& levels, KnownCharts& known, ReportMap& entries,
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
