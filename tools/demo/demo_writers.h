#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "config/settings.h"
#include "demo_catalog.h"
#include "demo_plays.h"

// Writers of the demo installation's files, in beatoraja's own formats.

void writeSongData(const std::filesystem::path& file, const std::vector<DemoChart>& catalog,
                   bool withSha256Index, DemoRandom& random);
void writeScoreLog(const std::filesystem::path& file, const DemoHistory& history);
void writeScoreDatabase(const std::filesystem::path& file, const DemoHistory& history);
void writeResults(const std::filesystem::path& file, const DemoHistory& history);

// One gzip ".bmt" file per table in `folder`; returns the tables as the settings list them.
std::vector<DifficultyTable> writeTableFiles(const std::filesystem::path& folder,
                                             const std::vector<DemoTable>& tables,
                                             const std::vector<DemoChart>& catalog, DemoRandom& random);

// The table search's course cache, "course.dat" in the working folder.
void writeDemoCourseCache(const std::vector<DemoTable>& tables, const std::vector<DemoChart>& catalog);

struct DemoSettings {
    std::filesystem::path playerFolder;
    std::vector<DifficultyTable> tables;
    ReferenceMode referenceMode = ReferenceMode::Midnight;
    bool openOutput = false;
    std::int64_t rangeStart = 0;  // the days picked for the Range mode
    std::int64_t rangeEnd = 0;
};

// The backend's "settings.cfg" in the working folder ("bmz/settings.cfg" for BMZ), written by
// the program's own settings writer.
void writeSettingsFile(const DemoSettings& demo, Backend backend);

// "common.cfg", choosing the backend of a start without a backend option.
void writeCommonConfig(Backend backend);
