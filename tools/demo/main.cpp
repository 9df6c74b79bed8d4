// Writes a made-up beatoraja installation, a made-up BMZ data folder with the same charts and
// tables, and the program's settings for both into a folder, so the program can be tried (and
// timed) without a real player's files:
//
//   FOLDER/beatoraja/config_sys.json, songdata.db, table/*.bmt,
//                    player/player1/{score.db,scorelog.db,scoredatalog.db}
//   FOLDER/bmz-data/library.db, profiles/default/score.db
//   FOLDER/settings.cfg, bmz/settings.cfg, common.cfg, course.dat
//
// With --moved-data the song database lies in FOLDER/bms-library/ and the tables in
// FOLDER/beatoraja/table-cache/, as the configuration names them.
//
// Run the program in FOLDER: `lampwright -instant -beatoraja` writes latest.html and
// `lampwright -instant -bmz` latest_bmz.html.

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
#include <vector>

#include "backends/registry.h"
#include "demo_bmz.h"
#include "demo_catalog.h"
#include "demo_plays.h"
#include "demo_writers.h"
#include "os/command_line.h"
#include "os/utf8_path.h"

namespace {

// prepareFolder writes a file of this name into the folder it fills and looks for it before
// deleting anything. With another name here, folders from earlier runs would be refused as holding
// other files.
constexpr const char* kMarker = ".lampwright-demo";

// The defaults and the --heavy numbers are repeated here by hand; they are set in Options and
// parseOptions and have to be changed together with this text.
constexpr const char* kUsage =
    "usage: lampwright-demo-data FOLDER [options]\n"
    "  -h, --help                this usage\n"
    "  --heavy                   a heavy player: 200000 songs, 100000 score-log rows and about 100000\n"
    "                            BMZ plays over three years, 20 full-size tables\n"
    "  --songs N                 rows of the song table and of BMZ's charts (default 600)\n"
    "  --score-log-rows N        improving beatoraja plays (default 300)\n"
    "  --score-history-rows N    about this many BMZ chart plays (default 450)\n"
    "  --days N                  days of play, ending today (default 10)\n"
    "  --tables N                difficulty tables (default 3)\n"
    "  --reference MODE          midnight (default), last-launch, or range (the whole simulated period)\n"
    "  --backend NAME            the backend common.cfg chooses: beatoraja (default) or bmz\n"
    "  --without-sha256-index    a song table without its sha256 index, as some beatoraja builds left it\n"
    "  --without-bmz-indexes     BMZ's score.db without its indexes on play times and chart and course "
    "hashes\n"
    "  --moved-data              song database and table folder moved away, named by config_sys.json\n"
    "  --results-db              also a results.db play history in FOLDER, which the program prefers\n"
    "  --open                    let the program open the written pages\n"
    "  --seed N                  random seed (default 1)\n";

// The initial values are what a run with only a folder name uses. An empty folder means that none
// has been named yet.
struct Options {
    std::filesystem::path folder;
    std::size_t songs = 600;
    std::size_t scoreLogRows = 300;
    std::size_t scoreHistoryRows = 450;
    int days = 10;
    std::size_t tables = 3;
    ReferenceMode reference = ReferenceMode::Midnight;
    Backend backend = Backend::beatoraja;
    bool sha256Index = true;
    bool bmzIndexes = true;
    bool movedData = false;
    bool resultsDb = false;
    bool open = false;
    std::uint64_t seed = 1;
};

// The whole text has to be one number above zero: "12x" fails because parsing stops before the x,
// "0" fails the last test, and a value too large for Number sets an error. `value` may be
// overwritten even when the result is false, so a caller must drop it then.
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

// Names come from the registry, so a backend registered there is accepted without a change here.
// The match is exact, including upper and lower case.
std::optional<Backend> parseBackend(std::string_view text) {
    for (const Backend backend : registeredBackends()) {
        if (backendEntry(backend).configName == text) return backend;
    }
    return std::nullopt;
}

// Reads from left to right, and a later option overrides an earlier one: "--heavy --songs 5000"
// keeps 5000 songs beside the other heavy values, while "--songs 5000 --heavy" ends with 200000.
// Every mistake gives nullopt, without telling which argument was wrong.
std::optional<Options> parseOptions(const std::vector<std::string>& arguments) {
    Options options;
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const std::string_view argument = arguments[index];
        const bool hasValue = index + 1 < arguments.size();
        // Looks one argument ahead before it is known whether this option takes a value; flags and
        // the folder name ignore it, and the next round then reads it as an argument of its own.
        const std::string_view value = hasValue ? std::string_view(arguments[index + 1]) : "";
        bool valid = true;
        if (argument == "--heavy") {
            options.songs = 200'000;
            options.scoreLogRows = 100'000;
            options.scoreHistoryRows = 100'000;
            options.days = 3 * 365;
            options.tables = 20;
            continue;
        } else if (argument == "--without-sha256-index") {
            options.sha256Index = false;
            continue;
        } else if (argument == "--without-bmz-indexes") {
            options.bmzIndexes = false;
            continue;
        } else if (argument == "--moved-data") {
            options.movedData = true;
            continue;
        } else if (argument == "--results-db") {
            options.resultsDb = true;
            continue;
        } else if (argument == "--open") {
            options.open = true;
            continue;
        } else if (!argument.starts_with("--")) {
            // A second folder name is refused instead of replacing the first.
            if (!options.folder.empty()) return std::nullopt;
            options.folder = os::pathFromUtf8(argument);
            continue;
        } else if (!hasValue) {
            // The options tested below need a value, so this check has to stay after the flags,
            // which may be the last argument, and before the first use of `value`.
            return std::nullopt;
        } else if (argument == "--songs") {
            valid = parseNumber(value, options.songs);
        } else if (argument == "--score-log-rows") {
            valid = parseNumber(value, options.scoreLogRows);
        } else if (argument == "--score-history-rows") {
            valid = parseNumber(value, options.scoreHistoryRows);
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
        } else if (argument == "--backend") {
            const auto backend = parseBackend(value);
            valid = backend.has_value();
            if (valid) options.backend = *backend;
        } else {
            return std::nullopt;
        }
        if (!valid) return std::nullopt;
        // Steps over the value just used. In "out --songs 50 --open", the option at index 1 takes
        // index 2, and the loop goes on at 3. Flags and the folder name skip this step with
        // `continue`.
        ++index;
    }
    if (options.folder.empty()) return std::nullopt;
    return options;
}

