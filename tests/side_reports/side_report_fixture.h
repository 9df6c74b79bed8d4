/*
 * Supplies beatoraja score rows and level table files for the side report tests. Scores come back
 * as SQL text to be run later, whereas a table file is written at once into an existing
 * installation.
 */
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>

#include "sources/beatoraja/beatoraja_fixture.h"
#include "support/fixtures.h"
#include "support/working_folder.h"

// One best-score row of beatoraja's score table with its play count.
inline std::string scoreSql(const std::string& sha256, std::int32_t playcount, std::int32_t mode = 0) {
    return "INSERT INTO score (sha256, mode, playcount) VALUES (" + sqlText(sha256) + ", " +
           std::to_string(mode) + ", " + std::to_string(playcount) + ");";
}

// A beatoraja ".bmt" file in the installation's table folder: level folders, each with its charts' MD5s.
inline std::filesystem::path writeLevelTable(
    const BeatorajaInstall& install, const std::string& fileName,
    std::initializer_list<std::pair<const char*, std::initializer_list<const char*>>> folders) {
    // Labels, MD5s and the file name enter the JSON unescaped, so they must not contain quotes or
    // backslashes. {"sl2", {"md5a"}} becomes {"name": "sl2", "songs": [{"md5": "md5a"}]}.
    std::string json = "{\"name\": \"" + fileName + "\", \"folder\": [";
    bool firstFolder = true;
    for (const auto& [label, md5s] : folders) {
        json += std::string(firstFolder ? "" : ",") + "{\"name\": \"" + label + "\", \"songs\": [";
        bool firstSong = true;
        for (const char* md5 : md5s) {
            json += std::string(firstSong ? "" : ",") + "{\"md5\": \"" + md5 + "\"}";
            firstSong = false;
        }
        json += "]}";
        firstFolder = false;
    }
    json += "]}";
    const std::filesystem::path file = install.root / "table" / fileName;
    std::filesystem::create_directories(file.parent_path());
    // The JSON is stored gzip-compressed, and the returned path can go straight into a
    // DifficultyTable.
    writeFileBytes(file, gzipBytes(json));
    return file;
}
