/*
 * Lists the plays that improved something as one timeline view. updatesOf decides what each play
 * improved, and that answer chooses both which plays are listed and which differences an item
 * shows. Plays are sorted by date and counted first, then written through a layout that is built
 * once from the options and pairs value writers with keys. The count and the writing pass apply
 * the same test to the same items, so the number announced to appendTimelineView equals the number
 * of items written.
 */
#include "report/update_timeline.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/log.h"
#include "report/report_text.h"
#include "report/row_markup.h"
#include "report/timeline_markup.h"

namespace {

struct Updates {
    bool lamp = false;
    bool bp = false;
    bool score = false;
};

// A lamp rise counts unless its option is present and off: value_or(true) lets through a lamp that
// no option governs. BP and score count only while their sections are on, whatever the lamp did.
Updates updatesOf(const UpdatePlay& play, const ReportOptions& options) {
    Updates updates;
    updates.lamp = play.oldClear < play.clear && lampOption(play.clear, options).value_or(true);
    updates.bp = options.bpSection && lowersKnownBp(play);
    updates.score = options.scoreSection && raisesEarlierScore(play);
    return updates;
}

bool listed(const Updates& updates) {
    return updates.lamp || updates.bp || updates.score;
}

// The escaped, joined level labels of each song's report lines, made once per song and kind of
// key: a chart played a hundred times shows the labels of its one line.
class SongLevels {
public:
    SongLevels(const std::vector<SongInfo>& songs, const ReportMap& entries, const LevelNames& names)
        : m_songs(songs), m_entries(entries), m_names(names), m_found(songs.size()) {}

    // The returned view points into m_found, which gets its full size in the constructor and is
    // never resized, so it stays valid as long as this object lives. play.chart indexes m_songs
    // and m_found alike.
    std::string_view of(const UpdatePlay& play) {
        const SongInfo& song = m_songs[play.chart];
        // One song can have a course line and a chart line with different levels, so each kind of
        // key has its own slot.
        Labels& labels = isCourse(play.mode, song.sha256) ? m_found[play.chart].byHash : m_found[play.chart].byMd5;
        if (!labels.made) {
            const auto line = m_entries.find(reportKeyOf(play.mode, song));
            if (line != m_entries.end()) labels.text = escapeHtml(joinLevels(m_names, line->second.levels));
            // Set even when no report line was found: an empty text is a valid result, and without
            // the flag such a song would be looked up again for each of its plays.
            labels.made = true;
        }
        return labels.text;
    }

private:
    struct Labels {
        std::string text;
        bool made = false;
    };
    struct Found {
        Labels byMd5;
        Labels byHash;
    };

