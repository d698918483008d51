#pragma once

#include "common/lists/bulk_memory.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <system_error>
#include <memory>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

// Work over the items 0..n-1 of a list split into consecutive parts, one thread each: the
// parts a large list's passes (sorts, reorderings) are cut into.

// An allocator whose elements made without a value are left uninitialised (for types with a
// trivial default constructor), so that a long vector's memory is first touched by the threads
// that fill it in parts, not all by the thread that makes it: first touches of fresh memory are
// the dearest part of a pass over a long list.
//
// Vectors of bulk_memory::LargeBytes and more get regions of their own, which the kernel may back
// with huge pages: fewer of those first touches.
template <typename T>
struct DefaultInitAllocator : std::allocator<T> {
    using std::allocator<T>::allocator;
    template <typename U>
    struct rebind {
        using other = DefaultInitAllocator<U>;
    };
    T *allocate(std::size_t n)
    {
        if (n >= bulk_memory::LargeBytes / sizeof(T)) {
            if (n > std::size_t(-1) / sizeof(T))
                throw std::bad_array_new_length();
            if (void *p = bulk_memory::reserve(n * sizeof(T)))
                return static_cast<T *>(p);
            throw std::bad_alloc();
        }
        return std::allocator<T>::allocate(n);
    }
    void deallocate(T *p, std::size_t n) noexcept
    {
        if (n >= bulk_memory::LargeBytes / sizeof(T))
            bulk_memory::release(p, n * sizeof(T));
        else
            std::allocator<T>::deallocate(p, n);
    }
    template <typename U>
    void construct(U *p) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void *>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U *p, Args &&...args)
    {
        ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
    }
};

template <typename T>
using UninitializedVector = std::vector<T, DefaultInitAllocator<T>>;

namespace parallel_parts_detail {
inline std::atomic<std::size_t> itemsPerPartForTests{0};
}

// For tests: from now on lists are cut into parts of `items` items (up to maxParts, whatever the
// machine), so that small lists take the paths of long ones; 0 goes back to the machine's choice.
inline void setItemsPerPartForTests(std::size_t items)
{
    parallel_parts_detail::itemsPerPartForTests.store(items);
}

// How many parts n items make when each part should hold at least minPerPart items, at most one
// per core and at most maxParts.
inline int partsFor(std::size_t n, std::size_t minPerPart, int maxParts = 8)
{
    if (const std::size_t forced = parallel_parts_detail::itemsPerPartForTests.load(); forced > 0)
        return int(std::clamp<std::size_t>(n / forced, 1, std::size_t(std::max(maxParts, 1))));
    const int cores = std::max(int(std::thread::hardware_concurrency()), 1);
    const std::size_t wanted = minPerPart > 0 ? n / minPerPart : n;
    return int(std::clamp<std::size_t>(wanted, 1, std::size_t(std::min(cores, std::max(maxParts, 1)))));
}

// First item of part p of n items cut into `parts` parts (part `parts` gives n).
inline std::size_t partStart(std::size_t n, int parts, int p)
{
    return std::size_t(std::uint64_t(n) * std::uint64_t(p) / std::uint64_t(parts));
}

// Calls work(p, first, end) for every part p of n items, the parts on threads of their own (the
// calling thread takes part 0), and returns when all are done. A part whose thread cannot be had
// runs on the calling thread. `work` must not throw.
template <typename Work>
void runInParts(std::size_t n, int parts, Work &&work)
{
    parts = std::max(parts, 1);
    std::vector<std::jthread> threads;
    threads.reserve(std::size_t(parts - 1));
    std::vector<int> unstarted;
    for (int p = 1; p < parts; ++p) {
        try {
            threads.emplace_back([&work, n, parts, p] { work(p, partStart(n, parts, p), partStart(n, parts, p + 1)); });
        } catch (const std::system_error &) {
            unstarted.push_back(p);
        }
    }
    work(0, std::size_t(0), partStart(n, parts, 1));
    for (const int p : unstarted)
        work(p, partStart(n, parts, p), partStart(n, parts, p + 1));
    threads.clear(); // joins
}

// out[i] = from[order[i]] for i in 0..n-1, on several threads for a long list: a reordering whose
// reads jump through memory gains from many reads in flight.
template <typename T>
void gatherInParts(const T *from, const int *order, std::size_t n, T *out, std::size_t minPerPart = 1 << 16)
{
    runInParts(n, partsFor(n, minPerPart), [&](int, std::size_t first, std::size_t end) {
        for (std::size_t i = first; i < end; ++i)
            out[i] = from[std::size_t(order[i])];
    });
}
