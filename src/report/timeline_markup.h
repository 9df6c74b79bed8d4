#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/records.h"

// The frame of one timeline item, shared by every timeline view; each view fills the statistics
// between the start and the end.

// The label beside a play's dot: "YYYY/MM/DD<br>HH:MM" for the first play of a day,
// "HH:MM" for the following ones. `previousDate` carries the last labelled day from one call to
// the next (empty at the start of a list); an undated play leaves it alone.
std::string timeLabel(std::int32_t date, std::string& previousDate);

// Oldest first; plays of the same second stand in no defined order.
void sortByDate(std::vector<TimelineItem>& items);

// The item up to its right-hand info: frame with handlers, check box, time label, dot coloured
// by the lamp, levels and title, and the opening of the right-info span.
void appendTimelineItemStart(std::string& text, const ReportEntry& entry, std::string_view label);

// Closes the right-info span and the item.
void appendTimelineItemEnd(std::string& text);
