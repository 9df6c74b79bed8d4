/*
 * Makes the charts and difficulty tables of a demo installation from one random generator passed
 * in by the caller. makeCatalog builds charts song by song; makeTables then refers to them by
 * catalog position, so the catalog must be finished first and keep its order afterwards. The fixed
 * shapes give each table its name, levels, size and courses, while the generator chooses the
 * charts. Everything shares the one stream of draws, so adding, removing or reordering a draw
 * changes all the data generated after it.
 */
#include "demo_catalog.h"

#include <algorithm>
#include <array>
#include <unordered_set>

namespace {

// The distribution includes both ends, hence N - 1. The array needs at least one entry, since N -
// 1 would wrap around for an empty one.
template <typename T, std::size_t N>
const T& pick(const std::array<T, N>& values, DemoRandom& random) {
    return values[std::uniform_int_distribution<std::size_t>(0, N - 1)(random)];
}

// Both ends can come up, so between(random, 0, 5) has six outcomes. low must not be greater than
// high.
int between(DemoRandom& random, int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
}

constexpr std::array<const char*, 24> kJapaneseHeads = {
    "夜空", "桜",   "幻想", "電脳", "天空", "蒼穹",   "紅蓮", "月光",   "雷鳴", "氷結", "疾風", "永遠",
    "灼熱", "深淵", "黎明", "星屑", "残響", "白昼夢", "迷宮", "万華鏡", "花火", "硝子", "宵闇", "極光"};
constexpr std::array<const char*, 14> kJapaneseTails = {
    "の詩",   "の彼方", "に咲く花", "を越えて", "ノ夢",   "協奏曲",       "狂想曲",
    "の記憶", "回路",   "少女",     "幻影",     "の果て", "シンドローム", "パレード"};
constexpr std::array<const char*, 20> kEnglishWords = {
    "Horizon",  "Eclipse",   "Nebula",  "Overdrive", "Paradox",   "Reverie", "Crimson",
    "Spiral",   "Starlight", "Zenith",  "Ignition",  "Afterglow", "Gravity", "Prism",
    "Velocity", "Aurora",    "Cascade", "Monolith",  "Halcyon",   "Vortex"};
constexpr std::array<const char*, 12> kArtists = {
    "Moonlit Factory", "桜井ミナト",   "xi-orbit",     "Lumen feat. 初音", "DJ 雷電", "kanade",
    "Re:Sonic",        "七色サウンド", "Null Pointer", "藍染 vs. Quartz",  "sorano",  "Hexadecimal Cats"};
constexpr std::array<const char*, 10> kGenres = {"HARDCORE",       "TRANCE",    "ARTCORE",      "DRUM'N'BASS",
                                                 "J-POP",          "SPEEDCORE", "ピアノロック", "電波",
                                                 "HAPPY HARDCORE", "CLASSICAL"};
constexpr std::array<const char*, 5> kDifficultyNames = {"[BEGINNER]", "[NORMAL]", "[HYPER]", "[ANOTHER]",
                                                         "[INSANE]"};

// Titles a page has to escape, given to the first songs so every demo has them.
constexpr std::array<const char*, 3> kTitlesToEscape = {"Rock & Roll <Remix>", "\"Quoted\" Title's Edge",
                                                        "桜 & 月 <夜想曲>"};

// Songs 0 to 2 take the fixed titles without a draw. From song 3 on, three of the six outcomes
// join a Japanese head and tail and the other three have one pattern each. Nothing keeps two songs
// from getting the same title.
std::string makeTitle(std::size_t songIndex, DemoRandom& random) {
    if (songIndex < kTitlesToEscape.size()) return kTitlesToEscape[songIndex];
    switch (between(random, 0, 5)) {
        case 0:
        case 1:
        case 2:
            return std::string(pick(kJapaneseHeads, random)) + pick(kJapaneseTails, random);
        case 3:
            return std::string(pick(kEnglishWords, random)) + " " + pick(kEnglishWords, random);
        case 4:
            return std::string(pick(kJapaneseHeads, random)) + " -" + pick(kEnglishWords, random) + "-";
        default:
            return std::string(pick(kEnglishWords, random)) + " " + std::to_string(between(random, 2, 99));
    }
}

// The pattern makeTables copies a table from. fullSize is the number of charts at scale 1.0, and
// levels must not be empty because a level is drawn for each chart. With a courseCount of 0 the
// prefix goes unused.
struct TableShape {
    const char* name;
    const char* tag;
    std::vector<std::string> levels;
    std::size_t fullSize;
    int courseCount;
    const char* coursePrefix;  // course names are the prefix and a number
    // Selects which of two sets of constraints, and the mode belonging to it, makeCourses gives to
    // all courses of the table.
    bool mirrorCourses;
};

// Both ends are included: numberedLevels(0, 12) gives 13 levels. A first above last gives an empty
// list.
std::vector<std::string> numberedLevels(int first, int last) {
    std::vector<std::string> levels;
    for (int level = first; level <= last; ++level) levels.push_back(std::to_string(level));
    return levels;
}

// The order matters: makeTables takes shapes from the front, so a small count uses just the first
// ones, and the first shape is the one that also receives the titles to escape.
std::vector<TableShape> tableShapes() {
    std::vector<std::string> insane = numberedLevels(1, 25);
    insane.push_back("???");
    // Levels keep their list order as folder order, so "0-" goes in front of "0" and "?" after
    // "24", 27 levels in all.
    std::vector<std::string> ng = numberedLevels(0, 24);
    ng.insert(ng.begin(), "0-");
    ng.push_back("?");
    return {
        {"発狂BMS難易度表", "★", insane, 1035, 10, "発狂段位 ", false},
        {"Satellite", "sl", numberedLevels(0, 12), 2098, 13, "Satellite Skill Analyzer 2nd sl", true},
        {"通常難易度表", "☆", numberedLevels(1, 12), 850, 10, "通常段位 ☆", false},
        {"NEW GENERATION 発狂難易度表", "▼", ng, 2192, 12, "GENOCIDE 2018 ▼", true},
        {"Stella", "st", numberedLevels(0, 12), 1840, 13, "Stella Skill Simulator st", true},
        {"Overjoy", "★★", numberedLevels(0, 8), 255, 0, "", false},
        {"アップロード譜面表", "^", numberedLevels(0, 20), 8753, 0, "", false},
        {"LN難易度表", "◆", numberedLevels(1, 27), 1450, 6, "LN段位 ◆", false},
        {"縦連打難易度表", "縦", numberedLevels(1, 10), 167, 0, "", false},
        {"皿難易度表", "皿", numberedLevels(1, 12), 420, 0, "", false},
        {"低難易度表", "▽", numberedLevels(1, 10), 600, 0, "", false},
        {"癖譜面難易度表", "癖", numberedLevels(1, 8), 140, 0, "", false},
        {"Gimmick Chart Table", "G", numberedLevels(1, 10), 95, 0, "", false},
        {"速度変化難易度表", "速", numberedLevels(1, 12), 230, 0, "", false},
        {"DP発狂難易度表", "δ", numberedLevels(1, 13), 1200, 0, "", false},
        {"Kaiden Trials", "KT", numberedLevels(1, 5), 60, 5, "Kaiden Trial ", false},
        {"デイリー難易度表", "日", numberedLevels(1, 7), 365, 0, "", false},
        {"Solar", "so", numberedLevels(0, 12), 700, 0, "", false},
        {"ゆるふわ難易度表", "ゆ", numberedLevels(1, 6), 120, 0, "", false},
        {"Nebula Archive", "nb", numberedLevels(1, 15), 2600, 0, "", false},
    };
}

// Draws positions until enough different ones are found, keeping them in draw order. wanted must
// not exceed catalogSize, or the loop would never end; makeTables caps it. The nearer wanted is to
// catalogSize, the more draws hit a position already chosen.
std::vector<std::size_t> distinctCharts(std::size_t wanted, std::size_t catalogSize, DemoRandom& random) {
    std::unordered_set<std::size_t> chosen;
    std::vector<std::size_t> charts;
    std::uniform_int_distribution<std::size_t> any(0, catalogSize - 1);
    while (charts.size() < wanted) {
        const std::size_t chart = any(random);
        // insert() reports false in second for a position drawn before, which is then skipped.
        if (chosen.insert(chart).second) charts.push_back(chart);
    }
    return charts;
}

// Builds a table's courses from the table's own charts. A table with fewer than four charts gets
// none, which also keeps charts.size() - 1 from wrapping. Members are drawn independently, so a
// course can hold the same chart twice.
std::vector<DemoCourse> makeCourses(const TableShape& shape, const std::vector<std::size_t>& charts,
                                    DemoRandom& random) {
    std::vector<DemoCourse> courses;
    constexpr std::size_t kCourseLength = 4;
    if (charts.size() < kCourseLength) return courses;
    std::uniform_int_distribution<std::size_t> any(0, charts.size() - 1);
    for (int index = 0; index < shape.courseCount; ++index) {
        DemoCourse course;
        course.name = shape.coursePrefix + std::to_string(index + 1);
        for (std::size_t member = 0; member < kCourseLength; ++member)
            course.charts.push_back(charts[any(random)]);
        // Constraints and mode are set together and must stay a pair: the mode is carried into the
        // simulated plays of the course.
        if (shape.mirrorCourses) {
            course.constraints = {"MIRROR", "GAUGE_LR2", "LN"};
            course.mode = 10010;
        } else {
            course.constraints = {"GAUGE_LR2"};
            course.mode = 10000;
        }
        courses.push_back(std::move(course));
    }
    return courses;
}

}  // namespace

