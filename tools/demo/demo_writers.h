#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "backends/registry.h"
#include "config/settings.h"
#include "demo_catalog.h"
#include "demo_plays.h"

// Writers of the demo installation's files, in beatoraja's own formats.

// Where the demo installation keeps its song database and table folder, and how its system
// configuration names them ("" for a key left out, which means beatoraja's default).
struct InstallationLayout {
    std::filesystem::path songData;
    std::filesystem::path tableFolder;
    std::string songPath;
    std::string tablePath;
};

// beatoraja's system configuration, "config_sys.json", with a few of its other keys besides.
void writeSystemConfig(const std::filesystem::path& file, const InstallationLayout& layout,
                       const std::vector<DemoTable>& tables);

void writeSongData(const std::filesystem::path& file, const std::vector<DemoChart>& catalog,
                   bool withSha256Index, DemoRandom& random);
void writeScoreLog(const std::filesystem::path& file, const DemoHistory& history);
void writeScoreDatabase(const std::filesystem::path& file, const DemoHistory& history);
// beatoraja's own play log, one row per play.
void writeScoreDataLog(const std::filesystem::path& file, const DemoHistory& history);
// The play history of other tools ("results.db"), which the program prefers when it is there.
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
