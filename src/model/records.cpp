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