// One 64-bit draw yields up to 16 digits, lowest four bits first. An md5 of 32 digits takes two
// draws and a sha256 of 64 takes four; for 8 or 6 digits the rest of a single draw is thrown away.
std::string randomHex(DemoRandom& random, std::size_t digits) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(digits);
    while (text.size() < digits) {
        std::uint64_t bits = random();
        for (int nibble = 0; nibble < 16 && text.size() < digits; ++nibble, bits >>= 4)
            text += kDigits[bits & 0xF];
    }
    return text;
}

// The outer loop counts songs but stops on the number of charts, so the last song may be cut short
// to give exactly count charts.
std::vector<DemoChart> makeCatalog(std::size_t count, DemoRandom& random) {
    std::vector<DemoChart> catalog;
    catalog.reserve(count);
    for (std::size_t song = 0; catalog.size() < count; ++song) {
        const std::string title = makeTitle(song, random);
        const std::string artist = pick(kArtists, random);
        const std::string genre = pick(kGenres, random);
        const std::string folderPath = "D:/BMS/[" + artist + "] " + title + "/";
        // Drawn once per song, so all its difficulties share the folder id as they share the
        // folder path.
        const std::string folder = randomHex(random, 8);
        const int bpm = between(random, 120, 280);
        const int difficulties = between(random, 1, 5);
        for (int difficulty = 0; difficulty < difficulties && catalog.size() < count; ++difficulty) {
            DemoChart chart;
            chart.md5 = randomHex(random, 32);
            chart.sha256 = randomHex(random, 64);
            chart.title = title;
            // difficulty stays below difficulties, which is at most 5, so the index fits the five
            // names.
            chart.subtitle = difficulties == 1 ? "" : kDifficultyNames[static_cast<std::size_t>(difficulty)];
            chart.genre = genre;
            chart.artist = artist;
            chart.folder = folder;
            chart.path = folderPath + "_" + std::to_string(difficulty) + "_" + randomHex(random, 6) + ".bms";
            chart.difficulty = difficulty + 1;
            // The first difficulty gets level 1 to 4 and the second 4 to 7. The fourth would reach
            // 10 to 13 and is capped at 12; the fifth starts at 13, so it ends up at 12 each time.
            chart.level = std::min(12, 1 + difficulty * 3 + between(random, 0, 3));
            // The ranges overlap between neighbours: 250 to 850 notes for the first difficulty,
            // 700 to 1300 for the second.
            chart.notes = 250 + difficulty * 450 + between(random, 0, 600);
            chart.bpm = bpm;
            chart.lengthMs = between(random, 95'000, 150'000);
            // size() is still this chart's own position here, so positions 49, 99, 149 and so on
            // get a copy.
            chart.copies = catalog.size() % 50 == 49 ? 1 : 0;
            catalog.push_back(std::move(chart));
        }
    }
    return catalog;
}

