#pragma once

#include <cstdint>
#include <string_view>

#include "base/text_hash.h"
#include "model/records.h"

// Gathers the full history row by row as a PlayHistory: a chart's hash is kept once, when it is
// first played, and each play as a HistoryPlay naming it.
class HistoryCollector {
public:
    void add(std::string_view chartHash, std::int32_t mode, const HistoryPlay& play);

    std::size_t size() const noexcept { return m_history.plays.size(); }

    // The plays sorted by time, plays of the same second in the order they were added, and the
    // charts renumbered in the order of their first play; plays added later keep to that order.
    void sortByTime();

    // The history gathered; the collector is left empty.
    PlayHistory take();

private:
    PlayHistory m_history;
    TextMap<std::uint32_t> m_positions;
};
