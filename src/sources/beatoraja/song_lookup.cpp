#include "sources/beatoraja/song_lookup.h"

#include <cstdint>
#include <iostream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <sqlite3.h>

#include "base/saturating.h"
#include "sources/beatoraja/beatoraja_database.h"
#include "tables/course_cache.h"

namespace {

constexpr std::size_t kChartHashLength = 64;

// The first song row found for one chart of a course.
struct CoursePiece {
    bool found = false;
    std::string md5;
    std::int32_t notes = 0;
};

// Course pieces ride in the chart lookup: a query per piece scans the whole song table when it
// has no sha256 index, which over a long period adds up to seconds.
struct Wanted {
    std::unordered_set<std::string_view> charts;
    std::vector<std::string_view> courses;
    std::unordered_map<std::string_view, CoursePiece> pieces;
};

// A course hash in 64-character chart pieces; a shorter last piece is taken as it is.
std::vector<std::string_view> piecesOf(std::string_view courseHash) {
    std::vector<std::string_view> pieces;
    for (std::size_t start = 0; start < courseHash.size(); start += kChartHashLength) {
        pieces.push_back(courseHash.substr(start, kChartHashLength));
    }
    return pieces;
}

Wanted wantedHashes(const std::vector<UpdateRecord>& records) {
    Wanted wanted;
    for (const UpdateRecord& record : records) {
        if (!isCourse(record)) {
            wanted.charts.insert(record.chartHash);
            continue;
        }
        wanted.courses.push_back(record.chartHash);
        for (const std::string_view piece : piecesOf(record.chartHash)) wanted.pieces.try_emplace(piece);
    }
    return wanted;
}

// Every hash the one song query has to find: the charts and the pieces of the courses.
std::vector<std::string_view> searchedHashes(const Wanted& wanted) {
    std::vector<std::string_view> hashes(wanted.charts.begin(), wanted.charts.end());
    hashes.reserve(hashes.size() + wanted.pieces.size());
    for (const auto& piece : wanted.pieces) hashes.push_back(piece.first);
    return hashes;
}

// Puts `hashes` into a new in-memory temporary table temp_search_hashes, in one transaction, for
// kSongLookupSql to find. False (logged) when the table cannot be created.
bool fillSearchTable(sqlite3* db, const std::vector<std::string_view>& hashes) {
    executeSqlite(db, "PRAGMA temp_store = MEMORY;");
    if (executeSqlite(db, "CREATE TEMP TABLE temp_search_hashes (sha256 TEXT PRIMARY KEY);") != SQLITE_OK) {
        std::cerr << "[ERROR] Failed to create TEMP TABLE: " << sqliteErrorMessage(db) << "\n";
        return false;
    }
    executeSqlite(db, "BEGIN TRANSACTION;");
    SqliteStatement insert;
    if (prepareSqlite(db, "INSERT OR IGNORE INTO temp_search_hashes (sha256) VALUES (?);", insert) !=
        SQLITE_OK) {
        std::cerr << "[ERROR] Failed to prepare TEMP TABLE insert.\n";
    } else {
        for (const std::string_view hash : hashes) {
            sqlite3_bind_text(insert.get(), 1, hash.data(), static_cast<int>(hash.size()), SQLITE_STATIC);
            sqlite3_step(insert.get());
            sqlite3_reset(insert.get());
        }
        insert.reset();
    }
    executeSqlite(db, "COMMIT;");
    return true;
}

// The SongInfo of one row of kSongLookupSql; NULL texts read as "".
SongInfo songFromRow(sqlite3_stmt* row) {
    return SongInfo{columnText(row, 0), columnText(row, 1), columnText(row, 2), columnText(row, 3),
                    columnInt(row, 4)};
}

FetchStatus joinSongs(sqlite3* db, Wanted& wanted, std::vector<SongInfo>& songs) {
    SqliteStatement join;
    const int prepared = prepareSqlite(db, kSongLookupSql, join);
    if (prepared != SQLITE_OK) {
        std::cerr << "[ERROR] SQL prepare error in songdata.db: " << sqliteErrorMessage(db) << "\n";
        return orFailure(sqliteStatus(prepared, db));
    }
    const int ended = stepRows(join.get(), [&] {
        SongInfo song = songFromRow(join.get());
        const auto piece = wanted.pieces.find(song.sha256);
        if (piece != wanted.pieces.end() && !piece->second.found) {
            piece->second = CoursePiece{true, song.md5, song.notes};
        }
        if (wanted.charts.contains(song.sha256)) songs.push_back(std::move(song));
    });
    if (ended != SQLITE_DONE) {
        std::cerr << "[ERROR] SQL step error: " << sqliteErrorMessage(db) << "\n";
        return orFailure(sqliteStatus(ended, db));
    }
    return fetchSuccess();
}

SongInfo courseSong(std::string_view courseHash, const Wanted& wanted, const CourseNameMap& names) {
    SongInfo course;
    course.sha256 = courseHash;
    // 64 bits cannot overflow on 32-bit counts; the course total stops at the 32-bit limit.
    std::int64_t notes = 0;
    for (const std::string_view piece : piecesOf(courseHash)) {
        const CoursePiece& found = wanted.pieces.at(piece);
        if (!found.found) continue;
        course.md5 += found.md5;
        notes += found.notes;
    }
    course.notes = saturateToInt32(notes);
    const auto name = names.find(course.md5);
    course.title = name != names.end() ? name->second : "Unknown Course";
    return course;
}

}  // namespace

FetchStatus lookUpSongs(const std::filesystem::path& songDbPath, const std::vector<UpdateRecord>& records,
                        std::vector<SongInfo>& songs) {
    std::cout << "[INFO] Start fetching data from songdata.db (TEMP TABLE mode)\n";
    SqliteConnection db;
    if (openBeatorajaDatabase(songDbPath, db) != SQLITE_OK) {
        std::cerr << "[ERROR] Database open error in songdata_path: " << sqliteErrorMessage(db.get()) << "\n";
        return fetchFailure();
    }
    return findSongs(db.get(), records, songs);
}

FetchStatus findSongs(sqlite3* db, const std::vector<UpdateRecord>& records, std::vector<SongInfo>& songs) {
    Wanted wanted = wantedHashes(records);
    if (wanted.charts.empty() && wanted.courses.empty()) return fetchSuccess();
    if (!fillSearchTable(db, searchedHashes(wanted))) return fetchFailure();
    const FetchStatus joined = joinSongs(db, wanted, songs);
    if (joined || wanted.courses.empty()) return joined;

    CourseNameMap names;
    readCourseCache(names);
    for (const std::string_view courseHash : wanted.courses)
        songs.push_back(courseSong(courseHash, wanted, names));
    return fetchSuccess();
}