std::vector<DemoTable> makeTables(const std::vector<DemoChart>& catalog, std::size_t count, double scale,
                                  DemoRandom& random) {
    const std::vector<TableShape> shapes = tableShapes();
    std::vector<DemoTable> tables;
    for (std::size_t index = 0; index < count; ++index) {
        const TableShape& shape = shapes[index % shapes.size()];
        DemoTable table;
        table.name = shape.name;
        // Once the 20 shapes are used up they repeat with a number: index 20 is the first shape
        // again, with " 2" added to its name.
        if (index >= shapes.size()) table.name += " " + std::to_string(index / shapes.size() + 1);
        table.tag = shape.tag;
        table.url = "https://tables.example.net/" + std::to_string(index) + "/header.json";
        table.levels = shape.levels;
        table.folders.resize(shape.levels.size());
        const auto scaled = static_cast<std::size_t>(static_cast<double>(shape.fullSize) * scale);
        // Truncated, then raised to at least one chart per level: 1035 charts at scale 0.1 become
        // 103, and at scale 0.01 the 10 are raised to 26. std::clamp needs its lower bound not
        // above its upper one, so the catalog must hold at least as many charts as the table has
        // levels.
        const std::size_t size = std::clamp<std::size_t>(scaled, shape.levels.size(), catalog.size());
        const std::vector<std::size_t> charts = distinctCharts(size, catalog.size(), random);
        std::uniform_int_distribution<std::size_t> level(0, shape.levels.size() - 1);
        // Each chart lands in one folder, but levels are drawn at random, so a folder can stay
        // empty even when there are enough charts.
        for (const std::size_t chart : charts) table.folders[level(random)].push_back(chart);
        // The first table lists the titles that need escaping, so the demo page shows them with levels.
        for (std::size_t chart = 0; index == 0 && chart < std::min<std::size_t>(catalog.size(), 6); ++chart) {
            // Skips a chart the draw already placed, which would otherwise be listed twice in the
            // table.
            if (std::find(charts.begin(), charts.end(), chart) == charts.end())
                table.folders[level(random)].push_back(chart);
        }
        table.courses = makeCourses(shape, charts, random);
        tables.push_back(std::move(table));
    }
    return tables;
}
