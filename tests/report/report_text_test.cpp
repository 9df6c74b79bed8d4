/*
 * Pins the small texts and numbers a report is made of: score ranks, level numbers, escaped HTML,
 * dates, play times and lamp names. Most tests walk a table of cases and put the input in a
 * SCOPED_TRACE, so a failure names its case. Functions that return a value are compared directly,
 * while those that append to a PageStream write through a callback into a string, which is
 * complete only after flush().
 */
#include "report/report_text.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "os/local_calendar.h"
#include "report/page_stream.h"
#include "support/fixtures.h"
#include "support/level_labels.h"
#include "support/time_zone.h"

TEST(ScoreRankClass, BoundariesAtSeventeenEightSevenAndSixNinths) {
    struct Case {
        std::int32_t score;
        std::int32_t notes;
        int rankClass;
    } cases[] = {
        {1889, 1000, 4},
        {1888, 1000, 3},
        {1778, 1000, 3},
        {1777, 1000, 2},
        {1556, 1000, 2},
        {1555, 1000, 1},
        {1334, 1000, 1},
        {1333, 1000, 0},
        {2000, 0, 0},
        {0, 0, 0},
        {-1, 1000, 0},
        {5, -1, 0},
        // The products leave 32 bits: 2,000,000,000 × 18 only fits in 64.
        {2000000000, 1000000000, 4},
        {1999999999, 1111111111, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.score) + "/" + std::to_string(c.notes));
        EXPECT_EQ(scoreRankClass(c.score, c.notes), c.rankClass);
    }
}

// From 17/18 of the maximum upwards the distance is counted down from the maximum: 2000 - 1889
// gives "MAX-111". For AAA and AA it is counted up from the lowest whole score that reaches the
// rank: 1888 - 1778 gives "AAA+110" and 1777 - 1556 gives "AA+221". From A down the rank stands
// alone, and without a positive note count the rank is F whatever the score.
TEST(ScoreRankText, NamesTheRankAndTheDistanceToItsBoundary) {
    struct Case {
        std::int32_t score;
        std::int32_t notes;
        const char* text;
    } cases[] = {
        {2000, 1000, "MAX-0"}, {1889, 1000, "MAX-111"}, {1888, 1000, "AAA+110"},
        {1778, 1000, "AAA+0"}, {1777, 1000, "AA+221"},  {1556, 1000, "AA+0"},
        {1555, 1000, "A"},     {1334, 1000, "A"},       {1333, 1000, "B"},
        {1112, 1000, "B"},     {1111, 1000, "C"},       {889, 1000, "C"},
        {888, 1000, "D"},      {667, 1000, "D"},        {666, 1000, "E"},
        {445, 1000, "E"},      {444, 1000, "F"},        {0, 1000, "F"},
        {0, -1, "F"},          {1500, -1, "F"},         {10, 0, "F"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.score) + "/" + std::to_string(c.notes));
        EXPECT_EQ(scoreRankText(c.score, c.notes), c.text);
    }
}

// 1778 of 2000 is 88.9%. A score of 0 still gets its decimal.
TEST(ScoreSummaryText, RankThenShareOfTheMaximumWithOneDecimal) {
    EXPECT_EQ(scoreSummaryText(1778, 1000), "AAA+0 / 88.9%");
    EXPECT_EQ(scoreSummaryText(2000, 1000), "MAX-0 / 100.0%");
    EXPECT_EQ(scoreSummaryText(0, 7), "F / 0.0%");
}

// A '-' directly before the digits makes the number negative, and reading stops at the end of the
// first run, so "a1b2" gives 1. A label with the digit 0 gives 0, which is kept apart from NoLevel
// for a label without digits.
TEST(LevelNumber, ReadsTheFirstDigitRunWithItsSign) {
    struct Case {
        const char* label;
        std::int32_t number;
    } cases[] = {
        {"", NoLevel}, {"★12", 12}, {"sl-3", -3}, {"Lv.10+", 10},  {"??", NoLevel},   {"12", 12},
        {"-1", -1},    {"a1b2", 1}, {"▼0", 0},    {"st", NoLevel}, {"２４", NoLevel},  // full-width digits
                                                                                       // are not ASCII digits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(levelNumber(c.label), c.number);
    }
}

