#pragma once

#include <filesystem>
#include <vector>

#include "model/fetch_status.h"
#include "model/period.h"
#include "model/records.h"
#include "sources/play_collector.h"

struct sqlite3_stmt;

// The plays of `period` in a BMZ profile's score.db that improved a clear, an EX score or a BP:
// chart rows by play time, then course rows by play time; `found` receives the period's start
// where its mode derives it. Fails (code 5) when the database cannot be read or lacks a column
// the queries use; course problems only warn.
FetchStatus readBmzDelta(const std::filesystem::path& scoreDb, const Period& period, UpdateLog& log,
                         PeriodStart& found);

// Every local play of `period` (whose start is known), charts then courses, for the full-history
// timeline.
FetchStatus readBmzHistory(const std::filesystem::path& scoreDb, const Period& period, HistoryCollector& history);

// The course fields of a record from a row whose columns 0-4 are the course hash, the clear lamp
// number, the EX score, the BP and the play time. A play that recorded neither score nor BP gets
// score 0 and the "no BP" value. The caller fills the old values.
UpdateRecord courseRecordFromRow(sqlite3_stmt* statement);
