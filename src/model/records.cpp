/*
 * Joins play records with chart data by hash and builds report titles, keys and lines from the
 * pair. The song index is built once and each chart is then looked up in it, so the join takes one
 * pass over either list. The index holds views and pointers into the song list, which must outlive
 * it and stay unmodified.
 */
#include "model/records.h"

bool isCourseMode(std::int32_t mode) { return mode == 10000 || mode == 10001 || mode == 10002; }

// Exactly 64 characters is a single chart; two chained hashes make 128, a course even when the
// mode is 0.
bool isCourse(std::int32_t mode, std::string_view hashKey) {
    constexpr std::size_t kChartHashLength = 64;
    return isCourseMode(mode) || hashKey.size() > kChartHashLength;
}

const std::string& reportKeyOf(std::int32_t mode, const SongInfo& song) {
    return isCourse(mode, song.sha256) ? song.sha256 : song.md5;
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
        // For a repeated hash only the pointer is replaced; the key still views the first song's
        // text.
        if (!song.sha256.empty()) index.insert_or_assign(song.sha256, &song);
    }
    return index;
}

const SongInfo* findSong(const SongIndex& index, const UpdateRecord& record) {
    const auto found = index.find(record.chartHash);
    return found != index.end() ? found->second : nullptr;
}

std::vector<std::uint32_t> songOfEachChart(const std::vector<UpdateRecord>& charts,
                                           const std::vector<SongInfo>& songs) {
    const SongIndex index = indexSongsBySha256(songs);
    std::vector<std::uint32_t> positions;
    positions.reserve(charts.size());
    for (const UpdateRecord& chart : charts) {
        const SongInfo* song = findSong(index, chart);
        // The pointers lead into `songs` itself, so a match on its third element gives 2.
        positions.push_back(song != nullptr ? static_cast<std::uint32_t>(song - songs.data()) : kNoSong);
    }
    return positions;
}
