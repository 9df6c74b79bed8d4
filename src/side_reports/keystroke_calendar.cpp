/*
 * Turns a player's daily note counts into a calendar page with one section per year, latest first,
 * and writes it to a file. writeCalendar reads the days through the backend, groupCalendarYears
 * sorts them into years and finds each year's busiest day, and renderCalendar builds the page.
 * Days are looked up by their date text throughout, so the keys from the backend must have the
 * form dayKey makes. Each year's maximum sets the scale for both its day colours and its legend.
 */
#include "side_reports/keystroke_calendar.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <new>
#include <string>
#include <string_view>

#include "base/log.h"
#include "os/utf8_path.h"
#include "report/page_file.h"
#include "report/report_text.h"
#include "side_reports/assets/keystroke_calendar.js.h"
#include "side_reports/assets/keystroke_calendar.css.h"
#include "sources/player_backend.h"

namespace {

// The style sheet (kKeystrokeCalendarCss) goes between these two, the years after them, and the
// script (kKeystrokeCalendarJs) between the last two.
constexpr std::string_view kPageHeadBeforeStyle =
    "<!DOCTYPE html><html lang=\"ja\"><head><meta charset=\"UTF-8\">"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0\"><title>打鍵カレンダー</title><style>";
constexpr std::string_view kPageHeadAfterStyle = "</style></head><body><main><h1>打鍵カレンダー</h1>";
constexpr std::string_view kPageEndBeforeScript = "</main><script>";
constexpr std::string_view kPageEnd = "</script></body></html>";

// Each month carries its own weekday labels: the months wrap onto as many lines as the screen needs.
constexpr std::string_view kWeekLabels =
    "<div class=\"week-labels\" aria-hidden=\"true\"><div>月</div><div>火</div><div>水</div><div>木</div><div>金</div>"
    "<div>土</div><div>日</div></div>";

// Grades a day by quarters of the year's maximum, upper limits included. With a maximum of 1000,
// 250 notes are level 1, 251 level 2, 750 level 3 and 751 level 4. The busiest day is always level
// 4, and level 0 is kept for days without notes.
int dayLevel(std::int32_t value, std::int32_t maxNotes) {
    if (value <= 0) return 0;
    const double notes = value;
    const double most = maxNotes;
    if (notes <= 0.25 * most) return 1;
    if (notes <= 0.5 * most) return 2;
    if (notes <= 0.75 * most) return 3;
    return 4;
}

// Month and day are padded to two digits, as in 2024-03-05. A stored key written in another way is
// not found, and its day looks unplayed.
std::string dayKey(int year, unsigned month, unsigned day) {
    char text[32];
    std::snprintf(text, sizeof text, "%d-%02u-%02u", year, month, day);
    return text;
}

void appendMonth(std::string& page, int year, unsigned month, const CalendarYear& record) {
    using namespace std::chrono;
    const year_month_day first{std::chrono::year{year}, std::chrono::month{month}, std::chrono::day{1}};
    // Monday-first weeks: Monday needs no placeholder, Sunday six.
    const unsigned placeholders = (weekday{sys_days{first}}.c_encoding() + 6) % 7;
    // Taken from the calendar itself, so February has 29 days in leap years.
    const unsigned dayCount = static_cast<unsigned>(
        year_month_day_last{std::chrono::year{year}, month_day_last{std::chrono::month{month}}}.day());
    page.append("<div class=\"month-wrapper\"><div class=\"month-name\">")
        .append(std::to_string(month))
        .append("月</div><div class=\"month-body\">")
        .append(kWeekLabels)
        .append("<div class=\"calendar-grid\">");
    for (unsigned index = 0; index < placeholders; ++index)
        page.append("<div class=\"day placeholder\"></div>");
    for (unsigned day = 1; day <= dayCount; ++day) {
        const std::string key = dayKey(year, month, day);
        const auto found = record.days.find(key);
        // A day without a record is drawn like one with zero notes, which keeps the grid complete
        // and its weekday columns aligned.
        const std::int32_t value = found != record.days.end() ? found->second : 0;
        // The key goes into the title unescaped because dayKey produces only digits and dashes.
        // The character reference after it is a line break between date and count.
        page.append("<div class=\"day level-")
            .append(std::to_string(dayLevel(value, record.maxNotes)))
            .append("\" title=\"")
            .append(key)
            .append("&#10;ノーツ数: ")
            .append(formatThousands(value))
            .append("\"></div>");
    }
    page.append("</div></div></div>");
}

// Adds in 64 bits because the sum of many 32-bit counts may not fit in 32. Negative counts are
// taken as zero, matching dayLevel, which gives them level 0.
std::int64_t totalNotes(const CalendarYear& record) {
    std::int64_t total = 0;
    for (const auto& [key, value] : record.days) total += std::max(value, std::int32_t{0});
    return total;
}

// The most days in a row of `year` with notes hit.
unsigned longestPlayStreak(int year, const CalendarYear& record) {
    using namespace std::chrono;
    // Walks each date of the year instead of the stored entries, so a missing day breaks a streak
    // just as a day with zero notes does. Streaks do not cross New Year: playing from 30 December
    // to 2 January counts as two days in each year.
    const sys_days first{std::chrono::year{year} / January / 1};
    const sys_days last{std::chrono::year{year} / December / 31};
    unsigned longest = 0;
    unsigned current = 0;
    for (sys_days day = first; day <= last; day += days{1}) {
        const year_month_day date{day};
        const auto found = record.days.find(dayKey(year, static_cast<unsigned>(date.month()),
                                                   static_cast<unsigned>(date.day())));
        current = found != record.days.end() && found->second > 0 ? current + 1 : 0;
        longest = std::max(longest, current);
    }
    return longest;
}

void appendYearSummary(std::string& page, int year, const CalendarYear& record) {
    page.append("<p class=\"year-summary\">合計 ")
        .append(formatThousands(totalNotes(record)))
        .append(" ノーツ / 最長連続プレイ ")
        .append(std::to_string(longestPlayStreak(year, record)))
        .append("日</p>");
}

// Without a positive maximum there are no levels to explain, so a message replaces the scale.
void appendLegend(std::string& page, std::int32_t maxNotes) {
    if (maxNotes <= 0) {
        page.append("<span>プレイ履歴がありません</span>");
        return;
    }
    // Dropping the fraction keeps the text in step with dayLevel, since day counts are whole
    // numbers. For a maximum of 1001 the first limit is 250.25: the legend ends level 1 at 250,
    // and 251 is indeed level 2.
    const auto quarter = static_cast<std::int64_t>(maxNotes * 0.25);
    const auto half = static_cast<std::int64_t>(maxNotes * 0.5);
    const auto threeQuarters = static_cast<std::int64_t>(maxNotes * 0.75);
    page.append("<div class=\"legend-text\">Lv1: 1 ~ ")
        .append(formatThousands(quarter))
        .append(", Lv2: ")
        .append(formatThousands(quarter + 1))
        .append(" ~ ")
        .append(formatThousands(half))
        .append(", Lv3: ")
        .append(formatThousands(half + 1))
        .append(" ~ ")
        .append(formatThousands(threeQuarters))
        .append(", Lv4: >")
        .append(formatThousands(threeQuarters))
        .append("</div>")
        .append("<div class=\"day level-1\"></div><div class=\"day level-2\"></div>")
        .append("<div class=\"day level-3\"></div><div class=\"day level-4\"></div>");
}

// The scale belongs to this year alone, so the same number of notes can have different colours in
// different years.
void appendYear(std::string& page, int year, const CalendarYear& record) {
    page.append("<div class=\"year-section\"><h2>").append(std::to_string(year)).append("年 </h2>");
    appendYearSummary(page, year, record);
    page.append("<div class=\"calendar-wrapper\"><div class=\"calendar-container\">");
    for (unsigned month = 1; month <= 12; ++month) appendMonth(page, year, month, record);
    // A day's value shows here when it is tapped: touch screens have no hover for the title.
    page.append("</div></div>")
        .append("<p class=\"day-value\" aria-live=\"polite\">日付をタップ(クリック)するとその日のノーツ数を表示します</p>")
        .append("<div class=\"legend-wrapper\"><div class=\"legend\">");
    appendLegend(page, record.maxNotes);
    page.append("</div></div></div>");
}

// A page that could not be written completely leaves the older one in place.
bool writePage(const std::string& fileName, std::string_view page) {
    return pageCommitted(
        writeFileAtomically(os::pathFromUtf8(fileName), page),
        {"[ERROR] Failed to write output file: " + fileName, "[ERROR] Cannot open output file: " + fileName});
}

void logCalendarFailure(const std::string& reason) {
    logLine(LogTag::Detail, "[ERROR]: Error while generating calendar:", reason);
}

}  // namespace

