#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/records.h"

// The player's best on one chart or course over all their plays of it.
struct Standing {
    std::int32_t clear = NoPlay;  // a ClearLamp value
    std::int32_t bp = kUnknownBp;
    std::int32_t score = -1;  // EX score; -1 when never scored
    std::int32_t notes = -1;  // the chart's note count where known, for the score rank
};

// One chart a difficulty table lists. A table names it by MD5, by SHA-256 or by both, lower-cased
// when read; reading the player's standings fills in the other hash where the player's song data
// knows the chart, replaces the table's title by the song data's, and sets the best.
struct ListedChart {
    std::string md5;
    std::string sha256;
    std::string title;
    Standing best;
};

// One level of a table: its label as the update record shows it ("★12", "sl3") and the charts the
// table lists at it, in the table's order.
struct ListedLevel {
    std::string label;
    std::vector<ListedChart> charts;
};

// One course (dan) a table defines.
struct ListedCourse {
    std::string name;
    std::vector<ListedChart> charts;  // its members in play order
    // The course's key among the period's improvements (the update record's key of a course),
    // set by reading the standings where the player's data can name the course; else empty.
    std::string key;
    Standing best;
};

// One chosen table as the clear status shows it. A table whose file or rows could not be read
// is kept, with `readable` false and nothing listed, so that the page can say so.
struct TableListing {
    std::string name;
    bool readable = true;
    std::vector<ListedLevel> levels;  // in the table's own order
    std::vector<ListedCourse> courses;
};
