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

    // Takes the plays `later` gathered, as if they had been added here one by one after this
    // collector's own: so rows read in ranges side by side make the log one pass would.
    void append(PlayCollector&& later) {
        std::vector<std::uint32_t> numbers;
        numbers.reserve(later.m_log.charts.size());
        for (const UpdateRecord& chart : later.m_log.charts) numbers.push_back(chartNumber(chart.chartHash, chart.mode));
        m_log.plays.reserve(m_log.plays.size() + later.m_log.plays.size());
        for (Play play : later.m_log.plays) {
            play.chart = numbers[play.chart];
            m_log.plays.push_back(play);
        }
        later.take();
    }

    std::size_t size() const noexcept { return m_log.plays.size(); }

    // The plays sorted by time, plays of the same second in the order they were added, and the
    // charts renumbered in the order of their first play; plays added later keep to that order.
    void sortByTime() {
        std::vector<Play>& plays = m_log.plays;
        std::stable_sort(plays.begin(), plays.end(), [](const Play& a, const Play& b) { return a.date < b.date; });
        constexpr std::uint32_t kUnseen = std::numeric_limits<std::uint32_t>::max();
        std::vector<std::uint32_t> renumbered(m_log.charts.size(), kUnseen);
        std::vector<UpdateRecord> charts;
        charts.reserve(m_log.charts.size());
        for (Play& play : plays) {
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

    // The log gathered; the collector is left empty.
    Log take() {
        m_hashes = TextIndex();
        m_chartOfHash.clear();
        return std::exchange(m_log, {});
    }

private:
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
