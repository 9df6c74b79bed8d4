#include "sources/bmz/play_records.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include <sqlite3.h>

#include "base/log.h"
#include "base/warnings.h"
#include "sources/bmz/database.h"
#include "sources/row_range_pass.h"
#include "sources/sqlite_handle.h"

namespace {

constexpr std::int32_t kChartMode = 0;
constexpr std::int32_t kCourseMode = 10000;

std::int32_t intOr(sqlite3_stmt* statement, int column, std::int32_t nullValue) {
    return columnIsNull(statement, column) ? nullValue : columnInt(statement, column);
}

template <typename Play>
bool improved(const Play& play) {
    return play.oldClear < play.clear || play.oldScore < play.score || play.bp < play.oldBp;
}

void bindWindow(sqlite3_stmt* statement, const TimeWindow& window) {
    sqlite3_bind_int64(statement, 1, window.start);
    if (window.hasEnd) sqlite3_bind_int64(statement, 2, window.end);
}

// Opens score.db read-only and proves its schema; false when either fails.
bool openScoreDb(const std::filesystem::path& scoreDb, SqliteConnection& db) {
    return openDatabase(db, scoreDb) && checkBmzSchema(db.get());
}

RowPass chartDeltaPass(const TimeWindow& window, PlayOrder order) {
    return windowPlays("chart_sha256, " + clearTypeExpression("clear_type") + ", " +
                           clearTypeExpression("old_clear_type") + ", bp, old_bp, ex_score, old_ex_score, played_at",
                       " AND double_option = 'Off'", window, order);
}

RowPass chartHistoryPass(const TimeWindow& window, PlayOrder order) {
    return windowPlays("chart_sha256, " + clearTypeExpression("clear_type") + ", ex_score, bp, played_at", "", window,
                       order);
}

// Room for every row each range can hold, where that is a plausible number of plays (memory not
// written to is never taken); empty when it is not.
std::vector<std::size_t> rowsIn(const std::vector<RowRange>& ranges) {
    constexpr std::int64_t kMostRows = std::int64_t{1} << 26;
    std::vector<std::size_t> rows;
    std::int64_t total = 0;
    for (const RowRange& range : ranges) {
        if (!range.bounded || range.last - range.first >= kMostRows - total) return {};
        rows.push_back(static_cast<std::size_t>(range.last - range.first + 1));
        total += range.last - range.first + 1;
    }
    return rows;
}

// Gathers the chart plays of `pass` into `plays` (empty) with `addRow(collector, row)`, oldest first,
// with room for `laterPlays` more (the courses). A window over most of the history is read in the
// file's order, in ranges read side by side and joined by time; false (logged) when reading fails.
template <typename Log, typename AddRow>
bool collectChartPlays(const std::filesystem::path& scoreDb, const RowPass& pass, PlayOrder order,
                       std::size_t laterPlays, PlayCollector<Log>& plays, AddRow addRow) {
    const std::vector<RowRange> ranges = playRanges(scoreDb, order);
    const std::vector<std::size_t> room = ranges.size() > 1 ? rowsIn(ranges) : std::vector<std::size_t>();
    // Every range gets its room before the reading starts: a log that grew while the others read
    // would leave the copies it grew out of in the heap.
    std::vector<PlayCollector<Log>> parts =
        room.empty() ? std::vector<PlayCollector<Log>>(ranges.size()) : PlayCollector<Log>::inOneBlock(room, laterPlays);
    const std::string failure = readRowRanges(
        scoreDb, pass, ranges, [&](std::size_t range, sqlite3_stmt* row) { addRow(parts[range], row); });
    if (!failure.empty()) {
        logLine(LogTag::Error, "SQL step error (score_history): ", failure);
        return false;
    }
    plays = order == PlayOrder::InFileOrder ? PlayCollector<Log>::joinedByTime(std::move(parts))
                                            : std::move(parts.front());
    return true;
}

// Each course play with the best of the earlier attempts under the same rules (LN policy, rule
// mode; replays left out): plays of the same second count in the order of their ids, and only
// attempts that recorded a score give the earlier score and BP. One pass over the course table
// in the window's order: asking the table again for every play took time growing with the
// square of the attempts.
std::string courseDeltaSql(bool hasEnd) {
    const std::string scored = "NOT (ex_score = 0 AND bp = 0)";
    const std::string sameRules = "ln_policy IS NULL OR rule_mode IS NULL THEN NULL ELSE ";
    return "SELECT course_hash, " + clearTypeExpression("clear_type") +
           ", ex_score, bp, played_at, previous_clear, previous_score, previous_bp FROM (SELECT id, course_hash, "
           "clear_type, ex_score, bp, played_at, CASE WHEN " + sameRules + "MAX(" + clearTypeExpression("clear_type") +
           ") OVER earlier END AS previous_clear, CASE WHEN " + sameRules + "MAX(CASE WHEN " + scored +
           " THEN ex_score END) OVER earlier END AS previous_score, CASE WHEN " + sameRules + "MIN(CASE WHEN " +
           scored + " THEN bp END) OVER earlier END AS previous_bp FROM course_scores WHERE replay_only = 0 "
           "WINDOW earlier AS (PARTITION BY course_hash, ln_policy, rule_mode ORDER BY played_at, id ROWS BETWEEN "
           "UNBOUNDED PRECEDING AND 1 PRECEDING)) WHERE " + windowCondition("played_at", hasEnd) +
           " ORDER BY played_at ASC, id ASC;";
}

std::string courseHistorySql(bool hasEnd) {
    return "SELECT c.course_hash, " + clearTypeExpression("c.clear_type") +
           ", c.ex_score, c.bp, c.played_at FROM course_scores c WHERE c.replay_only = 0 AND " +
           windowCondition("c.played_at", hasEnd) + " ORDER BY c.played_at ASC;";
}

// Prepares `sql` and binds the window; logs a prepare failure. Empty when it failed.
SqliteStatement prepareWindowed(sqlite3* db, const std::string& sql, const TimeWindow& window) {
    SqliteStatement statement;
    if (prepareSqlite(db, sql, statement) != SQLITE_OK) {
        logPrepareError(db, sql);
        statement.reset();
        return statement;
    }
    if (statement) bindWindow(statement.get(), window);
    return statement;
}

constexpr const char* kCoursesUnreadable =
    "BMZの段位・コースの記録(course_scores)を読み込めなかったため、段位の更新は表示されません。";

// Adds the play of a chart delta row when it improved the chart.
void addImprovedChart(UpdateCollector& plays, sqlite3_stmt* row) {
    UpdatePlay play;
    play.clear = columnInt(row, 1);
    play.oldClear = columnInt(row, 2);
    play.bp = columnInt(row, 3);
    play.oldBp = intOr(row, 4, kUnknownBp);
    play.score = columnInt(row, 5);
    play.oldScore = intOr(row, 6, 0);
    play.mode = kChartMode;
    play.date = columnInt64(row, 7);
    if (improved(play)) plays.add(columnView(row, 0), play.mode, play);
}

void addHistoryPlay(HistoryCollector& history, sqlite3_stmt* row) {
    history.add(columnView(row, 0), kChartMode,
                HistoryPlay{0, columnInt(row, 1), columnInt(row, 3), columnInt(row, 2), columnInt64(row, 4)});
}

// The course plays of the window that improved a course, oldest first; none, with a warning, when
// the course table cannot be read: the ones read before a failure would pass for all of them.
std::vector<UpdateRecord> readImprovedCourses(sqlite3* db, const TimeWindow& window) {
    const std::string sql = courseDeltaSql(window.hasEnd);
    SqliteStatement statement = prepareWindowed(db, sql, window);
    if (!statement) {
        addWarning(kCoursesUnreadable);
        return {};
    }
    std::vector<UpdateRecord> courses;
    int result = SQLITE_ROW;
    while ((result = sqlite3_step(statement.get())) == SQLITE_ROW) {
        UpdateRecord record = courseRecordFromRow(statement.get());
        record.oldClear = intOr(statement.get(), 5, 0);
        record.oldScore = intOr(statement.get(), 6, 0);
        record.oldBp = intOr(statement.get(), 7, kUnknownBp);
        if (improved(record)) courses.push_back(std::move(record));
    }
    if (result != SQLITE_DONE) {
        logLine(LogTag::Error, "SQL step error (course_scores): ", sqliteErrorMessage(db));
        addWarning(kCoursesUnreadable);
        return {};
    }
    return courses;
}

// Every course play of the window, oldest first; as many as could be read.
std::vector<UpdateRecord> readCoursePlays(sqlite3* db, const TimeWindow& window) {
    std::vector<UpdateRecord> courses;
    if (SqliteStatement statement = prepareWindowed(db, courseHistorySql(window.hasEnd), window)) {
        while (sqlite3_step(statement.get()) == SQLITE_ROW) courses.push_back(courseRecordFromRow(statement.get()));
    }
    return courses;
}

}  // namespace

