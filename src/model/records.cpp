#include "model/records.h"

bool isCourseMode(std::int32_t mode) { return mode == 10000 || mode == 10001 || mode == 10002; }

bool isCourse(std::int32_t mode, std::string_view hashKey) {
    constexpr std::size_t kChartHashLength = 64;
    return isCourseMode(mode) || hashKey.size() > kChartHashLength;
}

std::string entryTitle(const SongInfo& song) {
    if (song.subtitle.empty()) return song.title;
    std::string title;
    title.reserve(song.title.size() + 1 + song.subtitle.size());
    title.append(song.title).append(" ").append(song.subtitle);
    return title;
}

ReportEntry reportEntryOf(const UpdateRecord& record, const SongInfo& song) {
    ReportEntry entry;
    entry.title = entryTitle(song);
    entry.clear = record.clear;
    entry.oldClear = record.oldClear;
    entry.bp = record.bp;
    entry.oldBp = record.oldBp;
    entry.score = record.score;
    entry.oldScore = record.oldScore;
    entry.notes = song.notes;
    entry.mode = record.mode;
    return entry;
}

SongIndex indexSongsBySha256(const std::vector<SongInfo>& songs) {
    SongIndex index;
    index.reserve(songs.size());
    for (const SongInfo& song : songs) {
        if (!song.sha256.empty()) index.insert_or_assign(song.sha256, &song);
    }
    return index;
}

const SongInfo* findSong(const SongIndex& index, const UpdateRecord& record) {
    const auto found = index.find(record.chartHash);
    return found != index.end() ? found->second : nullptr;
}
