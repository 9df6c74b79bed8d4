#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

// Work shared out to threads within one step of a run: the caller waits for every part, so no
// thread outlives the step. Parts must not log or touch the warning list; each says what went
// wrong through what it writes, and the caller reports it once the parts are done.

// Half-open range of positions in a list of work.
struct WorkRange {
    std::size_t begin;
    std::size_t end;

    bool operator==(const WorkRange&) const = default;
};

// Equal contiguous ranges, one per thread: ceil(itemCount / threadCount) items each, the last
// one shorter; none for threads that would get nothing. `threadCount` 0 counts as 1.
std::vector<WorkRange> workerRanges(std::size_t itemCount, unsigned threadCount);

// How many parts a read of one database is shared out in: one per core, at most four (beyond
// that the reads only wait for each other).
unsigned readParts();
// The same for a read of `items` items, each part with at least `fewest` of them (and one part
// when there are fewer).
unsigned readPartsFor(std::size_t items, std::size_t fewest);

// `items` in the contiguous parts of a read shared out (readPartsFor): a single part when there
// are fewer than two parts' worth.
template <typename Item>
std::vector<std::span<const Item>> readingParts(const std::vector<Item>& items, std::size_t fewest) {
    std::vector<std::span<const Item>> parts;
    for (const WorkRange range : workerRanges(items.size(), readPartsFor(items.size(), fewest)))
        parts.push_back(std::span<const Item>(items).subspan(range.begin, range.end - range.begin));
    return parts;
}

// Runs part(0), ..., part(count - 1) side by side: all but the first on threads of their own, the
// first here, as is any part whose thread cannot be started. Returns once every part is done,
// then throws what a part run here threw. A part on a thread of its own must not throw.
void runSideBySide(std::size_t count, const std::function<void(std::size_t)>& part);
