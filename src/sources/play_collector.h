#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/text_index.h"
#include "model/records.h"

// Gathers plays row by row into a log of `charts` and `plays` (PlayHistory, UpdateLog): a chart's
// hash is kept once, with the mode of its first play, and each play names it by position. Until
// take() a chart is only its hash's number and its mode: parts of one pass read side by side each
// meet most charts, and a record with its own copy of the hash per chart and part was most of
// what a long pass held.
template <typename Log>
class PlayCollector {
public:
    using Play = typename decltype(Log::plays)::value_type;

    void add(std::string_view chartHash, std::int32_t mode, const Play& play) {
        Play named = play;
        named.chart = chartNumber(chartHash, mode);
        if (m_stretch.empty()) {
            m_plays.push_back(named);
            return;
        }
        if (m_filled == m_stretch.size()) throw std::length_error("more plays than the part has room for");
        m_stretch[m_filled++] = named;
    }

    // Collectors for consecutive parts of one pass read side by side, part i with room for
    // `stretches[i]` plays: every part fills its own stretch of one block that the first part
    // holds, so that joinedByTime moves the plays together where a log of its own for each part
    // would need the room of all of them twice. The joined log has room for `laterPlays` more.
    static std::vector<PlayCollector> inOneBlock(const std::vector<std::size_t>& stretches,
                                                 std::size_t laterPlays) {
        std::vector<PlayCollector> parts(stretches.size());
        std::vector<Play>& block = parts.front().m_plays;
        std::size_t total = 0;
        for (const std::size_t stretch : stretches) total += stretch;
        block.reserve(total + laterPlays);
        block.resize(total);
        std::size_t begin = 0;
        for (std::size_t part = 0; part < stretches.size(); ++part) {
            parts[part].m_stretch = std::span<Play>(block).subspan(begin, stretches[part]);
            begin += stretches[part];
        }
        return parts;
    }

    // The plays that `parts` gathered from consecutive parts of one pass, joined as sortByTime
    // would leave one collector that had added them all part by part: by time, plays of the same
    // second in the order of the parts and of their adding. Each part is sorted on its own and
    // merged into the plays before it; parts from inOneBlock are sorted and moved within their
    // block.
    static PlayCollector joinedByTime(std::vector<PlayCollector>&& parts) {
        PlayCollector joined = std::move(parts.front());
        std::vector<Play>& plays = joined.m_plays;
        std::size_t end = joined.size();
        stableSortByDate(plays.begin(), plays.begin() + static_cast<std::ptrdiff_t>(end));
        for (std::size_t part = 1; part < parts.size(); ++part) {
            PlayCollector later = std::exchange(parts[part], {});
            const std::span<Play> filled = later.filledPlays();
            stableSortByDate(filled.begin(), filled.end());
            std::vector<std::uint32_t> numbers;
            numbers.reserve(later.m_charts.size());
            for (const Chart& chart : later.m_charts)
                numbers.push_back(joined.chartNumber(later.m_hashes[chart.text], chart.mode));
            if (plays.size() < end + filled.size()) plays.resize(end + filled.size());
            // A stretch of the block lies at or after the end of the plays joined so far: moving
            // it down never overwrites plays still to be moved.
            for (std::size_t i = 0; i < filled.size(); ++i) {
                Play play = filled[i];
                play.chart = numbers[play.chart];
                plays[end + i] = play;
            }
            later = {};
            const auto earlier = plays.begin() + static_cast<std::ptrdiff_t>(end);
            end += filled.size();
            std::inplace_merge(plays.begin(), earlier, plays.begin() + static_cast<std::ptrdiff_t>(end), byDate);
        }
        plays.resize(end);
        joined.m_stretch = {};
        joined.m_filled = 0;
        joined.numberChartsByFirstPlay();
        return joined;
    }

    // Room for `plays` before a pass: memory a log does not fill is never taken, where one that
    // grew by doubling would hold its old and its new room at once.
    void reserve(std::size_t plays) { m_plays.reserve(plays); }

    std::size_t size() const noexcept { return m_stretch.empty() ? m_plays.size() : m_filled; }

    // The plays sorted by time, plays of the same second in the order they were added, and the
    // charts renumbered in the order of their first play; plays added later keep to that order.
    void sortByTime() {
        stableSortByDate(m_plays.begin(), m_plays.end());
        numberChartsByFirstPlay();
    }

    // The log gathered; the collector is left empty.
    Log take() {
        Log log;
        log.charts.reserve(m_charts.size());
        for (const Chart& chart : m_charts) {
            UpdateRecord record;
            record.chartHash = std::string(m_hashes[chart.text]);
            record.mode = chart.mode;
            log.charts.push_back(std::move(record));
        }
        log.plays = std::exchange(m_plays, {});
        // The log lives through the whole run, and the room it was read into may be far more
        // than it filled: a pass given room for every row of its ranges (the improving plays of
        // a long period fill little of it), a log that grew by doubling. One that filled nearly
        // all of it is not copied for the rest.
        if (log.plays.capacity() - log.plays.size() > log.plays.capacity() / 8) log.plays.shrink_to_fit();
        *this = {};
        return log;
    }

private:
    struct Chart {
        std::uint32_t text;  // its hash's number in m_hashes
        std::int32_t mode;   // of its first play
    };

    std::span<Play> filledPlays() { return m_stretch.empty() ? std::span<Play>(m_plays) : m_stretch.first(m_filled); }

    static bool byDate(const Play& a, const Play& b) { return a.date < b.date; }
    template <typename Iterator>
    static void stableSortByDate(Iterator begin, Iterator end) {
        std::stable_sort(begin, end, byDate);
    }

    void numberChartsByFirstPlay() {
        constexpr std::uint32_t kUnseen = std::numeric_limits<std::uint32_t>::max();
        std::vector<std::uint32_t> renumbered(m_charts.size(), kUnseen);
        std::vector<Chart> charts;
        charts.reserve(m_charts.size());
        for (Play& play : m_plays) {
            std::uint32_t& number = renumbered[play.chart];
            if (number == kUnseen) {
                number = static_cast<std::uint32_t>(charts.size());
                charts.push_back(m_charts[play.chart]);
            }
            play.chart = number;
        }
        m_charts = std::move(charts);
        for (std::uint32_t& chart : m_chartOfHash) chart = renumbered[chart];
    }

    // The number of the chart with `chartHash`, which is added with `mode` when it is new.
    std::uint32_t chartNumber(std::string_view chartHash, std::int32_t mode) {
        const std::uint32_t text = m_hashes.indexOf(chartHash);
        if (text == m_chartOfHash.size()) {
            m_chartOfHash.push_back(static_cast<std::uint32_t>(m_charts.size()));
            m_charts.push_back({text, mode});
        }
        return m_chartOfHash[text];
    }

    std::vector<Play> m_plays;  // the first part's: the whole block (inOneBlock)
    std::span<Play> m_stretch;  // a part's room in the block; empty for a log of its own
    std::size_t m_filled = 0;   // plays in m_stretch
    std::vector<Chart> m_charts;
    TextIndex m_hashes;
    std::vector<std::uint32_t> m_chartOfHash;  // by the hash's number in m_hashes
};

using HistoryCollector = PlayCollector<PlayHistory>;
using UpdateCollector = PlayCollector<UpdateLog>;
