// Discovery, course caching and level matching on real public difficulty tables, stored the way
// beatoraja caches a downloaded table: gzip of its own JSON (see the rules below).

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <simdjson.h>

#include "backends/registry.h"
#include "base/warnings.h"
#include "config/settings.h"
#include "pipeline/table_search_run.h"
#include "support/captured_log.h"
#include "support/path_text.h"
#include "support/fixtures.h"
#include "support/level_labels.h"
#include "support/recording_platform.h"
#include "support/working_folder.h"
#include "tables/course_cache.h"
#include "tables/fake_search_page.h"
#include "tables/level_matching.h"
#include "tables/table_files.h"

namespace {

using Labels = std::vector<std::string>;

// A hash the table does not give is an empty string here, and songJson then leaves that field out.
struct Song {
    std::string title;
    std::string md5;
    std::string sha256;
};

// The public tables live beside the checkout, not in it; a checkout without them skips these tests.
bool realDataPresent() {
    return std::filesystem::is_directory(LAMPWRIGHT_REALDATA_DIR);
}

// The file name is relative to the real-data folder, for example "satellite/header.json".
std::string realData(const std::string& file) {
    return readFileBytes(std::filesystem::path(LAMPWRIGHT_REALDATA_DIR) / file);
}

// beatoraja's JSON writer escapes only these; other control characters stay raw.
std::string jsonString(std::string_view text) {
    // The result includes the surrounding quotes. Titles in UTF-8 pass through the default branch
    // unchanged, because no byte of a multi-byte character equals one of the ASCII characters
    // escaped here.
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += c;
        }
    }
    return out + "\"";
}

std::string withCase(std::string text, int (*convert)(int)) {
    // The lambda takes unsigned char because the C case functions are undefined for negative
    // values, which a plain char holding a UTF-8 byte can be.
    std::transform(text.begin(), text.end(), text.begin(),
                   [convert](unsigned char c) { return static_cast<char>(convert(c)); });
    return text;
}

std::string lowerCase(std::string text) {
    // std::tolower may have a second overload that takes a locale; the function pointer type of
    // withCase's parameter picks the one-argument version.
    return withCase(std::move(text), std::tolower);
}
std::string upperCase(std::string text) {
    return withCase(std::move(text), std::toupper);
}

// Levels come as strings or as numbers, so 12 and "12" both give "12". Fractions, booleans, null
// and integers outside int64 give "".
std::string textOf(simdjson::dom::element value) {
    if (value.is_string()) return std::string(std::string_view(value));
    if (value.is_int64()) return std::to_string(int64_t(value));
    return "";
}

// A missing key, or a value that is not an object, gives "" instead of an exception, so callers
// cannot tell an absent member from an empty one.
std::string memberText(simdjson::dom::element object, const char* key) {
    simdjson::dom::element value;
    return object[key].get(value) == simdjson::SUCCESS ? textOf(value) : "";
}

// A header's courses, whether listed flat or as a list of lists; the old "grade" list only when
// there is no "course".
std::vector<simdjson::dom::element> headerCourses(simdjson::dom::element header) {
    simdjson::dom::array list;
    // The && stops at the first success, so "grade" is looked up only when "course" is absent or
    // not an array. With neither there are no courses.
    if (header["course"].get(list) != simdjson::SUCCESS && header["grade"].get(list) != simdjson::SUCCESS) {
        return {};
    }
    std::vector<simdjson::dom::element> courses;
    for (simdjson::dom::element item : list) {
        // One level of nesting is flattened: [[a, b], c] gives a, b, c. The elements point into
        // the parser's document, so the header's parser must outlive the returned vector.
        if (item.is_array()) {
            for (simdjson::dom::element inner : simdjson::dom::array(item)) courses.push_back(inner);
        } else {
            courses.push_back(item);
        }
    }
    return courses;
}

// Turns one header course into beatoraja's form. A course whose "md5" is missing or not an array
// makes simdjson throw, while a missing name or constraint list is tolerated.
std::string courseJson(simdjson::dom::element course) {
    std::string name = memberText(course, "name");
    std::string out = "\t\t{\n\t\t\t\"name\": " + jsonString(name.empty() ? "No Course Title" : name) +
                      ",\n\t\t\t\"hash\": [";
    int index = 0;
    for (simdjson::dom::element md5 : simdjson::dom::array(course["md5"])) {
        // The header lists bare hashes, so titles are numbered from "course 1". This increment
        // must come before the separator below, which tests for index 1 to leave out the first
        // comma.
        const std::string title = "course " + std::to_string(++index);
        out += std::string(index == 1 ? "\n" : ",\n") +
               "\t\t\t\t{\n\t\t\t\t\t\"title\": " + jsonString(title) +
               ",\n\t\t\t\t\t\"md5\": " + jsonString(lowerCase(textOf(md5))) + "\n\t\t\t\t}";
    }
    out += "\n\t\t\t],\n\t\t\t\"constraint\": [";
    simdjson::dom::array constraints;
    if (course["constraint"].get(constraints) == simdjson::SUCCESS) {
        // Empty for the first constraint and ", " afterwards, so the list has no leading or
        // trailing comma.
        std::string separator;
        for (simdjson::dom::element constraint : constraints) {
            out += separator + jsonString(upperCase(std::string(std::string_view(constraint))));
            separator = ", ";
        }
    }
    return out + "]\n\t\t}";
}