TEST(EscapeHtml, ReplacesOnlyTheFiveMarkupCharacters) {
    EXPECT_EQ(escapeHtml("A&B \"<曲>\" it's"), "A&amp;B &quot;&lt;曲&gt;&quot; it&apos;s");
    EXPECT_EQ(escapeHtml("ありふれた☆タイトル"), "ありふれた☆タイトル");
    EXPECT_EQ(escapeHtml(""), "");
}

TEST(EscapeHtml, NulAndInvalidUtf8BecomeReplacementCharacters) {
    const std::string replacement = "\xEF\xBF\xBD";
    // The length is passed because a string made from the literal alone would end at the NUL.
    EXPECT_EQ(escapeHtml(std::string("a\0b", 3)), "a" + replacement + "b");
    // Replacement goes by byte: 0xFF gives one, 0xC3 gives one and leaves the "(" after it intact,
    // and the cut-off pair 0xE6 0x9B gives two.
    EXPECT_EQ(escapeHtml("\xFF<\xC3(\xE6\x9B"),
              replacement + "&lt;" + replacement + "(" + replacement + replacement);
    EXPECT_EQ(escapeHtml("\xED\xA0\x80"), replacement + replacement + replacement);  // a UTF-16 surrogate
    EXPECT_EQ(escapeHtml("\xF0\x9F\x8E\xB5 \xE6\x9B\xB2"), "\xF0\x9F\x8E\xB5 \xE6\x9B\xB2");
}

