// Writes a made-up beatoraja installation and the program's settings for it into a folder, so
// the program can be tried (and timed) without a real player's files:
//
//   FOLDER/beatoraja/songdata.db, player/player1/{score.db,scorelog.db}, table/*.bmt
//   FOLDER/settings.cfg, common.cfg, course.dat, results.db   (run the program in FOLDER)

#include <algorithm>
#include <charconv>
#include <ctime>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "demo_catalog.h"
#include "demo_plays.h"
#include "demo_writers.h"

namespace {

constexpr const char* kMarker = ".lampwright-demo";

constexpr const char* kUsage =
    "usage: lampwright-demo-data FOLDER [options]\n"
    "  --heavy                   a heavy player: 200000 songs, 100000 score-log rows over three years,\n"
    "                            20 full-size tables\n"
    "  --songs N                 rows of the song table (default 600)\n"
    "  --score-log-rows N        improving plays (default 300)\n"
    "  --days N                  days of play, ending today (default 10)\n"
    "  --tables N                difficulty tables (default 3)\n"
    "  --reference MODE          midnight (default), last-launch, or range (the whole simulated period)\n"
    "  --without-sha256-index    a song table without its sha256 index, as some beatoraja builds left it\n"
    "  --open                    let the program open the written page\n"
    "  --seed N                  random seed (default 1)\n";

struct Options {
    std::filesystem::path folder;
    std::size_t songs = 600;
    std::size_t scoreLogRows = 300;
    int days = 10;
    std::size_t tables = 3;
    ReferenceMode reference = ReferenceMode::Midnight;
    bool sha256Index = true;
    bool open = false;
    std::uint64_t seed = 1;
};

template <typename Number>
bool parseNumber(std::string_view text, Number& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value > 0;
}

std::optional<ReferenceMode> parseReference(std::string_view text) {
    if (text == "midnight") return ReferenceMode::Midnight;
    if (text == "last-launch") return ReferenceMode::LastLaunch;
    if (text == "range") return ReferenceMode::Range;
    return std::nullopt;
}

std::optional<Options> parseOptions(int argc, char** argv) {
    Options options;
    for (int index = 1; index < argc; ++index) {
        const std::string_view argument = argv[index];
        const bool hasValue = index + 1 < argc;
        const std::string_view value = hasValue ? argv[index + 1] : "";
        bool valid = true;
        if (argument == "--heavy") {
            options.songs = 200'000;
            options.scoreLogRows = 100'000;
            options.days = 3 * 365;
            options.tables = 20;
            continue;
        } else if (argument == "--without-sha256-index") {
            options.sha256Index = false;
            continue;
        } else if (argument == "--open") {
            options.open = true;
            continue;
        } else if (!argument.starts_with("--")) {
            if (!options.folder.empty()) return std::nullopt;
            options.folder = argument;
            continue;
        } else if (!hasValue) {
            return std::nullopt;
        } else if (argument == "--songs") {
            valid = parseNumber(value, options.songs);
        } else if (argument == "--score-log-rows") {
            valid = parseNumber(value, options.scoreLogRows);
        } else if (argument == "--days") {
            valid = parseNumber(value, options.days);
        } else if (argument == "--tables") {
            valid = parseNumber(value, options.tables);
        } else if (argument == "--seed") {
            valid = parseNumber(value, options.seed);
        } else if (argument == "--reference") {
            const auto reference = parseReference(value);
            valid = reference.has_value();
            if (valid) options.reference = *reference;
        } else {
            return std::nullopt;
        }
        if (!valid) return std::nullopt;
        ++index;
    }
    if (options.folder.empty()) return std::nullopt;
    return options;
}

// A folder of our own making is replaced; anything else that holds files is left alone.
void prepareFolder(const std::filesystem::path& folder) {
    if (std::filesystem::exists(folder) && !std::filesystem::is_empty(folder)) {
        if (!std::filesystem::exists(folder / kMarker)) {
            throw std::runtime_error(folder.string() + " holds other files; choose an empty or new folder");
        }
        std::filesystem::remove_all(folder);
    }
    std::filesystem::create_directories(folder);
    std::ofstream(folder / kMarker) << "written by lampwright-demo-data\n";
}

void generate(const Options& options) {
    prepareFolder(options.folder);
    const std::filesystem::path root = std::filesystem::absolute(options.folder);
    std::filesystem::current_path(root);
    const std::filesystem::path beatoraja = root / "beatoraja";
    const std::filesystem::path playerFolder = beatoraja / "player" / "player1";
    std::filesystem::create_directories(playerFolder);

    DemoRandom random(options.seed);
    const auto now = static_cast<std::int64_t>(std::time(nullptr));
    const double tableScale = std::clamp(static_cast<double>(options.songs) / 200'000.0, 0.1, 1.0);
    const std::vector<DemoChart> catalog = makeCatalog(options.songs, random);
    const std::vector<DemoTable> tables = makeTables(catalog, options.tables, tableScale, random);
    const DemoHistory history =
        simulatePlays(catalog, tables, options.scoreLogRows, options.days, now, random);

    writeSongData(beatoraja / "songdata.db", catalog, options.sha256Index, random);
    writeScoreLog(playerFolder / "scorelog.db", history);
    writeScoreDatabase(playerFolder / "score.db", history);
    writeResults(root / "results.db", history);

    DemoSettings settingsFile;
    settingsFile.playerFolder = playerFolder;
    settingsFile.tables = writeTableFiles(beatoraja / "table", tables, catalog, random);
    settingsFile.referenceMode = options.reference;
    settingsFile.openOutput = options.open;
    settingsFile.rangeStart = history.firstDay;
    settingsFile.rangeEnd = now;
    writeDemoCourseCache(tables, catalog);
    writeSettingsFiles(settingsFile);

    std::cout << "Demo installation in " << root.string() << ": " << catalog.size() << " charts, "
              << history.scoreLog.size() << " score-log rows over " << options.days << " days, "
              << tables.size() << " tables\n";
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Options> options = parseOptions(argc, argv);
    if (!options) {
        std::cerr << kUsage;
        return 2;
    }
    try {
        generate(*options);
    } catch (const std::exception& failure) {
        std::cerr << "lampwright-demo-data: " << failure.what() << "\n";
        return 1;
    }
    return 0;
}
