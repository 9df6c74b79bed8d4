// Level matching at the scale of a heavy table player, and reading one large table file, next
// to what zlib and simdjson alone take for the same bytes.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <simdjson.h>
#include <zlib.h>

#include "config/settings.h"
#include "gzip/gzip_bytes.h"
#include "tables/level_matching.h"
#include "tables/table_files.h"

namespace {

constexpr int kTableCount = 20;
constexpr int kChartsPerTable = 2000;
constexpr int kTargetCount = 50000;
constexpr std::size_t kLargeTableBytes = 2 * 1024 * 1024;

std::string md5Of(std::uint64_t seed) {
    std::mt19937_64 random(seed);
    char text[33];
    std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(random()),
                  static_cast<unsigned long long>(random()));
    return text;
}

// A table in beatoraja's layout: 20 level folders whose songs carry what real tables carry.
// `chartIds` picks the charts, so tables can share charts as real ones do.
std::string tableJson(const std::string& symbol, const std::vector<std::uint64_t>& chartIds) {
    std::ostringstream out;
    out << "{\n\"name\": \"Table " << symbol << "\",\n\"tag\": \"" << symbol << "\",\n\"folder\": [";
    const std::size_t folders = 20;
    for (std::size_t level = 0; level < folders; ++level) {
        out << (level == 0 ? "\n" : ",\n") << "\t\t{\n\t\t\t\"name\": \"" << symbol << level
            << "\",\n\t\t\t\"songs\": [";
        for (std::size_t i = level; i < chartIds.size(); i += folders) {
            const std::uint64_t id = chartIds[i];
            out << (i == level ? "\n" : ",\n") << "\t\t\t\t{\n\t\t\t\t\t\"title\": \"Song " << id
                << " [ANOTHER]\",\n\t\t\t\t\t\"artist\": \"Artist " << id % 997
                << "\",\n\t\t\t\t\t\"md5\": \"" << md5Of(id) << "\",\n\t\t\t\t\t\"sha256\": \""
                << md5Of(id + 1) << md5Of(id + 2) << "\",\n\t\t\t\t\t\"url\": \"https://example.org/bms/"
                << id << "\"\n\t\t\t\t}";
        }
        out << "\n\t\t\t]\n\t\t}";
    }
    out << "\n\t]\n}\n";
    return out.str();
}

// Charts 0 .. 29,999 exist; each table lists 2,000 of them, so tables overlap and about half
// of the targets are listed somewhere.
struct LevelFixture {
    std::filesystem::path folder;
    std::vector<DifficultyTable> tables;
    std::vector<std::string> keys;

    LevelFixture() {
        folder = std::filesystem::temp_directory_path() / "lampwright-tables-bench";
        std::filesystem::create_directories(folder);
        std::mt19937_64 random(7);
        for (int t = 0; t < kTableCount; ++t) {
            std::vector<std::uint64_t> ids;
            for (int c = 0; c < kChartsPerTable; ++c) ids.push_back(random() % 30000);
            const std::string symbol = std::to_string(t).append("-");
            const std::filesystem::path file = folder / (symbol + ".bmt");
            std::ofstream(file, std::ios::binary) << gzipBytes(tableJson(symbol, ids));
            tables.push_back({symbol, file.string()});
        }
        for (int i = 0; i < kTargetCount; ++i) keys.push_back(md5Of(static_cast<std::uint64_t>(i % 60000)));
    }
    ~LevelFixture() { std::filesystem::remove_all(folder); }
};

// The log lines of the measured calls go nowhere.
class QuietLog {
public:
    QuietLog() : m_out(std::cout.rdbuf(nullptr)), m_err(std::cerr.rdbuf(nullptr)) {}
    ~QuietLog() {
        std::cout.rdbuf(m_out);
        std::cerr.rdbuf(m_err);
    }

private:
    std::streambuf* m_out;
    std::streambuf* m_err;
};

