#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/records.h"
#include "sources/play_collector.h"

// The log a backend would read from `records`, one play per record.
inline UpdateLog updateLogOf(const std::vector<UpdateRecord>& records) {
    UpdateCollector plays;
    for (const UpdateRecord& record : records) {
        plays.add(record.chartHash, record.mode, UpdatePlay{record, 0});
    }
    return plays.take();
}

// One play of a timeline made for a test: the key of its report line, the values it shows (title
// and notes as its song has them) and when it was played.
struct TimelinePlay {
    std::string key;
    ReportEntry shown;
    std::int32_t date = 0;
};

// The update timeline of `plays`, each with a song of its own whose MD5 (and, for a course, hash)
// is the play's key.
inline UpdateView timelineOf(const std::vector<TimelinePlay>& plays) {
    UpdateView view;
    for (const TimelinePlay& play : plays) {
        const ReportEntry& shown = play.shown;
        view.songs.push_back(SongInfo{play.key, play.key, shown.title, "", shown.notes});
        const PlayChange change{shown.clear, shown.oldClear, shown.bp,   shown.oldBp,
                                shown.score, shown.oldScore, shown.mode, play.date};
        view.items.push_back(UpdatePlay{change, static_cast<std::uint32_t>(view.items.size())});
    }
    return view;
}

// The report lines of `plays`, one per key: the first play of a key gives its line, and with it the
// level labels every play of that key shows.
inline ReportMap linesOf(const std::vector<TimelinePlay>& plays) {
    ReportMap entries;
    for (const TimelinePlay& play : plays) entries.try_emplace(play.key, play.shown);
    return entries;
}

// Each play of `log` as a record with its chart's hash, in the log's order.
inline std::vector<UpdateRecord> recordsOf(const UpdateLog& log) {
    std::vector<UpdateRecord> records;
    for (const UpdatePlay& play : log.plays) {
        records.push_back(UpdateRecord{play, log.charts[play.chart].chartHash});
    }
    return records;
}
