#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/level_labels.h"

// The clear-lamp scale shared by both backends: a higher value is a better lamp.
enum ClearLamp : std::int32_t {
    NoPlay = 0,
    Failed = 1,
    AssistEasy = 2,
    LightAssistEasy = 3,
    Easy = 4,
    Normal = 5,
    Hard = 6,
    ExHard = 7,
    FullCombo = 8,
    Perfect = 9,
    Max = 10,
};

// Stands for "no earlier BP known" (BMZ rows whose old value is NULL, beatoraja first plays).
inline constexpr std::int32_t kUnknownBp = std::numeric_limits<std::int32_t>::max();

// What a play changed, and when: the lamp, the BP and the EX score before and after it.
struct PlayChange {
    std::int32_t clear = -1;
    std::int32_t oldClear = -1;
    std::int32_t bp = kUnknownBp;
    std::int32_t oldBp = kUnknownBp;
    std::int32_t score = -1;
    std::int32_t oldScore = -1;
    std::int32_t mode = -1;
    std::int64_t date = -1;  // seconds since the Unix epoch (UTC)
};

// One play-log row that improved a chart or a course.
struct UpdateRecord : PlayChange {
    // Chart: SHA-256 hex. beatoraja course: member SHA-256s concatenated (64 each).
    // BMZ course: "course:" + course_hash.
    std::string chartHash;
};

// Chart (or course) data looked up by hash.
struct SongInfo {
    std::string sha256;  // for a course: the course's chartHash as in its UpdateRecord
    std::string md5;
    std::string title;
    std::string subtitle;
    std::int32_t notes = -1;
};

// One line of the update report.
struct ReportEntry {
    std::string title;
    std::vector<LevelId> levels;  // one per selected table once level matching ran (LevelNames)
    std::int32_t clear = -1;
    std::int32_t oldClear = -1;
    std::int32_t bp = kUnknownBp;
    std::int32_t oldBp = kUnknownBp;
    std::int32_t score = -1;
    std::int32_t oldScore = -1;
    std::int32_t notes = -1;
    std::int32_t mode = -1;
};

// Key: the chart's MD5, or for a course its chartHash.
using ReportMap = std::unordered_map<std::string, ReportEntry>;

// One improving play of the period in a few integers: a period of a million plays must not carry
// a hash text per play. `chart` is a position in the log's charts (UpdateLog) or, once the chart
// data is known, in the view's songs (UpdateView).
struct UpdatePlay : PlayChange {
    std::uint32_t chart = 0;
};

// The period's improving plays as read: every chart or course once in `charts` (its hash and the
// mode of its first play, numbered in the order of first play), the plays in the log's order.
struct UpdateLog {
    std::vector<UpdateRecord> charts;
    std::vector<UpdatePlay> plays;
};

// What the update timeline shows: every improving play whose chart is known, each naming its
// song. A play's report line (for its level labels) is keyed by the song's MD5, or for a course
// by its hash (updateKeyOf).
struct UpdateView {
    std::vector<SongInfo> songs;
    std::vector<UpdatePlay> items;
};

// One play of the full history, held in a few integers: a history of millions of plays must not
// carry a hash text per play.
struct HistoryPlay {
    std::uint32_t chart;  // a position in PlayHistory::charts
    std::int32_t clear;
    std::int32_t bp;
    std::int32_t score;
    std::int64_t date;
};

// The full history as read: every chart or course played once in `charts` (as a record of its
// hash and mode, the form the song lookups take), the plays, and the charts' song data.
struct PlayHistory {
    std::vector<UpdateRecord> charts;
    std::vector<HistoryPlay> plays;
    std::vector<SongInfo> songs;
};

// Play statistics of the report header; never negative for the period fields.
struct PlayerTotals {
    std::int32_t periodNotes = 0;
    std::int32_t totalNotes = 0;
    std::int32_t periodPlaytime = 0;  // seconds
    std::int32_t totalPlaytime = 0;   // seconds
};

// The one answer to "is this a course?". beatoraja logs course plays with many modes besides
// 10000-10002 (10010 for MIRROR dans, 1000/1010, 100/110, 0/10/20 for other constraints), but a
// course hash always chains several 64-character chart hashes, and a BMZ course key begins with
// "course:", so the length settles what the mode alone cannot.
bool isCourseMode(std::int32_t mode);
bool isCourse(std::int32_t mode, std::string_view hashKey);
inline bool isCourse(const UpdateRecord& record) { return isCourse(record.mode, record.chartHash); }

// The key of the report line of a play of `song` in `mode`: the song's MD5, for a course its hash.
const std::string& reportKeyOf(std::int32_t mode, const SongInfo& song);

// "title" or "title subtitle".
std::string entryTitle(const SongInfo& song);

// The report line of one play record and its chart data; levels empty.
ReportEntry reportEntryOf(const UpdateRecord& record, const SongInfo& song);

// Chart data by sha256, pointing into the indexed list; songs without a hash take no part and
// the last of equal hashes wins.
using SongIndex = std::unordered_map<std::string_view, const SongInfo*>;
SongIndex indexSongsBySha256(const std::vector<SongInfo>& songs);
const SongInfo* findSong(const SongIndex& index, const UpdateRecord& record);

// For each chart, the position of its song in `songs` (findSong), kNoSong for a chart without one.
inline constexpr std::uint32_t kNoSong = std::numeric_limits<std::uint32_t>::max();
std::vector<std::uint32_t> songOfEachChart(const std::vector<UpdateRecord>& charts,
                                           const std::vector<SongInfo>& songs);
