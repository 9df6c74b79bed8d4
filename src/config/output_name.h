#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/platform.h"
#include "model/period.h"

// The local-time breakdown of one time value; year, month and day 0 and the rest -1 when the
// system cannot convert it.
struct LocalTimeParts {
    std::int32_t year = 0;
    std::int32_t month = 0;
    std::int32_t day = 0;
    std::int32_t hour = -1;
    std::int32_t minute = -1;
    std::int32_t second = -1;
};

LocalTimeParts localTimeParts(std::int64_t time);

// How a step tells the user something: the caller shows the box, in the order the step asks.
using TellUser = std::function<void(MessageBoxRequest)>;

// A player's own default template: "latest" and the player's file suffix ("latest_bmz" for BMZ).
std::string defaultOutputName(const std::string& fileSuffix);

// Cleans a typed output-name template in place: trims Unicode white space, falls back to
// `fallback` (the player's default) when nothing is left, and replaces the characters no file
// name may hold (path separators included) by "_". With `tell` the user is told in a box. True
// when the text changed.
bool sanitizeOutputName(std::string& name, const std::string& fallback, const TellUser& tell = {});

// Why the page cannot be written under the resolved output name `name` (".html" is appended), or
// nullopt when it can: a control character (a NUL would cut the name short, so that the page
// replaced whatever file the rest names) or a name Windows reserves for a device (CON, NUL,
// COM1, …, with any extension), since settings files move between systems.
std::optional<std::string> outputNameRefusal(const std::string& name);

// The template, cleaned as sanitizeOutputName does (without boxes), with its time placeholders
// ({y} {m} {d} {h} {min} {s}, the same with s_ for the period's start and e_ for its end)
// replaced, from `period` and the current time. A "since last time" period starts at
// `newestStatisticsDate` (the newest statistics row the player keeps, asked only for such a
// period), else at the period's start.
std::string resolveOutputName(const std::string& nameTemplate, const Period& period, const std::string& fallback,
                              const std::function<std::optional<std::int64_t>()>& newestStatisticsDate);
