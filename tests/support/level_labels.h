#pragma once

#include <cstddef>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "model/level_labels.h"
#include "tables/level_matching.h"

// The level ids of `labels`, one per table in table order, as numbered in `names`: each label is
// added to its table when new, and tables are added as needed.
template <typename Labels = std::initializer_list<std::string_view>>
std::vector<LevelId> levelIdsOf(LevelNames& names, const Labels& labels) {
    if (names.size() < labels.size()) names.resize(labels.size());
    std::vector<LevelId> levels;
    std::size_t table = 0;
    for (const std::string_view label : labels) levels.push_back(names[table++].idOf(label));
    return levels;
}

// What `map` lists, as chart -> label.
inline std::map<std::string, std::string> labelsByChart(const LevelMap& map) {
    std::map<std::string, std::string> labels;
    for (const auto& [md5, level] : map.charts) labels.emplace(md5, map.labels[level]);
    return labels;
}

// The labels that `levels` (one per table) stand for.
inline std::vector<std::string> labelsOf(const LevelNames& names, const std::vector<LevelId>& levels) {
    std::vector<std::string> labels;
    for (std::size_t table = 0; table < levels.size(); ++table)
        labels.emplace_back(names.at(table)[levels[table]]);
    return labels;
}
