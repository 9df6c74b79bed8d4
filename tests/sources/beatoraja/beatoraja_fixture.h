/*
 * Creates a beatoraja installation on disk and makes the SQL to fill it. Constructing
 * BeatorajaInstall writes the folders and empty databases straight away; the row helpers just
 * return statements, which a test can join into one string and pass to runSql(). Hashes come from
 * a fixed formula, so a test can name the same chart in several databases by repeating its seed.
 */
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "sources/beatoraja/beatoraja_schema.h"
#include "support/fixtures.h"

// A beatoraja installation in a test's working folder: "beatoraja/songdata.db" and the player
// folder "beatoraja/player/player1" with its score.db and scorelog.db, all with beatoraja's own
// schemas and no rows.
struct BeatorajaInstall {
    // Made absolute once, during construction, so the current folder must already be the test's
    // own. The members below build on this one and have to follow it.
    std::filesystem::path root = std::filesystem::absolute("beatoraja");
    std::filesystem::path playerFolder = root / "player" / "player1";
    std::filesystem::path songData = root / "songdata.db";
    std::filesystem::path scoreLog = playerFolder / "scorelog.db";
    std::filesystem::path scoreDb = playerFolder / "score.db";

    // Passing false leaves out the index on the song table's sha256 column, for tests of databases
    // without it.
    explicit BeatorajaInstall(bool sha256Index = true) {
        std::filesystem::create_directories(playerFolder);
        runSql(songData, std::string(kSongdataSchema) + (sha256Index ? kSongSha256Index : ""));
        runSql(scoreLog, kScoreLogSchema);
        runSql(scoreDb, kScoreSchema);
    }
};

// A lower-case hex hash of `length` characters, distinct per `seed`.
inline std::string fakeHash(int seed, std::size_t length = 64) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hash;
    // Unsigned arithmetic wraps by definition, so a seed gives the same hash on every platform.
    auto state = static_cast<std::uint32_t>(seed) * 2654435761u + 12345u;
    while (hash.size() < length) {
        state = state * 1103515245u + 12345u;
        // Uses bits 16 to 19, since the lowest bits of this kind of generator repeat after a few
        // steps.
        hash += kDigits[(state >> 16) & 0xF];
    }
    return hash;
}

// Makes an SQL string literal by doubling each single quote: it's becomes 'it''s'.
inline std::string sqlText(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c;
        if (c == '\'') quoted += '\'';
    }
    return quoted + "'";
}

// One song row; `path` "" gives a path made from the sha256.
inline std::string songSql(const std::string& sha256, const std::string& md5, const std::string& title,
                           const std::string& subtitle = "", std::int32_t notes = 1000,
                           const std::string& path = "") {
    // Building the path from the hash gives different charts different paths.
    const std::string songPath = path.empty() ? "D:/BMS/" + sha256 + ".bms" : path;
    return "INSERT INTO song (md5, sha256, title, subtitle, path, notes, mode) VALUES (" + sqlText(md5) +
           ", " + sqlText(sha256) + ", " + sqlText(title) + ", " + sqlText(subtitle) + ", " +
           sqlText(songPath) + ", " + std::to_string(notes) + ", 7);";
}

// The defaults describe an improved result: score 1400 to 1500, minbp 50 to 30, clear 1 to 4. A
// test sets just the fields it cares about.
struct LogRow {
    std::string sha256;
    std::int64_t date = 0;
    std::int32_t mode = 0;
    std::int32_t clear = 4;
    std::int32_t oldClear = 1;
    std::int32_t score = 1500;
    std::int32_t oldScore = 1400;
    std::int32_t minbp = 30;
    std::int32_t oldMinbp = 50;
};

inline std::string logSql(const LogRow& row) {
    // The values must keep the order of the column list; the combo pair is fixed at 100 and 90.
    return "INSERT INTO scorelog (sha256, mode, clear, oldclear, score, oldscore, combo, oldcombo, minbp, "
           "oldminbp, "
           "date) VALUES (" +
           sqlText(row.sha256) + ", " + std::to_string(row.mode) + ", " + std::to_string(row.clear) + ", " +
           std::to_string(row.oldClear) + ", " + std::to_string(row.score) + ", " +
           std::to_string(row.oldScore) + ", 100, 90, " + std::to_string(row.minbp) + ", " +
           std::to_string(row.oldMinbp) + ", " + std::to_string(row.date) + ");";
}

// A player row holding `notes` in its first counted column (epg) plus 7 uncounted late POORs.
inline std::string playerSql(std::int64_t date, std::int64_t notes, std::int64_t playtime) {
    // There is no column list, so the 17 values must match the player table in number and order. A
    // new column in the schema needs a value here.
    return "INSERT INTO player VALUES (" + std::to_string(date) + ", 10, 5, " + std::to_string(notes) +
           ", 0, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, " + std::to_string(playtime) + ", 300);";
}
