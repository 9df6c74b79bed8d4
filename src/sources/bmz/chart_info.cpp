/*
 * Turns update records into song data: the records' hashes are split into distinct charts and
 * courses, the charts are looked up in library.db and the courses in score.db. Charts are appended
 * first and a failure there ends the lookup before any course is read. Within each group the songs
 * come in hash order, not in the order of the records.
 */
#include "sources/bmz/chart_info.h"

#include <algorithm>
#include <string>
#include <unordered_set>

#include <sqlite3.h>

#include "base/log.h"
#include "base/warnings.h"
#include "sources/bmz/database.h"
#include "sources/bmz/library_charts.h"
#include "sources/sqlite_handle.h"

namespace {

// A course may have several rows; the one played last supplies the name and the score limit.
constexpr const char* kCourseQuery =
    "SELECT title, max_ex_score FROM course_scores WHERE course_hash = ?1 ORDER BY played_at DESC LIMIT 1;";
constexpr const char* kCourseNameWarning = "段位・コースの名前を score.db から取得できませんでした。";
// Records carry this in front of a course's hash, while course_hash is searched without it.
constexpr std::string_view kCoursePrefix = "course:";

// The views point into the records' own chartHash strings, so the records must outlive this and
// stay unchanged.
struct DistinctHashes {
    std::vector<std::string_view> charts;
    std::vector<std::string_view> courses;
};

DistinctHashes distinctHashes(const std::vector<UpdateRecord>& records) {
    DistinctHashes hashes;
    std::unordered_set<std::string_view> seen;
    seen.reserve(records.size());
    for (const UpdateRecord& record : records) {
        // insert reports false for a hash seen before, so only its first record counts.
        if (!seen.insert(record.chartHash).second) continue;
        (isCourse(record) ? hashes.courses : hashes.charts).push_back(record.chartHash);
    }
    // Probing in key order walks the index pages in order, so each is read once, not once per probe.
    std::sort(hashes.charts.begin(), hashes.charts.end());
    std::sort(hashes.courses.begin(), hashes.courses.end());
    return hashes;
}

// SQLite refuses to bind to a statement that has been stepped and not reset, and a reset alone
// keeps the old bindings.
void rewind(sqlite3_stmt* statement) {
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
}

// Appends a SongInfo per chart found; false when library.db cannot be read.
bool lookUpCharts(const std::filesystem::path& libraryDb, const std::vector<std::string_view>& hashes,
                  KnownCharts& known, std::vector<SongInfo>& songs) {
    // Lent to the lookup, and declared out here so that it lives as long as the returned pointer
    // is used.
    KnownCharts local;
    const KnownCharts* found = lookUpLibraryCharts(libraryDb, hashes, ChartColumns::Data, known, local);
    if (found == nullptr) return false;
    std::size_t missing = 0;
    for (const std::string_view hash : hashes) {
        // Used without a null test: this relies on the lookup leaving an entry for every hash
        // asked for, with no rows when the chart was not found.
        const KnownChart* chart = found->find(hash);
        if (chart->rows.empty()) {
            ++missing;
            continue;
        }
        // A chart with several rows still gives one song, taken from its first row.
        songs.push_back(chart->rows.front());
    }
    if (missing > 0) logLine(LogTag::Warn, missing, " chart(s) not found in library.db (deleted or not scanned).");
    return true;
}

// The values a course keeps when score.db has no row for it; the note count -1 stands for unknown.
SongInfo unknownCourse(std::string_view hash) {
    SongInfo course;
    course.sha256 = hash;
    course.title = "Unknown Course";
    course.notes = -1;
    return course;
}

void lookUpCourses(const std::filesystem::path& scoreDb, const std::vector<std::string_view>& courses,
                   std::vector<SongInfo>& songs) {
    SqliteConnection db;
    if (!openDatabase(db, scoreDb)) {
        addWarning(kCourseNameWarning);
        return;
    }
    SqliteStatement statement;
    if (prepareSqlite(db.get(), kCourseQuery, statement) != SQLITE_OK || !statement) {
        logPrepareError(db.get(), kCourseQuery);
        addWarning(kCourseNameWarning);
        return;
    }
    const ReadTransaction transaction(db.get());
    for (const std::string_view hash : courses) {
        SongInfo course = unknownCourse(hash);
        // Cuts the prefix by length: "course:ab12" gives "ab12". The min keeps substr from
        // throwing on a hash shorter than the prefix, which gives an empty key instead.
        const std::string_view key = hash.substr(std::min(hash.size(), kCoursePrefix.size()));
        // A view need not end in a null byte, so its length is passed along.
        sqlite3_bind_text(statement.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(statement.get()) == SQLITE_ROW) {
            std::string title = columnText(statement.get(), 0);
            if (!title.empty()) course.title = std::move(title);
            // A note is worth at most 2 EX score, so a maximum of 3000 means 1500 notes. Zero or
            // less leaves the count at -1.
            const std::int64_t maxExScore = columnInt64(statement.get(), 1);
            if (maxExScore > 0) course.notes = static_cast<std::int32_t>(maxExScore / 2);
        }
        rewind(statement.get());
        songs.push_back(std::move(course));
    }
}

}  // namespace

FetchStatus lookUpBmzSongs(const std::filesystem::path& scoreDb, const std::filesystem::path& libraryDb,
                           const std::vector<UpdateRecord>& records, std::vector<SongInfo>& songs) {
    // Starts out empty and is dropped on return, so every chart is read anew.
    KnownCharts known;
    return lookUpBmzSongs(scoreDb, libraryDb, records, known, songs);
}

FetchStatus lookUpBmzSongs(const std::filesystem::path& scoreDb, const std::filesystem::path& libraryDb,
                           const std::vector<UpdateRecord>& records, KnownCharts& known,
                           std::vector<SongInfo>& songs) {
    logLine(LogTag::Info, "Start fetching song data from BMZ library.db");
    const DistinctHashes hashes = distinctHashes(records);
    // With only courses in the records library.db is not opened, so its absence does no harm. On
    // failure `songs` is left as it came.
    if (!hashes.charts.empty() && !lookUpCharts(libraryDb, hashes.charts, known, songs))
        return fetchFailure();
    if (!hashes.courses.empty()) lookUpCourses(scoreDb, hashes.courses, songs);
    return fetchSuccess();
}
