/*
 * Checks the two halves of parallel work: workerRanges cuts a number of items into index ranges,
 * and runSideBySide calls a function once for each part index and returns when the parts are done.
 * The tests share locals with the parts by reference, which relies on that wait.
 */
#include "base/side_by_side.h"

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

TEST(WorkerRanges, SplitsIntoEqualContiguousRangesWithoutEmptyWorkers) {
    struct Case {
        std::size_t items;
        unsigned threads;
        // Left empty, the exact comparison is skipped and only the general rules in the loop
        // apply. Sizes round up: 10 items on 4 threads give 3, 3, 3 and 1, while 9 items fill
        // three ranges and leave no fourth.
        std::vector<WorkRange> ranges;
    } cases[] = {
        {0, 4, {}},
        {10, 1, {{0, 10}}},
        {10, 0, {{0, 10}}},
        {3, 8, {{0, 1}, {1, 2}, {2, 3}}},
        {10, 4, {{0, 3}, {3, 6}, {6, 9}, {9, 10}}},
        {9, 4, {{0, 3}, {3, 6}, {6, 9}}},
        {50000, 16, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.items) + " items on " + std::to_string(c.threads) + " threads");
        const std::vector<WorkRange> ranges = workerRanges(c.items, c.threads);
        if (!c.ranges.empty()) {
            EXPECT_EQ(ranges, c.ranges);
        }
        std::size_t next = 0;
        for (const WorkRange& range : ranges) {
            EXPECT_EQ(range.begin, next);
            EXPECT_LT(range.begin, range.end);
            next = range.end;
        }
        EXPECT_EQ(next, c.items);
        EXPECT_LE(ranges.size(), std::max(c.threads, 1u));
    }
}

TEST(SideBySide, EveryPartRunsOnceAndTheCallWaitsForAll) {
    for (const std::size_t count : {0u, 1u, 5u}) {
        SCOPED_TRACE(count);
        std::vector<std::atomic<int>> runs(count);
        runSideBySide(count, [&](std::size_t i) { ++runs[i]; });
        for (const std::atomic<int>& run : runs) EXPECT_EQ(run.load(), 1);
    }
}

TEST(SideBySide, WhatTheFirstPartThrowsComesAfterTheOthersAreDone) {
    std::atomic<int> finished = 0;
    EXPECT_THROW(runSideBySide(4,
                               [&](std::size_t i) {
                                   if (i == 0) throw std::runtime_error("first");
                                   ++finished;
                               }),
                 std::runtime_error);
    // Part 0 throws before counting, so 3 means the others still ran to their end.
    EXPECT_EQ(finished.load(), 3);
}
