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
// database and replaces `entries` (and, `withTimeline`, `timeline`) with the report's lines and
// the timeline's plays, the entries' level labels filled from `levels`; only the charts `known`
// lacks are looked up, and added to it. The timeline's plays carry no labels: the page shows each
// with the labels of its report line. The period's start the plays fix is taken into `period`. A
// period without plays leaves both as they were. Every failure is raised as UserError carrying
// the message for the user (a failing existence test as UserError too); the result is always
// success.
FetchStatus fetchDelta(const PlayerBackend& backend, const PlayerFiles& files, bool withTimeline, Period& period,
                       TableLevels& levels, KnownCharts& known, ReportMap& entries, UpdateView& timeline);

// One record per chart of the log, in its order (that of first play): the chart's hash and mode
// and its first play's date, with the best values after and the worst values before over all of
// the chart's plays.
std::vector<UpdateRecord> mergeUpdates(const UpdateLog& log);

// The report map of the merged records that have chart data, keyed by MD5 (course: chartHash).
// Records without chart data are counted in one log line.
ReportMap buildReportEntries(const std::vector<UpdateRecord>& merged, const std::vector<SongInfo>& songs);

// The log's plays whose chart has data, in the log's order, each naming its song in `songs`,
// which the view takes.
UpdateView buildTimeline(UpdateLog log, std::vector<SongInfo> songs);