std::string songJson(const Song& song) {
    std::string out = "\t\t\t\t{\n\t\t\t\t\t\"title\": " + jsonString(song.title);
    if (!song.md5.empty()) out += ",\n\t\t\t\t\t\"md5\": " + jsonString(song.md5);
    if (!song.sha256.empty()) out += ",\n\t\t\t\t\t\"sha256\": " + jsonString(song.sha256);
    return out + "\n\t\t\t\t}";
}

// The table JSON beatoraja builds from a web table's header and data: one folder per level
// (header "level_order", else first appearance) named tag-or-symbol + level, songs with
// lower-case hashes, later duplicates and songs without title or usable hash dropped.
std::string beatorajaTableJson(const std::string& headerFile, const std::string& dataFile) {
    // A simdjson DOM parser owns the document it returns and reuses it on the next parse. The
    // header is still read after the data is parsed, so each text needs its own parser.
    simdjson::dom::parser headerParser;
    simdjson::dom::parser dataParser;
    const simdjson::padded_string headerText(realData(headerFile));
    const simdjson::padded_string dataText(realData(dataFile));
    const simdjson::dom::element header = headerParser.parse(headerText);
    const simdjson::dom::element data = dataParser.parse(dataText);

    // An empty "tag" counts as missing and falls back to "symbol".
    const std::string tag =
        memberText(header, "tag").empty() ? memberText(header, "symbol") : memberText(header, "tag");
    std::vector<std::string> levels;
    simdjson::dom::array order;
    // With a "level_order" the list of levels is closed and entries at other levels are dropped.
    // Without one, the list starts empty and grows as the entries are read.
    const bool ordered = header["level_order"].get(order) == simdjson::SUCCESS;
    if (ordered) {
        for (simdjson::dom::element level : order) levels.push_back(textOf(level));
    }
    std::map<std::string, std::vector<Song>> songs;
    // Holds both kinds of hash in one set, told apart by the prefixes "m" and "s".
    std::set<std::string> seen;
    for (simdjson::dom::element entry : simdjson::dom::array(data)) {
        Song song{memberText(entry, "title"), lowerCase(memberText(entry, "md5")),
                  lowerCase(memberText(entry, "sha256"))};
        const std::string level = memberText(entry, "level");
        const bool known = std::find(levels.begin(), levels.end(), level) != levels.end();
        // One hash longer than 24 characters is enough to keep a song: a 32-digit md5 passes
        // without a sha256, and a placeholder of 24 characters or fewer does not count.
        if (song.title.empty() || (song.md5.size() <= 24 && song.sha256.size() <= 24) ||
            (ordered && !known)) {
            continue;
        }
        // A match on either hash makes the entry a duplicate. Absent hashes are never inserted
        // below, so two songs without an md5 do not collide on the bare "m". A dropped duplicate
        // adds nothing to the set, even if its other hash is new.
        if (seen.count("m" + song.md5) != 0 || seen.count("s" + song.sha256) != 0) continue;
        if (!song.md5.empty()) seen.insert("m" + song.md5);
        if (!song.sha256.empty()) seen.insert("s" + song.sha256);
        // Reached with an unknown level only when the header gives no order, since the check above
        // has already dropped such entries from an ordered table.
        if (!known) levels.push_back(level);
        songs[level].push_back(song);
    }

    std::string out = "{\n\"name\": " + jsonString(memberText(header, "name")) +
                      ",\n\"tag\": " + jsonString(tag) + ",\n\"folder\": [";
    std::string separator = "\n";
    for (const std::string& level : levels) {
        // A level named in the order but left without songs gets no folder.
        if (songs[level].empty()) continue;
        out += separator + "\t\t{\n\t\t\t\"name\": " + jsonString(tag + level) + ",\n\t\t\t\"songs\": [\n";
        for (std::size_t i = 0; i < songs[level].size(); ++i) {
            out += (i == 0 ? "" : ",\n") + songJson(songs[level][i]);
        }
        out += "\n\t\t\t]\n\t\t}";
        separator = ",\n";
    }
    out += "\n\t],\n\"course\": [";
    separator = "\n";
    for (simdjson::dom::element course : headerCourses(header)) {
        out += separator + courseJson(course);
        separator = ",\n";
    }
    return out + "\n\t]\n}\n";
}

