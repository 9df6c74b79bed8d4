#include "sources/play_collector.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// "hash@date" for each play, in the collected order.
std::vector<std::string> describe(const PlayHistory& history) {
    std::vector<std::string> plays;
    for (const HistoryPlay& play : history.plays)
        plays.push_back(history.charts[play.chart].chartHash + "@" + std::to_string(play.date));
    return plays;
}

}  // namespace

// Each chart's hash is kept once; sorting keeps plays of the same second in the order they were
// read and numbers the charts by their first play, as the page's song order expects.
TEST(HistoryCollector, KeepsEachHashOnceAndSortsStablyWithChartsInTheOrderOfFirstPlay) {
    HistoryCollector collector;
    collector.add("b", 0, {0, 5, 3, 100, 20});
    collector.add("a", 0, {0, 4, 9, 90, 10});
    collector.add("c", 10000, {0, 1, 0, 0, 20});
    collector.add("b", 0, {0, 6, 1, 120, 10});
    EXPECT_EQ(collector.size(), 4u);
    collector.sortByTime();
    const PlayHistory history = collector.take();
    EXPECT_EQ(describe(history), (std::vector<std::string>{"a@10", "b@10", "b@20", "c@20"}));
    ASSERT_EQ(history.charts.size(), 3u);
    EXPECT_EQ(history.charts[0].chartHash, "a");
    EXPECT_EQ(history.charts[1].chartHash, "b");
    EXPECT_EQ(history.charts[2].mode, 10000);
    EXPECT_EQ(history.plays[1].bp, 1);
    EXPECT_EQ(collector.size(), 0u);

    // Plays added after sorting name the charts by their new numbers.
    HistoryCollector later;
    later.add("b", 0, {0, 1, 0, 0, 20});
    later.add("a", 0, {0, 1, 0, 0, 10});
    later.sortByTime();
    later.add("b", 0, {0, 2, 0, 0, 30});
    const PlayHistory both = later.take();
    EXPECT_EQ(describe(both), (std::vector<std::string>{"a@10", "b@20", "b@30"}));
    EXPECT_EQ(both.charts.size(), 2u);
}

// Parts read side by side into one block join as one collector that read them in order would
// sort: by time, ties in part order, charts numbered by first play, whatever part met them first.
TEST(HistoryCollector, PartsInOneBlockJoinAsOneCollectorReadingThemInOrder) {
    std::vector<HistoryCollector> parts = HistoryCollector::inOneBlock({3, 4, 2}, 1);
    parts[0].add("a", 0, {0, 1, 0, 0, 30});
    parts[0].add("b", 0, {0, 1, 0, 0, 10});
    parts[1].add("c", 0, {0, 1, 0, 0, 10});
    parts[1].add("a", 0, {0, 2, 0, 0, 5});
    parts[1].add("d", 10000, {0, 1, 0, 0, 30});
    parts[2].add("d", 0, {0, 2, 0, 0, 1});
    parts[2].add("b", 0, {0, 2, 0, 0, 10});
    EXPECT_THROW(parts[2].add("e", 0, {0, 1, 0, 0, 1}), std::length_error);
    EXPECT_EQ(parts[1].size(), 3u);

    HistoryCollector joined = HistoryCollector::joinedByTime(std::move(parts));
    EXPECT_EQ(joined.size(), 7u);
    const PlayHistory history = joined.take();
    EXPECT_EQ(describe(history), (std::vector<std::string>{"d@1", "a@5", "b@10", "c@10", "b@10", "a@30", "d@30"}));
    ASSERT_EQ(history.charts.size(), 4u);
    // The first play of d is the third part's, but d keeps the mode it was first read with.
    EXPECT_EQ(history.charts[0].chartHash, "d");
    EXPECT_EQ(history.charts[0].mode, 10000);
    EXPECT_EQ(history.plays[4].clear, 2);
}
