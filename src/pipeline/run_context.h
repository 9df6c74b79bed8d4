#pragma once

#include <cstdint>
#include <string>

#include "config/settings.h"
#include "model/period.h"

// What runs work out beside the stored settings: the start of the reported period as the last run
// found it (the next page name of a "since midnight" period is made from it) and the page's
// resolved name. The settings files never hold it.
struct RunContext {
    std::int64_t periodStart = 0;
    std::string outputName;  // without ".html"
};

// The period `current` describes, starting where the last run found it.
inline Period reportedPeriod(const Settings& current, const RunContext& run) {
    return {current.referenceMode, run.periodStart, current.rangeStart, current.rangeEnd};
}
