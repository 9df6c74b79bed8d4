#include "pipeline/delta_assembly.h"

#include <algorithm>
#include <iostream>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/file_checks.h"
#include "base/user_error.h"
#include "config/settings.h"
#include "sources/beatoraja/score_log.h"
#include "sources/beatoraja/song_lookup.h"
#include "sources/bmz/chart_info.h"
#include "sources/bmz/play_records.h"
#include "tables/level_matching.h"

namespace {

struct BackendMessages {
    const char* scoreLogMissing;
    const char* songDatabaseMissing;
    const char* scoreLogUnreadable;
    const char* songDatabaseUnreadable;
};

constexpr BackendMessages kBeatorajaMessages = {
    "scorelog.db が見つかりません。プレイヤーフォルダの設定を確認してください。\n",
    "songdata.db が見つかりません。プレイヤーフォルダの設定を確認してください。\n",
    "scorelog.db の読み込みに失敗しました。beatorajaが起動中の場合は終了してから再実行してください。\n",
    "songdata.db の読み込みに失敗しました。beatorajaが起動中の場合は終了してから再実行してください。\n",
};
constexpr BackendMessages kBmzMessages = {
    "score.db が見つかりません。BMZのプロファイルフォルダの設定を確認してください。\n",
    "library.db "
    "が見つかりません。BMZのプロファイルフォルダ(data/profiles/<プロファイル名>)を指定してください。\n",
    "score.db "
    "の読み込みに失敗しました。BMZが古い場合は、最新版に更新して一度起動してから再実行してください。\n",
    "library.db "
    "の読み込みに失敗しました。BMZが古い場合は、最新版に更新して一度起動してから再実行してください。\n",
};

FetchStatus readUpdates(const std::filesystem::path& scoreLogPath, std::vector<UpdateRecord>& records) {
    if (currentBackend() == Backend::BMZ) return readBmzDelta(scoreLogPath, records);
    return readScoreLog(scoreLogPath, records);
}

FetchStatus lookUpChartData(const std::filesystem::path& scoreLogPath,
                            const std::filesystem::path& songDbPath, const std::vector<UpdateRecord>& merged,
                            KnownCharts& known, std::vector<SongInfo>& songs) {
    if (currentBackend() == Backend::BMZ)
        return lookUpBmzSongs(scoreLogPath, songDbPath, merged, known, songs);
    return lookUpSongs(songDbPath, merged, known, songs);
}

void requireFile(const std::filesystem::path& path, const char* missingMessage) {
    if (!existsOrThrow(path)) throw UserError(missingMessage + path.string());
}

[[noreturn]] void raiseReadFailure(const char* message, const std::filesystem::path& path,
                                   const FetchStatus& status) {
    throw UserError(message + path.string() + "\n(" + status.message() + ")");
}

const std::string& keyOf(const UpdateRecord& record, const SongInfo& song) {
    return isCourse(record) ? record.chartHash : song.md5;
}

}  // namespace

std::vector<UpdateRecord> mergeUpdates(const std::vector<UpdateRecord>& records) {
    std::vector<UpdateRecord> merged;
    std::unordered_map<std::string_view, std::size_t> positions;
    positions.reserve(records.size());
    for (const UpdateRecord& record : records) {
        const auto [position, added] = positions.try_emplace(record.chartHash, merged.size());
        if (added) {
            merged.push_back(record);
            continue;
        }
        UpdateRecord& best = merged[position->second];
        best.clear = std::max(best.clear, record.clear);
        best.oldClear = std::min(best.oldClear, record.oldClear);
        best.bp = std::min(best.bp, record.bp);
        best.oldBp = std::max(best.oldBp, record.oldBp);
        best.score = std::max(best.score, record.score);
        best.oldScore = std::min(best.oldScore, record.oldScore);
    }
    return merged;
}

