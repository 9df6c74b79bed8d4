/*
 * Shares a list of work out in contiguous ranges and runs the parts on threads, all joined before
 * the call returns.
 */
#include "base/side_by_side.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>

std::vector<WorkRange> workerRanges(std::size_t itemCount, unsigned threadCount) {
    const std::size_t threads = std::max(threadCount, 1u);
    // Rounded up so that the ranges reach the last item: 10 items on 4 threads give chunks of 3
    // and the ranges 0-3, 3-6, 6-9 and 9-10.
    const std::size_t chunk = (itemCount + threads - 1) / threads;
    std::vector<WorkRange> ranges;
    for (std::size_t i = 0; i < threads && i * chunk < itemCount; ++i) {
        ranges.push_back({i * chunk, std::min(itemCount, (i + 1) * chunk)});
    }
    return ranges;
}

// hardware_concurrency() is 0 when the system cannot tell, which counts as one core here.
unsigned readParts() { return std::clamp(std::thread::hardware_concurrency(), 1u, 4u); }

unsigned readPartsFor(std::size_t items, std::size_t fewest) {
    return static_cast<unsigned>(std::clamp<std::size_t>(items / std::max<std::size_t>(fewest, 1), 1, readParts()));
}

void runSideBySide(std::size_t count, const std::function<void(std::size_t)>& part) {
    // What a part run here throws waits for the threads: none may outlive the call.
    std::exception_ptr failure;
    const auto runHere = [&](std::size_t i) {
        try {
            part(i);
        } catch (...) {
            // Whatever it is, it is thrown again once every thread has been joined.
            if (!failure) failure = std::current_exception();
        }
    };
    std::vector<std::thread> workers;
    // Room is made before a thread starts: a reallocation that threw later would destroy running
    // threads, which ends the program.
    workers.reserve(count);
    for (std::size_t i = 1; i < count; ++i) {
        try {
            workers.emplace_back(part, i);
        } catch (const std::system_error&) {
            runHere(i);
        }
    }
    if (count > 0) runHere(0);
    for (std::thread& worker : workers) worker.join();
    if (failure) std::rethrow_exception(failure);
}
