#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "sources/known_charts.h"

// What one step of a report run reads from library.db's charts: the chart data (MD5 in lower
// case, title, subtitle, total notes) or the chart length.
enum class ChartColumns { Data, Length };

// Answers a step's chart lookups for `hashes` (distinct, in key order, so that library.db's
// index pages are each read once). The charts `known` lacks are read in one pass with every
// column any step needs and added to it, and `known` answers. Only when library.db's charts table
// lacks a column another step reads is the step's own query run instead, into `local`, which then
// answers. Nullptr when library.db cannot be opened or the step's own query cannot be prepared
// (both logged).
const KnownCharts* lookUpLibraryCharts(const std::filesystem::path& libraryDb,
                                       const std::vector<std::string_view>& hashes, ChartColumns step,
                                       KnownCharts& known, KnownCharts& local);
