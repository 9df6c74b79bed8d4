#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "base/expected.h"
#include "model/fetch_status.h"
#include "model/period.h"
#include "model/records.h"
#include "sources/play_collector.h"
#include "sources/known_charts.h"

// Every play of `period` from a play-history database (table bms_results) into `history`,
// oldest first (sortByTime): the range's both ends included in Range mode, else everything from
// the period's start on. A row's BP is the sum of its bad, poor and miss counts.
FetchStatus readResultsHistory(const std::filesystem::path& resultsPath, const Period& period,
                               HistoryCollector& history);

// The same from beatoraja's own play log, the player folder's "scoredatalog.db" (table
// scoredatalog, one row per play): the EX score is worked out from the judge counts.
FetchStatus readScoreDataLogHistory(const std::filesystem::path& scoreDataLogPath, const Period& period,
                                    HistoryCollector& history);

// The chart data of the history's charts and courses (one record each) from songdata.db, as the
// update report finds it (courses by their hash length, named from the course cache). Fails only
// when the database cannot be opened; a query that cannot run finds nothing. Charts `known`
// holds are not read again.
FetchStatus lookUpHistorySongs(const std::filesystem::path& songDbPath, const std::vector<UpdateRecord>& charts,
                               KnownCharts& known, std::vector<SongInfo>& songs);

// The plays of the full-history view and their charts: from "results.db" in the working folder
// when there is one, else from the player folder's "scoredatalog.db"; no plays when nothing was
// played. A failure when there is neither file or a step failed, told in the log, its detail the
// warning for the user.
Expected<PlayHistory> readBeatorajaHistory(const std::filesystem::path& playerFolder,
                                                const std::filesystem::path& songDbPath, const Period& period,
                                                KnownCharts& known);
