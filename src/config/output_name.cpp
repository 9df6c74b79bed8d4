/*
 * Turns the output-name template into the name of the page. sanitizeOutputName trims the text,
 * falls back to the default and replaces forbidden characters; resolveOutputName runs it again and
 * then fills in the time placeholders from the clock and the chosen period. outputNameRefusal is a
 * separate check meant for the finished name, because cleaning does not deal with control
 * characters or Windows' device names.
 */
#include "config/output_name.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <string_view>

#include "base/log.h"
#include "base/text_encoding.h"
#include "os/local_calendar.h"

namespace {

// The nine printable characters Windows forbids in file names, and two quote marks. Braces are not
// among them, so placeholders survive the cleaning.
constexpr std::string_view kForbiddenCharacters = "\\/:*?\"<>|'`";

// Works byte by byte without harming UTF-8, since every byte of a multi-byte sequence is 0x80 or
// above.
int replaceForbiddenCharacters(std::string& text) {
    int count = 0;
    for (char& c : text) {
        if (kForbiddenCharacters.find(c) != std::string_view::npos) {
            c = '_';
            ++count;
        }
    }
    return count;
}

// The search goes on behind the inserted value, so a value is never searched itself. `placeholder`
// must not be empty.
void replaceAll(std::string& text, std::string_view placeholder, const std::string& value) {
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + value.size())) {
        text.replace(at, placeholder.size(), value);
    }
}

std::string formatNumber(const char* format, std::int32_t value) {
    // Room for any 32-bit number: at most 11 characters with the sign, and the closing NUL.
    std::array<char, 16> buffer{};
    std::snprintf(buffer.data(), buffer.size(), format, value);
    return buffer.data();
}

void replaceTimeParts(std::string& text, std::string_view prefix, const LocalTimeParts& parts) {
    // Prefix "s_" and suffix "min" make "{s_min}". The closing brace is part of the name, so "{m}"
    // does not match inside "{min}" and the order of the replacements does not matter.
    const auto name = [&](const char* suffix) { return std::string("{").append(prefix).append(suffix).append("}"); };
    replaceAll(text, name("y"), formatNumber("%04d", parts.year));
    replaceAll(text, name("m"), formatNumber("%02d", parts.month));
    replaceAll(text, name("d"), formatNumber("%02d", parts.day));
    replaceAll(text, name("h"), formatNumber("%02d", parts.hour));
    replaceAll(text, name("min"), formatNumber("%02d", parts.minute));
    replaceAll(text, name("s"), formatNumber("%02d", parts.second));
}

bool isControlCharacter(char c) {
    // Where char is signed, UTF-8 bytes are negative and would pass for control characters without
    // the cast.
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

// Windows' device names, which name the device in every folder whatever follows the first dot.
bool isReservedDeviceName(std::string_view name) {
    // "nul.tar.gz" gives "NUL" and "con .txt" gives "CON", both reserved. Without a dot, find
    // returns npos and the whole name is taken.
    std::string stem(name.substr(0, name.find('.')));
    while (!stem.empty() && (stem.back() == ' ' || stem.back() == '.')) stem.pop_back();
    std::transform(stem.begin(), stem.end(), stem.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL") return true;
    // Exactly one digit may follow: "COM1" is reserved, "COM10" is not.
    return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) && stem[3] >= '0' &&
           stem[3] <= '9';
}

// `name` for a message: control characters shown as "?".
std::string shownName(std::string name) {
    std::replace_if(name.begin(), name.end(), isControlCharacter, '?');
    return name;
}

}  // namespace

std::optional<std::string> outputNameRefusal(const std::string& name) {
    if (std::none_of(name.begin(), name.end(), isControlCharacter) && !isReservedDeviceName(name)) return std::nullopt;
    logLine(LogTag::Error, "The output file name cannot name a file: ", shownName(name));
    return "出力ファイル名「" + shownName(name) +
           "」はファイル名に使えません(制御文字、または CON・NUL などの予約された名前)。\n"
           "設定の出力ファイル名を直してください。";
}

LocalTimeParts localTimeParts(std::int64_t time) {
    const std::optional<std::tm> found = os::localCalendar(time);
    if (!found) return {};
    const std::tm& local = *found;
    // std::tm counts years from 1900 and months from 0.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

std::string defaultOutputName(const std::string& fileSuffix) { return "latest" + fileSuffix; }

bool sanitizeOutputName(std::string& name, const std::string& fallback, const TellUser& tell) {
    logLine(LogTag::Info, "Sanitizing output file name...");
    const std::string original = name;
    // Trimmed before the test for emptiness, so a name of blanks alone gets the fallback.
    name = trimUnicodeSpace(name);
    if (name.empty()) {
        logLine(LogTag::Warning, "Output filename was empty. Fallback to default.");
        if (tell) tell(warningBox("ファイル名が空欄または空白のみであったためデフォルトの名前を設定します。"));
        name = fallback;
        return name != original;
    }
    const int replaced = replaceForbiddenCharacters(name);
    if (replaced > 0) {
        logLine(LogTag::Warning, "Invalid characters found in filename. Replaced ", replaced, " character(s).");
        if (tell) {
            tell(warningBox("ファイル名に使用できない不正な文字（計 " + std::to_string(replaced) +
                                " 文字）が含まれていたため '_' に置換されました。",
                            "ファイル名の自動修正"));
        }
    }
    logLine(LogTag::Info, "Sanitizing finished");
    // Compares the texts instead of counting replacements, so mere trimming counts as a change
    // too, although no box reports it.
    return name != original;
}

std::string resolveOutputName(const std::string& nameTemplate, const Period& period, const std::string& fallback,
                              const std::function<std::optional<std::int64_t>()>& newestStatisticsDate) {
    // Read once, so the plain placeholders and the end of a "since last time" period show the same
    // moment.
    const auto now = static_cast<std::int64_t>(std::time(nullptr));
    std::int64_t start = 0;
    std::int64_t end = 0;
    switch (period.mode) {
        case ReferenceMode::Midnight:
            start = period.start;
            // 24 * 3600 - 1: the last second of the 24 hours that begin at `start`.
            end = start + 86399;
            break;
        case ReferenceMode::LastLaunch:
            start = newestStatisticsDate().value_or(period.start);
            end = now;
            break;
        case ReferenceMode::Range:
            start = period.rangeStart;
            end = period.rangeEnd;
            break;
    }
    // settings.cfg may have been edited by hand: cleaned here as well, every page lies in the
    // working folder under a name that is not empty.
    std::string resolved = nameTemplate;
    // Cleaned before the placeholders are filled in. The values are digits, or "-1" for a time
    // that cannot be converted, so they bring no forbidden character back.
    sanitizeOutputName(resolved, fallback);
    replaceTimeParts(resolved, "", localTimeParts(now));
    replaceTimeParts(resolved, "s_", localTimeParts(start));
    replaceTimeParts(resolved, "e_", localTimeParts(end));
    return resolved;
}