std::string calendarFileName(const PlayerBackend& backend) {
    return std::string("calendar") + backend.texts().fileSuffix + ".html";
}

// The year is read from up to four leading digits and reading stops at the first other character;
// a key with no leading digit is filed under year 0. The maximum is updated with each day, so it
// is complete only after the last one.
CalendarYears groupCalendarYears(const CalendarDays& days) {
    CalendarYears years;
    for (const auto& [key, value] : days) {
        int year = 0;
        for (const char c : std::string_view(key).substr(0, 4)) {
            if (c < '0' || c > '9') break;
            year = year * 10 + (c - '0');
        }
        CalendarYear& record = years[year];
        record.days.emplace(key, value);
        record.maxNotes = std::max(record.maxNotes, value);
    }
    return years;
}

std::string renderCalendar(const CalendarYears& years) {
    std::string page(kPageHeadBeforeStyle);
    page.append(kKeystrokeCalendarCss).append(kPageHeadAfterStyle);
    // Walks the years backwards so that the latest comes first on the page.
    for (auto year = years.rbegin(); year != years.rend(); ++year)
        appendYear(page, year->first, year->second);
    page.append(kPageEndBeforeScript).append(kKeystrokeCalendarJs).append(kPageEnd);
    return page;
}

// Returns false when reading or writing fails, or when memory runs out. Only bad_alloc is caught
// here; other exceptions pass on to the caller.
bool writeCalendar(const PlayerBackend& backend, const std::filesystem::path& scoreDb) {
    const std::string fileName = calendarFileName(backend);
    try {
        logLine(LogTag::Info, "Loading play history from Database: ", os::utf8FromPath(scoreDb));
        const Expected<CalendarDays> read = backend.readCalendarDays(scoreDb);
        if (!read) {
            logCalendarFailure(read.failure().detail);
            return false;
        }
        const CalendarDays& days = *read;
        // Having no play history counts as success: no page is written, and one from an earlier
        // run is left alone.
        if (days.empty()) {
            logLine(LogTag::Warn, "No available data");
            return true;
        }
        logLine(LogTag::Info, "Generating calendar ...");
        if (!writePage(fileName, renderCalendar(groupCalendarYears(days)))) return false;
        logLine(LogTag::Info, "Successfully generated calendar. Output path: ", fileName);
        return true;
    } catch (const std::bad_alloc& failure) {
        // Running out of memory fails the calendar alone, as a database that cannot be read does.
        logCalendarFailure(failure.what());
        return false;
    }
}
