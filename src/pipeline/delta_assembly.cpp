/*
 * Turns the plays of a score log into the report's lines and, on request, the timeline. fetchDelta
 * drives the work: it checks both files, has the backend read the plays, folds them with
 * mergeUpdates into a record per chart, has the backend look up songs for those records, then
 * hands the same song list to buildReportEntries and buildTimeline. A play names its chart by
 * index into log.charts until buildTimeline replaces that with an index into the songs. A failed
 * read ends in a UserError before `entries` or `timeline` is touched.
 */
#include "pipeline/delta_assembly.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/file_checks.h"
#include "base/log.h"
#include "base/user_error.h"
#include "base/whole_file.h"
#include "os/utf8_path.h"

namespace {

// A folder or a device where a database should be (a mistyped "songpath", say) is a setting to
// fix, not a player that has the file open.
void requireFile(const std::filesystem::path& path, const char* missingMessage, const std::string& name) {
    if (!existsOrThrow(path)) throw UserError(missingMessage + os::utf8FromPath(path));
    if (const std::string reason = notRegularFileReason(path); !reason.empty()) {
        throw UserError(name + " は" + reason + "。パスの設定を確認してください。\n" +
                        os::utf8FromPath(path));
    }
}

[[noreturn]] void raiseReadFailure(const char* message, const std::filesystem::path& path,
                                   const FetchStatus& status) {
    throw UserError(message + os::utf8FromPath(path) + "\n(" + status.message() + ")");
}

}  // namespace

std::vector<UpdateRecord> mergeUpdates(const UpdateLog& log) {
    // Copying the charts makes play.chart an index into `merged` as well, so it has to be below
    // log.charts.size().
    std::vector<UpdateRecord> merged = log.charts;
    std::vector<bool> seen(merged.size(), false);
    for (const UpdatePlay& play : log.plays) {
        UpdateRecord& best = merged[play.chart];
        if (!seen[play.chart]) {
            // The chart's mode is its first play's.
            seen[play.chart] = true;
            // Writes the PlayChange part alone; the rest of the record stays as log.charts gave
            // it.
            static_cast<PlayChange&>(best) = play;
            continue;
        }
        // A lower bp is the better one, so its directions are reversed: plays of 30 to 25 and 25
        // to 18 merge into oldBp 30 and bp 18.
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
            logLine(LogTag::Warn, "No sha256 in ", song.title, song.subtitle, " (@songdata.db)");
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
        // The key is taken from the song, not from `entry`, so moving `entry` into the map below
        // leaves it intact.
        const std::string& key = reportKeyOf(record.mode, *song);
        if (key.empty()) {
            logLine(LogTag::Warn, "Empty MD5 for song: ", entry.title);
            continue;
        }
        // When two records share a key, the later one in `merged` replaces the earlier.
        entries.insert_or_assign(key, std::move(entry));
    }
    if (skipped > 0) logLine(LogTag::Warn, skipped, " score(s) skipped (not found in songdata.db).");
    return entries;
}

UpdateView buildTimeline(UpdateLog log, std::vector<SongInfo> songs) {
    const std::vector<std::uint32_t> songOfChart = songOfEachChart(log.charts, songs);
    UpdateView view;
    view.items = std::move(log.plays);
    std::erase_if(view.items, [&](UpdatePlay& play) {
        const std::uint32_t song = songOfChart[play.chart];
        // A play goes for the same two reasons a record gets no report line: no song, or an empty
        // key.
        if (song == kNoSong || reportKeyOf(play.mode, songs[song]).empty()) return true;
        play.chart = song;
        return false;
    });
    // The filter above reads `songs`, so the list moves into the view only afterwards.
    view.songs = std::move(songs);
    return view;
}

FetchStatus fetchDelta(const PlayerBackend& backend, const PlayerFiles& files, bool withTimeline, Period& period,
                       TableLevels& levels, KnownCharts& known, ReportMap& entries, UpdateView& timeline) {
    logBlankLine();
    logLine(LogTag::Info, "Start fetching delta");
    const PlayerTexts& texts = backend.texts();
    requireFile(files.scoreLog, texts.scoreLogMissing, os::utf8FromPath(files.scoreLog.filename()));
    requireFile(files.songDb, texts.songDatabaseMissing, texts.songDatabaseName);

    UpdateLog log;
    PeriodStart found;
    const FetchStatus read = backend.readUpdates(files.scoreLog, period, log, found);
    // A status that tests true is a failure.
    if (read) {
        logLine(LogTag::Fatal, "score log fetch failed: ", read.message());
        raiseReadFailure(texts.scoreLogUnreadable, files.scoreLog, read);
    }
    // Comes before the empty check, so the period takes over the found start even when there are
    // no plays.
    adoptStart(period, found);
    if (log.plays.empty()) {
        logLine(LogTag::Warn, "Delta is empty");
        return fetchSuccess();
    }

    // The plays stay only for the timeline, which lists every one.
    const std::vector<UpdateRecord> merged = mergeUpdates(log);
    // `merged` holds its own copies, so the log can be released before the song lookup.
    if (!withTimeline) log = UpdateLog();
    logLine(LogTag::Info, "Delta count: ", merged.size());

    std::vector<SongInfo> songs;
    const FetchStatus looked = backend.lookUpCharts(files.folder, files.songDb, merged, known, songs);
    if (looked) {
        logLine(LogTag::Fatal, "song data fetch failed: ", looked.message());
        raiseReadFailure(texts.songDatabaseUnreadable, files.songDb, looked);
    }

    entries = buildReportEntries(merged, songs);
    // Has to follow buildReportEntries, since it moves `songs` away.
    if (withTimeline) timeline = buildTimeline(std::move(log), std::move(songs));
    // Only the report lines are labelled: a timeline item shows the labels of the line of its
    // chart, so a chart played a hundred times is matched once and its labels are held once.
    fetchTableLevels(levels, entries);
    logLine(LogTag::Info, "Fetching delta finished");
    return fetchSuccess();
}
