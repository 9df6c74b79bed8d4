/*
 * Checks that long item views, written as JSON data for the page script to expand, give the same
 * markup as short views written out directly. The tests build synthetic plays, render them through
 * the timeline or the list section writers, and decode the data blocks with a C++ counterpart of
 * the script's joining loop. The decoded items are then compared one by one with items cut from a
 * Markup rendering. String escaping and the item count at which the form switches are tested as
 * well. Level ids and writers have to use the same label table.
 */
#include "report/item_data.h"

#include <gtest/gtest.h>
#include <simdjson.h>

#include <string>
#include <vector>

#include "report/bp_score_sections.h"
#include "report/fragments.h"
#include "report/lamp_rank_sections.h"
#include "report/timeline_markup.h"
#include "report/update_timeline.h"
#include "support/captured_log.h"
#include "support/fixtures.h"
#include "support/level_labels.h"
#include "support/update_plays.h"

namespace {

std::string jsonString(std::string_view text) {
    return streamed([&](PageStream& stream) { appendJsonString(stream, text); });
}

// The tables the lines are labelled in.
LevelNames& tables() {
    static LevelNames names;
    return names;
}

// `count` plays a minute apart, each raising the lamp, lowering the BP and raising the score.
std::vector<TimelinePlay> plays(std::size_t count) {
    // Values wrap at different periods: titles after 7 plays, labels after 13, lamps after 6, BPs
    // after 50 and scores after 400. Play 8, for example, has title number 1, label ★8, lamp 7, BP
    // 18 and score 1508. Lamps stay within 5 to 10 against an old 4, BPs within 10 to 59 against
    // 90, and scores within 1500 to 1899 against 1400, so each play improves on all three. The
    // quotes, ampersand and closing script tag in the title exercise both layers of escaping.
    std::vector<TimelinePlay> items;
    for (std::size_t i = 0; i < count; ++i) {
        ReportEntry entry{.title = "曲 <" + std::to_string(i % 7) + "> \"&\" </script>",
                          .levels = levelIdsOf(tables(), {"★" + std::to_string(i % 13)}),
                          .clear = 5 + static_cast<std::int32_t>(i % 6),
                          .oldClear = 4,
                          .bp = 10 + static_cast<std::int32_t>(i % 50),
                          .oldBp = 90,
                          .score = 1500 + static_cast<std::int32_t>(i % 400),
                          .oldScore = 1400,
                          .notes = 1000};
        items.push_back(TimelinePlay{"key" + std::to_string(i), entry,
                                     static_cast<std::int32_t>(localTime(2026, 12, 13) + static_cast<std::int64_t>(i) * 60)});
    }
    return items;
}

// The update timeline of `items`; with `songs`, the plays name the first `songs` songs in turn.
std::string updateView(const std::vector<TimelinePlay>& items, std::uint32_t songs = 0) {
    CapturedLog log;
    ReportOptions options;
    options.showMinBp = options.showBestScore = true;
    UpdateView view = timelineOf(items);
    if (songs > 0) {
        // Folds the chart numbers into 0 to songs - 1, so with three songs chart 3 becomes 0 and
        // its play refers to the first song again.
        for (UpdatePlay& play : view.items) play.chart %= songs;
    }
    return streamed([&](PageStream& stream) {
        appendUpdateTimeline(stream, {}, view, linesOf(items), tables(), options);
    });
}

// The items' markup as the page script joins it from the data in `view`, block after block.
std::vector<std::string> markupFromData(const std::string& view) {
    const std::string opening = "<script type=\"application/json\" class=\"item-data\">";
    std::vector<std::string> items;
    EXPECT_NE(view.find(opening), std::string::npos);
    for (std::size_t start = view.find(opening); start != std::string::npos;
         start = view.find(opening, start + 1)) {
        // The first closing tag after the opening one ends the block only because the JSON strings
        // escape < and >; a raw closing tag inside a title would cut the JSON short.
        const std::size_t end = view.find("</script>", start);
        simdjson::dom::parser parser;
        // simdjson reads a little past the end of its input, so the text is copied into a buffer
        // with the padding it needs.
        const simdjson::padded_string json(view.substr(start + opening.size(), end - start - opening.size()));
        const simdjson::dom::element data = parser.parse(json);
        std::vector<std::string> parts;
        for (const auto part : data["parts"].get_array()) parts.emplace_back(part.get_string().value());
        std::vector<std::vector<std::string>> values;
        for (const auto table : data["values"].get_array()) {
            values.emplace_back();
            for (const auto value : table.get_array()) values.back().emplace_back(value.get_string().value());
        }
        // These views point into the parser's memory, so they may be used only while the parser is
        // alive and has not parsed anything else.
        const std::string_view digits = data["digits"].get_string().value();
        const std::string_view indices = data["items"].get_string().value();
        // The fixed parts surround the values, so there is one part more than there are slots:
        // three parts leave two slots.
        const std::size_t slots = parts.size() - 1;
        std::size_t slot = 0;
        std::size_t index = 0;
        for (const char c : indices) {
            const std::size_t digit = digits.find(c);
            // The indices have no separators. A digit at position 32 or higher adds its position
            // minus 32 and says that more follow, while one below 32 ends the number. Positions 33
            // and then 5 give 1 and then 1 * 32 + 5 = 37.
            if (digit >= 32) {
                index = index * 32 + digit - 32;
                continue;
            }
            index = index * 32 + digit;
            // The part before the first value is written once per item, when slot 0 is filled;
            // each value then brings the part that follows it.
            if (slot == 0) items.push_back(parts[0]);
            // Each slot has its own value table, and at() throws if an index lies outside it.
            items.back() += values[slot].at(index) + parts[slot + 1];
            index = 0;
            slot = (slot + 1) % slots;
        }
        // Back at slot 0 means that the block's last item received all its values.
        EXPECT_EQ(slot, 0u);
    }
    return items;
}

std::vector<std::string> markupItems(const std::string& view,
                                     const std::string& marker = "        <div class=\"timeline-item\"") {
    std::vector<std::string> items;
    // A piece runs up to the next marker and the last one to the end of the view. Text after the
    // last item therefore ends up in that piece, and a caller that has such text must cut it off.
    for (std::size_t at = view.find(marker); at != std::string::npos;) {
        const std::size_t next = view.find(marker, at + 1);
        items.push_back(view.substr(at, next == std::string::npos ? std::string::npos : next - at));
        at = next;
    }
    return items;
}

}  // namespace

