#pragma once

#include <filesystem>
#include <vector>

#include "base/expected.h"
#include "model/clear_status.h"
#include "model/fetch_status.h"

struct sqlite3_stmt;

// Calls `visit` with every chart of `listings`: the levels' charts and the courses' members.
template <typename Visit>
void forEachListedChart(std::vector<TableListing>& listings, Visit visit) {
    for (TableListing& listing : listings) {
        for (ListedLevel& level : listing.levels) {
            for (ListedChart& chart : level.charts) visit(chart);
        }
        for (ListedCourse& course : listing.courses) {
            for (ListedChart& chart : course.charts) visit(chart);
        }
    }
}

// Takes one play (or score row) into a chart's best: the lamp, BP and EX score in the columns
// `clearColumn` and the two after it. Each value is the best on its own, whichever play it came
// from; a NULL BP or score leaves that value as it was.
void takeIntoBest(Standing& best, sqlite3_stmt* row, int clearColumn);
// The same with another best of the same chart, read from other rows; the note count stays.
void takeIntoBest(Standing& best, const Standing& other);

// A player's song table: its name and the columns that give a chart's MD5, SHA-256, title,
// subtitle and note count, in that order. Constant texts only.
struct SongTable {
    const char* name;
    const char* columns;
};

// The song data `songDb` could not be read for the listings, with `status` as the reader gave it.
Failure songDataFailure(FetchStatus status, const std::filesystem::path& songDb);

// Fills in what the player's song data `songDb` knows of every chart `listings` name: the SHA-256
// of a chart named by MD5 alone, the MD5 of one named by SHA-256 alone, the title (title and
// subtitle) and the note count (into `best.notes`). Neither player indexes its song table by MD5,
// and tens of thousands of listed charts are found faster by one pass over the table than by as
// many indexed lookups: the pass is split into row ranges read side by side (readRowRanges). Logs and returns a failure to read (5); the listings are then left as
// they were.
FetchStatus fillInListedCharts(const std::filesystem::path& songDb, SongTable table,
                               std::vector<TableListing>& listings);
