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
// hash is kept once, with the mode of its first play, and each play names it by position.
template <typename Log>
class PlayCollector {
public:
    using Play = typename decltype(Log::plays)::value_type;

    void add(std::string_view chartHash, std::int32_t mode, const Play& play) {
        Play named = play;
        named.chart = chartNumber(chartHash, mode);
        m_log.plays.push_back(named);
    }

    // The plays that `parts` gathered from consecutive parts of one pass, joined as sortByTime
    // would leave one collector that had added them all part by part: by time, plays of the same
    // second in the order of the parts and of their adding. Each part is sorted on its own and
    // the parts merged, so that no buffer of all the plays is needed besides the joined log.
    static PlayCollector joinedByTime(std::vector<PlayCollector>&& parts) {
        if (parts.size() == 1) {
            parts.front().sortByTime();
            return std::move(parts.front());
        }
        PlayCollector joined;
        std::vector<std::vector<std::uint32_t>> numbers(parts.size());
        std::size_t count = 0;
        for (std::size_t part = 0; part < parts.size(); ++part) {
            Log& log = parts[part].m_log;
            stableSortByDate(log.plays);
            for (const UpdateRecord& chart : log.charts) numbers[part].push_back(joined.chartNumber(chart.chartHash, chart.mode));
            count += log.plays.size();
        }
        std::vector<Play>& plays = joined.m_log.plays;
        plays.reserve(count);
        std::vector<std::size_t> next(parts.size(), 0);
        while (plays.size() < count) {
            std::size_t earliest = parts.size();
            for (std::size_t part = 0; part < parts.size(); ++part) {
                const std::vector<Play>& from = parts[part].m_log.plays;
                if (next[part] == from.size()) continue;
                if (earliest == parts.size() || from[next[part]].date < parts[earliest].m_log.plays[next[earliest]].date)
                    earliest = part;
            }
            Play play = parts[earliest].m_log.plays[next[earliest]++];
            play.chart = numbers[earliest][play.chart];
            plays.push_back(play);
        }
        parts.clear();
        joined.numberChartsByFirstPlay();
        return joined;
    }

    std::size_t size() const noexcept { return m_log.plays.size(); }

    // The plays sorted by time, plays of the same second in the order they were added, and the
    // charts renumbered in the order of their first play; plays added later keep to that order.
    void sortByTime() {
        stableSortByDate(m_log.plays);
        numberChartsByFirstPlay();
    }

    // The log gathered; the collector is left empty.
    Log take() {
        m_hashes = TextIndex();
        m_chartOfHash.clear();
        return std::exchange(m_log, {});
    }

private:
    static void stableSortByDate(std::vector<Play>& plays) {
        std::stable_sort(plays.begin(), plays.end(), [](const Play& a, const Play& b) { return a.date < b.date; });
    }

    void numberChartsByFirstPlay() {
        constexpr std::uint32_t kUnseen = std::numeric_limits<std::uint32_t>::max();
        std::vector<std::uint32_t> renumbered(m_log.charts.size(), kUnseen);
        std::vector<UpdateRecord> charts;
        charts.reserve(m_log.charts.size());
        for (Play& play : m_log.plays) {
            std::uint32_t& number = renumbered[play.chart];
            if (number == kUnseen) {
                number = static_cast<std::uint32_t>(charts.size());
                charts.push_back(std::move(m_log.charts[play.chart]));
            }
            play.chart = number;
        }
        m_log.charts = std::move(charts);
        for (std::uint32_t& chart : m_chartOfHash) chart = renumbered[chart];
    }

    // The number of the chart with `chartHash`, which is added with `mode` when it is new.
    std::uint32_t chartNumber(std::string_view chartHash, std::int32_t mode) {
        const std::uint32_t text = m_hashes.indexOf(chartHash);
        if (text == m_chartOfHash.size()) {
            m_chartOfHash.push_back(static_cast<std::uint32_t>(m_log.charts.size()));
            UpdateRecord chart;
            chart.chartHash = std::string(chartHash);
            chart.mode = mode;
            m_log.charts.push_back(std::move(chart));
        }
        return m_chartOfHash[text];
    }

    Log m_log;
    TextIndex m_hashes;
    std::vector<std::uint32_t> m_chartOfHash;  // by the hash's number in m_hashes
};

using HistoryCollector = PlayCollector<PlayHistory>;
using UpdateCollector = PlayCollector<UpdateLog>;
