#include "sources/beatoraja/song_lookup.h"

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <sqlite3.h>

#include "base/saturating.h"
#include "sources/beatoraja/beatoraja_database.h"
#include "sources/known_charts.h"
#include "tables/course_cache.h"

namespace {

constexpr std::size_t kChartHashLength = 64;

// Course pieces ride in the chart lookup: a query per piece scans the whole song table when it
// has no sha256 index, which over a long period adds up to seconds.
struct Wanted {
    std::unordered_set<std::string_view> charts;
    std::vector<std::string_view> courses;
    std::unordered_set<std::string_view> pieces;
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
        for (const std::string_view piece : piecesOf(record.chartHash)) wanted.pieces.insert(piece);
    }
    return wanted;
}

// Every hash the one song query has to find: the charts and the pieces of the courses.
std::vector<std::string_view> searchedHashes(const Wanted& wanted) {
    std::vector<std::string_view> hashes(wanted.charts.begin(), wanted.charts.end());
    hashes.reserve(hashes.size() + wanted.pieces.size());
    hashes.insert(hashes.end(), wanted.pieces.begin(), wanted.pieces.end());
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

// Reads the song rows of `hashes` into `read`, an entry for each hash whether or not a row is found.
FetchStatus joinSongs(sqlite3* db, std::vector<std::string_view> hashes, KnownCharts& read) {
    for (const std::string_view hash : hashes) read.add(hash);
    // In key order the hashes are appended to the temporary table's index, not inserted all over it.
    std::sort(hashes.begin(), hashes.end());
    if (!fillSearchTable(db, hashes)) return fetchFailure();
    SqliteStatement join;
    const int prepared = prepareSqlite(db, kSongLookupSql, join);
    if (prepared != SQLITE_OK) {
        std::cerr << "[ERROR] SQL prepare error in songdata.db: " << sqliteErrorMessage(db) << "\n";
        return orFailure(sqliteStatus(prepared, db));
    }
    const int ended = stepRows(join.get(), [&] {
        SongInfo song = songFromRow(join.get());
        read.add(song.sha256).rows.push_back(std::move(song));
    });
    if (ended != SQLITE_DONE) {
        std::cerr << "[ERROR] SQL step error: " << sqliteErrorMessage(db) << "\n";
        return orFailure(sqliteStatus(ended, db));
    }
    return fetchSuccess();
}

// The rows of every wanted chart that `known` or, after a lookup that stopped early, `read` holds.
void appendChartRows(const Wanted& wanted, const KnownCharts& known, const KnownCharts& read,
                     std::vector<SongInfo>& songs) {
    for (const std::string_view chart : wanted.charts) {
        const KnownChart* found = known.find(chart);
        if (found == nullptr) found = read.find(chart);
        if (found != nullptr) songs.insert(songs.end(), found->rows.begin(), found->rows.end());
    }
}

SongInfo courseSong(std::string_view courseHash, const KnownCharts& known, const CourseNameMap& names) {
    SongInfo course;
    course.sha256 = courseHash;
    // 64 bits cannot overflow on 32-bit counts; the course total stops at the 32-bit limit.
    std::int64_t notes = 0;
    for (const std::string_view piece : piecesOf(courseHash)) {
        const KnownChart* found = known.find(piece);
        if (found == nullptr || found->rows.empty()) continue;
        course.md5 += found->rows.front().md5;
        notes += found->rows.front().notes;
    }
    course.notes = saturateToInt32(notes);
    const auto name = names.find(course.md5);
    course.title = name != names.end() ? name->second : "Unknown Course";
    return course;
}

}  // namespace

FetchStatus lookUpSongs(const std::filesystem::path& songDbPath, const std::vector<UpdateRecord>& records,
                        std::vector<SongInfo>& songs) {
    KnownCharts known;
    return lookUpSongs(songDbPath, records, known, songs);
}

FetchStatus lookUpSongs(const std::filesystem::path& songDbPath, const std::vector<UpdateRecord>& records,
                        KnownCharts& known, std::vector<SongInfo>& songs) {
    std::cout << "[INFO] Start fetching data from songdata.db (TEMP TABLE mode)\n";
    SqliteConnection db;
    if (openBeatorajaDatabase(songDbPath, db) != SQLITE_OK) {
        std::cerr << "[ERROR] Database open error in songdata_path: " << sqliteErrorMessage(db.get()) << "\n";
        return fetchFailure();
    }
    return findSongs(db.get(), records, known, songs);
}

FetchStatus findSongs(sqlite3* db, const std::vector<UpdateRecord>& records, KnownCharts& known,
                      std::vector<SongInfo>& songs) {
    const Wanted wanted = wantedHashes(records);
    if (wanted.charts.empty() && wanted.courses.empty()) return fetchSuccess();
    KnownCharts read;
    if (const std::vector<std::string_view> unknown = known.unknownOf(searchedHashes(wanted));
        !unknown.empty()) {
        // The rows found before a failure still count, but only a lookup that ran to its end is
        // kept for later ones: a chart without rows must really be missing.
        if (const FetchStatus joined = joinSongs(db, unknown, read)) {
            appendChartRows(wanted, known, read, songs);
            return joined;
        }
        known.merge(std::move(read));
    }
    appendChartRows(wanted, known, read, songs);
    if (wanted.courses.empty()) return fetchSuccess();

    CourseNameMap names;
    readCourseCache(names);
    for (const std::string_view courseHash : wanted.courses)
        songs.push_back(courseSong(courseHash, known, names));
    return fetchSuccess();
}
