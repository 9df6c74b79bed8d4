#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

// BMZ's profile score.db and library.db with the tables and columns the program reads, and
// small helpers that insert realistic rows.
extern const char* const kBmzScoreSchema;
// library.db's difficulty_tables and difficulty_table_entries, as the table readers query them.
extern const char* const kBmzDifficultyTablesSchema;
// library.db: charts with the columns the chart and statistics readers use, and the tables above.
extern const std::string kBmzLibrarySchema;

struct BmzPlay {
    std::string chart;
    std::int64_t playedAt = 0;
    std::string clear = "Easy";
    std::int32_t exScore = 0;
    std::int32_t bp = 0;
    std::string oldClear = "Failed";  // "" stores NULL
    std::int64_t oldExScore = -1;     // -1 stores NULL
    std::int64_t oldBp = -1;          // -1 stores NULL
    std::string doubleOption = "Off";
    std::string sourceKind = "Local";
    int autoplay = 0;
    std::int32_t judged = 100;  // spread over the judgement counters
};

struct BmzCoursePlay {
    std::string courseHash;
    std::string title;
    std::int64_t playedAt = 0;
    std::string clear = "Easy";
    std::int32_t exScore = 0;
    std::int32_t bp = 0;
    std::int32_t maxExScore = 0;
    int replayOnly = 0;
    std::string lnPolicy = "Ln";
    std::string ruleMode = "Normal";
};

std::string bmzPlaySql(const BmzPlay& play);
std::string bmzCoursePlaySql(const BmzCoursePlay& play);
std::string bmzChartSql(const std::string& sha256, const std::string& md5, const std::string& title,
                        const std::string& subtitle, std::int32_t notes, std::int64_t lengthMs);
// player_stats row 1 with `notes` judged notes and `playtime` seconds.
std::string bmzPlayerStatsSql(std::int64_t notes, std::int64_t playtime);
