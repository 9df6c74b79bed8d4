#include "sources/beatoraja/song_lookup.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <sqlite3.h>

#include "base/log.h"
#include "base/saturating.h"
#include "base/side_by_side.h"
#include "sources/beatoraja/beatoraja_database.h"
#include "sources/found_texts.h"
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

// How putting hashes into the temporary table went.
enum class SearchTable { Filled, NotCreated, NotFilled };

// Puts `hashes` into a new in-memory temporary table temp_search_hashes, in one transaction, for
// kSongLookupSql to find. Says nothing: it also runs on threads of a look-up shared out.
SearchTable fillSearchTableQuietly(sqlite3* db, std::span<const std::string_view> hashes) {
    executeSqlite(db, "PRAGMA temp_store = MEMORY;");
    if (executeSqlite(db, "CREATE TEMP TABLE temp_search_hashes (sha256 TEXT PRIMARY KEY);") != SQLITE_OK) {
        return SearchTable::NotCreated;
    }
    executeSqlite(db, "BEGIN TRANSACTION;");
    SqliteStatement insert;
    SearchTable result = SearchTable::Filled;
    if (prepareSqlite(db, "INSERT OR IGNORE INTO temp_search_hashes (sha256) VALUES (?);", insert) != SQLITE_OK) {
        result = SearchTable::NotFilled;
    } else {
        for (const std::string_view hash : hashes) {
            sqlite3_bind_text(insert.get(), 1, hash.data(), static_cast<int>(hash.size()), SQLITE_STATIC);
            sqlite3_step(insert.get());
            sqlite3_reset(insert.get());
        }
        insert.reset();
    }
    executeSqlite(db, "COMMIT;");
    return result;
}

// fillSearchTableQuietly with its failures logged. False when the table cannot be created.
bool fillSearchTable(sqlite3* db, std::span<const std::string_view> hashes) {
    switch (fillSearchTableQuietly(db, hashes)) {
        case SearchTable::NotCreated:
            logLine(LogTag::Error, "Failed to create TEMP TABLE: ", sqliteErrorMessage(db));
            return false;
        case SearchTable::NotFilled:
            logLine(LogTag::Error, "Failed to prepare TEMP TABLE insert.");
            return true;
        case SearchTable::Filled:
            break;
    }
    return true;
}

// The song rows one part of a look-up found: sha256, md5, title and subtitle of row n are texts
// 4n to 4n + 3.
struct FoundSongs {
    void reserve(std::size_t hashes) {
        notes.reserve(hashes);
        texts.reserve(4 * hashes, 160 * hashes);
    }

    void add(sqlite3_stmt* row) {
        for (int column = 0; column < 4; ++column) texts.append(row, column);
        notes.push_back(columnInt(row, 4));
    }

    // The rows into `read`, each under its sha256 in the order the part read them.
    void addTo(KnownCharts& read) const {
        for (std::size_t row = 0; row < notes.size(); ++row) {
            const std::size_t text = 4 * row;
            SongInfo song{std::string(texts[text]), std::string(texts[text + 1]), std::string(texts[text + 2]),
                          std::string(texts[text + 3]), notes[row]};
            read.add(song.sha256).rows.push_back(std::move(song));
        }
    }

    std::vector<std::int32_t> notes;
    FoundTexts texts;
};

// Reads the song rows of one part of the hashes on a read-only connection of its own; false when
// it could not. Runs on a thread of its own, so it says nothing.
bool readSongPart(const std::filesystem::path& songDbPath, std::span<const std::string_view> hashes,
                  FoundSongs& found) noexcept {
    try {
        SqliteConnection db;
        SqliteStatement join;
        if (openBeatorajaDatabase(songDbPath, db) != SQLITE_OK ||
            fillSearchTableQuietly(db.get(), hashes) != SearchTable::Filled ||
            prepareSqlite(db.get(), kSongLookupSql, join) != SQLITE_OK || !join) {
            return false;
        }
        return stepRows(join.get(), [&] { found.add(join.get()); }) == SQLITE_DONE;
    } catch (...) {
        // Nothing may leave a worker thread (the program would end); a part that failed in any
        // way, memory running out included, is read again on the calling thread's connection.
        return false;
    }
}

