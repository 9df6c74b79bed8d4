#include "sources/bmz/clear_standings.h"

std::vector<TableListing> readBmzTableListings(const std::vector<DifficultyTable>& tables,
                                               const std::filesystem::path&) {
    std::vector<TableListing> listings;
    for (const DifficultyTable& table : tables) listings.push_back({table.name, false, {}, {}});
    return listings;
}

FetchStatus readBmzStandings(const std::filesystem::path&, const std::filesystem::path&,
                             std::vector<TableListing>&) {
    return fetchSuccess();
}