UpdateRecord courseRecordFromRow(sqlite3_stmt* statement) {
    UpdateRecord record;
    record.chartHash = "course:" + columnText(statement, 0);
    record.clear = columnInt(statement, 1);
    const std::int32_t score = columnInt(statement, 2);
    const std::int32_t bp = columnInt(statement, 3);
    const bool scored = score != 0 || bp != 0;
    record.score = scored ? score : 0;
    record.bp = scored ? bp : kUnknownBp;
    record.mode = kCourseMode;
    record.date = columnInt64(statement, 4);
    return record;
}

FetchStatus readBmzDelta(const std::filesystem::path& scoreDb, const Period& period, UpdateLog& log,
                         PeriodStart& found) {
    logLine(LogTag::Info, "Start fetching delta from BMZ score.db");
    SqliteConnection db;
    if (!openScoreDb(scoreDb, db)) return fetchFailure();
    TimeWindow window;
    if (!referenceWindow(db.get(), period, window, found)) {
        logLine(LogTag::Info, "No local plays in BMZ score.db");
        return fetchSuccess();
    }
    // The courses are read first, so that the chart plays' log has room for them.
    const std::vector<UpdateRecord> courses = readImprovedCourses(db.get(), window);
    UpdateCollector plays;
    const PlayOrder order = playOrderFor(db.get(), window);
    if (!collectChartPlays(scoreDb, chartDeltaPass(window, order), order, courses.size(), plays, addImprovedChart)) {
        return fetchFailure();
    }
    for (const UpdateRecord& course : courses) plays.add(course.chartHash, course.mode, UpdatePlay{course, 0});
    logLine(LogTag::Info, "BMZ delta rows: ", plays.size());
    log = plays.take();
    return fetchSuccess();
}

FetchStatus readBmzHistory(const std::filesystem::path& scoreDb, const Period& period, HistoryCollector& history) {
    logLine(LogTag::Info, "Start fetching full history from BMZ score.db");
    SqliteConnection db;
    if (!openScoreDb(scoreDb, db)) return fetchFailure();
    const TimeWindow window = periodWindow(period);
    const std::vector<UpdateRecord> courses = readCoursePlays(db.get(), window);
    const PlayOrder order = playOrderFor(db.get(), window);
    if (!collectChartPlays(scoreDb, chartHistoryPass(window, order), order, courses.size(), history, addHistoryPlay)) {
        return fetchFailure();
    }
    for (const UpdateRecord& course : courses)
        history.add(course.chartHash, course.mode, HistoryPlay{0, course.clear, course.bp, course.score, course.date});
    logLine(LogTag::Info, "BMZ history rows: ", history.size());
    return fetchSuccess();
}
