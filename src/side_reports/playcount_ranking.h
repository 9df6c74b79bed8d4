#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "model/fetch_status.h"
#include "tables/difficulty_table.h"

class PlayerBackend;

// The ranking's file in the working folder: "playcount.html", "playcount_bmz.html" for BMZ.
std::string rankingFileName(const PlayerBackend& backend);

// Writes rankingFileName() with the 50 most played charts of the player in `playerFolder`, their
// titles from the song database `songDb` and their levels in `tables` (in order). An
// empty ranking writes nothing and succeeds. A failure is logged and returned, and an older page
// stays as it was: 2 when a database is missing, 5 when one cannot be read or the page cannot be
// written. A failing existence test throws std::filesystem::filesystem_error.
FetchStatus writePlaycountRanking(const PlayerBackend& backend, const std::filesystem::path& playerFolder,
                                  const std::filesystem::path& songDb, const std::vector<DifficultyTable>& tables);