// A folder of our own making is replaced; anything else that holds files is left alone.
void prepareFolder(const std::filesystem::path& folder) {
    // A missing or empty folder needs no marker, since nothing in it can be lost.
    if (std::filesystem::exists(folder) && !std::filesystem::is_empty(folder)) {
        if (!std::filesystem::exists(folder / kMarker)) {
            throw std::runtime_error(os::utf8FromPath(folder) + " holds other files; choose an empty or new folder");
        }
        // This removes the folder itself along with the marker, so both are made anew below.
        std::filesystem::remove_all(folder);
    }
    std::filesystem::create_directories(folder);
    // Written before any data, so that a run failing halfway leaves a folder which the next run
    // may replace.
    std::ofstream(folder / kMarker) << "written by lampwright-demo-data\n";
}

// What both backends' settings share: the reference mode, and the whole simulated period for
// the Range mode.
DemoSettings periodSettings(const Options& options, std::int64_t firstDay, std::int64_t now) {
    // playerFolder and tables stay empty here; writeBeatoraja and writeBmz each fill in their own
    // before writing the settings.
    DemoSettings settingsFile;
    settingsFile.referenceMode = options.reference;
    settingsFile.openOutput = options.open;
    // The range is set whatever the reference mode is.
    settingsFile.rangeStart = firstDay;
    settingsFile.rangeEnd = now;
    return settingsFile;
}

// Made once in generate and passed as const to both backends, which gives them the same charts and
// tables and lets both simulated periods end at the same `now`.
struct DemoWorld {
    std::vector<DemoChart> catalog;
    std::vector<DemoTable> tables;
    std::int64_t now = 0;
};

// Where the installation keeps its song database and tables, and the configuration naming them:
// the song database by an absolute path, the table folder relative to the installation.
InstallationLayout layoutOf(const Options& options, const std::filesystem::path& root) {
    const std::filesystem::path beatoraja = root / "beatoraja";
    if (!options.movedData) return {beatoraja / "songdata.db", beatoraja / "table", "", ""};
    // This path is absolute only because generate passes an absolute root. The configuration gets
    // the same path as text, so the two cannot differ.
    const std::filesystem::path songData = root / "bms-library" / "songdata.db";
    std::filesystem::create_directories(songData.parent_path());
    return {songData, beatoraja / "table-cache", os::utf8FromPath(songData), "table-cache"};
}