TEST(ItemData, JsonStringsCannotCloseTheScriptOrTheString) {
    const struct {
        std::string text;
        std::string json;
    } cases[] = {
        {"", "\"\""},
        {"曲 ★12", "\"曲 ★12\""},
        {"</script><script>alert(1)</script>",
         "\"\\u003c/script\\u003e\\u003cscript\\u003ealert(1)\\u003c/script\\u003e\""},
        {"<!-- a & b -->", "\"\\u003c!-- a \\u0026 b --\\u003e\""},
        {"say \"hi\" \\ bye", "\"say \\\"hi\\\" \\\\ bye\""},
        {"tab\tline\nreturn\r", "\"tab\\tline\\nreturn\\r\""},
        {std::string("nul\0bell\x07", 9), "\"nul\\u0000bell\\u0007\""},
    };
    for (const auto& c : cases) EXPECT_EQ(jsonString(c.text), c.json) << c.text;
}

TEST(ItemData, AViewAtTheLimitIsMarkupAndOneItemMoreIsData) {
    const std::string atLimit = updateView(plays(kLargestMarkupView));
    EXPECT_EQ(markupItems(atLimit).size(), kLargestMarkupView);
    EXPECT_EQ(atLimit.find("item-data"), std::string::npos);

    const std::string aboveLimit = updateView(plays(kLargestMarkupView + 1));
    EXPECT_TRUE(markupItems(aboveLimit).empty());
    EXPECT_EQ(countOf(aboveLimit, "<script"), 1u);
    EXPECT_EQ(countOf(aboveLimit, "</script>"), 1u);
    EXPECT_EQ(countOf(aboveLimit, "<div class=\"items-more\"></div>\n"), 1u);
    // Titles, labels and dots are kept once each.
    EXPECT_EQ(countOf(aboveLimit, "曲 \\u0026lt;3\\u0026gt;"), 1u);
}

