/*
 * Provides the table definitions and INSERT statements from which tests build small BMZ score and
 * library databases. The builders only return SQL text; the caller runs it, after the matching
 * schema. Text values pass through quoted(), optional old values may become NULL, and note counts
 * are spread over the ten judgement columns by judgeValues(). Column lists and value lists are
 * written separately, so a change to one needs the same change in the other.
 */
#include "support/bmz_fixture.h"

namespace {

// The order must match the ten values from judgeValues(), because both are pasted into the same
// INSERT.
constexpr const char* kJudgeColumns =
    "fast_pgreat, slow_pgreat, fast_great, slow_great, fast_good, slow_good, fast_bad, slow_bad, fast_poor, slow_poor";

// Makes an SQL string literal by doubling each single quote: it's becomes 'it''s'.
std::string quoted(const std::string& text) {
    std::string result = "'";
    for (char c : text) {
        result += c;
        if (c == '\'') result += '\'';
    }
    return result + "'";
}

// Empty text stands for a missing value and is stored as NULL, not as ''.
std::string textOrNull(const std::string& text) { return text.empty() ? "NULL" : quoted(text); }
// Any negative number means missing; 0 is a real value and is stored as 0.
std::string numberOrNull(std::int64_t value) { return value < 0 ? "NULL" : std::to_string(value); }

// Ten judgement counters adding up to `total`: most as PGREAT, the rest as GREAT.
std::string judgeValues(std::int64_t total) {
    // For 100 this gives 70, written as 35 and 35, with 30 left for fast_great. Taking remainders
    // by subtraction keeps the sum exact: 5 gives 1, 2 and 2. The product total * 7 must fit in 64
    // bits, so larger counts have to be set by a separate UPDATE.
    const std::int64_t pgreat = total * 7 / 10;
    return std::to_string(pgreat / 2) + ", " + std::to_string(pgreat - pgreat / 2) + ", " +
           std::to_string(total - pgreat) + ", 0, 0, 0, 0, 0, 0, 0";
}

}  // namespace

// Several statements in one string. Tests also edit this text, for example by searching for the
// opening of course_scores with its id column, so rewording or respacing it can break them.
const char* const kBmzScoreSchema =
    "CREATE TABLE score_history (id INTEGER PRIMARY KEY, chart_sha256 TEXT NOT NULL, double_option TEXT, "
    "played_at INTEGER NOT NULL, clear_type TEXT, ex_score INTEGER, bp INTEGER, autoplay INTEGER, source_kind TEXT, "
    "old_clear_type TEXT, old_ex_score INTEGER, old_bp INTEGER, fast_pgreat INTEGER, slow_pgreat INTEGER, "
    "fast_great INTEGER, slow_great INTEGER, fast_good INTEGER, slow_good INTEGER, fast_bad INTEGER, "
    "slow_bad INTEGER, fast_poor INTEGER, slow_poor INTEGER);"
    "CREATE TABLE course_scores (id INTEGER PRIMARY KEY, course_hash TEXT NOT NULL, title TEXT, ex_score INTEGER, "
    "max_ex_score INTEGER, clear_type TEXT, bp INTEGER, played_at INTEGER, ln_policy TEXT, rule_mode TEXT, "
    "replay_only INTEGER);"
    "CREATE TABLE player_stats (id INTEGER PRIMARY KEY, playtime_seconds INTEGER, fast_pgreat INTEGER, "
    "slow_pgreat INTEGER, fast_great INTEGER, slow_great INTEGER, fast_good INTEGER, slow_good INTEGER, "
    "fast_bad INTEGER, slow_bad INTEGER, fast_poor INTEGER, slow_poor INTEGER);"
    "CREATE TABLE score_best (chart_sha256 TEXT PRIMARY KEY, clear_type TEXT, ex_score INTEGER, bp INTEGER, "
    "play_count INTEGER);";

const char* const kBmzDifficultyTablesSchema =
    "CREATE TABLE difficulty_tables (id INTEGER PRIMARY KEY, name TEXT, symbol TEXT, source_url TEXT);"
    "CREATE TABLE difficulty_table_entries (id INTEGER PRIMARY KEY, table_id INTEGER, md5 TEXT, "
    "sha256 TEXT, level TEXT, title TEXT, artist TEXT);";

// The first literal is wrapped in std::string because two character pointers cannot be added.
const std::string kBmzLibrarySchema =
    std::string("CREATE TABLE charts (sha256 TEXT PRIMARY KEY, md5 TEXT, title TEXT, subtitle TEXT, "
                "artist TEXT, total_notes INTEGER, length_ms INTEGER);") +
    kBmzDifficultyTablesSchema;

// The id is left out, so SQLite numbers the rows in the order they are inserted, which decides
// ties between plays of the same second. Only the three old values can become NULL here.
std::string bmzPlaySql(const BmzPlay& play) {
    return "INSERT INTO score_history (chart_sha256, double_option, played_at, clear_type, ex_score, bp, autoplay, "
           "source_kind, old_clear_type, old_ex_score, old_bp, " +
           std::string(kJudgeColumns) + ") VALUES (" + quoted(play.chart) + ", " + quoted(play.doubleOption) + ", " +
           std::to_string(play.playedAt) + ", " + quoted(play.clear) + ", " + std::to_string(play.exScore) + ", " +
           std::to_string(play.bp) + ", " + std::to_string(play.autoplay) + ", " + quoted(play.sourceKind) + ", " +
           textOrNull(play.oldClear) + ", " + numberOrNull(play.oldExScore) + ", " + numberOrNull(play.oldBp) +
           ", " + judgeValues(play.judged) + ");";
}

// The score and BP are written as given, so an unscored attempt is stored with zeros and not NULL.
// Leaving out the id also lets this insert work on a course_scores table without that column.
std::string bmzCoursePlaySql(const BmzCoursePlay& play) {
    return "INSERT INTO course_scores (course_hash, title, ex_score, max_ex_score, clear_type, bp, played_at, "
           "ln_policy, rule_mode, replay_only) VALUES (" +
           quoted(play.courseHash) + ", " + quoted(play.title) + ", " + std::to_string(play.exScore) + ", " +
           std::to_string(play.maxExScore) + ", " + quoted(play.clear) + ", " + std::to_string(play.bp) + ", " +
           std::to_string(play.playedAt) + ", " + quoted(play.lnPolicy) + ", " + quoted(play.ruleMode) + ", " +
           std::to_string(play.replayOnly) + ");";
}

// The sha256 is the primary key, so a chart can be added once per database. The length is in
// milliseconds, and the artist stays NULL.
std::string bmzChartSql(const std::string& sha256, const std::string& md5, const std::string& title,
                        const std::string& subtitle, std::int32_t notes, std::int64_t lengthMs) {
    return "INSERT INTO charts (sha256, md5, title, subtitle, total_notes, length_ms) VALUES (" + quoted(sha256) +
           ", " + quoted(md5) + ", " + quoted(title) + ", " + quoted(subtitle) + ", " + std::to_string(notes) + ", " +
           std::to_string(lengthMs) + ");";
}

// The id is fixed at 1, so the table holds one such row, and new totals need the old row deleted
// first. Playtime is in seconds.
std::string bmzPlayerStatsSql(std::int64_t notes, std::int64_t playtime) {
    return "INSERT INTO player_stats (id, playtime_seconds, " + std::string(kJudgeColumns) + ") VALUES (1, " +
           std::to_string(playtime) + ", " + judgeValues(notes) + ");";
}
