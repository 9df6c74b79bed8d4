#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/level_labels.h"

class PageStream;

// Pure formatters shared by every page writer. They hold no state and may run on any thread.
// Texts are UTF-8 byte strings.

// The level number of a label without digits: sorts after every real level.
inline constexpr std::int32_t NoLevel = -2147483647;

// Score rank class of an EX score: 4 MAX-, 3 AAA, 2 AA, 1 A, 0 below A or no valid note count.
// The maximum EX score is twice the note count.
int scoreRankClass(std::int32_t score, std::int32_t notes);

// "MAX-n", "AAA+n", "AA+n" (distance to the maximum or above the class boundary), else the letter
// "A" to "F". A note count of 0 or less gives "F".
std::string scoreRankText(std::int32_t score, std::int32_t notes);

// The rank text, " / " and the share of the maximum with one digit after the point, e.g.
// "AAA+0 / 88.9%"; notes must be above 0.
std::string scoreSummaryText(std::int32_t score, std::int32_t notes);

// scoreRankText and scoreSummaryText straight into a page.
void appendScoreRank(PageStream& page, std::int32_t score, std::int32_t notes);
void appendScoreSummary(PageStream& page, std::int32_t score, std::int32_t notes);

// The EX score and its share of the maximum, e.g. "1600 (80.0%)"; the EX score alone for a chart
// without a note count (notes 0 or less).
void appendExScore(PageStream& page, std::int32_t score, std::int32_t notes);

// The first run of ASCII digits in a label, negative when a '-' stands right before it;
// NoLevel for an empty label or one without digits.
std::int32_t levelNumber(std::string_view label);

// Replaces & < > " ' by their entities, and NUL bytes and bytes of invalid UTF-8 by U+FFFD, so
// the result is valid UTF-8; everything else is copied as it is.
std::string escapeHtml(std::string_view text);
void appendEscaped(PageStream& page, std::string_view text);

// "1,234,567". Meant for counts that are not negative.
std::string formatThousands(std::int64_t value);

// "2時間5分" or "5分"; seconds are dropped, a negative duration counts as 0.
std::string formatPlayTime(std::int32_t seconds);

// Local date "YYYY/MM/DD" of seconds since the epoch.
std::string formatDate(std::int64_t time);

// Local "YYYY/MM/DD HH:MM:SS" (always 19 characters); "Unknown Time" for a time of 0 or less,
// "Invalid Date" when the time has no local representation.
std::string formatDateTime(std::int64_t time);

// Room for any text formatDateTime gives.
using DateTimeBuffer = std::array<char, 64>;
// formatDateTime into `buffer`, without allocating; the text lives as long as the buffer.
std::string_view formatDateTimeInto(std::int64_t time, DateTimeBuffer& buffer);

// The non-empty labels of `levels` (one per table, as `names` numbers them) in table order,
// separated by ", "; not escaped.
std::string joinLevels(const LevelNames& names, const std::vector<LevelId>& levels);
// joinLevels escaped, straight into a page.
void appendJoinedLevels(PageStream& page, const LevelNames& names, const std::vector<LevelId>& levels);

// A clear lamp as every page shows it: its name, and the class of lamps.css that gives its box,
// dot, swatch or bar segment its colour. Codes outside 0 to 10 look as NO PLAY (0).
struct LampLook {
    std::string_view name;
    std::string_view cssClass;
};
LampLook lampLook(std::int32_t lamp);

// The attributes of a lamp's box or dot after its own classes: the lamp's class, and its name for
// screen readers and as a tooltip, e.g. ` lamp-hard" role="img" aria-label="HARD" title="HARD"`.
// Follows an opened class attribute and closes it.
void appendLampAttributes(PageStream& page, std::int32_t lamp);
