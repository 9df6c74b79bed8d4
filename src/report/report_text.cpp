#include "report/report_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>

#include "base/text_encoding.h"
#include "os/local_calendar.h"
#include "report/page_stream.h"

int scoreRankClass(std::int32_t score, std::int32_t notes) {
    if (notes <= 0 || score < 0) return 0;
    const std::int64_t s = score;
    const std::int64_t n = notes;
    if (s * 18 >= n * 34) return 4;
    if (s * 9 >= n * 16) return 3;
    if (s * 9 >= n * 14) return 2;
    if (s * 3 >= n * 4) return 1;
    return 0;
}

namespace {

// A rank text as its letters and, for the upper classes, the distance that follows them.
struct RankParts {
    std::string_view letters;
    std::optional<std::int64_t> distance;
};

RankParts rankPartsOf(std::int32_t score, std::int32_t notes) {
    if (notes <= 0) return {"F", std::nullopt};
    // 64-bit so that corrupt counts cannot overflow; for real charts this equals 32-bit arithmetic.
    const std::int64_t s = score;
    const std::int64_t max = std::int64_t{notes} * 2;
    const std::int64_t q = s * 9 / notes;
    if (q >= 17) return {"MAX-", max - s};
    // (k × max + 8) / 9 is the k/9 boundary rounded up: the smallest score of the class.
    if (q == 16) return {"AAA+", s - (8 * max + 8) / 9};
    if (q >= 14) return {"AA+", s - (7 * max + 8) / 9};
    if (q >= 12) return {"A", std::nullopt};
    if (q >= 10) return {"B", std::nullopt};
    if (q >= 8) return {"C", std::nullopt};
    if (q >= 6) return {"D", std::nullopt};
    if (q >= 4) return {"E", std::nullopt};
    return {"F", std::nullopt};
}

using PercentBuffer = std::array<char, 64>;

// The share of the maximum EX score, one digit after the point, e.g. "88.9".
std::string_view percentText(std::int32_t score, std::int32_t notes, PercentBuffer& buffer) {
    const double share = static_cast<double>(score) * 100.0 / (static_cast<double>(notes) * 2.0);
    // to_chars ignores the locale: the page always shows "88.9", whatever the user's locale
    // (Qt switches the C library to it).
    const auto written =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), share, std::chars_format::fixed, 1);
    return {buffer.data(), static_cast<std::size_t>(written.ptr - buffer.data())};
}

// The entity that stands for `c` in a page, or "" for a byte that stands for itself.
std::string_view entityOf(char c) {
    switch (c) {
        case '&':
            return "&amp;";
        case '<':
            return "&lt;";
        case '>':
            return "&gt;";
        case '"':
            return "&quot;";
        case '\'':
            return "&apos;";
        default:
            return {};
    }
}

}  // namespace

std::string scoreRankText(std::int32_t score, std::int32_t notes) {
    const RankParts parts = rankPartsOf(score, notes);
    std::string text(parts.letters);
    if (parts.distance) text += std::to_string(*parts.distance);
    return text;
}

std::string scoreSummaryText(std::int32_t score, std::int32_t notes) {
    PercentBuffer percent;
    return scoreRankText(score, notes).append(" / ").append(percentText(score, notes, percent)).append("%");
}

void appendScoreRank(PageStream& page, std::int32_t score, std::int32_t notes) {
    const RankParts parts = rankPartsOf(score, notes);
    page.append(parts.letters);
    if (parts.distance) page.appendNumber(*parts.distance);
}

void appendScoreSummary(PageStream& page, std::int32_t score, std::int32_t notes) {
    PercentBuffer percent;
    appendScoreRank(page, score, notes);
    page.append(" / ").append(percentText(score, notes, percent)).append("%");
}

void appendExScore(PageStream& page, std::int32_t score, std::int32_t notes) {
    page.appendNumber(score);
    if (notes <= 0) return;
    PercentBuffer percent;
    page.append(" (").append(percentText(score, notes, percent)).append("%)");
}

std::int32_t levelNumber(std::string_view label) {
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t start = 0;
    while (start < label.size() && !isDigit(label[start])) ++start;
    if (start == label.size()) return NoLevel;
    // Unsigned accumulation wraps like the 32-bit reading of an absurdly long number would,
    // without signed overflow.
    std::uint32_t value = 0;
    for (std::size_t i = start; i < label.size() && isDigit(label[i]); ++i) {
        value = value * 10u + static_cast<std::uint32_t>(label[i] - '0');
    }
    if (start > 0 && label[start - 1] == '-') value = 0u - value;
    return static_cast<std::int32_t>(value);
}

namespace {

// Hands the escaped form of `text` to `emit` in pieces: runs of plain text, entities, and U+FFFD
// in place of every NUL and every byte that starts no valid UTF-8 sequence. Titles come from
// outside databases unchecked, and either would make the page invalid.
template <class Emit>
void escapeInPieces(std::string_view text, Emit emit) {
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    std::size_t plainStart = 0;
    const auto replace = [&](std::size_t at, std::string_view with) {
        emit(text.substr(plainStart, at - plainStart));
        emit(with);
        plainStart = at + 1;
    };
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (static_cast<unsigned char>(c) >= 0x80) {
            const std::size_t length = validSequenceLength(text.substr(i));
            if (length == 0) replace(i, kReplacement);
            i += std::max<std::size_t>(length, 1);
            continue;
        }
        const std::string_view entity = c == '\0' ? kReplacement : entityOf(c);
        if (!entity.empty()) replace(i, entity);
        ++i;
    }
    emit(text.substr(plainStart));
}

}  // namespace

