#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "model/player_activity.h"

class PlayerBackend;

struct CalendarYear {
    CalendarDays days;
    std::int32_t maxNotes = 0;  // the largest day value of the year, 0 when there is none
};

// Year -> its days; the page draws the newest year first.
using CalendarYears = std::map<int, CalendarYear>;

// The keystroke calendar's file in the working folder: "calendar.html", "calendar_bmz.html" for BMZ.
std::string calendarFileName(const PlayerBackend& backend);

// Groups days by the year their key begins with.
CalendarYears groupCalendarYears(const CalendarDays& days);

// The whole page, UTF-8, one line: newest year first, every month drawn in Monday-first weeks,
// each day coloured at one of four levels relative to the year's busiest day.
std::string renderCalendar(const CalendarYears& years);

// Reads the days from the player's `scoreDb` and writes calendarFileName(), replacing an older page only once the new one is
// complete. True when the page was written or there was nothing to write (then no file is
// touched); false, with the reason in the log, on any failure.
bool writeCalendar(const PlayerBackend& backend, const std::filesystem::path& scoreDb);
