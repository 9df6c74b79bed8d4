// The written page, byte for byte, for a player with every section kind and both timelines, the
// html2canvas library it carries left out. The expected bytes lie in tests/data; LAMPWRIGHT_UPDATE_PAGE_BYTES=1 rewrites them from the current
// writer (only after checking that a change of the page is intended).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "backends/registry.h"
#include "base/warnings.h"
#include "os/utf8_path.h"
#include "pipeline/report_run.h"
#include "report/page_frame.h"
#include "sources/beatoraja/beatoraja_fixture.h"
#include "support/bmz_fixture.h"
#include "support/captured_log.h"
#include "support/path_text.h"
#include "support/recording_platform.h"
#include "support/working_folder.h"
#include "tables/course_cache.h"

namespace {

const std::filesystem::path kDataFolder = std::filesystem::path(LAMPWRIGHT_SOURCE_DIR) / "tests" / "data";

// One chart of the fixture: its play in the score log and what the tables say of it.
struct Chart {
    const char* title;
    const char* subtitle;
    std::int32_t notes;
    std::int32_t oldClear;
    std::int32_t clear;
    std::int32_t oldBp;
    std::int32_t bp;
    std::int32_t oldScore;
    std::int32_t score;
    const char* insane;  // level folder in each table, "" when the table does not list it
    const char* satellite;
    const char* extra;
};

// Every lamp and rank section, the BP and score sections, labels from three tables (one without
// digits, one chart listed twice), markup characters in titles and a chart without notes.
const std::vector<Chart>& charts() {
    static const std::vector<Chart> list{
        {"天空の夜明け", "-MAX-", 1000, 8, 10, 1, 0, 1990, 2000, "★12", "sl5", ""},
        {"紅蓮華", "[ANOTHER]", 1000, 7, 9, 3, 0, 1900, 1960, "★11", "", "st1"},
        {"Rock & Roll \"Forever\"", "<Remix>", 1000, 6, 8, 12, 5, 1700, 1790, "★10", "sl2", ""},
        {"夜桜の詩 'EX'", "", 1000, 6, 7, 40, 22, 1500, 1600, "★12", "", ""},
        {"ありふれた☆ハードクリア", "", 1000, 5, 6, 60, 31, 1200, 1400, "★9", "", ""},
        {"ノーマルの音色", "", 1000, 4, 5, 90, 70, 1000, 1100, "★5", "", ""},
        {"イージーゲージの旅", "", 1000, 1, 4, 120, 100, 900, 950, "★3", "", ""},
        {"アシストの光", "", 1000, 0, 3, 2147483647, 150, 0, 800, "☆2", "", ""},
        {"はじめての失敗", "", 1000, 0, 1, 2147483647, 200, 0, 500, "", "", "st0"},
        {"アシストイージーの曲", "", 1000, 1, 2, 90, 80, 700, 760, "☆1", "", ""},
        {"スコアだけ伸びた曲", "", 1000, 5, 5, 30, 30, 1880, 1890, "★8", "", ""},
        {"BPだけ減った曲", "", 1000, 5, 5, 30, 24, 1500, 1500, "★8", "sl1", ""},
        {"AAへの到達", "", 1000, 5, 5, 20, 20, 1500, 1560, "★7", "", "??"},
        {"Aランク到達", "", 1000, 5, 5, 20, 20, 1300, 1340, "★6", "", ""},
        {"ノーツ数のない譜面", "", 0, 4, 5, 50, 45, 600, 650, "★1", "", ""},
    };
    return list;
}

std::string md5Of(std::size_t index) {
    return fakeHash(static_cast<int>(index) + 100, 32);
}
std::string sha256Of(std::size_t index) {
    return fakeHash(static_cast<int>(index) + 1);
}

std::string resultSql(const std::string& sha256, std::int64_t date, int clear, int exscore, int misses) {
    return "INSERT INTO bms_results (sha256, clear, exscore, ebd, lbd, epr, lpr, ems, lms, mode, date) "
           "VALUES (" +
           sqlText(sha256) + ", " + std::to_string(clear) + ", " + std::to_string(exscore) + ", " +
           std::to_string(misses) + ", 1, 0, 2, 0, 0, 0, " + std::to_string(date) + ");";
}

// A table file whose folders list the charts that name a level for it; "★8" lists the first
// chart once more, after its own folder, so that the later folder wins.
std::string tableBytes(const char* Chart::*level) {
    std::vector<std::pair<std::string, std::vector<std::string>>> folders;
    for (std::size_t index = 0; index < charts().size(); ++index) {
        const std::string name = charts()[index].*level;
        if (name.empty()) continue;
        auto folder =
            std::find_if(folders.begin(), folders.end(), [&](const auto& f) { return f.first == name; });
        if (folder == folders.end()) folder = folders.insert(folders.end(), {name, {}});
        folder->second.push_back(md5Of(index));
        if (name == "★8") folder->second.push_back(md5Of(0));
    }
    std::string json = R"({"name": "table", "folder": [)";
    for (std::size_t f = 0; f < folders.size(); ++f) {
        json += (f > 0 ? ", " : "") + std::string(R"({"name": ")") + folders[f].first + R"(", "songs": [)";
        for (std::size_t s = 0; s < folders[f].second.size(); ++s) {
            json += (s > 0 ? ", " : "") + std::string(R"({"md5": ")") + folders[f].second[s] + R"("})";
        }
        json += "]}";
    }
    return gzipBytes(json + "]}");
}

class PageBytesTest : public ::testing::Test {
protected:
    void SetUp() override {
        takeWarnings();
        Settings& current = live;
        current.playerFolder = install.playerFolder.string();
        run.outputName = "latest";
        current.openOutput = false;
        current.referenceMode = ReferenceMode::Range;
        current.rangeStart = day;
        current.rangeEnd = day + 2 * 86400 - 1;
        ReportOptions& options = current.report;
        options.lampAssistEasy = options.lampFailed = true;
        options.rankMaxMinus = options.rankAaa = options.rankAa = options.rankA = true;
        options.showMinBp = options.showBestScore = true;
    }
    Settings live = defaultSettings();
    RunContext run;
    Backend backend = Backend::beatoraja;

    void writeTables() {
        const std::pair<const char*, const char * Chart::*> tables[] = {
            {"insane", &Chart::insane}, {"satellite", &Chart::satellite}, {"extra", &Chart::extra}};
        for (const auto& [name, level] : tables) {
            const std::filesystem::path file = install.root / "table" / (std::string(name) + ".bmt");
            writeFileBytes(file, tableBytes(level));
            live.tables.push_back({name, file.string()});
        }
    }

    // Each chart improved once on the first evening; the first three again on the next day, and
    // a course and a chart the song database does not know in the same second as the sixth.
    void writeBeatorajaPlayer() {
        std::string songs;
        std::string log;
        std::string results = kResultsSchema;
        for (std::size_t index = 0; index < charts().size(); ++index) {
            const Chart& chart = charts()[index];
            const std::string sha256 = sha256Of(index);
            songs += songSql(sha256, md5Of(index), chart.title, chart.subtitle, chart.notes);
            const std::int64_t evening = day + 20 * 3600 + static_cast<std::int64_t>(index) * 7 * 60;
            log += logSql({sha256, evening, 0, chart.clear, chart.oldClear, chart.score, chart.oldScore,
                           chart.bp, chart.oldBp});
            results +=
                resultSql(sha256, evening, chart.clear, chart.score, chart.bp == 2147483647 ? 9 : chart.bp);
            if (index < 3) {
                const std::int64_t nextDay = day + 86400 + 9 * 3600 + static_cast<std::int64_t>(index) * 3600;
                log += logSql({sha256, nextDay, 0, chart.clear, chart.clear, chart.score + 2, chart.score,
                               chart.bp, chart.bp});
                results += resultSql(sha256, nextDay, chart.clear, chart.score + 2, 4);
                results += resultSql(sha256, nextDay, 2, 10, 300);  // the same second, a worse play
            }
        }
        const std::string course = sha256Of(0) + sha256Of(1);
        log += logSql({course, sameSecond(), 10000, 6, 1, 3000, 2600, 40, 90});
        log += logSql({fakeHash(999), sameSecond()});
        results += resultSql(fakeHash(999), day + 23 * 3600 + 60, 5, 900, 1);
        results += resultSql(sha256Of(3), day - 60, 5, 900, 1);  // before the period
        runSql(install.songData, songs);
        runSql(install.scoreLog, log);
        runSql(install.scoreDb, playerSql(day - 86400, 1000, 600) + playerSql(day + 86400, 1234567, 45296));
        runSql("results.db", results);
        writeCourseCache({{md5Of(0) + md5Of(1), "発狂皆伝 <コース>"}});
    }

    // The page written by a report run and the run's log, with this test's folder as "<folder>".
    std::pair<std::string, std::string> report() {
        CapturedLog log;
        runReport(live, run, playerBackend(backend));
        std::string text = log.text();
        const std::string folderText = withSlashes(os::utf8FromPath(folder.path()));
        for (std::size_t at = text.find(folderText); at != std::string::npos;
             at = text.find(folderText, at)) {
            text.replace(at, folderText.size(), "<folder>");
        }
        return {withoutPictureLibrary(readFileBytes("latest.html")), text};
    }

    // The page with the html2canvas script it carries, which is the npm package's and not the
    // writer's, as one marker line: the kept bytes hold none of the library. The page ends its
    // lines as the writer does, with CR LF.
    static std::string withoutPictureLibrary(std::string page) {
        std::string library;
        for (const char c : pictureLibraryScript()) {
            if (c == '\n') library += '\r';
            library += c;
        }
        const std::size_t at = page.find(library);
        EXPECT_NE(at, std::string::npos) << "the page carries html2canvas";
        if (at == std::string::npos) return page;
        EXPECT_EQ(page.find(library, at + 1), std::string::npos) << "the page carries html2canvas once";
        return page.replace(at, library.size(), "<!-- pictureLibraryScript() -->\r\n");
    }

    // Compares with the kept bytes, or keeps these when asked to.
    static void expectKept(const std::string& name, const std::string& bytes) {
        const std::filesystem::path kept = kDataFolder / name;
        if (std::getenv("LAMPWRIGHT_UPDATE_PAGE_BYTES") != nullptr) {
            writeFileBytes(kept, bytes);
            return;
        }
        const std::string expected = readFileBytes(kept);
        ASSERT_FALSE(expected.empty()) << kept;
        EXPECT_EQ(bytes.size(), expected.size()) << name;
        EXPECT_TRUE(bytes == expected) << name << " differs from the kept bytes";
    }

    // The second of the sixth chart's evening play, which other plays share.
    std::int64_t sameSecond() const { return day + 20 * 3600 + 5 * 7 * 60; }

    ScopedWorkingFolder folder;
    RecordingPlatform platform;
    BeatorajaInstall install;
    const std::int64_t day = localTime(2024, 6, 2);
};

}  // namespace

TEST_F(PageBytesTest, BeatorajaPageWithEverySectionAndBothTimelines) {
    writeTables();
    writeBeatorajaPlayer();
    const auto [page, log] = report();
    EXPECT_NE(page.find("id=\"historyTimelineView\""), std::string::npos);
    EXPECT_NE(page.find("id=\"timelineView\""), std::string::npos);
    EXPECT_NE(page.find("新規 Failed"), std::string::npos);
    expectKept("page_beatoraja.html", page);
    expectKept("page_beatoraja.log", log);
    EXPECT_TRUE(takeWarnings().empty());
}

TEST_F(PageBytesTest, BmzPageWithEverySectionAndBothTimelines) {
    backend = Backend::BMZ;
    const std::filesystem::path profile = folder.path() / "game" / "profiles" / "player";
    std::filesystem::create_directories(profile);
    live.playerFolder = profile.string();
    const std::filesystem::path library = folder.path() / "game" / "library.db";

    const char* clearNames[] = {"",     "Failed", "AssistEasy", "LightAssistEasy", "Easy", "Normal",
                                "Hard", "ExHard", "FullCombo",  "Perfect",         "Max"};
    std::string plays = kBmzScoreSchema;
    std::string librarySql = kBmzLibrarySchema;
    for (std::size_t index = 0; index < charts().size(); ++index) {
        const Chart& chart = charts()[index];
        const std::string sha256 = sha256Of(index);
        librarySql += bmzChartSql(sha256, md5Of(index), chart.title, chart.subtitle, chart.notes, 120000);
        BmzPlay play{sha256, day + 20 * 3600 + static_cast<std::int64_t>(index) * 7 * 60,
                     clearNames[chart.clear], chart.score, chart.bp == 2147483647 ? 9 : chart.bp};
        play.oldClear = clearNames[chart.oldClear];
        play.oldExScore = chart.oldScore;
        play.oldBp = chart.oldBp == 2147483647 ? -1 : chart.oldBp;
        plays += bmzPlaySql(play);
        if (index < 3) {
            BmzPlay again = play;
            again.playedAt = day + 86400 + 9 * 3600 + static_cast<std::int64_t>(index) * 3600;
            again.oldClear = play.clear;
            again.oldExScore = play.exScore;
            again.exScore += 2;
            plays += bmzPlaySql(again);
        }
    }
    plays += bmzCoursePlaySql({"c0ffee", "発狂皆伝 <コース>", sameSecond(), "Hard", 3000, 40, 4000});
    plays += bmzPlayerStatsSql(1234567, 45296);
    runSql(profile / "score.db", plays);
    librarySql +=
        "INSERT INTO difficulty_tables (id, name, symbol, source_url) VALUES "
        "(1, 'insane', '★', 'https://example.com/insane'), "
        "(2, 'satellite', 'sl', 'https://example.com/satellite');";
    for (std::size_t index = 0; index < charts().size(); ++index) {
        const std::string insane = charts()[index].insane;
        const std::string satellite = charts()[index].satellite;
        if (insane.rfind("★", 0) == 0) {
            librarySql += "INSERT INTO difficulty_table_entries (table_id, md5, sha256, level) VALUES (1, " +
                          sqlText(md5Of(index)) + ", '', " + sqlText(insane.substr(std::string("★").size())) +
                          ");";
        }
        if (!satellite.empty()) {
            librarySql +=
                "INSERT INTO difficulty_table_entries (table_id, md5, sha256, level) VALUES (2, '', " +
                sqlText(sha256Of(index)) + ", " + sqlText(satellite.substr(2)) + ");";
        }
    }
    runSql(library, librarySql);
    live.tables = {{"insane", "https://example.com/insane"},
                         {"satellite", "https://example.com/satellite"}};

    const auto [page, log] = report();
    EXPECT_NE(page.find("id=\"historyTimelineView\""), std::string::npos);
    EXPECT_NE(page.find("id=\"timelineView\""), std::string::npos);
    expectKept("page_bmz.html", page);
    expectKept("page_bmz.log", log);
    EXPECT_TRUE(takeWarnings().empty());
}
