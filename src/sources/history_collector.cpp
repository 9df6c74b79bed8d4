/*
 * Collects plays that name their chart by its position in a chart list, with a map from hash to
 * position beside it. Sorting rewrites plays, list and map together, so adding can go on
 * afterwards. Taking the history empties them all.
 */
#include "sources/history_collector.h"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>
#include <vector>

void HistoryCollector::add(std::string_view chartHash, std::int32_t mode, const HistoryPlay& play) {
    // A chart met again keeps the mode of its first add.
    auto found = m_positions.find(chartHash);
    if (found == m_positions.end()) {
        const auto position = static_cast<std::uint32_t>(m_history.charts.size());
        found = m_positions.emplace(std::string(chartHash), position).first;
        UpdateRecord chart;
        chart.chartHash = std::string(chartHash);
        chart.mode = mode;
        m_history.charts.push_back(std::move(chart));
    }
    HistoryPlay named = play;
    named.chart = found->second;
    m_history.plays.push_back(named);
}

void HistoryCollector::sortByTime() {
    std::vector<HistoryPlay>& plays = m_history.plays;
    std::stable_sort(plays.begin(), plays.end(),
                     [](const HistoryPlay& a, const HistoryPlay& b) { return a.date < b.date; });
    constexpr std::uint32_t kUnseen = std::numeric_limits<std::uint32_t>::max();
    // New number by old number: if the sorted plays name charts 2, 0, 2, chart 2 becomes 0 and
    // chart 0 becomes 1.
    std::vector<std::uint32_t> renumbered(m_history.charts.size(), kUnseen);
    std::vector<UpdateRecord> charts;
    charts.reserve(m_history.charts.size());
    for (HistoryPlay& play : plays) {
        std::uint32_t& number = renumbered[play.chart];
        if (number == kUnseen) {
            number = static_cast<std::uint32_t>(charts.size());
            charts.push_back(std::move(m_history.charts[play.chart]));
        }
        play.chart = number;
    }
    m_history.charts = std::move(charts);
    // Each chart came in with a play, so every hash in the map gets its new position here.
    for (std::uint32_t position = 0; position < m_history.charts.size(); ++position)
        m_positions[m_history.charts[position].chartHash] = position;
}

PlayHistory HistoryCollector::take() {
    m_positions.clear();
    return std::exchange(m_history, {});
}
