/*
 * Checks how text becomes an output file name. sanitizeOutputName trims it, falls back to a
 * default when nothing is left and replaces forbidden characters in place; resolvedOutputName
 * applies such cleaning to the template in the settings and fills its placeholders from the
 * period; outputNameRefusal turns away names that cannot name a file. The fixture records dialogs
 * and log lines, so silent cleaning can be told from reported cleaning.
 */
#include "config/output_name.h"

#include <gtest/gtest.h>

#include "backends/registry.h"
#include "config/settings.h"
#include "pipeline/report_run.h"
#include "support/captured_log.h"
#include "support/fixtures.h"
#include "support/recording_platform.h"
#include "support/working_folder.h"

namespace {

class OutputNameTest : public ::testing::Test {
protected:
    // Stores the template in the shared settings, so the reference mode, range and player folder a
    // test has set beforehand take part in the result.
    std::string resolve(const std::string& nameTemplate) {
        live.outputName = nameTemplate;
        return resolvedOutputName(live, run, playerBackend(Backend::beatoraja));
    }

    Settings live = defaultSettings();
    RunContext run;
    RecordingPlatform platform;
    CapturedLog log;
};

}  // namespace

TEST_F(OutputNameTest, SanitizingTrimsFallsBackAndReplacesForbiddenCharacters) {
    struct Case {
        const char* name;
        std::string input;
        std::string output;
        bool changed;
        // Null stands for no dialog at all, which is independent of changed: trimming alone
        // returns true without a message.
        const char* boxText;
    } cases[] = {
        {"three blanks", "   ", "latest", true, "ファイル名が空欄または空白のみであったためデフォルトの名前を設定します。"},
        {"ideographic spaces", "\u3000\u3000", "latest", true, "ファイル名が空欄または空白のみであったためデフォルトの名前を設定します。"},
        {"forbidden", "a/b:c", "a_b_c", true, "ファイル名に使用できない不正な文字（計 2 文字）が含まれていたため '_' に置換されました。"},
        {"all eleven", "\\/:*?\"<>|'`", "___________", true, "ファイル名に使用できない不正な文字（計 11 文字）が含まれていたため '_' に置換されました。"},
        {"trim only is silent", " \t記録\u3000", "記録", true, nullptr},
        {"clean", "latest", "latest", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Boxes pile up across calls, so without clearing, the single-box check would fail from
        // the second reported case on.
        platform.boxes.clear();
        std::string name = c.input;
        EXPECT_EQ(sanitizeOutputName(name, "latest", showInDialog), c.changed);
        EXPECT_EQ(name, c.output);
        if (c.boxText == nullptr) {
            EXPECT_TRUE(platform.boxes.empty());
        } else {
            ASSERT_EQ(platform.boxes.size(), 1u);
            EXPECT_EQ(platform.boxes[0].text, c.boxText);
        }
    }
    EXPECT_TRUE(log.contains("[WARNING] Invalid characters found in filename. Replaced 2 character(s).\n"));
    EXPECT_TRUE(log.contains("[WARNING] Output filename was empty. Fallback to default.\n"));
}

TEST_F(OutputNameTest, EmptyNamesFallBackToTheBackendsDefault) {
    std::string name = " ";
    sanitizeOutputName(name, settingsPlayer(Backend::beatoraja).defaultOutputName);
    EXPECT_EQ(name, "latest");
    name = "\u3000";
    sanitizeOutputName(name, settingsPlayer(Backend::BMZ).defaultOutputName);
    EXPECT_EQ(name, "latest_bmz");
    live.outputName = "";
    EXPECT_EQ(resolvedOutputName(live, run, playerBackend(Backend::BMZ)), "latest_bmz");
}

TEST_F(OutputNameTest, AHandEditedNameIsCleanedForTheRunSoThePageStaysInTheWorkingFolder) {
    live.referenceMode = ReferenceMode::Range;
    live.rangeStart = localTime(2024, 3, 1);
    live.rangeEnd = localTime(2024, 3, 3, 23, 59, 59);
    // Only the slash is replaced. The dots may stay, since without a separator they no longer lead
    // to the parent folder.
    EXPECT_EQ(resolve("../x"), ".._x");
    EXPECT_EQ(resolve("/abs/x_{s_y}"), "_abs_x_2024");
    EXPECT_EQ(resolve("sub\\x"), "sub_x");
    // The outer blanks go, and the range's last day, the 3rd, is padded to two digits.
    EXPECT_EQ(resolve("  {e_d}  "), "03");
    EXPECT_TRUE(platform.boxes.empty());
}

TEST_F(OutputNameTest, WithoutAnOwnerNothingIsShown) {
    std::string name = "a?b";
    EXPECT_TRUE(sanitizeOutputName(name, "latest"));
    EXPECT_EQ(name, "a_b");
    EXPECT_TRUE(platform.boxes.empty());
}

TEST_F(OutputNameTest, RangePlaceholdersUseTheDayBounds) {
    live.referenceMode = ReferenceMode::Range;
    live.rangeStart = localTime(2024, 3, 1);
    live.rangeEnd = localTime(2024, 3, 3, 23, 59, 59);
    EXPECT_EQ(resolve("{s_y}-{s_m}-{s_d}_{e_m}-{e_d}"), "2024-03-01_03-03");
    EXPECT_EQ(resolve("{s_h}.{s_min}-{e_h}.{e_min}.{e_s}"), "00.00-23.59.59");
    // Unknown placeholders stay as written, and matching is case-sensitive: {S_Y} is not {s_y}.
    EXPECT_EQ(resolve("plain {x} {Y} {S_Y}"), "plain {x} {Y} {S_Y}");
}

TEST_F(OutputNameTest, MidnightBeforeAnyRunShowsTimeZeroAndItsDay) {
    live.referenceMode = ReferenceMode::Midnight;
    const LocalTimeParts zero = localTimeParts(0);
    // 86399 is the last second of the 24 hours from time zero. Both ends go through local time, so
    // the expected text follows the machine's zone; in UTC it is 1970010100-2359.
    const LocalTimeParts dayEnd = localTimeParts(86399);
    char expected[64];
    std::snprintf(expected, sizeof expected, "%04d%02d%02d%02d-%02d%02d", zero.year, zero.month, zero.day,
                  zero.hour, dayEnd.hour, dayEnd.minute);
    EXPECT_EQ(resolve("{s_y}{s_m}{s_d}{s_h}-{e_h}{e_min}"), expected);
}

TEST_F(OutputNameTest, NowPlaceholdersDoNotConfuseMinuteAndMonth) {
    const std::string resolved = resolve("{y}|{m}|{min}|{s}");
    // The current time varies, so the length is checked: a four-digit year, three two-digit fields
    // and three separators make 13. A bar replaced by '_' still counts as one.
    ASSERT_EQ(resolved.size(), 4u + 1 + 2 + 1 + 2 + 1 + 2);
    EXPECT_EQ(resolved.find('{'), std::string::npos);
}

TEST_F(OutputNameTest, LastLaunchStartsAtThePlayersNewestStatisticsRow) {
    ScopedWorkingFolder folder;
    live.referenceMode = ReferenceMode::LastLaunch;
    run.periodStart = static_cast<std::int32_t>(localTime(2020, 1, 1));
    live.playerFolder = folder.path().string();
    EXPECT_EQ(resolve("{s_y}"), "2020");  // no score.db: the reference time
    // The relative path puts the database into the working folder, which is also the player
    // folder. The later of its two dates then wins over the 2020 start in run.
    runSql("score.db",
           "CREATE TABLE player (date INTEGER PRIMARY KEY, playcount INTEGER);"
           "INSERT INTO player VALUES (0, 0), (" + std::to_string(localTime(2024, 5, 6)) + ", 3);");
    EXPECT_EQ(resolve("{s_y}-{s_m}-{s_d}"), "2024-05-06");
}

// A name that cannot name a file of its own is refused: a control character (a NUL would cut
// "settings.cfg\0" short, so that the page replaced the settings) or a device name Windows keeps
// in every folder. Everything else, Japanese and dots included, is a page name.
TEST_F(OutputNameTest, NamesThatCannotNameAFileAreRefused) {
    // The explicit length 13 keeps the NUL after the 12 characters of settings.cfg, where a plain
    // literal would end. Device names count in any letter case, with an extension or a blank
    // before the dot, but not as the start of a longer name such as console or com10.
    const struct {
        std::string name;
        bool refused;
    } cases[] = {
        {std::string("settings.cfg\0", 13), true},
        {"score.db\x01", true},
        {"a\tb", true},
        {"con", true},
        {"NUL", true},
        {"Com1", true},
        {"lpt9.txt", true},
        {"aux .x", true},
        {"console", false},
        {"com10", false},
        {"更新記録_{y}{m}{d}", false},
        {"..", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<std::string> refusal = outputNameRefusal(c.name);
        EXPECT_EQ(refusal.has_value(), c.refused);
        if (refusal) {
            EXPECT_EQ(refusal->find('\0'), std::string::npos);
        }
    }
}
