#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/records.h"

// What the song database (beatoraja's songdata.db, BMZ's library.db) holds for one chart.
struct KnownChart {
    // Its rows in the order the database gave them: several when the chart lies in several
    // folders, none when the database lacks it.
    std::vector<SongInfo> rows;
    std::optional<std::int64_t> lengthMs;  // BMZ's chart length, when known
};

// The charts one report run has already looked up, by sha256. Several steps of a run need the
// same charts (the period's play time, the update lines, the full history); each chart is read
// from the song database once and the later steps are answered from here.
class KnownCharts {
public:
    // Nullptr when the chart has not been looked up yet.
    const KnownChart* find(std::string_view sha256) const;

    // The entry of a chart being looked up now, created empty.
    KnownChart& add(std::string_view sha256);

    // Those of `hashes` not looked up yet, in the order given, each once.
    template <typename Hashes>
    std::vector<std::string_view> unknownOf(const Hashes& hashes) const {
        std::vector<std::string_view> unknown;
        for (const std::string_view hash : hashes) {
            if (find(hash) == nullptr) unknown.push_back(hash);
        }
        return unknown;
    }

    // Takes over every entry of `others`; an entry already here is kept.
    void merge(KnownCharts&& others);

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };

    std::unordered_map<std::string, KnownChart, Hash, std::equal_to<>> m_charts;
};
