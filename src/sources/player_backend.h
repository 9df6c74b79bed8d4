#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/expected.h"
#include "model/clear_status.h"
#include "model/fetch_status.h"
#include "model/period.h"
#include "model/player_activity.h"
#include "model/records.h"
#include "sources/known_charts.h"
#include "tables/difficulty_table.h"
#include "tables/level_matching.h"
#include "tables/table_search_page.h"

// The texts of one player that the operations put into their messages and file names.
struct PlayerTexts {
    const char* name;              // "beatoraja", "BMZ"
    const char* fileSuffix;        // added to the side pages' names: "", "_bmz"
    const char* songDatabaseName;  // the song database as the messages name it
    const char* folderCaption;     // beside the folder edit: "player/*(Player ID)"
    const char* folderHint;        // in the empty folder edit: which folder to pick
    // The settings name no usable player folder.
    const char* playerFolderInvalid;
    // The report's stopping failures; the path in question is appended.
    const char* playerFolderMissing;
    const char* statisticsMissing;
    const char* scoreLogMissing;
    const char* songDatabaseMissing;
    const char* scoreLogUnreadable;
    const char* songDatabaseUnreadable;
};

// Everything that differs between the players whose records the program reads: where their
// files lie, how the reported period is found in them, and all SQL against them. An operation
// chooses one backend where it starts and hands it down; nothing below asks which player it is.
// The player's files are only ever read. Paths of the working folder's own files are relative.
// Problems that do not stop a run become warnings; failures that do are returned as a status.
class PlayerBackend {
public:
    virtual ~PlayerBackend() = default;

    virtual const PlayerTexts& texts() const = 0;

    // The database the period's improvements are read from.
    virtual std::filesystem::path scoreLogPath(const std::filesystem::path& playerFolder) const = 0;
    // The player's own database of statistics and play counts (its score.db), which the report's
    // check, the calendar and the ranking read.
    virtual std::filesystem::path scoreDatabasePath(const std::filesystem::path& playerFolder) const = 0;
    // The song database of the installation the player folder belongs to.
    virtual std::filesystem::path songDatabasePath(const std::filesystem::path& playerFolder) const = 0;
    // The chosen tables a run can still read: table files that vanished are left out.
    virtual std::vector<DifficultyTable> usableTables(std::vector<DifficultyTable> chosen) const = 0;

    // The report header's play statistics of the period; `found` receives the period's start
    // where the statistics fix it. Never fails: problems give zeros and warnings.
    virtual PlayerTotals readTotals(const std::filesystem::path& playerFolder, const std::filesystem::path& songDb,
                                    const Period& period, KnownCharts& known, PeriodStart& found) const = 0;
    // The plays of the period that improved a clear, a score or a BP, in the database's order, into
    // `log`; `found` receives the period's start where the plays fix it.
    virtual FetchStatus readUpdates(const std::filesystem::path& scoreLog, const Period& period, UpdateLog& log,
                                    PeriodStart& found) const = 0;
    // The chart and course data of `records`, reading only what `known` lacks.
    virtual FetchStatus lookUpCharts(const std::filesystem::path& playerFolder, const std::filesystem::path& songDb,
                                     const std::vector<UpdateRecord>& records, KnownCharts& known,
                                     std::vector<SongInfo>& songs) const = 0;
    // Every play of the period with its chart data, for the full-history view (no plays when there
    // is none). A failure when it cannot be read: told in the log, its detail the warning for the
    // user.
    virtual Expected<PlayHistory> readHistory(const std::filesystem::path& playerFolder,
                                              const std::filesystem::path& songDb, const Period& period,
                                              KnownCharts& known) const = 0;

    // Records the player's statistics in the working folder, so the next "since last time"
    // period starts now. Problems become warnings.
    virtual void saveSnapshot(const std::filesystem::path& playerFolder) const = 0;
    // The date of the newest statistics row the player itself keeps, if it keeps any.
    virtual std::optional<std::int64_t> newestStatisticsDate(const std::filesystem::path& playerFolder) const = 0;

    // The most played charts from the player's score.db, most played first; the failure (logged)
    // when the database cannot be read.
    virtual Expected<std::vector<RankingEntry>> readPlaycounts(const std::filesystem::path& scoreDb) const = 0;
    // Notes hit per local day from the player's score.db; the failure, with a text saying what
    // could not be read, when the database cannot be read.
    virtual Expected<CalendarDays> readCalendarDays(const std::filesystem::path& scoreDb) const = 0;

    // The tables found for the player folder and the status line the search ends with.
    virtual TableSearchResult searchTables(const std::string& playerFolder, SearchButton button) const = 0;
    // One level map per table of `tables`, in order; unreadable tables give empty maps and warnings.
    virtual std::vector<LevelMap> readLevelMaps(const std::vector<DifficultyTable>& tables,
                                                const std::filesystem::path& songDb) const = 0;

    // Every level, chart and course of each table of `tables`, in order, for the clear status,
    // with what the player's song data `songDb` knows of each chart: the hash the table left
    // out, the title and the note count. A table that cannot be read is listed unreadable, with a
    // warning as the level maps give one. Song data that cannot be read is logged and returned
    // as the failure (2: missing, 5: unreadable).
    virtual Expected<std::vector<TableListing>> readTableListings(const std::vector<DifficultyTable>& tables,
                                                                  const std::filesystem::path& songDb) const = 0;
    // The files readTableListings reads for `tables`: listings read before are still what it
    // would read while none of them has changed.
    virtual std::vector<std::filesystem::path> listingSources(const std::vector<DifficultyTable>& tables,
                                                              const std::filesystem::path& songDb) const = 0;
    // Fills in the player's best of every chart and course `listings` name; charts the player
    // lacks stay NoPlay. A failure that leaves the standings unknown is logged and returned (2:
    // the database is missing, 5: it cannot be read).
    virtual FetchStatus readStandings(const std::filesystem::path& playerFolder,
                                      std::vector<TableListing>& listings) const = 0;
};

// The levels of `tables` as `backend` reads them, from the song database `songDb` where the
// backend keeps its tables there. `backend` must outlive the result.
inline TableLevels tableLevelsOf(const PlayerBackend& backend, std::vector<DifficultyTable> tables,
                                 std::filesystem::path songDb) {
    return TableLevels(std::move(tables), [&backend, songDb = std::move(songDb)](
                                              const std::vector<DifficultyTable>& read) {
        return backend.readLevelMaps(read, songDb);
    });
}