// The header and data paths go to realData. The name must equal the one in the header, because the
// search test compares it with the name found for the file.
struct RealTable {
    const char* name;
    const char* header;
    const char* data;
    const char* fileName;  // beatoraja names it by the SHA-256 of the table's URL
};

constexpr RealTable kSatellite{"Satellite", "satellite/header.json", "satellite/data.json",
                               "0b1ad5b0bd3c1f1a3c0e8a1e03ac7d4b31f1a9b8c6a4b0b8a4b8f5c1d2e3f4a5.bmt"};
constexpr RealTable kNgInsane{"NEW GENERATION 発狂難易度表", "ng-insane/insane_header.json",
                              "ng-insane/insane_data.json",
                              "3f6c1d8f7e2a4b5c6d7e8f90a1b2c3d4e5f60718293a4b5c6d7e8f9012345678.bmt"};
constexpr RealTable kInsane{"発狂BMS難易度表", "insane/header.json", "insane/data.json",
                            "7d2c9e4b1a3f5e6d8c0b2a4f6e8d0c2b4a6f8e0d2c4b6a8f0e2d4c6b8a0f2e4d.bmt"};
constexpr RealTable kOverjoy{"Overjoy", "overjoy/header.json", "overjoy/data.json",
                             "c4e2a0f8d6b4c2e0a8f6d4b2c0e8a6f4d2b0c8e6a4f2d0b8c6e4a2f0d8b6c4e2.bmt"};

// Relative to the working folder that the fixture sets up. File names are appended directly, so
// the trailing slash is needed.
const std::string kTableFolder = "beatoraja/table/";

class RealTablesTest : public ::testing::Test {
protected:
    // Converting and compressing the tables is done once for the suite, and SetUp writes the
    // stored bytes out again for each test. Without the data the map stays empty and SetUp skips
    // the test.
    static void SetUpTestSuite() {
        if (!realDataPresent()) return;
        for (const RealTable& table : {kSatellite, kNgInsane, kInsane, kOverjoy}) {
            s_files[table.fileName] = gzipBytes(beatorajaTableJson(table.header, table.data));
        }
    }
    void SetUp() override {
        if (!realDataPresent()) {
            GTEST_SKIP() << "the public tables are not beside the checkout: " << LAMPWRIGHT_REALDATA_DIR
                         << " is missing";
        }
        // The result is ignored on purpose: warnings left from earlier tests must not count in a
        // later check that there are none.
        takeWarnings();
        // The fixture's members are constructed before SetUp runs, so these relative paths already
        // lead into this test's own working folder.
        for (const auto& [fileName, bytes] : s_files) writeFileBytes(kTableFolder + fileName, bytes);
    }

    static DifficultyTable selected(const RealTable& table) {
        return {table.name, kTableFolder + table.fileName};
    }

    // GoogleTest creates a new fixture object for each test, so the folder, the recorded message
    // boxes and the log start afresh. Being declared first, the folder is also destroyed last.
    ScopedWorkingFolder folder;
    RecordingPlatform platform;
    CapturedLog log;

private:
    static inline std::map<std::string, std::string> s_files;
};

}  // namespace

TEST_F(RealTablesTest, SearchListsEveryTableAndCachesEachDistinctCourseOnce) {
    FakeSearchPage page;
    std::vector<DifficultyTable> found;
    searchTables(page, playerBackend(Backend::beatoraja), "beatoraja/player/player1", SearchButton::Reload, found);

    // Sorting makes the comparison independent of the order in which files are found. Names
    // compare byte by byte, which puts the Japanese name after the three that start with N, O and
    // S.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    EXPECT_EQ(withSlashes(found), (std::vector<DifficultyTable>{selected(kNgInsane), selected(kOverjoy),
                                                                selected(kSatellite), selected(kInsane)}));
    EXPECT_EQ(page.status(), "難易度表の検索が完了しました");
    EXPECT_TRUE(platform.boxes.empty());
    // Satellite's 13 courses and the 36 distinct md5 chains among New Generation's 60.
    EXPECT_TRUE(log.contains("[INFO] Saving 49 course items to binary cache...\n")) << log.text();

    // The names are checked in what the cache gives back, not just in the log line above.
    CourseNameMap courses;
    readCourseCache(courses);
    EXPECT_EQ(courses.size(), 49u);
    // A course's key is its charts' md5 values joined in playing order. The four charts here give
    // 4 × 32 = 128 characters, split over several literals.
    EXPECT_EQ(courses["9ee5524e4ed8a3e7033b4de1fedc35fd9498378a847b94b949d11a566a86d3c04023045d9134dfc47e953b"
                      "c430e5ef07"
                      "bb5d0716c18b37f9687bbcea17fc646c"],
              "Satellite Skill Analyzer 2nd sl0");
    EXPECT_EQ(courses["c07125de4ed7fbe7cb066cc41e50e51efc7d46e7bbc9f6afd26d05e3bf2ef555b3887714270e28988ce900"
                      "e4b9300994"
                      "d1877ad5dc0134b27eb0238da5721eed"],
              "発狂初段");
    // The normal, No Good and no-speed variants share their charts; the first one names them.
    EXPECT_EQ(courses["f872dd65dd08638b06d80470a3233fb91b72e8f6439a698e78f94be16470b7892371263af3b0d644fba625"
                      "26c9f49481"
                      "8a8a6c2f3511eb0876a6c9a2027d7bbe"],
              "GENOCIDE 2018 発狂初段");
}

