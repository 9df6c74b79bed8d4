#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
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
        m_plays.push_back(named);
    }

    // The plays that `parts` gathered from consecutive parts of one pass, joined as sortByTime
    // would leave one collector that had added them all part by part: by time, plays of the same
    // second in the order of the parts and of their adding. Each part is sorted on its own and
    // merged into the first, whose room for plays should hold them all (reserve): the join then
    // needs no second buffer of all the plays.
    static PlayCollector joinedByTime(std::vector<PlayCollector>&& parts) {
        PlayCollector joined = std::move(parts.front());
        std::vector<Play>& plays = joined.m_plays;
        stableSortByDate(plays);
        for (std::size_t part = 1; part < parts.size(); ++part) {
            PlayCollector later = std::exchange(parts[part], {});
            stableSortByDate(later.m_plays);
            std::vector<std::uint32_t> numbers;
            numbers.reserve(later.m_charts.size());
            for (const Chart& chart : later.m_charts)
                numbers.push_back(joined.chartNumber(later.m_hashes[chart.text], chart.mode));
            const auto earlier = static_cast<std::ptrdiff_t>(plays.size());
            for (Play play : later.m_plays) {
                play.chart = numbers[play.chart];
                plays.push_back(play);
            }
            later = {};
            std::inplace_merge(plays.begin(), plays.begin() + earlier, plays.end(), byDate);
        }
        joined.numberChartsByFirstPlay();
        return joined;
    }

    void reserve(std::size_t plays) { m_plays.reserve(plays); }

    std::size_t size() const noexcept { return m_plays.size(); }

    // The plays sorted by time, plays of the same second in the order they were added, and the
    // charts renumbered in the order of their first play; plays added later keep to that order.
    void sortByTime() {
        stableSortByDate(m_plays);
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
        *this = {};
        return log;
    }

private:
    struct Chart {
        std::uint32_t text;  // its hash's number in m_hashes
        std::int32_t mode;   // of its first play
    };

    static bool byDate(const Play& a, const Play& b) { return a.date < b.date; }
    static void stableSortByDate(std::vector<Play>& plays) { std::stable_sort(plays.begin(), plays.end(), byDate); }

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

    std::vector<Play> m_plays;
    std::vector<Chart> m_charts;
    TextIndex m_hashes;
    std::vector<std::uint32_t> m_chartOfHash;  // by the hash's number in m_hashes
};

using HistoryCollector = PlayCollector<PlayHistory>;
using UpdateCollector = PlayCollector<UpdateLog>;
