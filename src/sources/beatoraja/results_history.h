#pragma once

#include <filesystem>
#include <vector>

#include "model/fetch_status.h"
#include "model/records.h"
#include "sources/known_charts.h"

// Every play of the reported period from a play-history database (table bms_results), oldest
// first: the range's both ends included in Range mode, else everything from referenceTime on.
// A row's BP is the sum of its bad, poor and miss counts; it carries no earlier values.
FetchStatus readResultsHistory(const std::filesystem::path& resultsPath, std::vector<UpdateRecord>& history);

// The same from beatoraja's own play log, the player folder's "scoredatalog.db" (table
// scoredatalog, one row per play): the EX score is worked out from the judge counts.
FetchStatus readScoreDataLogHistory(const std::filesystem::path& scoreDataLogPath,
                                    std::vector<UpdateRecord>& history);

// The chart data of the history's charts and courses from songdata.db, as the update report
// finds it (courses by their hash length, named from the course cache). Fails only when the
// database cannot be opened; a query that cannot run finds nothing. Charts `known` holds are not
// read again.
FetchStatus lookUpHistorySongs(const std::filesystem::path& songDbPath,
                               const std::vector<UpdateRecord>& history, KnownCharts& known,
                               std::vector<SongInfo>& songs);
