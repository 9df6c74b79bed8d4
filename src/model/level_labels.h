#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// A chart's level in one table: the number of its label ("★12", "sl3", UTF-8) among that table's
// labels. A report line holds one per table, and each distinct label is held once.
using LevelId = std::uint32_t;

// The empty label, where a table does not list the chart.
inline constexpr LevelId kUnlisted = 0;

// One table's distinct labels, numbered in the order they first came, the empty label first.
class TableLabels {
public:
    TableLabels() : m_labels{std::string()} { m_ids.emplace(std::string(), kUnlisted); }

    // The number of `label`, which is added when it is new.
    LevelId idOf(std::string_view label) {
        const auto [found, added] = m_ids.try_emplace(std::string(label), static_cast<LevelId>(m_labels.size()));
        if (added) m_labels.emplace_back(label);
        return found->second;
    }
    std::string_view operator[](LevelId id) const { return m_labels[id]; }
    std::size_t size() const noexcept { return m_labels.size(); }

private:
    std::vector<std::string> m_labels;
    std::unordered_map<std::string, LevelId> m_ids;
};

// The labels of the selected tables, in table order: what a line's level ids stand for.
using LevelNames = std::vector<TableLabels>;