ReportMap buildReportEntries(const std::vector<UpdateRecord>& merged, const std::vector<SongInfo>& songs) {
    for (const SongInfo& song : songs) {
        if (song.sha256.empty())
            std::cerr << "[WARN] No sha256 in " << song.title << song.subtitle << " (@songdata.db)\n";
    }
    const SongIndex index = indexSongsBySha256(songs);
    ReportMap entries;
    entries.reserve(merged.size());
    std::size_t skipped = 0;
    for (const UpdateRecord& record : merged) {
        const SongInfo* song = findSong(index, record);
        if (song == nullptr) {
            ++skipped;
            continue;
        }
        ReportEntry entry = reportEntryOf(record, *song);
        const std::string& key = keyOf(record, *song);
        if (key.empty()) {
            std::cerr << "[WARN] Empty MD5 for song: " << entry.title << "\n";
            continue;
        }
        entries.insert_or_assign(key, std::move(entry));
    }
    if (skipped > 0) std::cerr << "[WARN] " << skipped << " score(s) skipped (not found in songdata.db).\n";
    return entries;
}

std::vector<TimelineItem> buildTimeline(const std::vector<UpdateRecord>& records,
                                        const std::vector<SongInfo>& songs) {
    const SongIndex index = indexSongsBySha256(songs);
    std::vector<TimelineItem> timeline;
    timeline.reserve(records.size());
    for (const UpdateRecord& record : records) {
        const SongInfo* song = findSong(index, record);
        if (song == nullptr || keyOf(record, *song).empty()) continue;
        TimelineItem item{keyOf(record, *song), reportEntryOf(record, *song)};
        item.entry.date = record.date;
        timeline.push_back(std::move(item));
    }
    return timeline;
}

FetchStatus fetchDelta(const std::filesystem::path& scoreLogPath, const std::filesystem::path& songDbPath,
                       TableLevels& levels, KnownCharts& known, ReportMap& entries,
                       std::vector<TimelineItem>& timeline) {
    std::cout << "\n[INFO] Start fetching delta\n";
    const BackendMessages& messages = currentBackend() == Backend::BMZ ? kBmzMessages : kBeatorajaMessages;
    requireFile(scoreLogPath, messages.scoreLogMissing);
    requireFile(songDbPath, messages.songDatabaseMissing);

    std::vector<UpdateRecord> records;
    const FetchStatus read = readUpdates(scoreLogPath, records);
    if (read) {
        std::cerr << "[FATAL] score log fetch failed: " << read.message() << "\n";
        raiseReadFailure(messages.scoreLogUnreadable, scoreLogPath, read);
    }
    if (records.empty()) {
        std::cerr << "[WARN] Delta is empty\n";
        return fetchSuccess();
    }

    // The unmerged rows stay only for the timeline, which lists every play.
    const bool withTimeline = settings().report.diffTimeline;
    const std::vector<UpdateRecord> merged = mergeUpdates(records);
    if (!withTimeline) std::vector<UpdateRecord>().swap(records);
    std::cout << "[INFO] Delta count: " << merged.size() << "\n";

    std::vector<SongInfo> songs;
    const FetchStatus looked = lookUpChartData(scoreLogPath, songDbPath, merged, known, songs);
    if (looked) {
        std::cerr << "[FATAL] song data fetch failed: " << looked.message() << "\n";
        raiseReadFailure(messages.songDatabaseUnreadable, songDbPath, looked);
    }

    if (withTimeline) timeline = buildTimeline(records, songs);
    entries = buildReportEntries(merged, songs);
    // Only the report lines are labelled: a timeline item shows the labels of the line of its
    // chart, so a chart played a hundred times is matched once and its labels are held once.
    std::vector<TimelineItem> labelledThroughTheirLines;
    fetchTableLevels(levels, entries, labelledThroughTheirLines);
    std::cout << "[INFO] Fetching delta finished\n";
    return fetchSuccess();
}

FetchStatus fetchDelta(const std::filesystem::path& scoreLogPath, const std::filesystem::path& songDbPath,
                       const std::vector<DifficultyTable>& tables, ReportMap& entries,
                       std::vector<TimelineItem>& timeline) {
    TableLevels levels(tables, songDbPath);
    KnownCharts known;
    return fetchDelta(scoreLogPath, songDbPath, levels, known, entries, timeline);
}