std::string escapeHtml(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    escapeInPieces(text, [&](std::string_view piece) { escaped.append(piece); });
    return escaped;
}

void appendEscaped(PageStream& page, std::string_view text) {
    escapeInPieces(text, [&](std::string_view piece) { page.append(piece); });
}

std::string formatThousands(std::int64_t value) {
    const std::string digits = std::to_string(value);
    const std::size_t signLength = value < 0 ? 1 : 0;
    std::string grouped;
    grouped.reserve(digits.size() + digits.size() / 3);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        const std::size_t remaining = digits.size() - i;
        if (i > signLength && remaining % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

std::string formatPlayTime(std::int32_t seconds) {
    if (seconds < 0) seconds = 0;
    const std::int32_t hours = seconds / 3600;
    const std::int32_t minutes = (seconds - hours * 3600) / 60;
    if (hours == 0) return std::to_string(minutes) + "分";
    return std::to_string(hours) + "時間" + std::to_string(minutes) + "分";
}

namespace {

// Local time of `time` in strftime's `pattern` into `buffer`, or "Invalid Date" when it has no
// local form.
std::string_view formatLocalTime(std::int64_t time, const char* pattern, DateTimeBuffer& buffer) {
    const std::optional<std::tm> parts = os::localCalendar(time);
    if (!parts) return "Invalid Date";
    const std::size_t length = std::strftime(buffer.data(), buffer.size(), pattern, &*parts);
    if (length == 0) return "Invalid Date";
    return {buffer.data(), length};
}

}  // namespace

std::string formatDate(std::int64_t time) {
    DateTimeBuffer buffer;
    return std::string(formatLocalTime(time, "%Y/%m/%d", buffer));
}

std::string formatDateTime(std::int64_t time) {
    DateTimeBuffer buffer;
    return std::string(formatDateTimeInto(time, buffer));
}

std::string_view formatDateTimeInto(std::int64_t time, DateTimeBuffer& buffer) {
    if (time <= 0) return "Unknown Time";
    // What strftime's "%Y/%m/%d %H:%M:%S" gives, written here: a long timeline labels a million
    // plays, and strftime, which reads its pattern anew on every call, was among the costliest
    // calls of writing one.
    const std::optional<std::tm> parts = os::localCalendar(time);
    if (!parts) return "Invalid Date";
    char* out = buffer.data();
    char* const end = buffer.data() + buffer.size();
    const auto twoDigits = [&out](int number, char before) {
        *out++ = before;
        *out++ = static_cast<char>('0' + number / 10);
        *out++ = static_cast<char>('0' + number % 10);
    };
    const auto year = std::to_chars(out, end, std::int64_t{parts->tm_year} + 1900);
    constexpr std::ptrdiff_t kAfterYear = 15;  // "/mm/dd hh:mm:ss"
    if (year.ec != std::errc() || end - year.ptr < kAfterYear) return "Invalid Date";
    out = year.ptr;
    twoDigits(parts->tm_mon + 1, '/');
    twoDigits(parts->tm_mday, '/');
    twoDigits(parts->tm_hour, ' ');
    twoDigits(parts->tm_min, ':');
    twoDigits(parts->tm_sec, ':');
    return {buffer.data(), static_cast<std::size_t>(out - buffer.data())};
}

namespace {

// Calls `visit` with each non-empty label of `levels`, in table order.
template <typename Visit>
void forEachLabel(const LevelNames& names, const std::vector<LevelId>& levels, Visit visit) {
    const std::size_t tables = std::min(names.size(), levels.size());
    for (std::size_t table = 0; table < tables; ++table) {
        const std::string_view label = names[table][levels[table]];
        if (!label.empty()) visit(label);
    }
}

}  // namespace

std::string joinLevels(const LevelNames& names, const std::vector<LevelId>& levels) {
    std::string joined;
    forEachLabel(names, levels, [&](std::string_view label) {
        if (!joined.empty()) joined += ", ";
        joined += label;
    });
    return joined;
}

void appendJoinedLevels(PageStream& page, const LevelNames& names, const std::vector<LevelId>& levels) {
    bool first = true;
    forEachLabel(names, levels, [&](std::string_view label) {
        if (!first) page.append(", ");
        appendEscaped(page, label);
        first = false;
    });
}

LampLook lampLook(std::int32_t lamp) {
    static constexpr std::array<LampLook, 11> kLooks{{
        {"NO PLAY", "lamp-noplay"},
        {"FAILED", "lamp-failed"},
        {"ASSIST", "lamp-assist"},
        {"LIGHT ASSIST", "lamp-lightassist"},
        {"EASY", "lamp-easy"},
        {"CLEAR", "lamp-clear"},
        {"HARD", "lamp-hard"},
        {"EX HARD", "lamp-exhard"},
        {"FULL COMBO", "lamp-fc"},
        {"PERFECT", "lamp-perfect"},
        {"MAX", "lamp-max"},
    }};
    return lamp >= 0 && static_cast<std::size_t>(lamp) < kLooks.size() ? kLooks[static_cast<std::size_t>(lamp)]
                                                                        : kLooks[0];
}

void appendLampAttributes(PageStream& page, std::int32_t lamp) {
    const LampLook look = lampLook(lamp);
    page.append(" ")
        .append(look.cssClass)
        .append("\" role=\"img\" aria-label=\"")
        .append(look.name)
        .append("\" title=\"")
        .append(look.name)
        .append("\"");
}