// Simulates its own history and writes every beatoraja file from it, so the score databases agree
// with each other. The settings come late because they list the tables that writeTableFiles
// returns.
void writeBeatoraja(const Options& options, const std::filesystem::path& root, const DemoWorld& world,
                    DemoRandom& random) {
    const std::filesystem::path beatoraja = root / "beatoraja";
    const std::filesystem::path playerFolder = beatoraja / "player" / "player1";
    // This also creates the "beatoraja" folder above it, where config_sys.json goes.
    std::filesystem::create_directories(playerFolder);
    const DemoHistory history =
        simulatePlays(world.catalog, world.tables, options.scoreLogRows, options.days, world.now, random);
    const InstallationLayout layout = layoutOf(options, root);

    writeSystemConfig(beatoraja / "config_sys.json", layout, world.tables);
    writeSongData(layout.songData, world.catalog, options.sha256Index, random);
    writeScoreLog(playerFolder / "scorelog.db", history);
    writeScoreDatabase(playerFolder / "score.db", history);
    writeScoreDataLog(playerFolder / "scoredatalog.db", history);
    // Goes into the root, beside the settings, and not into the player's folder.
    if (options.resultsDb) writeResults(root / "results.db", history);

    DemoSettings settingsFile = periodSettings(options, history.firstDay, world.now);
    settingsFile.playerFolder = playerFolder;
    settingsFile.tables = writeTableFiles(layout.tableFolder, world.tables, world.catalog, random);
    writeDemoCourseCache(world.tables, world.catalog);
    writeSettingsFile(settingsFile, Backend::beatoraja);
    std::cout << "beatoraja: " << history.scoreLog.size() << " score-log rows, " << history.plays.size()
              << " plays\n";
}

// The history here is a separate simulation, not the one written for beatoraja. Its size is two
// thirds of the rows asked for: the default 450 gives 450 * 2 / 3 = 300 improving plays, and the
// replays bring the total back to about 450. Multiplying first matters, as 2 / 3 alone is 0 in
// integers.
void writeBmz(const Options& options, const std::filesystem::path& root, const DemoWorld& world,
              DemoRandom& random) {
    const std::filesystem::path data = root / "bmz-data";
    const std::filesystem::path profile = data / "profiles" / "default";
    std::filesystem::create_directories(profile);
    // A third of the simulated plays are plain replays that improve nothing.
    const DemoHistory history = simulatePlays(world.catalog, world.tables, options.scoreHistoryRows * 2 / 3,
                                              options.days, world.now, random);

    DemoSettings settingsFile = periodSettings(options, history.firstDay, world.now);
    settingsFile.playerFolder = profile;
    settingsFile.tables = writeBmzLibrary(data / "library.db", world.catalog, world.tables);
    // The row counts are taken from the writer, because the number asked for is only approximate.
    const BmzProfileCounts counts = writeBmzScoreDatabase(
        profile / "score.db", history, world.tables, world.catalog, options.bmzIndexes, world.now, random);
    writeSettingsFile(settingsFile, Backend::BMZ);
    std::cout << "BMZ: " << counts.scoreHistoryRows << " score_history rows, " << counts.courseRows
              << " course_scores rows\n";
}

// The order of steps matters: the folder is prepared and made absolute while a relative name still
// refers to the caller's working folder, and only then does the working folder change.
void generate(const Options& options) {
    prepareFolder(options.folder);
    const std::filesystem::path root = std::filesystem::absolute(options.folder).lexically_normal();
    // The course cache, the settings and common.cfg are written by functions that take no path and
    // use the working folder, so this has to come before them.
    std::filesystem::current_path(root);

    // One generator serves the catalog, the tables and both backends in turn. An added draw or a
    // changed order of calls therefore alters everything generated after it, even with the same
    // seed.
    DemoRandom random(options.seed);
    DemoWorld world;
    world.now = static_cast<std::int64_t>(std::time(nullptr));
    // Table size follows the number of songs, within limits: 600 songs give 0.003, raised to 0.1;
    // 50000 give 0.25; 200000 or more give 1.0.
    const double tableScale = std::clamp(static_cast<double>(options.songs) / 200'000.0, 0.1, 1.0);
    // The catalog comes first because the tables are made from it.
    world.catalog = makeCatalog(options.songs, random);
    world.tables = makeTables(world.catalog, options.tables, tableScale, random);

    std::cout << "Demo installation in " << os::utf8FromPath(root) << ": " << world.catalog.size() << " charts, "
              << world.tables.size() << " tables, " << options.days << " days of play\n";
    writeBeatoraja(options, root, world, random);
    writeBmz(options, root, world, random);
    writeCommonConfig(options.backend);
}

}  // namespace

// Exit status is 0 for success or usage asked for, 1 when generating fails and 2 for wrong
// arguments. Help is looked for among all arguments before parsing, so it works without a folder
// and beside invalid options.
int main(int argc, char** argv) {
    const std::vector<std::string> arguments = os::commandLineArguments(argc, argv);
    // Asked-for usage is an answer, not an error: standard output and status 0.
    if (std::any_of(arguments.begin(), arguments.end(),
                    [](std::string_view argument) { return argument == "--help" || argument == "-h"; })) {
        std::cout << kUsage;
        return 0;
    }
    const std::optional<Options> options = parseOptions(arguments);
    if (!options) {
        std::cerr << kUsage;
        return 2;
    }
    // A refused folder and file system errors both end up here as one line of text. Files already
    // written are left in place.
    try {
        generate(*options);
    } catch (const std::exception& failure) {
        std::cerr << "lampwright-demo-data: " << failure.what() << "\n";
        return 1;
    }
    return 0;
}