TEST(FormatThousands, GroupsDigitsByThreeFromTheRight) {
    struct Case {
        std::int32_t value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {123456, "123,456"},
        {1234567, "1,234,567"},
        {2147483647, "2,147,483,647"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(formatThousands(c.value), c.text);
    }
}

// Leftover seconds are dropped (3725 is 1 hour, 2 minutes and 5 seconds), the hour part is left
// out when it is zero, 25 hours do not turn into a day, and a negative time reads as zero.
TEST(FormatPlayTime, HoursAndMinutesWithoutPaddingOrDays) {
    struct Case {
        std::int32_t seconds;
        const char* text;
    } cases[] = {
        {3725, "1時間2分"}, {59, "0分"}, {60, "1分"}, {25 * 3600, "25時間0分"}, {-5, "0分"}, {0, "0分"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(formatPlayTime(c.seconds), c.text);
    }
}

// The times are made from local parts and formatted in the same zone, so the expected days do not
// depend on where the test runs.
TEST(FormatDate, LocalCalendarDay) {
    EXPECT_EQ(formatDate(localTime(2026, 12, 13, 23, 59, 59)), "2026/12/13");
    EXPECT_EQ(formatDate(localTime(2024, 1, 2)), "2024/01/02");
}

TEST(FormatDateTime, NineteenCharactersOrAWord) {
    EXPECT_EQ(formatDateTime(localTime(2026, 12, 13, 21, 5, 9)), "2026/12/13 21:05:09");
    // The labels are written without strftime; they must read as its "%Y/%m/%d %H:%M:%S" does,
    // across years, day ends and daylight saving.
    inTimeZone("Europe/Berlin", [] {
        // Starts at 1 because 0 has no date. A step is about 90 days, so the walk passes through
        // all seasons up to the end of signed 32-bit time. The shift is done in 64 bits because 1
        // << 31 does not fit a 32-bit int.
        for (std::int64_t time = 1; time < (std::int64_t{1} << 31); time += 7777777) {
            // Reaches the last second of a minute, an hour and a day counted from each step.
            for (const std::int64_t offset : {0, 1, 59, 3599, 86399}) {
                const std::optional<std::tm> parts = os::localCalendar(time + offset);
                // Guards the dereference below. It leaves only the lambda, so the checks after
                // inTimeZone still run.
                ASSERT_TRUE(parts);
                std::array<char, 64> expected{};
                const std::size_t length =
                    std::strftime(expected.data(), expected.size(), "%Y/%m/%d %H:%M:%S", &*parts);
                EXPECT_EQ(formatDateTime(time + offset), std::string(expected.data(), length));
            }
        }
    });
    EXPECT_EQ(formatDateTime(0), "Unknown Time");
    EXPECT_EQ(formatDateTime(-5), "Unknown Time");
}

TEST(JoinLevels, SkipsEmptyLabelsAndSeparatesTheRestWithComma) {
    LevelNames names;
    EXPECT_EQ(joinLevels(names, levelIdsOf(names, {"★12", "", "sl3"})), "★12, sl3");
    EXPECT_EQ(joinLevels(names, levelIdsOf(names, {"", "sl3"})), "sl3");
    EXPECT_EQ(joinLevels(names, levelIdsOf(names, {"", ""})), "");
    EXPECT_EQ(joinLevels(names, {}), "");
    // A line labelled before a table was added has no level for it.
    EXPECT_EQ(joinLevels(names, levelIdsOf(names, {"★1"})), "★1");
    // The line has ids for two tables but the list knows one, so the second id is passed over, and
    // the first label is empty.
    EXPECT_EQ(joinLevels(LevelNames(1), levelIdsOf(names, {"", "sl3"})), "");
}

// Values outside 0 to 10 look like lamp 0, as the -1 and 11 cases show.
TEST(LampLooks, NameAndClassPerLamp) {
    struct Case {
        std::int32_t lamp;
        std::string_view name;
        std::string_view cssClass;
    } cases[] = {
        {-1, "NO PLAY", "lamp-noplay"},        {0, "NO PLAY", "lamp-noplay"},
        {1, "FAILED", "lamp-failed"},          {2, "ASSIST", "lamp-assist"},
        {3, "LIGHT ASSIST", "lamp-lightassist"}, {4, "EASY", "lamp-easy"},
        {5, "CLEAR", "lamp-clear"},            {6, "HARD", "lamp-hard"},
        {7, "EX HARD", "lamp-exhard"},         {8, "FULL COMBO", "lamp-fc"},
        {9, "PERFECT", "lamp-perfect"},        {10, "MAX", "lamp-max"},
        {11, "NO PLAY", "lamp-noplay"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lamp);
        EXPECT_EQ(lampLook(c.lamp).name, c.name);
        EXPECT_EQ(lampLook(c.lamp).cssClass, c.cssClass);
    }
}

TEST(LampLooks, BoxAttributesNameTheLampForScreenReadersAndAsATooltip) {
    std::string text;
    PageStream page([&](std::string_view bytes) { text.append(bytes); });
    // The class attribute is left open on purpose: appendLampAttributes adds " lamp-fc", closes
    // the quote and writes the other attributes, but leaves the tag's ">" to its caller.
    page.append("<span class=\"lamp-box");
    appendLampAttributes(page, 8);
    page.flush();
    EXPECT_EQ(text, "<span class=\"lamp-box lamp-fc\" role=\"img\" aria-label=\"FULL COMBO\" title=\"FULL COMBO\"");
}

TEST(ExScore, TheScoreAndItsShareOfTheMaximumOrTheScoreAloneWithoutNotes) {
    // Makes a new stream and string on each call, so no text carries over between the cases.
    const auto exScore = [](std::int32_t score, std::int32_t notes) {
        std::string text;
        PageStream page([&](std::string_view bytes) { text.append(bytes); });
        appendExScore(page, score, notes);
        page.flush();
        return text;
    };
    EXPECT_EQ(exScore(1600, 1000), "1600 (80.0%)");
    EXPECT_EQ(exScore(2000, 1000), "2000 (100.0%)");
    // Without a positive note count there is no maximum to take a share of, so the percentage is
    // left out.
    EXPECT_EQ(exScore(650, 0), "650");
    EXPECT_EQ(exScore(650, -1), "650");
}