// Reads the song rows of many hashes (sorted) in contiguous parts side by side, each on a
// connection of its own, into the entries `read` has for them; false, with nothing added, when
// some part could not be read, for the caller to read them all on its own connection instead.
bool readSongsSideBySide(const std::filesystem::path& songDbPath, const std::vector<std::string_view>& hashes,
                         KnownCharts& read) {
    const std::vector<std::span<const std::string_view>> ranges = readingParts(hashes, kFewestHashesPerPart);
    if (ranges.size() <= 1) return false;
    std::vector<FoundSongs> parts(ranges.size());
    std::vector<char> partsRead(ranges.size(), 0);
    for (std::size_t part = 0; part < parts.size(); ++part) parts[part].reserve(ranges[part].size());
    runSideBySide(parts.size(), [&](std::size_t part) { partsRead[part] = readSongPart(songDbPath, ranges[part], parts[part]); });
    if (std::find(partsRead.begin(), partsRead.end(), 0) != partsRead.end()) return false;
    for (FoundSongs& part : parts) {
        part.addTo(read);
        part = FoundSongs();
    }
    return true;
}

// The SongInfo of one row of kSongLookupSql; NULL texts read as "".
SongInfo songFromRow(sqlite3_stmt* row) {
    return SongInfo{columnText(row, 0), columnText(row, 1), columnText(row, 2), columnText(row, 3),
                    columnInt(row, 4)};
}

// Reads the song rows of `hashes` into `read`, an entry for each hash whether or not a row is found.
FetchStatus joinSongs(const std::filesystem::path& songDbPath, sqlite3* db, std::vector<std::string_view> hashes,
                      KnownCharts& read) {
    for (const std::string_view hash : hashes) read.add(hash);
    // In key order the hashes are appended to the temporary table's index, not inserted all over it.
    std::sort(hashes.begin(), hashes.end());
    if (readSongsSideBySide(songDbPath, hashes, read)) return fetchSuccess();
    if (!fillSearchTable(db, hashes)) return fetchFailure();
    SqliteStatement join;
    const int prepared = prepareSqlite(db, kSongLookupSql, join);
    if (prepared != SQLITE_OK) {
        logLine(LogTag::Error, "SQL prepare error in songdata.db: ", sqliteErrorMessage(db));
        return orFailure(sqliteStatus(prepared, db));
    }
    const int ended = stepRows(join.get(), [&] {
        SongInfo song = songFromRow(join.get());
        read.add(song.sha256).rows.push_back(std::move(song));
    });
    if (ended != SQLITE_DONE) {
        logLine(LogTag::Error, "SQL step error: ", sqliteErrorMessage(db));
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
    logLine(LogTag::Info, "Start fetching data from songdata.db (TEMP TABLE mode)");
    SqliteConnection db;
    if (openBeatorajaDatabase(songDbPath, db) != SQLITE_OK) {
        logLine(LogTag::Error, "Database open error in songdata_path: ", sqliteErrorMessage(db.get()));
        return fetchFailure();
    }
    return findSongs(songDbPath, db.get(), records, known, songs);
}

FetchStatus findSongs(const std::filesystem::path& songDbPath, sqlite3* db, const std::vector<UpdateRecord>& records,
                      KnownCharts& known,
                      std::vector<SongInfo>& songs) {
    const Wanted wanted = wantedHashes(records);
    if (wanted.charts.empty() && wanted.courses.empty()) return fetchSuccess();
    KnownCharts read;
    if (const std::vector<std::string_view> unknown = known.unknownOf(searchedHashes(wanted));
        !unknown.empty()) {
        // The rows found before a failure still count, but only a lookup that ran to its end is
        // kept for later ones: a chart without rows must really be missing.
        if (const FetchStatus joined = joinSongs(songDbPath, db, unknown, read)) {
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
