#include "os/local_calendar.h"

#include <chrono>

#include <windows.h>

// Local time follows the time-zone rules of Windows, year by year (the "dynamic" rules a zone
// has for past years), rather than the C runtime: msvcrt reads a TZ variable in its own format
// only (TZ=Asia/Tokyo makes it count in UTC) and applies the current year's daylight-saving
// dates to every year. Under Wine the process's zone is the Windows zone Wine matched to the
// Unix TZ of the first Wine process of its line (Asia/Tokyo is "Tokyo Standard Time",
// Europe/Berlin "Central Europe Standard Time"): one process keeps one zone, and so do the
// processes it starts, whatever TZ they are given. A Unix zone no Windows zone matches
// (Australia/Lord_Howe, whose summer time is half an hour) gets a zone without a name, whose
// present rules then stand for every year.
namespace os {

namespace {

using std::chrono::sys_days;
using std::chrono::sys_seconds;

// What SYSTEMTIME can hold.
constexpr std::chrono::year kFirstYear{1601};
constexpr std::chrono::year kLastYear{30827};

// The process's zone, read once.
const DYNAMIC_TIME_ZONE_INFORMATION& processZone() {
    static const DYNAMIC_TIME_ZONE_INFORMATION zone = [] {
        DYNAMIC_TIME_ZONE_INFORMATION found{};
        GetDynamicTimeZoneInformation(&found);
        return found;
    }();
    return zone;
}

// The zone's rules in `year`, kept per thread for the year last asked: a run converts many
// times of the same years. A zone Windows keeps no rules of by year (Wine, given a Unix zone that
// matches none of Windows', names none) has its present rules in every year.
std::optional<TIME_ZONE_INFORMATION> rulesOfYear(int year) {
    thread_local int keptYear = 0;
    thread_local TIME_ZONE_INFORMATION kept{};
    if (year != keptYear) {
        DYNAMIC_TIME_ZONE_INFORMATION zone = processZone();
        if (!GetTimeZoneInformationForYear(static_cast<USHORT>(year), &zone, &kept) &&
            GetTimeZoneInformation(&kept) == TIME_ZONE_ID_INVALID) {
            keptYear = 0;
            return std::nullopt;
        }
        keptYear = year;
    }
    return kept;
}

SYSTEMTIME systemTimeOf(sys_seconds time) {
    const sys_days day = std::chrono::floor<std::chrono::days>(time);
    const std::chrono::year_month_day date(day);
    const std::chrono::hh_mm_ss<std::chrono::seconds> clock(time - day);
    SYSTEMTIME parts{};
    parts.wYear = static_cast<WORD>(static_cast<int>(date.year()));
    parts.wMonth = static_cast<WORD>(static_cast<unsigned>(date.month()));
    parts.wDay = static_cast<WORD>(static_cast<unsigned>(date.day()));
    parts.wDayOfWeek = static_cast<WORD>(std::chrono::weekday(day).c_encoding());
    parts.wHour = static_cast<WORD>(clock.hours().count());
    parts.wMinute = static_cast<WORD>(clock.minutes().count());
    parts.wSecond = static_cast<WORD>(clock.seconds().count());
    return parts;
}

// The moment a SYSTEMTIME names, read as if it were UTC.
sys_seconds secondsOf(const SYSTEMTIME& parts) {
    const std::chrono::year_month_day date{std::chrono::year(parts.wYear), std::chrono::month(parts.wMonth),
                                           std::chrono::day(parts.wDay)};
    return sys_days(date) + std::chrono::hours(parts.wHour) + std::chrono::minutes(parts.wMinute) +
           std::chrono::seconds(parts.wSecond);
}

// `time`, when its year is one SYSTEMTIME holds.
std::optional<sys_seconds> representableTime(std::int64_t time) {
    // The limits in seconds keep the calendar's own year from overflowing.
    constexpr sys_seconds kFirst = sys_days(kFirstYear / std::chrono::January / 1);
    constexpr sys_seconds kEnd = sys_days((kLastYear + std::chrono::years(1)) / std::chrono::January / 1);
    if (time < kFirst.time_since_epoch().count() || time >= kEnd.time_since_epoch().count())
        return std::nullopt;
    return sys_seconds(std::chrono::seconds(time));
}

struct LocalTime {
    SYSTEMTIME clock;
    long offset;  // seconds east of UTC
    bool summerTime;
};

std::optional<LocalTime> localTimeAt(std::int64_t time) {
    const std::optional<sys_seconds> utc = representableTime(time);
    if (!utc) return std::nullopt;
    const SYSTEMTIME universal = systemTimeOf(*utc);
    // The rules of the local year: around New Year it is not the universal one.
    int year = universal.wYear;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::optional<TIME_ZONE_INFORMATION> rules = rulesOfYear(year);
        SYSTEMTIME local{};
        if (!rules || !SystemTimeToTzSpecificLocalTime(&*rules, &universal, &local)) return std::nullopt;
        if (local.wYear != year && attempt == 0) {
            year = local.wYear;
            continue;
        }
        const auto offset = static_cast<long>((secondsOf(local) - *utc).count());
        const long standardOffset = -60L * (rules->Bias + rules->StandardBias);
        return LocalTime{local, offset, offset != standardOffset};
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::tm> localCalendar(std::int64_t time) {
    const std::optional<LocalTime> local = localTimeAt(time);
    if (!local) return std::nullopt;
    const SYSTEMTIME& clock = local->clock;
    const std::chrono::year year(clock.wYear);
    const sys_days day = std::chrono::floor<std::chrono::days>(secondsOf(clock));
    std::tm parts{};
    parts.tm_year = clock.wYear - 1900;
    parts.tm_mon = clock.wMonth - 1;
    parts.tm_mday = clock.wDay;
    parts.tm_hour = clock.wHour;
    parts.tm_min = clock.wMinute;
    parts.tm_sec = clock.wSecond;
    parts.tm_wday = clock.wDayOfWeek;
    parts.tm_yday = static_cast<int>((day - sys_days(year / std::chrono::January / 1)).count());
    parts.tm_isdst = local->summerTime ? 1 : 0;
    return parts;
}

std::optional<long> utcOffsetAt(std::int64_t time) {
    const std::optional<LocalTime> local = localTimeAt(time);
    if (!local) return std::nullopt;
    return local->offset;
}

std::optional<std::int64_t> timeOfLocalCalendar(const std::tm& local) {
    // The fields carried over as mktime carries them: the calendar's own arithmetic, read as if
    // the local clock were UTC. Months first, in a range the calendar's year holds.
    const long long months = (local.tm_year + 1900LL) * 12 + local.tm_mon;
    if (months < static_cast<int>(kFirstYear - std::chrono::years(1)) * 12LL ||
        months >= static_cast<int>(kLastYear + std::chrono::years(2)) * 12LL)
        return std::nullopt;
    const std::chrono::year_month month = std::chrono::year(static_cast<int>(months / 12)) /
                                          std::chrono::month(static_cast<unsigned>(months % 12) + 1);
    const sys_seconds clock = sys_days(month / 1) + std::chrono::days(local.tm_mday - 1) +
                              std::chrono::hours(local.tm_hour) + std::chrono::minutes(local.tm_min) +
                              std::chrono::seconds(local.tm_sec);
    const std::optional<sys_seconds> inRange = representableTime(clock.time_since_epoch().count());
    if (!inRange) return std::nullopt;
    const SYSTEMTIME wall = systemTimeOf(*inRange);
    const std::optional<TIME_ZONE_INFORMATION> rules = rulesOfYear(wall.wYear);
    SYSTEMTIME universal{};
    if (!rules || !TzSpecificLocalTimeToSystemTime(&*rules, &wall, &universal)) return std::nullopt;
    return secondsOf(universal).time_since_epoch().count();
}

}  // namespace os