TEST_F(RealTablesTest, LevelMapHoldsEveryDistinctMd5OfTheTable) {
    const auto levels = readLevelMap(readFileBytes(kTableFolder + kNgInsane.fileName));
    ASSERT_TRUE(levels.hasValue());
    EXPECT_EQ(levels->charts.size(), 2186u);
    // The label joins the table's tag "▼" and the level "6", as beatorajaTableJson names its
    // folders.
    EXPECT_EQ(labelsByChart(*levels).at("fb05cc2e1da34361d75d001590360667"), "▼6");
}

// The clear status shows a table's levels in the file's order, each with every chart listed there.
TEST_F(RealTablesTest, ListingKeepsTheLevelOrderAndEveryChartOfTheTable) {
    const auto listing = readTableListing(readFileBytes(kTableFolder + kNgInsane.fileName));
    ASSERT_TRUE(listing.hasValue());
    // An assertion, not an expectation, because the three index accesses below need these levels
    // to exist.
    ASSERT_GE(listing->levels.size(), 3u);
    // A plain text sort would put "▼0" before "▼0-", so this order can only come from the file.
    EXPECT_EQ(listing->levels[0].label, "▼0-");
    EXPECT_EQ(listing->levels[1].label, "▼0");
    EXPECT_EQ(listing->levels[2].label, "▼1");
    std::size_t charts = 0;
    for (const ListedLevel& level : listing->levels) charts += level.charts.size();
    // The 2,186 charts of the level map and the five the table names by SHA-256 alone.
    EXPECT_EQ(charts, 2191u);
    // Without this check the loop below would pass for a listing that has no courses at all.
    EXPECT_FALSE(listing->courses.empty());
    for (const ListedCourse& course : listing->courses) EXPECT_GE(course.charts.size(), 1u) << course.name;
}

TEST_F(RealTablesTest, ChartsGetTheirLevelInEachSelectedTable) {
    // Two md5 values joined, as in a course key. The first is a chart with level "sl0" in the
    // cases below, so the empty labels expected for this key show that a matching beginning is not
    // enough.
    const std::string course = "9ee5524e4ed8a3e7033b4de1fedc35fd9498378a847b94b949d11a566a86d3c0";
    // The labels follow the order in which the tables are given to TableLevels below: Satellite,
    // New Generation, Insane, Overjoy. An empty label means that the table does not list the
    // chart.
    struct Case {
        const char* key;
        Labels levels;
    } cases[] = {
        {"05251470b0e850b7956b53ee51c70247", {"sl0", "▼1", "", ""}},   // 村 [ENT]
        {"280b39ebcb38722f20ecc7a86d6d9ce2", {"", "▼0-", "", ""}},     // Angelico [Max]
        {"fb05cc2e1da34361d75d001590360667", {"", "▼6", "★6", ""}},    // listed twice in one table
        {"5b5b2a56526393ae893e4092068aa1cd", {"", "", "★21", "★★1"}},  // 44river [nox]
        {"9ee5524e4ed8a3e7033b4de1fedc35fd", {"sl0", "", "", ""}},
        {"0123456789abcdef0123456789abcdef", {"", "", "", ""}},
    };
    ReportMap entries;
    // Indexing creates an empty entry for the key, which gives fetchTableLevels something to fill
    // in.
    for (const Case& c : cases) entries[c.key];
    entries[course];
    TableLevels levels(
        {selected(kSatellite), selected(kNgInsane), selected(kInsane), selected(kOverjoy)}, readTableFileLevelMaps);
    fetchTableLevels(levels, entries);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(labelsOf(levels.names(), entries[c.key].levels), c.levels);
    }
    EXPECT_EQ(labelsOf(levels.names(), entries[course].levels), (Labels{"", "", "", ""}));
    // A chart or course that no table lists is an ordinary result and must not produce a warning.
    EXPECT_TRUE(takeWarnings().empty());
}
