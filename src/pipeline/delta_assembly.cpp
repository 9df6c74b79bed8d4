#include "pipeline/delta_assembly.h"

#include <algorithm>
#include <iostream>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/file_checks.h"
#include "base/user_error.h"
#include "base/whole_file.h"

namespace {

// A folder or a device where a database should be (a mistyped "songpath", say) is a setting to
// fix, not a player that has the file open.
void requireFile(const std::filesystem::path& path, const char* missingMessage, const std::string& name) {
    if (!existsOrThrow(path)) throw UserError(missingMessage + path.string());
    if (const std::string reason = notRegularFileReason(path); !reason.empty()) {
        throw UserError(name + " は" + reason + "。パスの設定を確認してください。\n" + path.string());
    }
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

FetchStatus fetchDelta(const PlayerBackend& backend, const PlayerFiles& files, bool withTimeline, Period& period,
                       TableLevels& levels, KnownCharts& known, ReportMap& entries,
                       std::vector<TimelineItem>& timeline) {
    std::cout << "\n[INFO] Start fetching delta\n";
    const PlayerTexts& texts = backend.texts();
    requireFile(files.scoreLog, texts.scoreLogMissing, files.scoreLog.filename().string());
    requireFile(files.songDb, texts.songDatabaseMissing, texts.songDatabaseName);

    std::vector<UpdateRecord> records;
    PeriodStart found;
    const FetchStatus read = backend.readUpdates(files.scoreLog, period, records, found);
    if (read) {
        std::cerr << "[FATAL] score log fetch failed: " << read.message() << "\n";
        raiseReadFailure(texts.scoreLogUnreadable, files.scoreLog, read);
    }
    adoptStart(period, found);
    if (records.empty()) {
        std::cerr << "[WARN] Delta is empty\n";
        return fetchSuccess();
    }

    // The unmerged rows stay only for the timeline, which lists every play.
    const std::vector<UpdateRecord> merged = mergeUpdates(records);
    if (!withTimeline) std::vector<UpdateRecord>().swap(records);
    std::cout << "[INFO] Delta count: " << merged.size() << "\n";

    std::vector<SongInfo> songs;
    const FetchStatus looked = backend.lookUpCharts(files.folder, files.songDb, merged, known, songs);
    if (looked) {
        std::cerr << "[FATAL] song data fetch failed: " << looked.message() << "\n";
        raiseReadFailure(texts.songDatabaseUnreadable, files.songDb, looked);
    }

    if (withTimeline) timeline = buildTimeline(records, songs);
    entries = buildReportEntries(merged, songs);
    // Only the report lines are labelled: a timeline item shows the labels of the line of its
    // chart, so a chart played a hundred times is matched once and its labels are held once.
    fetchTableLevels(levels, entries);
    std::cout << "[INFO] Fetching delta finished\n";
    return fetchSuccess();
}
