#include "report/timeline_markup.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

#include "report/report_text.h"
#include "support/time_zone.h"

namespace {

// The label of a play at `date` made from its full local time, given the day labelled last.
std::string labelFromLocalTime(std::int32_t date, std::string& labelledDay) {
    const std::string dateTime = formatDateTime(date);
    if (dateTime.size() < 19) return dateTime;
    const std::string day = dateTime.substr(0, 10);
    const std::string hourMinute = dateTime.substr(11, 5);
    if (day == labelledDay) return hourMinute;
    labelledDay = day;
    return day + "<br>" + hourMinute;
}

}  // namespace

// Labels worked out once per day must read as those worked out for every play, on days whose
// clock moves too (Santiago's changes at midnight), and a key must always stand for one text.
TEST(TimeLabels, ReadAsTheLocalTimeOfEveryPlayAcrossClockChangesWithOneTextPerKey) {
    for (const char* zone : {"Asia/Tokyo", "Europe/Berlin", "America/Santiago", "Australia/Lord_Howe"}) {
        SCOPED_TRACE(zone);
        inTimeZone(zone, [] {
            TimeLabels labels;
            std::string labelledDay;
            std::map<std::uint64_t, std::string> textOfKey;
            // Two years in steps of a little over 17 minutes, with undated plays between.
            for (std::int64_t date = 1'640'000'000; date < 1'703'000'000; date += 1'031) {
                const auto play = static_cast<std::int32_t>(date);
                const bool undated = date % 97 == 0;
                const TimeLabel label = labels.next(undated ? 0 : play);
                const std::string expected = undated ? "Unknown Time" : labelFromLocalTime(play, labelledDay);
                ASSERT_EQ(std::string(label.text), expected) << date;
                ASSERT_EQ(label.key.has_value(), !undated) << date;
                if (!label.key) continue;
                const auto [kept, added] = textOfKey.emplace(*label.key, expected);
                ASSERT_EQ(kept->second, expected) << date;
            }
        });
    }
}
