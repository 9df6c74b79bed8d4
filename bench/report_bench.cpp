// Builds and writes an update record page of N entries and N timeline items with three tables.
// Run with several N to see that assembly grows linearly with the number of rows.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <random>
#include <streambuf>
#include <string>
#include <vector>

#include "config/settings.h"
#include "model/records.h"
#include "pipeline/run_context.h"
#include "report/report_page.h"

namespace {

// sampleEntry indexes tables 0 to 2, so this must stay at 3 or more.
constexpr std::size_t kTableCount = 3;

// Swallows the page writer's log lines so that they do not flood the benchmark's output.
class SilencedLog {
public:
    // rdbuf installs the sink and returns the buffer it replaces, which the destructor needs.
    // m_sink is declared before the two pointers so that it is constructed before the streams
    // receive its address.
    SilencedLog() : m_out(std::cout.rdbuf(&m_sink)), m_err(std::cerr.rdbuf(&m_sink)) {}
    ~SilencedLog() {
        // Both streams must leave the sink before it is destroyed with this object, or later
        // output would go through a dangling pointer.
        std::cout.rdbuf(m_out);
        std::cerr.rdbuf(m_err);
    }
    // A copy would restore the saved buffers a second time, while the streams still point at the
    // first object's sink.
    SilencedLog(const SilencedLog&) = delete;
    SilencedLog& operator=(const SilencedLog&) = delete;

private:
    struct Sink : std::streambuf {
        // Any result but EOF counts as success; not_eof guarantees that, so the streams never turn
        // bad and formatting still costs its usual time.
        int_type overflow(int_type c) override { return traits_type::not_eof(c); }
        std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
    } m_sink;
    std::streambuf* m_out;
    std::streambuf* m_err;
};

// A spread of lamps, scores, BPs and levels, so that every section and the timeline get rows.
ReportEntry sampleEntry(std::size_t index, std::mt19937& random, LevelNames& tables) {
    std::uniform_int_distribution<std::int32_t> lamp(0, 10);
    std::uniform_int_distribution<std::int32_t> notes(300, 3000);
    std::uniform_int_distribution<std::int32_t> level(0, 25);
    ReportEntry entry;
    entry.title = "譜面タイトル " + std::to_string(index) + " [ANOTHER] & <Remix>";
    // Braced initializers run left to right, which keeps the random draws in a fixed order. Every
    // third index gets an empty name from the second table, and only every fifth gets a named
    // level from the third.
    entry.levels = {tables[0].idOf("★" + std::to_string(level(random))),
                    tables[1].idOf(index % 3 == 0 ? "" : "sl" + std::to_string(level(random))),
                    tables[2].idOf(index % 5 == 0 ? "st" + std::to_string(level(random) % 12) : "")};
    entry.notes = notes(random);
    entry.oldClear = lamp(random);
    // Raises the lamp by 1 to 3 steps, capped at 10: index 5 with an old lamp of 8 would give 11
    // and becomes 10. An old lamp of 10 stays as it is.
    entry.clear = std::min<std::int32_t>(10, entry.oldClear + 1 + static_cast<std::int32_t>(index % 3));
    // Leaves room for the gain of up to 20 below, so the score never passes twice the notes: 300
    // notes give at most 580 before and 600 after.
    entry.oldScore = std::uniform_int_distribution<std::int32_t>(0, entry.notes * 2 - 20)(random);
    entry.score = entry.oldScore + std::uniform_int_distribution<std::int32_t>(1, 20)(random);
    entry.oldBp = index % 7 == 0 ? kUnknownBp : std::uniform_int_distribution<std::int32_t>(10, 300)(random);
    // A known old BP is at least 10, so taking 5 off cannot go below 5.
    entry.bp = entry.oldBp == kUnknownBp ? 50 : entry.oldBp - 5;
    entry.mode = index % 100 == 0 ? 10000 : 0;
    return entry;
}

Settings configured() {
    Settings current = defaultSettings();
    ReportOptions& options = current.report;
    options.lampAssistEasy = options.lampFailed = true;
    options.rankMaxMinus = options.rankAaa = options.rankAa = options.rankA = true;
    options.showMinBp = options.showBestScore = true;
    return current;
}

void BM_WriteReportPage(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "lampwright-report-bench";
    std::filesystem::create_directories(folder);
    const Settings current = configured();
    const RunContext run{1800000000, (folder / "latest").string()};

    // The fixed seed repeats the same rows in each run, so timings stay comparable.
    std::mt19937 random(20261213);
    LevelNames tables(kTableCount);
    ReportMap entries;
    entries.reserve(count);
    // One play of each chart, naming the chart's song.
    UpdateView timeline;
    timeline.songs.reserve(count);
    timeline.items.reserve(count);
    for (std::size_t index = 0; index < count; ++index) {
        ReportEntry entry = sampleEntry(index, random, tables);
        // Course keys chain chart hashes; chart keys are MD5-long.
        std::string key = std::to_string(index);
        // Padding keeps keys unique because decimal digits never contain 'f': index 7 becomes "7"
        // and 31 times 'f', while index 100, a course, is filled to 128 characters.
        key.resize(entry.mode >= 10000 ? 128 : 32, 'f');
        timeline.songs.push_back(SongInfo{key, key, entry.title, "", entry.notes});
        const std::int32_t date = 1800000000 + std::uniform_int_distribution<std::int32_t>(0, 86400 * 3)(random);
        const PlayChange change{entry.clear, entry.oldClear, entry.bp, entry.oldBp, entry.score, entry.oldScore,
                                entry.mode, date};
        // The item refers to its song by position, which holds because each pass adds exactly one
        // song and one item.
        timeline.items.push_back(UpdatePlay{change, static_cast<std::uint32_t>(index)});
        // Moves come last, since the song and the change above still read the key and the entry.
        entries.emplace(std::move(key), std::move(entry));
    }

    const SilencedLog silenced;
    UpdateView items;
    for (auto _ : state) {
        // Keeps the copy of N songs and items out of the measured time.
        state.PauseTiming();
        items = timeline;  // the writer uses the items up
        state.ResumeTiming();
        const Expected<void> written = writeReportPage({reportedPeriod(current, run), run.outputName, current.report},
                                                       entries, tables, PlayerTotals{}, items,
                                                       [] { return std::nullopt; });
        if (!written) {
            state.SkipWithError(written.failure().detail.c_str());
            break;
        }
    }
    // Reads the size before the folder is removed below.
    state.counters["page_bytes"] = static_cast<double>(std::filesystem::file_size(folder / "latest.html"));
    state.SetComplexityN(state.range(0));
    std::filesystem::remove_all(folder);
}

}  // namespace

// N doubles from step to step, and the linear fit over the four sizes shows whether time follows
// it.
BENCHMARK(BM_WriteReportPage)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
