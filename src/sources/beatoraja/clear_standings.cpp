#include "sources/beatoraja/clear_standings.h"

std::vector<TableListing> readBeatorajaTableListings(const std::vector<DifficultyTable>& tables) {
    std::vector<TableListing> listings;
    for (const DifficultyTable& table : tables) listings.push_back({table.name, false, {}, {}});
    return listings;
}

FetchStatus readBeatorajaStandings(const std::filesystem::path&, const std::filesystem::path&,
                                   std::vector<TableListing>&) {
    return fetchSuccess();
}
