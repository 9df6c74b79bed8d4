#include "sources/bmz/chart_info.h"

#include <algorithm>
#include <iostream>
#include <string>
#include <unordered_set>

#include <sqlite3.h>

#include "base/warnings.h"
#include "sources/bmz/database.h"
#include "sources/sqlite_handle.h"

namespace {

constexpr const char* kChartQuery = "SELECT md5, title, subtitle, total_notes FROM charts WHERE sha256 = ?1 LIMIT 1;";
constexpr const char* kCourseQuery =
    "SELECT title, max_ex_score FROM course_scores WHERE course_hash = ?1 ORDER BY played_at DESC LIMIT 1;";
constexpr const char* kCourseNameWarning = "段位・コースの名前を score.db から取得できませんでした。";
constexpr std::string_view kCoursePrefix = "course:";

struct DistinctHashes {
    std::vector<std::string> charts;
    std::vector<std::string> courses;
};

DistinctHashes distinctHashes(const std::vector<UpdateRecord>& records) {
    DistinctHashes hashes;
    std::unordered_set<std::string_view> seen;
    seen.reserve(records.size());
    for (const UpdateRecord& record : records) {
        if (!seen.insert(record.chartHash).second) continue;
        (isCourse(record) ? hashes.courses : hashes.charts).push_back(record.chartHash);
    }
    // Probing in key order walks the index pages in order, so each is read once, not once per probe.
    std::sort(hashes.charts.begin(), hashes.charts.end());
    std::sort(hashes.courses.begin(), hashes.courses.end());
    return hashes;
}

std::string asciiLower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

void rewind(sqlite3_stmt* statement) {
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
}

// Opens library.db and appends a SongInfo per chart found; false when it cannot be read.
bool lookUpCharts(const std::filesystem::path& libraryDb, const std::vector<std::string>& charts,
                  std::vector<SongInfo>& songs) {
    SqliteConnection db;
    if (!openDatabase(db, libraryDb)) return false;
    SqliteStatement statement;
    if (prepareSqlite(db.get(), kChartQuery, statement) != SQLITE_OK || !statement) {
        logPrepareError(db.get(), kChartQuery);
        return false;
    }
    std::size_t missing = 0;
    const ReadTransaction transaction(db.get());
    for (const std::string& hash : charts) {
        sqlite3_bind_text(statement.get(), 1, hash.data(), static_cast<int>(hash.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(statement.get()) == SQLITE_ROW) {
            SongInfo song;
            song.sha256 = hash;
            song.md5 = asciiLower(columnText(statement.get(), 0));
            song.title = columnText(statement.get(), 1);
            song.subtitle = columnText(statement.get(), 2);
            song.notes = columnInt(statement.get(), 3);
            songs.push_back(std::move(song));
        } else {
            ++missing;
        }
        rewind(statement.get());
    }
    if (missing > 0) std::cout << "[WARN] " << missing << " chart(s) not found in library.db (deleted or not scanned).\n";
    return true;
}

SongInfo unknownCourse(const std::string& hash) {
    SongInfo course;
    course.sha256 = hash;
    course.title = "Unknown Course";
    course.notes = -1;
    return course;
}

void lookUpCourses(const std::filesystem::path& scoreDb, const std::vector<std::string>& courses,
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
    for (const std::string& hash : courses) {
        SongInfo course = unknownCourse(hash);
        const std::string_view key = std::string_view(hash).substr(std::min(hash.size(), kCoursePrefix.size()));
        sqlite3_bind_text(statement.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(statement.get()) == SQLITE_ROW) {
            std::string title = columnText(statement.get(), 0);
            if (!title.empty()) course.title = std::move(title);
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
    std::cout << "[INFO] Start fetching song data from BMZ library.db\n";
    const DistinctHashes hashes = distinctHashes(records);
    if (!hashes.charts.empty() && !lookUpCharts(libraryDb, hashes.charts, songs)) return fetchFailure();
    if (!hashes.courses.empty()) lookUpCourses(scoreDb, hashes.courses, songs);
    return fetchSuccess();
}
