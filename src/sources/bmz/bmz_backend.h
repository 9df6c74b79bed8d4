/*
 * Fits BMZ's files to the PlayerBackend interface, so that callers can work through the base
 * class. The path methods turn a profile folder into file paths, and the reading methods take
 * those paths or the folder itself. Every method is const and the snapshot is set only in the
 * constructor, so what carries over from one call to the next lies in the arguments, such as
 * KnownCharts and the table listings.
 */
#pragma once

#include <utility>

#include "config/settings.h"
#include "sources/player_backend.h"

// BMZ: a profile folder <data>/profiles/<name> with score.db, and library.db two folders above
// it holding the charts and the difficulty tables.
class BmzBackend final : public PlayerBackend {
public:
    // `snapshot`: the program's own snapshot of the player's statistics.
    explicit BmzBackend(DataFile snapshot) : m_snapshot(std::move(snapshot)) {}

    const PlayerTexts& texts() const override;
    std::filesystem::path scoreLogPath(const std::filesystem::path& playerFolder) const override;
    std::filesystem::path scoreDatabasePath(const std::filesystem::path& playerFolder) const override;
    std::filesystem::path songDatabasePath(const std::filesystem::path& playerFolder) const override;
    std::vector<DifficultyTable> usableTables(std::vector<DifficultyTable> chosen) const override;

    PlayerTotals readTotals(const std::filesystem::path& playerFolder, const std::filesystem::path& songDb,
                            const Period& period, KnownCharts& known, PeriodStart& found) const override;
    FetchStatus readUpdates(const std::filesystem::path& scoreLog, const Period& period, UpdateLog& log,
                            PeriodStart& found) const override;
    FetchStatus lookUpCharts(const std::filesystem::path& playerFolder, const std::filesystem::path& songDb,
                             const std::vector<UpdateRecord>& records, KnownCharts& known,
                             std::vector<SongInfo>& songs) const override;
    // A success may hold no plays at all; its songs are then left empty too.
    Expected<PlayHistory> readHistory(const std::filesystem::path& playerFolder, const std::filesystem::path& songDb,
                                      const Period& period, KnownCharts& known) const override;

    void saveSnapshot(const std::filesystem::path& playerFolder) const override;
    // An empty result means that there is no date to give, not that reading failed.
    std::optional<std::int64_t> newestStatisticsDate(const std::filesystem::path& playerFolder) const override;

    Expected<std::vector<RankingEntry>> readPlaycounts(const std::filesystem::path& scoreDb) const override;
    Expected<CalendarDays> readCalendarDays(const std::filesystem::path& scoreDb) const override;

    // The folder comes as UTF-8 text here, not as a path, and `button` makes no difference to the
    // search.
    TableSearchResult searchTables(const std::string& playerFolder, SearchButton button) const override;
    std::vector<LevelMap> readLevelMaps(const std::vector<DifficultyTable>& tables,
                                        const std::filesystem::path& songDb) const override;
    Expected<std::vector<TableListing>> readTableListings(const std::vector<DifficultyTable>& tables,
                                                          const std::filesystem::path& songDb) const override;
    std::vector<std::filesystem::path> listingSources(const std::vector<DifficultyTable>& tables,
                                                      const std::filesystem::path& songDb) const override;
    // Works in place: sets `best` on the charts that have counted plays and leaves the others as
    // they were.
    FetchStatus readStandings(const std::filesystem::path& playerFolder,
                              std::vector<TableListing>& listings) const override;

private:
    // Handed to both readTotals and saveSnapshot, so that the two work with the same file.
    DataFile m_snapshot;
};
