#pragma once

#include <algorithm>
#include <cstdint>
#include <system_error>
#include <thread>
#include <vector>

// Work over many rows of a store (or any read-only row sequence) in consecutive slices side by
// side. Reading a RowStore from several threads is safe while nobody changes it.
namespace row_slices {

// Below this many rows per slice one thread is quicker than starting more.
inline constexpr int MinRowsPerSlice = 50000;
inline constexpr int MaxSlices = 8;

// How many slices `rowCount` rows are worth: 1 .. MaxSlices, at most one per core.
inline int sliceCount(int rowCount)
{
    const int cores = std::max(int(std::thread::hardware_concurrency()), 1);
    return std::clamp(rowCount / MinRowsPerSlice, 1, std::min(cores, MaxSlices));
}

// Calls work(slice, first, last) for slices 0 .. slices-1 of rows 0 .. rowCount-1 (first..last
// inclusive, in order, together covering every row once), each slice after the first on a thread
// of its own, the first on the calling thread; returns when every slice is done. A slice whose
// thread cannot be started runs on the calling thread.
template <typename Work>
void forEachSlice(int rowCount, int slices, Work &&work)
{
    slices = std::max(slices, 1);
    const auto run = [&](int t) {
        const int first = int(std::int64_t(rowCount) * t / slices);
        const int last = int(std::int64_t(rowCount) * (t + 1) / slices) - 1;
        work(t, first, last);
    };
    std::vector<std::jthread> helpers;
    for (int t = 1; t < slices; ++t) {
        try {
            helpers.emplace_back(run, t);
        } catch (const std::system_error &) {
            run(t);
        }
    }
    run(0);
} // the helpers join as they go out of scope

} // namespace row_slices
