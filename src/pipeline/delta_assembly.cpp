#include "pipeline/delta_assembly.h"

#include <algorithm>
#include <cstdint>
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

}  // namespace

std::vector<UpdateRecord> mergeUpdates(const UpdateLog& log) {
    std::vector<UpdateRecord> merged = log.charts;
    std::vector<bool> seen(merged.size(), false);
    for (const UpdatePlay& play : log.plays) {
        UpdateRecord& best = merged[play.chart];
        if (!seen[play.chart]) {
            // The chart's mode is its first play's.
            seen[play.chart] = true;
            static_cast<PlayChange&>(best) = play;
            continue;
        }
        best.clear = std::max(best.clear, play.clear);
        best.oldClear = std::min(best.oldClear, play.oldClear);
        best.bp = std::min(best.bp, play.bp);
        best.oldBp = std::max(best.oldBp, play.oldBp);
        best.score = std::max(best.score, play.score);
        best.oldScore = std::min(best.oldScore, play.oldScore);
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
        const std::string& key = reportKeyOf(record.mode, *song);
        if (key.empty()) {
            std::cerr << "[WARN] Empty MD5 for song: " << entry.title << "\n";
            continue;
        }
        entries.insert_or_assign(key, std::move(entry));
    }
    if (skipped > 0) std::cerr << "[WARN] " << skipped << " score(s) skipped (not found in songdata.db).\n";
    return entries;
}

UpdateView buildTimeline(UpdateLog log, std::vector<SongInfo> songs) {
    const std::vector<std::uint32_t> songOfChart = songOfEachChart(log.charts, songs);
    UpdateView view;
    view.items = std::move(log.plays);
    std::erase_if(view.items, [&](UpdatePlay& play) {
        const std::uint32_t song = songOfChart[play.chart];
        if (song == kNoSong || reportKeyOf(play.mode, songs[song]).empty()) return true;
        play.chart = song;
        return false;
    });
    view.songs = std::move(songs);
    return view;
}

FetchStatus fetchDelta(const PlayerBackend& backend, const PlayerFiles& files, bool withTimeline, Period& period,
                       TableLevels& levels, KnownCharts& known, ReportMap& entries, UpdateView& timeline) {
    std::cout << "\n[INFO] Start fetching delta\n";
    const PlayerTexts& texts = backend.texts();
    requireFile(files.scoreLog, texts.scoreLogMissing, files.scoreLog.filename().string());
    requireFile(files.songDb, texts.songDatabaseMissing, texts.songDatabaseName);

    UpdateLog log;
    PeriodStart found;
    const FetchStatus read = backend.readUpdates(files.scoreLog, period, log, found);
    if (read) {
        std::cerr << "[FATAL] score log fetch failed: " << read.message() << "\n";
        raiseReadFailure(texts.scoreLogUnreadable, files.scoreLog, read);
    }
    adoptStart(period, found);
    if (log.plays.empty()) {
        std::cerr << "[WARN] Delta is empty\n";
        return fetchSuccess();
    }

    // The plays stay only for the timeline, which lists every one.
    const std::vector<UpdateRecord> merged = mergeUpdates(log);
    if (!withTimeline) log = UpdateLog();
    std::cout << "[INFO] Delta count: " << merged.size() << "\n";

    std::vector<SongInfo> songs;
    const FetchStatus looked = backend.lookUpCharts(files.folder, files.songDb, merged, known, songs);
    if (looked) {
        std::cerr << "[FATAL] song data fetch failed: " << looked.message() << "\n";
        raiseReadFailure(texts.songDatabaseUnreadable, files.songDb, looked);
    }

    entries = buildReportEntries(merged, songs);
    if (withTimeline) timeline = buildTimeline(std::move(log), std::move(songs));
    // Only the report lines are labelled: a timeline item shows the labels of the line of its
    // chart, so a chart played a hundred times is matched once and its labels are held once.
    fetchTableLevels(levels, entries);
    std::cout << "[INFO] Fetching delta finished\n";
    return fetchSuccess();
}