// 50,000 report entries, their tables read anew each round.
void BM_FetchTableLevels(benchmark::State& state) {
    const LevelFixture fixture;
    ReportMap entries;
    for (int i = 0; i < kTargetCount; ++i) entries[fixture.keys[static_cast<std::size_t>(i)]];
    const QuietLog quiet;
    for (auto _ : state) {
        TableLevels levels(fixture.tables, readTableFileLevelMaps);
        fetchTableLevels(levels, entries);
        benchmark::DoNotOptimize(entries.begin()->second.levels.data());
    }
    state.counters["targets"] = kTargetCount;
    state.counters["tables"] = kTableCount;
}
BENCHMARK(BM_FetchTableLevels)->Unit(benchmark::kMillisecond)->UseRealTime();

// The matching part alone, on one thread: 50,000 targets times 20 maps.
void BM_MatchLevelRangeOneThread(benchmark::State& state) {
    const LevelFixture fixture;
    std::vector<ChartLevels> maps;
    for (const DifficultyTable& table : fixture.tables) {
        maps.push_back(readLevelMap(readTableFile(table.path).bytes)->charts);
    }
    std::vector<std::vector<LevelId>> levels(fixture.keys.size());
    std::vector<LevelWorkItem> work;
    for (std::size_t i = 0; i < fixture.keys.size(); ++i) work.push_back({&fixture.keys[i], &levels[i]});
    for (auto _ : state) {
        for (auto& list : levels) list.clear();
        matchLevelRange({0, work.size()}, work, maps);
        benchmark::DoNotOptimize(levels.data());
    }
}
BENCHMARK(BM_MatchLevelRangeOneThread)->Unit(benchmark::kMillisecond);

struct LargeTable {
    std::string json;
    std::string compressed;

    LargeTable() {
        std::vector<std::uint64_t> ids;
        for (std::uint64_t id = 0; json.size() < kLargeTableBytes; id += 500) {
            for (std::uint64_t i = id; i < id + 500; ++i) ids.push_back(i);
            json = tableJson("★", ids);
        }
        compressed = gzipBytes(json);
    }
};

const LargeTable& largeTable() {
    static const LargeTable table;
    return table;
}

void setBytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * largeTable().json.size()));
    state.counters["json_bytes"] = static_cast<double>(largeTable().json.size());
    state.counters["gzip_bytes"] = static_cast<double>(largeTable().compressed.size());
}

// What the table search does with one file: inflate, clean, parse, read the name and courses.
void BM_InflateAndParseTable(benchmark::State& state) {
    const std::string& compressed = largeTable().compressed;
    for (auto _ : state) {
        std::vector<CourseEntry> courses;
        benchmark::DoNotOptimize(readTableNameAndCourses(compressed, courses));
    }
    setBytes(state);
}
BENCHMARK(BM_InflateAndParseTable)->Unit(benchmark::kMillisecond);

// What level matching does with one file: the same plus building its level map.
void BM_InflateParseAndMapTable(benchmark::State& state) {
    const std::string& compressed = largeTable().compressed;
    for (auto _ : state) benchmark::DoNotOptimize(readLevelMap(compressed));
    setBytes(state);
}
BENCHMARK(BM_InflateParseAndMapTable)->Unit(benchmark::kMillisecond);

// The floor: zlib alone, one call into a buffer of the right size.
void BM_RawZlibInflate(benchmark::State& state) {
    const std::string& compressed = largeTable().compressed;
    std::string output(largeTable().json.size(), '\0');
    for (auto _ : state) {
        z_stream stream{};
        inflateInit2(&stream, 31);
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
        stream.avail_in = static_cast<uInt>(compressed.size());
        stream.next_out = reinterpret_cast<Bytef*>(output.data());
        stream.avail_out = static_cast<uInt>(output.size());
        benchmark::DoNotOptimize(inflate(&stream, Z_FINISH));
        inflateEnd(&stream);
    }
    setBytes(state);
}
BENCHMARK(BM_RawZlibInflate)->Unit(benchmark::kMillisecond);

// The floor: simdjson alone, a reused parser on an already padded buffer.
void BM_RawSimdjsonParse(benchmark::State& state) {
    const simdjson::padded_string padded(largeTable().json);
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element root;
        benchmark::DoNotOptimize(parser.parse(padded).get(root));
    }
    setBytes(state);
}
BENCHMARK(BM_RawSimdjsonParse)->Unit(benchmark::kMillisecond);

}  // namespace
