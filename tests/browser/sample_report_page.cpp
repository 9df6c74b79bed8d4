// Writes an update record page from a hand-made report for the browser tests:
//   sample_report_page <full|single-view|long|data|rows> <output name>
// The page lands in the working folder as "<output name>.html". "full" holds every section kind
// and an update timeline; "single-view" has rows but no timeline, so only the difference view;
// "long" is "full" with an update timeline far taller than any browser can draw as one picture;
// "data" has an update timeline too long to be written as markup, which the page draws from data;
// "rows" has a difference view too long to be written as markup and no timeline.

#include <cstdint>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "config/settings.h"
#include "model/records.h"
#include "pipeline/run_context.h"
#include "report/report_page.h"
#include "support/fixtures.h"
#include "support/level_labels.h"
#include "support/update_plays.h"

namespace {

constexpr std::size_t kTableCount = 3;

struct Sample {
    const char* title;
    std::vector<std::string> levels;
    std::int32_t oldClear;
    std::int32_t clear;
    std::int32_t oldBp;
    std::int32_t bp;
    std::int32_t oldScore;
    std::int32_t score;
    std::int32_t notes;
};

// Wider than the title column (400 px) in every view, with letters that reach below the line.
constexpr const char* kLongTitle =
    "Gypsy Jiggy Quietly Playing (Yggdrasil's Lullaby) [Long Long Version, Extra Hyper Mix]";

// One row per lamp and rank, BP and score changes, labels from three tables, markup characters
// in a title, a title too long for its column (with descenders) and a chart the song database
// does not know (notes -1).
const std::vector<Sample>& samples() {
    static const std::vector<Sample> rows{
        {"天空の夜明け -MAX-", {"★12", "sl5", ""}, 8, 10, 1, 0, 1990, 2000, 1000},
        {"紅蓮華 [ANOTHER]", {"★11", "", "st1"}, 7, 9, 3, 0, 1900, 1960, 1000},
        {"Rock & Roll \"Forever\" <Remix>", {"★10", "sl2", ""}, 6, 8, 12, 5, 1700, 1790, 1000},
        {"夜桜の詩 (EX HARD)", {"★12", "", ""}, 6, 7, 40, 22, 1500, 1600, 1000},
        {"ありふれた☆ハードクリア", {"★9", "", ""}, 5, 6, 60, 31, 1200, 1400, 1000},
        {"ノーマルの音色", {"★5", "", ""}, 4, 5, 90, 70, 1000, 1100, 1000},
        {"イージーゲージの旅", {"★3", "", ""}, 1, 4, 120, 100, 900, 950, 1000},
        {"アシストの光", {"☆2", "", ""}, 0, 3, 2147483647, 150, 0, 800, 1000},
        {"はじめての失敗", {"", "", "st0"}, 0, 1, 2147483647, 200, 0, 500, 1000},
        {"アシストイージーの曲", {"☆1", "", ""}, 1, 2, 90, 80, 700, 760, 1000},
        {"スコアだけ伸びた曲", {"★8", "", ""}, 5, 5, 30, 30, 1880, 1890, 1000},
        {"BPだけ減った曲", {"★8", "", ""}, 5, 5, 30, 24, 1500, 1500, 1000},
        {"AAへの到達", {"★7", "", ""}, 5, 5, 20, 20, 1500, 1560, 1000},
        {"Aランク到達", {"★6", "", ""}, 5, 5, 20, 20, 1300, 1340, 1000},
        {"未登録の譜面", {"??", "", ""}, 4, 5, 50, 45, 600, 650, -1},
        {kLongTitle, {"★12", "sl12", "st3"}, 5, 6, 44, 38, 1700, 1750, 1000},
    };
    return rows;
}

// The sample tables' labels.
LevelNames& sampleLabels() {
    static LevelNames names(kTableCount);
    return names;
}

ReportEntry entryOf(const Sample& sample) {
    return ReportEntry{.title = sample.title,
                       .levels = levelIdsOf(sampleLabels(), sample.levels),
                       .clear = sample.clear,
                       .oldClear = sample.oldClear,
                       .bp = sample.bp,
                       .oldBp = sample.oldBp,
                       .score = sample.score,
                       .oldScore = sample.oldScore,
                       .notes = sample.notes,
                       .mode = 0};
}

// The MD5 the sample player's chart number `serial` (from 1) has.
std::string md5Of(std::size_t serial) {
    std::string md5 = std::to_string(serial);
    md5.resize(32, 'a');
    return md5;
}

ReportMap sampleEntries() {
    ReportMap entries;
    std::size_t serial = 0;
    for (const Sample& sample : samples()) entries.emplace(md5Of(++serial), entryOf(sample));
    // Courses are keyed by their chained chart hashes.
    entries.emplace(std::string(128, 'c'), ReportEntry{.title = "発狂皆伝",
                                                       .levels = levelIdsOf(sampleLabels(), {"", "", ""}),
                                                       .clear = 6,
                                                       .oldClear = 1,
                                                       .bp = 80,
                                                       .oldBp = 140,
                                                       .score = 5200,
                                                       .oldScore = 4800,
                                                       .notes = 3000,
                                                       .mode = 10000});
    entries.emplace(std::string(128, 'd'), ReportEntry{.title = "段位認定 十段",
                                                       .levels = levelIdsOf(sampleLabels(), {"", "", ""}),
                                                       .clear = 5,
                                                       .oldClear = 1,
                                                       .bp = 150,
                                                       .oldBp = 2147483647,
                                                       .score = 4100,
                                                       .oldScore = 0,
                                                       .notes = 3200,
                                                       .mode = 10000});
    return entries;
}

// The samples `copies` times over, each copy's titles numbered, without the courses.
ReportMap manyEntries(int copies) {
    ReportMap entries;
    std::size_t serial = 0;
    for (int copy = 1; copy <= copies; ++copy) {
        for (const Sample& sample : samples()) {
            ReportEntry entry = entryOf(sample);
            entry.title += " #" + std::to_string(copy);
            entries.emplace(md5Of(++serial), entry);
        }
    }
    return entries;
}

// Every sample as one play of its chart, spread over two evenings.
std::vector<TimelinePlay> sampleTimeline() {
    std::vector<TimelinePlay> plays;
    int minute = 0;
    for (std::size_t sample = 0; sample < samples().size(); ++sample) {
        const int day = minute < 60 ? 13 : 14;
        plays.push_back(TimelinePlay{
            md5Of(sample + 1), entryOf(samples()[sample]),
            static_cast<std::int32_t>(localTime(2026, 12, day, 20 + (minute % 60) / 20, minute % 20 * 3))});
        minute += 7;
    }
    return plays;
}

// Plays a minute apart; 1,200 of them make about 48,000 pixels of timeline, beyond every
// browser's canvas.
std::vector<TimelinePlay> longTimeline(int count) {
    std::vector<TimelinePlay> plays;
    plays.reserve(static_cast<std::size_t>(count));
    const std::int64_t start = localTime(2026, 12, 13);
    for (int play = 0; play < count; ++play) {
        const std::size_t sample = static_cast<std::size_t>(play) % samples().size();
        plays.push_back(TimelinePlay{md5Of(sample + 1), entryOf(samples()[sample]),
                                     static_cast<std::int32_t>(start + std::int64_t{play} * 60)});
    }
    return plays;
}

Settings configured() {
    Settings current = defaultSettings();
    current.referenceMode = ReferenceMode::Range;
    current.rangeStart = localTime(2026, 12, 13);
    current.rangeEnd = localTime(2026, 12, 14, 23, 59, 59);
    ReportOptions& options = current.report;
    options.lampAssistEasy = options.lampFailed = true;
    options.rankMaxMinus = options.rankAaa = options.rankAa = options.rankA = true;
    options.showMinBp = options.showBestScore = true;
    return current;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string variant = argc == 3 ? argv[1] : "";
    if (variant != "full" && variant != "single-view" && variant != "long" && variant != "data" &&
        variant != "rows") {
        std::cerr << "usage: sample_report_page <full|single-view|long|data|rows> <output name>\n";
        return 2;
    }
    const Settings current = configured();
    const RunContext run{0, argv[2]};
    UpdateView timeline;
    if (variant == "full") timeline = timelineOf(sampleTimeline());
    if (variant == "long") timeline = timelineOf(longTimeline(1200));
    if (variant == "data") timeline = timelineOf(longTimeline(5000));
    const PlayerTotals totals{
        .periodNotes = 48213, .totalNotes = 12873402, .periodPlaytime = 9240, .totalPlaytime = 1843260};
    try {
        // The sample player has no play history of its own.
        const Expected<void> written =
            writeReportPage({reportedPeriod(current, run), run.outputName, current.report},
                            variant == "rows" ? manyEntries(120) : sampleEntries(), sampleLabels(), totals, timeline,
                            [] { return std::nullopt; });
        if (!written) {
            std::cerr << written.failure().detail << "\n";
            return 1;
        }
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
    return 0;
}
