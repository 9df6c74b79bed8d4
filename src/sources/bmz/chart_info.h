#pragma once

#include <filesystem>
#include <vector>

#include "model/fetch_status.h"
#include "model/records.h"
#include "sources/known_charts.h"

// Chart data from BMZ's library.db and course names from the profile's score.db: one SongInfo
// per distinct chart found (MD5 in lower case), then one per distinct course whether or not its
// name is known. Fails (code 5) only when the chart side cannot be read; course problems warn.
FetchStatus lookUpBmzSongs(const std::filesystem::path& scoreDb, const std::filesystem::path& libraryDb,
                           const std::vector<UpdateRecord>& records, std::vector<SongInfo>& songs);

// The same, reading only the charts `known` lacks and adding them to it.
FetchStatus lookUpBmzSongs(const std::filesystem::path& scoreDb, const std::filesystem::path& libraryDb,
                           const std::vector<UpdateRecord>& records, KnownCharts& known,
                           std::vector<SongInfo>& songs);
