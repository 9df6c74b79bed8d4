#pragma once

#include <vector>

#include "model/clear_status.h"
#include "model/fetch_status.h"

struct sqlite3;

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

// Fills in what the player's song data knows of every chart `listings` name: the SHA-256 of a
// chart named by MD5 alone, the MD5 of one named by SHA-256 alone, the title (title and subtitle)
// and the note count (into `best.notes`). `sql` selects the MD5, the SHA-256, title,
// subtitle and note count of every chart in `songDb`. Neither player indexes its song table by
// MD5, and tens of thousands of listed charts are found faster by one pass over the table than by
// as many indexed lookups, so this is one pass. Logs and returns a failure to read; the listings
// are then left as they were.
FetchStatus fillInListedCharts(sqlite3* songDb, const char* sql, std::vector<TableListing>& listings);
