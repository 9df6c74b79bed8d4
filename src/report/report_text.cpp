#include "report/report_text.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <ctime>

#include "base/text_encoding.h"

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

std::string scoreRankText(std::int32_t score, std::int32_t notes) {
    if (notes <= 0) return "F";
    // 64-bit so that corrupt counts cannot overflow; for real charts this equals 32-bit arithmetic.
    const std::int64_t s = score;
    const std::int64_t max = std::int64_t{notes} * 2;
    const std::int64_t q = s * 9 / notes;
    if (q >= 17) return "MAX-" + std::to_string(max - s);
    // (k × max + 8) / 9 is the k/9 boundary rounded up: the smallest score of the class.
    if (q == 16) return "AAA+" + std::to_string(s - (8 * max + 8) / 9);
    if (q >= 14) return "AA+" + std::to_string(s - (7 * max + 8) / 9);
    if (q >= 12) return "A";
    if (q >= 10) return "B";
    if (q >= 8) return "C";
    if (q >= 6) return "D";
    if (q >= 4) return "E";
    return "F";
}

std::string scoreSummaryText(std::int32_t score, std::int32_t notes) {
    std::array<char, 64> percent{};
    const double share = static_cast<double>(score) * 100.0 / (static_cast<double>(notes) * 2.0);
    // to_chars ignores the locale: the page always shows "88.9", whatever the user's locale
    // (Qt switches the C library to it).
    const auto written = std::to_chars(percent.data(), percent.data() + percent.size(), share,
                                       std::chars_format::fixed, 1);
    return scoreRankText(score, notes)
        .append(" / ")
        .append(percent.data(), static_cast<std::size_t>(written.ptr - percent.data()))
        .append("%");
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

std::string escapeHtml(std::string_view text) {
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
    std::string escaped;
    escaped.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            case '\'':
                escaped += "&apos;";
                break;
            // Titles come from outside databases unchecked: a NUL or a byte that starts no valid
            // UTF-8 sequence would make the page invalid, so each becomes U+FFFD.
            case '\0':
                escaped += kReplacement;
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x80) {
                    escaped += c;
                    break;
                }
                if (const std::size_t length = validSequenceLength(text.substr(i)); length > 0) {
                    escaped.append(text.substr(i, length));
                    i += length;
                    continue;
                }
                escaped += kReplacement;
                break;
        }
        ++i;
    }
    return escaped;
}

std::string formatThousands(std::int32_t value) {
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

// Local time of `time` in strftime's `pattern`, or "Invalid Date" when it has no local form.
std::string formatLocalTime(std::int64_t time, const char* pattern) {
    const auto value = static_cast<std::time_t>(time);
    std::tm parts{};
    if (localtime_r(&value, &parts) == nullptr) return "Invalid Date";
    std::array<char, 64> buffer{};
    const std::size_t length = std::strftime(buffer.data(), buffer.size(), pattern, &parts);
    if (length == 0) return "Invalid Date";
    return std::string(buffer.data(), length);
}

}  // namespace

std::string formatDate(std::int64_t time) {
    return formatLocalTime(time, "%Y/%m/%d");
}

std::string formatDateTime(std::int64_t time) {
    if (time <= 0) return "Unknown Time";
    return formatLocalTime(time, "%Y/%m/%d %H:%M:%S");
}

std::string joinLevels(const std::vector<std::string>& labels) {
    std::string joined;
    for (const std::string& label : labels) {
        if (label.empty()) continue;
        if (!joined.empty()) joined += ", ";
        joined += label;
    }
    return joined;
}

std::string_view lampBoxStyle(std::int32_t lamp) {
    switch (lamp) {
        case 1:
            return "background-color: #aaaaaa;";
        case 2:
            return "background-color: #dd99dd;";
        case 3:
            return "background-color: #ff99ff;";
        case 4:
            return "background-color: #99ff99;";
        case 5:
            return "background-color: #99ccff;";
        case 6:
            return "background-color: #ff9999;";
        case 7:
            return "background-color: #ffcc66;";
        case 8:
        case 9:
        case 10:
            return "background: linear-gradient(135deg, #ffb6c1, #ffdfba, #baffc9);";
        default:
            return "background-color: #fff; border: 1px solid #333;";
    }
}

std::string_view lampDotColour(std::int32_t lamp) {
    switch (lamp) {
        case 1:
            return "#aaaaaa";
        case 2:
            return "#dd99dd";
        case 3:
            return "#ff99ff";
        case 4:
            return "#99ff99";
        case 5:
            return "#99ccff";
        case 6:
            return "#ff9999";
        case 7:
            return "#ffcc66";
        case 8:
            return "#ffb6c1";
        case 9:
            return "#ffdfba";
        case 10:
            return "#baffc9";
        default:
            return "#ffffff";
    }
}
