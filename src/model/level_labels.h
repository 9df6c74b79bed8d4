#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/text_index.h"

// A chart's level in one table: the number of its label ("★12", "sl3", UTF-8) among that table's
// labels. A report line holds one per table, and each distinct label is held once.
using LevelId = std::uint32_t;

// The empty label, where a table does not list the chart.
inline constexpr LevelId kUnlisted = 0;

// One table's distinct labels, numbered in the order they first came, the empty label first.
class TableLabels {
public:
    TableLabels() { m_labels.indexOf(""); }

    // The number of `label`, which is added when it is new.
    LevelId idOf(std::string_view label) { return m_labels.indexOf(label); }
    std::string_view operator[](LevelId id) const { return m_labels[id]; }
    std::size_t size() const noexcept { return m_labels.size(); }

private:
    TextIndex m_labels;
};

// The labels of the selected tables, in table order: what a line's level ids stand for.
using LevelNames = std::vector<TableLabels>;
