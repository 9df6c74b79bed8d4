#include "side_reports/keystroke_calendar.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string_view>

#include <sqlite3.h>

#include "base/atomic_file.h"
#include "config/settings.h"
#include "model/fetch_status.h"
#include "side_reports/assets/keystroke_calendar.css.h"
#include "sources/beatoraja/beatoraja_database.h"
#include "sources/bmz/database.h"

namespace {

constexpr const char* kPlayerRowsSql = "SELECT * FROM player ORDER BY date ASC";
// beatoraja's player columns 3 to 11 (epg to epr): the judgements that count as notes hit.
constexpr int kFirstNoteColumn = 3;
constexpr int kNoteColumnCount = 9;
constexpr std::int64_t kMaxDayValue = std::numeric_limits<std::int32_t>::max();

// The style sheet (kKeystrokeCalendarCss) goes between these two.
constexpr std::string_view kPageHeadBeforeStyle =
    "<!DOCTYPE html><html lang=\"ja\"><head><meta charset=\"UTF-8\"><title>打鍵カレンダー</title><style>";
constexpr std::string_view kPageHeadAfterStyle = "</style></head><body>";

// The local date of `time` as "YYYY-MM-DD"; nullopt when the system cannot convert it.
std::optional<std::string> localDayKey(std::int64_t time) {
    const auto seconds = static_cast<std::time_t>(time);
    std::tm parts{};
    if (localtime_r(&seconds, &parts) == nullptr) return std::nullopt;
    char text[32];
    if (std::strftime(text, sizeof text, "%Y-%m-%d", &parts) == 0) return std::nullopt;
    return std::string(text);
}

void addToDay(CalendarDays& days, const std::string& key, std::int64_t notes) {
    std::int32_t& day = days[key];
    day = static_cast<std::int32_t>(
        std::min<std::int64_t>(day + std::max<std::int64_t>(notes, 0), kMaxDayValue));
}

// beatoraja's counters only grow while one player file lives; what a row adds is how far each
// counter grew since the previous dated row. The first dated row holds everything played before
// it. A counter that went down (a reset file) adds nothing and restarts from its new value.
class CounterIncreases {
public:
    std::int64_t addRow(sqlite3_stmt* row) {
        const int columns = sqlite3_column_count(row);
        std::int64_t sum = 0;
        for (int offset = 0; offset < kNoteColumnCount && kFirstNoteColumn + offset < columns; ++offset) {
            const std::int64_t value = columnInt64(row, kFirstNoteColumn + offset);
            const std::int64_t previous = m_seenRow ? m_previous[offset] : 0;
            if (value > previous) {
                // Unsigned, so that the distance between any two 64-bit values is exact.
                const std::uint64_t increase =
                    static_cast<std::uint64_t>(value) - static_cast<std::uint64_t>(previous);
                sum += static_cast<std::int64_t>(std::min<std::uint64_t>(increase, kMaxDayValue));
            }
            m_previous[offset] = value;
        }
        m_seenRow = true;
        return sum;
    }

private:
    std::array<std::int64_t, kNoteColumnCount> m_previous{};
    bool m_seenRow = false;
};

CalendarDays readBeatorajaDays(const std::filesystem::path& scoreDb) {
    SqliteConnection db;
    if (openBeatorajaDatabase(scoreDb, db) != SQLITE_OK) {
        throw std::runtime_error("unable to open: " + sqliteErrorMessage(db.get()));
    }
    SqliteStatement statement;
    if (prepareSqlite(db.get(), kPlayerRowsSql, statement) != SQLITE_OK || !statement) {
        throw std::runtime_error("SQL preparation failed: " + sqliteErrorMessage(db.get()));
    }
    CalendarDays days;
    CounterIncreases increases;
    stepRows(statement.get(), [&] {
        const std::int64_t date = columnInt64(statement.get(), 0);
        if (date <= 0) return;
        const std::optional<std::string> key = localDayKey(date);
        const std::int64_t notes = increases.addRow(statement.get());
        if (key) addToDay(days, *key, notes);
    });
    return days;
}

std::string bmzDaysSql() {
    return std::string("SELECT played_at, ") + judgeSumExpression + " FROM score_history WHERE " +
           localPlayCondition + ";";
}

CalendarDays readBmzDays(const std::filesystem::path& scoreDb) {
    const auto unreadable = [] {
        return std::runtime_error("unable to read BMZ score.db: " + fetchFailure().message());
    };
    SqliteConnection db;
    if (!openDatabase(db, scoreDb) || !checkBmzSchema(db.get())) throw unreadable();
    SqliteStatement statement;
    if (!prepareStatement(db.get(), bmzDaysSql(), statement)) throw unreadable();
    CalendarDays days;
    const int result = stepRows(statement.get(), [&] {
        const std::int64_t playedAt = columnInt64(statement.get(), 0);
        if (playedAt <= 0) return;
        const std::optional<std::string> key = localDayKey(playedAt);
        if (key) addToDay(days, *key, std::min(columnInt64(statement.get(), 1), kMaxDayValue));
    });
    if (result != SQLITE_DONE) throw unreadable();
    return days;
}

int dayLevel(std::int32_t value, std::int32_t maxNotes) {
    if (value <= 0) return 0;
    const double notes = value;
    const double most = maxNotes;
    if (notes <= 0.25 * most) return 1;
    if (notes <= 0.5 * most) return 2;
    if (notes <= 0.75 * most) return 3;
    return 4;
}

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
    const unsigned dayCount = static_cast<unsigned>(
        year_month_day_last{std::chrono::year{year}, month_day_last{std::chrono::month{month}}}.day());
    page.append("<div class=\"month-wrapper\"><div class=\"month-name\">")
        .append(std::to_string(month))
        .append("月</div><div class=\"calendar-grid\">");
    for (unsigned index = 0; index < placeholders; ++index)
        page.append("<div class=\"day placeholder\"></div>");
    for (unsigned day = 1; day <= dayCount; ++day) {
        const std::string key = dayKey(year, month, day);
        const auto found = record.days.find(key);
        const std::int32_t value = found != record.days.end() ? found->second : 0;
        page.append("<div class=\"day level-")
            .append(std::to_string(dayLevel(value, record.maxNotes)))
            .append("\" title=\"")
            .append(key)
            .append("&#10;ノーツ数: ")
            .append(std::to_string(value))
            .append("\"></div>");
    }
    page.append("</div></div>");
}