    // Held by reference, so the songs, entries and names must outlive this object.
    const std::vector<SongInfo>& m_songs;
    const ReportMap& m_entries;
    const LevelNames& m_names;
    std::vector<Found> m_found;
};

// One listed play, as the values of its item read it; `timeLabel` and `clear` are the ones every
// timeline item starts with (addTimelineItemStart).
struct UpdateItem {
    const UpdatePlay& play;
    const SongInfo& song;
    Updates updates;
    TimeLabel timeLabel;
    std::int32_t clear;
    std::string_view levels;
};

using ValueKey = std::optional<std::uint64_t>;

// A rise that isFirstFailure picks out still counts as a lamp update: the play is listed, but
// without lamp boxes and, since updates.lamp is set, without BP or score differences.
bool showsLampChange(const UpdateItem& item) {
    return item.updates.lamp && !isFirstFailure(item.play.oldClear, item.play.clear);
}

bool showsBpDifference(const UpdateItem& item) {
    return item.play.bp != kUnknownBp && item.updates.bp && !item.updates.lamp;
}

bool showsScoreDifference(const UpdateItem& item) {
    return item.song.notes > 0 && item.updates.score && !item.updates.lamp;
}

void appendLampChange(PageStream& value, const UpdateItem& item) {
    if (showsLampChange(item)) appendLampBoxes(value, item.play.oldClear, item.play.clear);
}

// The writer and its key ask the same predicate, so a play without boxes never carries the key of
// a lamp pair. Change both together.
ValueKey lampChangeKey(const UpdateItem& item) {
    return showsLampChange(item) ? ValueKey(pairKey(item.play.oldClear, item.play.clear)) : std::nullopt;
}

void appendBp(PageStream& value, const UpdateItem& item) {
    if (item.play.bp != kUnknownBp) value.append("BP:").appendNumber(item.play.bp);
}

// The cast to 32 bits keeps a negative value from spreading over the upper half of the key. An
// unknown BP has a key too, the one that goes with the empty text.
ValueKey bpKey(const UpdateItem& item) {
    return static_cast<std::uint32_t>(item.play.bp);
}

// A lamp update speaks for itself; the differences are shown only for plays without one.
void appendBpDifference(PageStream& value, const UpdateItem& item) {
    // Widened to 64 bits before subtracting. A BP that falls from 30 to 12 shows (-18), and
    // bpDifferenceKey gives 18 for it.
    if (showsBpDifference(item)) {
        value.append("<span class=\"diff-minus\">(-")
            .appendNumber(std::int64_t{item.play.oldBp} - item.play.bp)
            .append(")</span>");
    }
}

// A difference shown is at least 1: 0 stands for none.
ValueKey bpDifferenceKey(const UpdateItem& item) {
    return showsBpDifference(item) ? static_cast<std::uint64_t>(std::int64_t{item.play.oldBp} - item.play.bp)
                                   : 0;
}

void appendScore(PageStream& value, const UpdateItem& item) {
    if (item.song.notes > 0) appendScoreSummary(value, item.play.score, item.song.notes);
}

void appendScoreDifference(PageStream& value, const UpdateItem& item) {
    if (showsScoreDifference(item)) {
        value.append("<span class=\"diff-plus\">(+")
            .appendNumber(std::int64_t{item.play.score} - item.play.oldScore)
            .append(")</span>");
    }
}

ValueKey scoreDifferenceKey(const UpdateItem& item) {
    return showsScoreDifference(item)
               ? static_cast<std::uint64_t>(std::int64_t{item.play.score} - item.play.oldScore)
               : 0;
}

// Parts come out in the order they are added here, so the opening and closing tags must stay
// balanced for each combination of options.
ItemLayout<UpdateItem> updateItemLayout(const ReportOptions& options) {
    ItemLayout<UpdateItem> layout;
    // A song's labels differ only between its chart and its course lines, which the mode tells.
    addTimelineItemStart(
        layout, [](PageStream& value, const UpdateItem& item) { value.append(item.levels); },
        [](const UpdateItem& item) -> ValueKey {
            // The mode belongs in this key because SongLevels::of picks its slot by it; the title
            // below depends on the chart alone.
            return pairKey(static_cast<std::int32_t>(item.play.chart), item.play.mode);
        },
        [](PageStream& value, const UpdateItem& item) {
            appendTimelineTitle(value, item.song.title, item.song.subtitle);
        },
        [](const UpdateItem& item) -> ValueKey { return item.play.chart; });
    if (options.showLampTransition)
        layout.text("                        <span class=\"lamp-change\">")
            .value(appendLampChange, lampChangeKey)
            .text("</span>\n");
    // The group's wrapper is written when either stat is on, so that with both off no empty group
    // is left.
    if (options.showMinBp || options.showBestScore) {
        layout.text("                        <span class=\"stat-group\">\n");
        // The difference beside a BP or a score is a value of its own: long views repeat few texts.
        if (options.showMinBp)
            layout.text("                            <span class=\"stat-text bp-text\">")
                .value(appendBp, bpKey)
                .value(appendBpDifference, bpDifferenceKey)
                .text("</span>\n");
        // The score text depends on the score and the song's note count together, and is added
        // without a key; the difference is one number and has its own.
        if (options.showBestScore)
            layout.text("                            <span class=\"stat-text sc-text\">")
                .value(appendScore)
                .value(appendScoreDifference, scoreDifferenceKey)
                .text("</span>\n");
        layout.text("                        </span>\n");
    }
    addTimelineItemEnd(layout);
    return layout;
}

}  // namespace

bool appendUpdateTimeline(PageStream& page, const ViewFrame& frame, UpdateView& view,
                          const ReportMap& entries, const LevelNames& levels, const ReportOptions& options) {
    std::vector<UpdatePlay>& items = view.items;
    if (items.empty()) return false;
    logLine(LogTag::Info, "Assembling timeline string...");
    // Must come before the writing pass, where labels.next is given the dates one after another in
    // this order.
    sortByDate(items);
    const auto listedCount = static_cast<std::size_t>(std::count_if(
        items.begin(), items.end(), [&](const UpdatePlay& play) { return listed(updatesOf(play, options)); }));
    // Nothing has been written to the page yet, so a view without a qualifying play leaves no
    // empty frame.
    if (listedCount == 0) return false;
    const ItemLayout<UpdateItem> layout = updateItemLayout(options);
    return appendTimelineView(page, frame, layout.parts(), listedCount, [&](ItemSink& sink) {
        // Both helpers keep state from item to item, so they are made inside the callback and
        // start fresh with each run of it.
        TimeLabels labels;
        SongLevels songLevels(view.songs, entries, levels);
        for (const UpdatePlay& play : items) {
            const Updates updates = updatesOf(play, options);
            // Skipped before labels.next is called, so a play that is not listed does not affect
            // the time labels of those that are.
            if (!listed(updates)) continue;
            layout.write(sink, UpdateItem{play, view.songs[play.chart], updates, labels.next(play.date),
                                          play.clear, songLevels.of(play)});
        }
    });
}
