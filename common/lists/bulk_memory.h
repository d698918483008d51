#pragma once

#include <cstddef>
#include <memory>

// Memory for the large buffers of long lists (row bytes, per-row vectors), in regions that the
// kernel may back with 2 MiB pages. Filling a fresh list of a million rows first-touches
// hundreds of megabytes; with 4 KiB pages each touch is a page fault, and on some virtual
// machines those faults cost more than the rest of the load. Falls back to ordinary pages
// wherever huge pages are not to be had.
namespace bulk_memory {

// Buffers at least this large get regions of their own (aligned to 2 MiB).
inline constexpr std::size_t LargeBytes = std::size_t(4) << 20;

// A region of `bytes` (rounded up to whole pages) or nullptr when the system has no memory for
// it. Free it with release(p, bytes), with the same `bytes`.
void *reserve(std::size_t bytes);
void release(void *p, std::size_t bytes) noexcept;

// A piece of a shared block: the bytes stay valid while `owner` (or a copy) lives.
struct Piece {
    char *data = nullptr;
    std::size_t size = 0;
    std::shared_ptr<void> owner;
};

// `bytes` cut from the calling thread's current block (a new block when it is full), so that
// many buffers of a few hundred kilobytes share huge pages. A block goes back to the system when
// its last piece is dropped and its thread has moved on to another or ended. Thread-safe; a
// thread's pieces lie one after another in its block.
Piece takePiece(std::size_t bytes);

} // namespace bulk_memory