void appendLegend(std::string& page, std::int32_t maxNotes) {
    if (maxNotes <= 0) {
        page.append("<span>プレイ履歴がありません</span>");
        return;
    }
    const auto quarter = static_cast<std::int64_t>(maxNotes * 0.25);
    const auto half = static_cast<std::int64_t>(maxNotes * 0.5);
    const auto threeQuarters = static_cast<std::int64_t>(maxNotes * 0.75);
    page.append("<div class=\"legend-text\">Lv1: 1 ~ ")
        .append(std::to_string(quarter))
        .append(", Lv2: ")
        .append(std::to_string(quarter + 1))
        .append(" ~ ")
        .append(std::to_string(half))
        .append(", Lv3: ")
        .append(std::to_string(half + 1))
        .append(" ~ ")
        .append(std::to_string(threeQuarters))
        .append(", Lv4: >")
        .append(std::to_string(threeQuarters))
        .append("</div>")
        .append("<div class=\"day level-1\"></div><div class=\"day level-2\"></div>")
        .append("<div class=\"day level-3\"></div><div class=\"day level-4\"></div>");
}

void appendYear(std::string& page, int year, const CalendarYear& record) {
    page.append("<div class=\"year-section\"><h2>")
        .append(std::to_string(year))
        .append("年 </h2>")
        .append("<div class=\"calendar-wrapper\"><div class=\"week-labels\">")
        .append(
            "<div>月</div><div>火</div><div>水</div><div>木</div><div>金</div><div>土</div><div>日</div></"
            "div>")
        .append("<div class=\"calendar-container\">");
    for (unsigned month = 1; month <= 12; ++month) appendMonth(page, year, month, record);
    page.append("</div></div>").append("<div class=\"legend-wrapper\"><div class=\"legend\">");
    appendLegend(page, record.maxNotes);
    page.append("</div></div></div>");
}

// A page that could not be written completely leaves the older one in place.
bool writePage(const std::string& fileName, std::string_view page) {
    switch (writeFileAtomically(fileName, page)) {
        case AtomicFile::Result::Committed:
            return true;
        case AtomicFile::Result::WriteFailed:
            std::cerr << "[ERROR] Failed to write output file: " << fileName << '\n';
            return false;
        // A folder or a read-only entry under the page's name only shows when the page takes it.
        case AtomicFile::Result::OpenFailed:
        case AtomicFile::Result::RenameFailed:
            break;
    }
    std::cerr << "[ERROR] Cannot open output file: " << fileName << '\n';
    return false;
}

}  // namespace

std::string calendarFileName() {
    return currentBackend() == Backend::BMZ ? "calendar_bmz.html" : "calendar.html";
}

CalendarDays readCalendarDays(const std::filesystem::path& scoreDb) {
    return currentBackend() == Backend::BMZ ? readBmzDays(scoreDb) : readBeatorajaDays(scoreDb);
}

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
    for (auto year = years.rbegin(); year != years.rend(); ++year)
        appendYear(page, year->first, year->second);
    page.append("</body></html>");
    return page;
}

bool writeCalendar(const std::filesystem::path& scoreDb) {
    const std::string fileName = calendarFileName();
    try {
        std::cout << "[INFO] Loading play history from Database: " << scoreDb.string() << '\n';
        const CalendarDays days = readCalendarDays(scoreDb);
        if (days.empty()) {
            std::cerr << "[WARN] No available data\n";
            return true;
        }
        std::cout << "[INFO] Generating calendar ..." << '\n';
        if (!writePage(fileName, renderCalendar(groupCalendarYears(days)))) return false;
        std::cout << "[INFO] Successfully generated calendar. Output path: " << fileName << '\n';
        return true;
    } catch (const std::exception& failure) {
        std::cerr << "[ERROR]: Error while generating calendar:" << failure.what() << '\n';
        return false;
    }
}