TEST(ItemData, DataJoinsIntoTheSameMarkupItemForItem) {
    const std::vector<std::string> fromData = markupFromData(updateView(plays(kLargestMarkupView + 1)));
    const std::vector<std::string> written = markupItems(updateView(plays(kLargestMarkupView)));
    // The two views differ by one play, the latest, so the shorter one has to match the front of
    // the longer one.
    ASSERT_EQ(fromData.size(), kLargestMarkupView + 1);
    ASSERT_EQ(written.size(), kLargestMarkupView);
    for (std::size_t i = 0; i < written.size(); ++i) ASSERT_EQ(fromData[i], written[i]) << "item " << i;
    // The last play has index kLargestMarkupView, and its title number is that index modulo 7. The
    // 2 in this text depends on the limit and has to be updated if a new limit leaves another
    // remainder.
    EXPECT_NE(fromData.back().find("曲 &lt;2&gt; &quot;&amp;&quot; &lt;/script&gt;"), std::string::npos);
}

TEST(ItemData, ValuesFoundByTheirSongJoinIntoTheSameMarkup) {
    // Three songs played in turn: a song's title and labels are taken by its number once kept.
    const std::string data = updateView(plays(kLargestMarkupView + 1), 3);
    const std::vector<std::string> fromData = markupFromData(data);
    const std::vector<std::string> written = markupItems(updateView(plays(kLargestMarkupView), 3));
    ASSERT_EQ(fromData.size(), kLargestMarkupView + 1);
    ASSERT_EQ(written.size(), kLargestMarkupView);
    for (std::size_t i = 0; i < written.size(); ++i) ASSERT_EQ(fromData[i], written[i]) << "item " << i;
    // Only the titles of songs 0 to 2 may be kept. Title 3 would show up if a play's text came
    // from its own position instead of its song number.
    EXPECT_EQ(countOf(data, "曲 \\u0026lt;2\\u0026gt;"), 1u);
    EXPECT_EQ(countOf(data, "曲 \\u0026lt;3\\u0026gt;"), 0u);
}

TEST(ItemData, ListSectionsAsDataJoinIntoTheirRowsInsideTheirLists) {
    // The rows store pointers into this vector, so it has to be filled before the first row is
    // made; a later push_back could move the entries and leave the pointers dangling.
    std::vector<ReportEntry> entries;
    for (const TimelinePlay& play : plays(40)) entries.push_back(play.shown);
    // Up to AA and AAA from A.
    for (std::size_t i = 0; i < entries.size(); ++i) entries[i].score = i % 2 == 0 ? 1600 : 1800;
    std::vector<ReportRow> rows;
    for (const ReportEntry& entry : entries) rows.push_back(ReportRow{&entry, &tables(), {}, false});
    ReportOptions options;
    options.showMinBp = options.showBestScore = true;
    options.rankMaxMinus = options.rankAaa = options.rankAa = options.rankA = true;
    using Section =
        std::size_t (*)(PageStream&, const std::vector<ReportRow>&, const ReportOptions&, ItemForm);
    const struct {
        const char* name;
        Section append;
        std::size_t sections;
    } cases[] = {
        {"lamp", appendLampSections, 6},
        {"rank", appendRankSections, 2},
        {"bp", appendBpSection, 1},
        {"score", appendScoreSection, 1},
    };
    for (const auto& c : cases) {
        const std::string markup =
            streamed([&](PageStream& page) { c.append(page, rows, options, ItemForm::Markup); });
        const std::string data =
            streamed([&](PageStream& page) { c.append(page, rows, options, ItemForm::Data); });
        // Each row's markup runs up to the next row or the end of its list.
        std::vector<std::string> written;
        for (std::string row : markupItems(markup, "<li onclick")) {
            written.push_back(row.substr(0, row.find("</ul>")));
        }
        ASSERT_FALSE(written.empty()) << c.name;
        // The blocks are decoded in page order into one list, so this also checks the order of the
        // sections and that no row moves from one to another.
        EXPECT_EQ(markupFromData(data), written) << c.name;
        EXPECT_TRUE(markupItems(data, "<li onclick").empty()) << c.name;
        EXPECT_EQ(countOf(data, "<ul>\n<script type=\"application/json\" class=\"item-data\">"), c.sections)
            << c.name;
        // The element after the data is an li, not the div used by the timeline, because it stands
        // inside a ul.
        EXPECT_EQ(countOf(data,
                          "</script>\n<li class=\"items-more\" style=\"margin: 0; padding: 0; box-shadow: "
                          "none;\"></li>\n</ul>"),
                  c.sections)
            << c.name;
    }
}
