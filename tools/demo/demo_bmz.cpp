/*
 * Writes demo data in BMZ's layout as two SQLite databases, one with charts and difficulty tables,
 * the other with play history, course attempts, best scores and player totals. The library is
 * filled straight from the demo catalog, while the score database is produced by passing a
 * simulated history play by play through ProfileWriter, which translates the rows and keeps the
 * counts and totals. Unusual rows are placed by index and remainder instead of by chance, so the
 * same input puts them in the same places. In both databases the rows are committed before indexes
 * are created.
 */
#include "demo_bmz.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "demo_database.h"

namespace {

using Value = Inserter::Value;

// Plays and scores with a mode of this value or more belong to courses, those below it to single
// charts.
constexpr std::int32_t kCourseMode = 10000;
// This and kMax are positions in kClearTypes, so they have to change together with that array.
constexpr std::int32_t kFailed = 1;
constexpr std::int32_t kMax = 10;

// BMZ stores clear types by name; the position is the lamp number.
constexpr std::array<const char*, 11> kClearTypes = {"NoPlay",    "Failed",  "AssistEasy", "LightAssistEasy",
                                                     "Easy",      "Normal",  "Hard",       "ExHard",
                                                     "FullCombo", "Perfect", "Max"};
// Picked by history row number modulo 5; "Off" stands here twice and so comes up in two rows of
// five.
constexpr std::array<const char*, 5> kLaneOptions = {"Off", "Mirror", "Off", "Random", "S-Random"};
constexpr std::array<const char*, 2> kDoubleOptions = {"Battle", "Flip"};

// appendJudges() supplies its values in this same order. They are bound by position, so reordering
// one without the other would store counts under the wrong column.
constexpr std::array<const char*, 10> kJudgeColumns = {
    "fast_pgreat", "slow_pgreat", "fast_great", "slow_great", "fast_good",
    "slow_good",   "fast_bad",    "slow_bad",   "fast_poor",  "slow_poor"};

constexpr const char* kLibrarySchema =
    "CREATE TABLE charts (id INTEGER PRIMARY KEY, sha256 TEXT NOT NULL UNIQUE, md5 TEXT NOT NULL, "
    "path TEXT NOT NULL, folder_crc TEXT, title TEXT NOT NULL, subtitle TEXT NOT NULL DEFAULT '', "
    "artist TEXT, genre TEXT, play_level INTEGER, difficulty INTEGER, key_mode INTEGER, "
    "min_bpm REAL, max_bpm REAL, total_notes INTEGER, length_ms INTEGER, added_at INTEGER);"
    "CREATE TABLE difficulty_tables (id INTEGER PRIMARY KEY, name TEXT NOT NULL, "
    "symbol TEXT NOT NULL DEFAULT '', source_url TEXT, data_url TEXT, updated_at INTEGER);"
    "CREATE TABLE difficulty_table_entries (id INTEGER PRIMARY KEY, "
    "table_id INTEGER NOT NULL REFERENCES difficulty_tables (id) ON DELETE CASCADE, level TEXT, "
    "md5 TEXT NOT NULL DEFAULT '', sha256 TEXT NOT NULL DEFAULT '', title TEXT, artist TEXT);";
// Kept apart from the schema because they are created after the rows are in: building an index
// once over a full table is cheaper than updating it with every insert.
constexpr const char* kLibraryIndexes =
    "CREATE INDEX idx_charts_md5 ON charts (md5);"
    "CREATE INDEX idx_difficulty_table_entries_table ON difficulty_table_entries (table_id);";
// Created only on request, through withIndexes, so the score database has to be usable without
// them.
constexpr const char* kScoreIndexes =
    "CREATE INDEX idx_score_history_played_at ON score_history (played_at);"
    "CREATE INDEX idx_score_history_chart ON score_history (chart_sha256);"
    "CREATE INDEX idx_course_scores_course ON course_scores (course_hash, played_at);";

// The ten judgement counter columns, each followed by `suffix`, then ", ".
std::string judgeColumns(std::string_view suffix) {
    // The result ends in ", ", so a caller must put another column directly after it.
    std::string columns;
    for (const char* column : kJudgeColumns) columns.append(column).append(suffix).append(", ");
    return columns;
}

// "?,?,...": `count` parameters.
std::string placeholders(std::size_t count) {
    std::string text;
    // A count of 3 gives "?,?,?" and 0 gives an empty string.
    for (std::size_t index = 0; index < count; ++index) text += index == 0 ? "?" : ",?";
    return text;
}

std::string scoreSchema() {
    const std::string judges = judgeColumns(" INTEGER NOT NULL DEFAULT 0");
    // The INSERT for score_history leaves out source_kind, gauge and ln_policy, so those columns
    // take the defaults given here. The same judgement columns go into player_stats further down.
    return "CREATE TABLE score_history (id INTEGER PRIMARY KEY AUTOINCREMENT, "
           "chart_sha256 TEXT NOT NULL, played_at INTEGER NOT NULL, "
           "source_kind TEXT NOT NULL DEFAULT 'Local', autoplay INTEGER NOT NULL DEFAULT 0, "
           "double_option TEXT NOT NULL DEFAULT 'Off', lane_option TEXT NOT NULL DEFAULT 'Off', "
           "gauge TEXT NOT NULL DEFAULT 'Normal', ln_policy TEXT NOT NULL DEFAULT 'Ln', "
           "clear_type TEXT NOT NULL, ex_score INTEGER NOT NULL, bp INTEGER NOT NULL, "
           "max_combo INTEGER NOT NULL, old_clear_type TEXT, old_ex_score INTEGER, old_bp INTEGER, "
           "old_max_combo INTEGER, " +
           judges +
           "total_notes INTEGER NOT NULL);"
           "CREATE TABLE course_scores (id INTEGER PRIMARY KEY AUTOINCREMENT, "
           "course_hash TEXT NOT NULL, title TEXT NOT NULL DEFAULT '', chart_sha256s TEXT NOT NULL, "
           "played_at INTEGER NOT NULL, ln_policy TEXT NOT NULL, rule_mode TEXT NOT NULL, "
           "gauge TEXT NOT NULL DEFAULT 'Grade', replay_only INTEGER NOT NULL DEFAULT 0, "
           "clear_type TEXT NOT NULL, ex_score INTEGER NOT NULL, max_ex_score INTEGER NOT NULL, "
           "bp INTEGER NOT NULL, max_combo INTEGER NOT NULL);"
           "CREATE TABLE score_best (chart_sha256 TEXT NOT NULL, ln_policy TEXT NOT NULL, "
           "clear_type TEXT NOT NULL, ex_score INTEGER NOT NULL, bp INTEGER NOT NULL, "
           "max_combo INTEGER NOT NULL, play_count INTEGER NOT NULL, clear_count INTEGER NOT NULL, "
           "updated_at INTEGER NOT NULL, PRIMARY KEY (chart_sha256, ln_policy)) WITHOUT ROWID;"
           "CREATE TABLE player_stats (id INTEGER PRIMARY KEY CHECK (id = 1), "
           "play_count INTEGER NOT NULL, clear_count INTEGER NOT NULL, " +
           judges +
           "max_combo INTEGER NOT NULL, playtime_seconds INTEGER NOT NULL, updated_at INTEGER NOT NULL);";
}

const char* clearType(std::int32_t lamp) {
    // Clamping keeps the index inside the array: -1 gives "NoPlay" and 12 gives "Max".
    return kClearTypes[static_cast<std::size_t>(std::clamp(lamp, 0, kMax))];
}

std::string asciiUpper(std::string text) {
    for (char& c : text) {
        // Only a to z change, independent of the locale. A hex hash keeps its value and merely
        // changes its spelling.
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// BMZ counts poor and miss together as poor.
void appendJudges(std::vector<Value>& values, const DemoJudges& j) {
    // The order must match kJudgeColumns. With epr 3 and ems 2, for example, fast_poor becomes 5.
    for (const std::int64_t count :
         {j.epg, j.lpg, j.egr, j.lgr, j.egd, j.lgd, j.ebd, j.lbd, j.epr + j.ems, j.lpr + j.lms}) {
        values.emplace_back(count);
    }
}

void insertCharts(DemoDatabase& db, const std::vector<DemoChart>& catalog) {
    Inserter charts(db.get(),
                    "INSERT INTO charts (sha256, md5, path, folder_crc, title, subtitle, artist, genre, "
                    "play_level, difficulty, key_mode, min_bpm, max_bpm, total_notes, length_ms, added_at) "
                    "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    // added_at grows by one per chart, so the values are distinct and follow the catalog order.
    const std::int64_t added = 1'650'000'000;
    for (std::size_t index = 0; index < catalog.size(); ++index) {
        const DemoChart& chart = catalog[index];
        // Charts scanned from some archives carry their MD5 in upper case.
        const std::string md5 = index % 11 == 5 ? asciiUpper(chart.md5) : chart.md5;
        // Charts 5, 16, 27 and so on get the upper-case MD5, while table entries use the catalog's
        // spelling, so matching the two has to ignore case. The single bpm value fills both the
        // minimum and the maximum.
        charts.row({chart.sha256, md5, chart.path, chart.folder, chart.title, chart.subtitle, chart.artist,
                    chart.genre, std::int64_t{chart.level}, std::int64_t{chart.difficulty}, std::int64_t{7},
                    std::int64_t{chart.bpm}, std::int64_t{chart.bpm}, std::int64_t{chart.notes},
                    std::int64_t{chart.lengthMs}, added + static_cast<std::int64_t>(index)});
    }
}

// Older tables list charts by MD5, newer ones by both hashes, and now and then an entry has
// only its SHA-256, spelled in upper case.
void insertTableEntries(Inserter& entries, std::int64_t tableId, const DemoTable& table, bool withSha256,
                        const std::vector<DemoChart>& catalog) {
    // Runs on across the levels, so the entries with only a SHA-256 are the 8th, 23rd and 38th of
    // the table, not of each level.
    std::size_t entry = 0;
    for (std::size_t level = 0; level < table.levels.size(); ++level) {
        // Levels and folders are read with the same index, so folders needs an element for every
        // level.
        for (const std::size_t position : table.folders[level]) {
            const DemoChart& chart = catalog[position];
            const bool sha256Only = entry++ % 15 == 7;
            // The SHA-256-only case wins over withSha256. A hash that is left out becomes an empty
            // string and not null, since both hash columns are NOT NULL.
            const std::string sha256 = sha256Only ? asciiUpper(chart.sha256) : withSha256 ? chart.sha256 : "";
            entries.row({tableId, table.levels[level], sha256Only ? "" : chart.md5, sha256, chart.title,
                         chart.artist});
        }
    }
}

std::vector<DifficultyTable> insertTables(DemoDatabase& db, const std::vector<DemoTable>& tables,
                                          const std::vector<DemoChart>& catalog) {
    Inserter rows(db.get(),
                  "INSERT INTO difficulty_tables (id, name, symbol, source_url, data_url, updated_at) VALUES "
                  "(?,?,?,?,?,?)");
    Inserter entries(
        db.get(),
        "INSERT INTO difficulty_table_entries (table_id, level, md5, sha256, title, artist) VALUES "
        "(?,?,?,?,?,?)");
    std::vector<DifficultyTable> listed;
    for (std::size_t index = 0; index < tables.size(); ++index) {
        const DemoTable& table = tables[index];
        // Ids are assigned here, from 1, so that the entries can refer to their table without
        // asking the database for its id.
        const auto id = static_cast<std::int64_t>(index + 1);
        // Replaces the last part of the address: "a/b/table.html" becomes "a/b/score.json".
        // Without a slash, rfind() returns npos, adding 1 wraps to 0, and only "score.json"
        // remains.
        const std::string dataUrl = table.url.substr(0, table.url.rfind('/') + 1) + "score.json";
        rows.row({id, table.name, table.tag, table.url, dataUrl, std::int64_t{1'700'000'000} + id});
        // Counting from 0, tables 1, 4, 7 and so on list both hashes; the others rely on MD5 apart
        // from their SHA-256-only entries.
        insertTableEntries(entries, id, table, index % 3 == 1, catalog);
        listed.push_back({table.name, table.url});
    }
    // The player's own list has no source, so the table search does not offer it.
    const auto own = static_cast<std::int64_t>(tables.size() + 1);
    rows.row({own, "お気に入り", "♡", nullptr, nullptr, std::int64_t{1'700'000'000}});
    // Takes the first 20 charts, or the whole catalog if it is smaller, and deals them out to
    // levels 1, 2 and 3 in turn.
    for (std::size_t position = 0; position < std::min<std::size_t>(catalog.size(), 20); ++position) {
        const DemoChart& chart = catalog[position];
        entries.row({own, std::to_string(position % 3 + 1), chart.md5, "", chart.title, chart.artist});
    }
    return listed;
}

// The part of a course_scores row that is the same for every attempt at the course. The hash is
// drawn at random and cannot be computed from the members, so it has to be looked up in the map.
struct BmzCourse {
    std::string hash;
    std::string title;
    std::string ruleMode;
    std::string charts;  // member SHA-256 values, comma separated
};

// BMZ's courses keyed by the simulation's course hash (the member hashes joined).
std::unordered_map<std::string, BmzCourse> bmzCourses(const std::vector<DemoTable>& tables,
                                                      const std::vector<DemoChart>& catalog,
                                                      DemoRandom& random) {
    std::unordered_map<std::string, BmzCourse> courses;
    for (const DemoTable& table : tables) {
        for (const DemoCourse& course : table.courses) {
            // The same hashes in two forms: joined has no separators and is the map key that a
            // play's sha256 must equal, while listed has commas and goes into the chart_sha256s
            // column.
            std::string joined, listed;
            for (const std::size_t chart : course.charts) {
                joined += catalog[chart].sha256;
                listed += (listed.empty() ? "" : ",") + catalog[chart].sha256;
            }
            const bool mirror = std::find(course.constraints.begin(), course.constraints.end(), "MIRROR") !=
                                course.constraints.end();
            // If two tables have a course with the same charts in the same order, the first one is
            // kept. The arguments are evaluated even then, so a duplicate still draws from random
            // and shifts the numbers that follow.
            courses.try_emplace(
                joined, BmzCourse{randomHex(random, 64), course.name, mirror ? "Mirror" : "Normal", listed});
        }
    }
    return courses;
}

// An autoplay run of the chart just before `play`: every note a PGREAT, the best unchanged.
DemoPlayRow autoplayBefore(const DemoPlayRow& play) {
    // The copy keeps the old best fields and firstPlay, so both rows refer to the same earlier
    // best.
    DemoPlayRow run = play;
    run.clear = kMax;
    run.exscore = play.notes * 2;
    run.bp = 0;
    run.combo = play.notes;
    run.judges = DemoJudges{};
    // The second part takes the remainder so that the two add up to the note count: 501 notes give
    // 250 and 251, with an EX score of 1002.
    run.judges.epg = play.notes / 2;
    run.judges.lpg = play.notes - play.notes / 2;
    run.date = play.date - 150;
    return run;
}

// Turns simulated plays into BMZ rows. Plays must come in history order, because row and attempt
// numbers decide which of them get special treatment, and playerStats() belongs after the last
// play, since it writes the totals gathered so far. The database is held by reference and has to
// outlive the writer.
class ProfileWriter {
public:
    // The 24 parameters of the history insert are nine leading columns, four old best columns, ten
    // judgement counts and total_notes. insertHistory() must supply exactly that many, in that
    // order.
    ProfileWriter(DemoDatabase& db, std::unordered_map<std::string, BmzCourse> courses, std::int64_t now)
        : m_db(db),
          m_history(db.get(),
                    "INSERT INTO score_history (chart_sha256, played_at, autoplay, double_option, "
                    "lane_option, clear_type, ex_score, bp, max_combo, old_clear_type, old_ex_score, "
                    "old_bp, old_max_combo, " +
                        judgeColumns("") + "total_notes) VALUES (" + placeholders(24) + ")"),
          m_courseRows(db.get(),
                       "INSERT INTO course_scores (course_hash, title, chart_sha256s, played_at, ln_policy, "
                       "rule_mode, replay_only, clear_type, ex_score, max_ex_score, bp, max_combo) VALUES "
                       "(?,?,?,?,?,?,?,?,?,?,?,?)"),
          m_courses(std::move(courses)),
          m_now(now) {}

    void chartPlay(const DemoPlayRow& play) {
        // Read once, before an autoplay row may be added, so both tests below see the same number.
        // Autoplay rows count too: after one, the next play finds an index two higher instead of
        // one.
        const std::size_t index = m_counts.scoreHistoryRows;
        if (index % 37 == 20) insertHistory(autoplayBefore(play), "Off", true);
        const bool doubleOption = index % 29 == 13;
        // Index 13 is odd and gives "Flip"; 42, the next match, is even and gives "Battle".
        insertHistory(play, doubleOption ? kDoubleOptions[index % 2] : "Off", false);
        // Only the real play enters the totals; the autoplay run is left out.
        m_totals.count(play);
    }

    // The last attempt of the history always comes with an unscored attempt before it and a
    // replay after it, so every demo has both near its end.
    void coursePlay(const DemoPlayRow& play, bool last) {
        // at() throws for an unknown key, so the map must have been built from the same tables and
        // catalog as the history.
        const BmzCourse& course = m_courses.at(play.sha256);
        // Counts attempts, not rows: the extra rows written below do not advance it.
        const std::size_t index = m_coursePlays++;
        const char* lnPolicy = index % 11 == 7 ? "Cn" : "Ln";
        if (last || index % 17 == 3) {
            // The note count is kept, so the row still shows the course's full max_ex_score beside
            // a score of 0.
            DemoPlayRow quit = play;
            quit.clear = kFailed;
            quit.exscore = 0;
            quit.bp = 0;
            quit.combo = 0;
            quit.date = play.date - 180;
            insertCourse(course, quit, lnPolicy, false);
        }
        insertCourse(course, play, lnPolicy, false);
        if (last || index % 13 == 5) {
            DemoPlayRow replay = play;
            // Capped so that the replay does not lie after the end of the demo: for a play 100
            // before m_now, the replay is dated m_now and not 140 past it.
            replay.date = std::min(play.date + 240, m_now);
            insertCourse(course, replay, lnPolicy, true);
        }
        m_totals.count(play);
    }

    void bestScores(const std::vector<DemoBestScore>& scores) {
        Inserter best(m_db.get(),
                      "INSERT INTO score_best (chart_sha256, ln_policy, clear_type, ex_score, bp, max_combo, "
                      "play_count, clear_count, updated_at) VALUES (?,?,?,?,?,?,?,?,?)");
        for (const DemoBestScore& score : scores) {
            // score_best is filled for single charts only; course results appear in course_scores.
            if (score.mode >= kCourseMode) continue;
            const DemoJudges& j = score.judges;
            // Two points for each pgreat and one for each great: 300 and 50 give 650.
            const std::int64_t exScore = (j.epg + j.lpg) * 2 + j.egr + j.lgr;
            // The policy is fixed, and the primary key is chart plus policy, so a chart may appear
            // only once among the scores written here.
            best.row({score.sha256, "Ln", clearType(score.clear), exScore, std::int64_t{score.minbp},
                      std::int64_t{score.combo}, std::int64_t{score.playcount},
                      std::int64_t{score.clearcount}, score.date});
        }
    }

    void playerStats() {
        // The id is the literal 1 because the table's CHECK allows no other, which also means this
        // can run only once per database. The 15 parameters are two counts, ten judgements and
        // three closing values.
        Inserter stats(m_db.get(),
                       "INSERT INTO player_stats (id, play_count, clear_count, " + judgeColumns("") +
                           "max_combo, playtime_seconds, updated_at) VALUES (1," + placeholders(15) + ")");
        std::vector<Value> values = {m_totals.playcount, m_totals.clear};
        appendJudges(values, m_totals.judges);
        values.insert(values.end(), {m_totals.maxcombo, m_totals.playtime, m_now});
        stats.row(values);
    }

    BmzProfileCounts counts() const { return m_counts; }

private:
    void insertHistory(const DemoPlayRow& play, const char* doubleOption, bool autoplay) {
        // Values are bound by position and follow the column list in the constructor. The lane
        // option cycles with the row number, so autoplay rows advance it as well.
        std::vector<Value> values = {play.sha256,
                                     play.date,
                                     std::int64_t{autoplay ? 1 : 0},
                                     doubleOption,
                                     kLaneOptions[m_counts.scoreHistoryRows % kLaneOptions.size()],
                                     clearType(play.clear),
                                     std::int64_t{play.exscore},
                                     std::int64_t{play.bp},
                                     std::int64_t{play.combo}};
        // A first play has no earlier best, which is stored as null so that it differs from a best
        // of 0. Both branches add four values, keeping the later ones in their columns.
        if (play.firstPlay) {
            values.insert(values.end(), {nullptr, nullptr, nullptr, nullptr});
        } else {
            values.insert(values.end(), {clearType(play.oldClear), std::int64_t{play.oldScore},
                                         std::int64_t{play.oldBp}, std::int64_t{play.oldCombo}});
        }
        appendJudges(values, play.judges);
        values.emplace_back(std::int64_t{play.notes});
        m_history.row(values);
        ++m_counts.scoreHistoryRows;
    }

    void insertCourse(const BmzCourse& course, const DemoPlayRow& play, const char* lnPolicy,
                      bool replayOnly) {
        m_courseRows.row({course.hash, course.title, course.charts, play.date, lnPolicy, course.ruleMode,
                          std::int64_t{replayOnly ? 1 : 0}, clearType(play.clear), std::int64_t{play.exscore},
                          std::int64_t{play.notes} * 2, std::int64_t{play.bp}, std::int64_t{play.combo}});
        // Includes the unscored attempts and the replays, so it can exceed the number of course
        // plays in the history.
        ++m_counts.courseRows;
    }

    DemoDatabase& m_db;
    Inserter m_history;
    Inserter m_courseRows;
    std::unordered_map<std::string, BmzCourse> m_courses;
    // Latest date allowed for a replay, and the updated_at value of player_stats.
    std::int64_t m_now;
    std::size_t m_coursePlays = 0;
    DemoPlayerRow m_totals;
    BmzProfileCounts m_counts;
};

}  // namespace

std::vector<DifficultyTable> writeBmzLibrary(const std::filesystem::path& file,
                                             const std::vector<DemoChart>& catalog,
                                             const std::vector<DemoTable>& tables) {
    DemoDatabase db(file, kLibrarySchema);
    insertCharts(db, catalog);
    std::vector<DifficultyTable> listed = insertTables(db, tables, catalog);
    db.commit();
    // Runs after the commit, when the charts and table entries are complete.
    db.execute(kLibraryIndexes, "index");
    return listed;
}

BmzProfileCounts writeBmzScoreDatabase(const std::filesystem::path& file, const DemoHistory& history,
                                       const std::vector<DemoTable>& tables,
                                       const std::vector<DemoChart>& catalog, bool withIndexes,
                                       std::int64_t now, DemoRandom& random) {
    DemoDatabase db(file, scoreSchema());
    BmzProfileCounts counts;
    {
        // The inner block destroys the writer, and its inserters with it, before the commit. The
        // counts are copied out first because they would be lost with it.
        ProfileWriter writer(db, bmzCourses(tables, catalog, random), now);
        // Searches from the back, so it finds the final course play even when single charts follow
        // it.
        const auto lastCourse =
            std::find_if(history.plays.rbegin(), history.plays.rend(),
                         [](const DemoPlayRow& play) { return play.mode >= kCourseMode; });
        // Stays null for a history without course plays, in which case coursePlay() is not reached
        // either.
        const DemoPlayRow* last = lastCourse == history.plays.rend() ? nullptr : &*lastCourse;
        for (const DemoPlayRow& play : history.plays) {
            if (play.mode < kCourseMode) {
                writer.chartPlay(play);
            } else {
                // Compares addresses, not contents. This works because the loop takes each play by
                // reference from the same container; a loop over copies would match none.
                writer.coursePlay(play, &play == last);
            }
        }
        writer.bestScores(history.scores);
        // Has to come after the loop, which builds up the totals it writes.
        writer.playerStats();
        counts = writer.counts();
    }
    db.commit();
    if (withIndexes) db.execute(kScoreIndexes, "index");
    return counts;
}
