#include "side_reports/listing_cache.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/display_text.h"
#include "support/working_folder.h"

namespace {

using namespace std::chrono_literals;

void backdate(const std::filesystem::path& file, std::chrono::hours age) {
    std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() - age);
}

std::vector<TableListing> sampleListings() {
    ListedChart alpha{"md5a", "sha-a", "Alpha [SPA]", {}};
    alpha.best.notes = 1200;
    const ListedChart unknown{"md5b", "", "表の曲", {}};
    return {{"表 <1>", true, {{"★1", {alpha, unknown}}, {"★2", {}}}, {{"段位", {alpha, unknown}, "", {}}}},
            {"Gone", false, {}, {}}};
}

}  // namespace

TEST(ListingCache, KeepsEveryListingUnderItsKeyAndRefusesAnyOtherOrADamagedFile) {
    ScopedWorkingFolder folder;
    const std::vector<TableListing> listings = sampleListings();
    writeListingCache("kept.cache", "key", listings);

    const auto read = readListingCache("kept.cache", "key");
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 2u);
    const TableListing& table = (*read)[0];
    EXPECT_EQ(table.name, "表 <1>");
    EXPECT_TRUE(table.readable);
    EXPECT_FALSE((*read)[1].readable);
    ASSERT_EQ(table.levels.size(), 2u);
    EXPECT_EQ(table.levels[0].label, "★1");
    ASSERT_EQ(table.levels[0].charts.size(), 2u);
    const ListedChart& alpha = table.levels[0].charts[0];
    EXPECT_EQ(alpha.md5, "md5a");
    EXPECT_EQ(alpha.sha256, "sha-a");
    EXPECT_EQ(alpha.title, "Alpha [SPA]");
    EXPECT_EQ(alpha.best.notes, 1200);
    EXPECT_EQ(table.levels[0].charts[1].best.notes, -1);
    EXPECT_TRUE(table.levels[1].charts.empty());
    ASSERT_EQ(table.courses.size(), 1u);
    EXPECT_EQ(table.courses[0].name, "段位");
    EXPECT_EQ(table.courses[0].charts.size(), 2u);

    EXPECT_FALSE(readListingCache("kept.cache", "another key"));
    EXPECT_FALSE(readListingCache("missing.cache", "key"));
    const std::string bytes = readFileBytes("kept.cache");
    for (const std::size_t cut : {bytes.size() - 1, bytes.size() / 2, std::size_t{20}}) {
        writeFileBytes("cut.cache", bytes.substr(0, cut));
        EXPECT_FALSE(readListingCache("cut.cache", "key")) << cut;
    }
    writeFileBytes("longer.cache", bytes + "x");
    EXPECT_FALSE(readListingCache("longer.cache", "key"));
}

TEST(ListingCache, TheKeyFollowsTheTablesAndEveryChangeToASourceOrItsWal) {
    ScopedWorkingFolder folder;
    writeFileBytes("songdata.db", "songs");
    writeFileBytes("a.bmt", "table");
    backdate("songdata.db", 2h);
    backdate("a.bmt", 2h);
    const std::vector<DifficultyTable> tables{{"A", "a.bmt"}};
    const std::vector<std::filesystem::path> sources{"a.bmt", "songdata.db"};
    const ListingCacheKey first = listingCacheKey(tables, sources);
    EXPECT_TRUE(first.settled);
    EXPECT_EQ(listingCacheKey(tables, sources).text, first.text);

    EXPECT_NE(listingCacheKey({{"B", "a.bmt"}}, sources).text, first.text);
    writeFileBytes("songdata.db-wal", "frames");
    backdate("songdata.db-wal", 2h);
    const ListingCacheKey withWal = listingCacheKey(tables, sources);
    EXPECT_NE(withWal.text, first.text);
    EXPECT_TRUE(withWal.settled);
    // The same size, only a later time.
    backdate("a.bmt", 1h);
    EXPECT_NE(listingCacheKey(tables, sources).text, withWal.text);
    // A file changed this very moment may change again within the same tick of its clock.
    writeFileBytes("songdata.db", "SONGS");
    EXPECT_FALSE(listingCacheKey(tables, sources).settled);
}

// A kept file whose key matches but whose content lies is held to what the tables themselves
// could give: its texts are cut as outside texts are, and more items than any tables have make
// it a file that is not ours.
TEST(ListingCache, AForgedFileIsCutToTheBoundsOfRealTables) {
    ScopedWorkingFolder folder;
    // The key names every table file and source by its path: it may be longer than any text.
    const std::string key(3000, 'k');
    ListedChart longTitle{"md5a", "sha-a", std::string(5000, 'T'), {}};
    writeListingCache("long.cache", key, {{"表", true, {{"★1", {longTitle}}}, {}}});
    const auto read = readListingCache("long.cache", key);
    ASSERT_TRUE(read);
    EXPECT_EQ((*read)[0].levels[0].charts[0].title, cutLongText(std::string(5000, 'T')));

    // 100,001 empty courses, as a forged file could hold them in a few megabytes.
    std::vector<ListedCourse> courses(100'001);
    writeListingCache("many.cache", "key", {{"表", true, {}, courses}});
    EXPECT_FALSE(readListingCache("many.cache", "key"));
}
