#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/clear_status.h"
#include "model/records.h"

// The lamps as the clear status counts them, from the best down: MAX, PERFECT, FULL COMBO,
// EX HARD, HARD, CLEAR, EASY, ASSIST (both assist lamps), FAILED, NO PLAY.
inline constexpr std::size_t kLampKinds = 10;
std::size_t lampKindOf(std::int32_t clear);

// The rise of a chart's (or course's) lamp in the reported period, keyed as the update record
// keys it; nullptr when the period did not raise it.
const ReportEntry* lampImprovement(const ReportMap& improvements, const std::string& key);

// How many of a level's charts stand at each lamp kind now, and by how much each count changed
// in the period: a chart the period raised moves from the lamp it had before the period to its
// lamp now, once however often it rose.
struct LampCounts {
    std::array<std::int32_t, kLampKinds> charts{};
    std::array<std::int32_t, kLampKinds> change{};

    bool changed() const;
    std::int32_t total() const;
    // Charts at EASY or better.
    std::int32_t cleared() const;
};
LampCounts countLamps(const std::vector<ListedChart>& charts, const ReportMap& improvements);

// The clear status page of `listings` (standings read, in the chosen order), the changes taken
// from `improvements`, the heading naming `periodText`; the saved picture is named `pictureName`.
std::string renderClearStatus(const std::vector<TableListing>& listings, const ReportMap& improvements,
                              std::string_view periodText, std::string_view pictureName);
