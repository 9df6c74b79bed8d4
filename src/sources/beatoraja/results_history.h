#pragma once

#include <filesystem>
#include <vector>

#include "model/fetch_status.h"
#include "model/records.h"

// Every play of the reported period from a play-history database (table bms_results), oldest
// first: the range's both ends included in Range mode, else everything from referenceTime on.
// A row's BP is the sum of its bad, poor and miss counts; it carries no earlier values.
FetchStatus readResultsHistory(const std::filesystem::path& resultsPath, std::vector<UpdateRecord>& history);

// The songdata.db rows of the history's charts, found in one temporary-table query. Fails only
// when the database cannot be opened; a query that cannot run finds nothing.
FetchStatus lookUpHistorySongs(const std::filesystem::path& songDbPath, const std::vector<UpdateRecord>& history,
                               std::vector<SongInfo>& songs);
