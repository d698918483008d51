#include "common/lists/bulk_memory.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <new>

namespace bulk_memory {
namespace {

constexpr std::size_t HugePage = std::size_t(2) << 20;
constexpr std::size_t PieceBlockBytes = std::size_t(32) << 20;

std::size_t roundUp(std::size_t n, std::size_t to)
{
    return (n + to - 1) / to * to;
}

class Block {
public:
    explicit Block(std::size_t bytes) : m_size(roundUp(bytes, HugePage)), m_data(static_cast<char *>(reserve(m_size))) {}
    ~Block() { release(m_data, m_size); }
    Block(const Block &) = delete;
    Block &operator=(const Block &) = delete;

    char *data() const { return m_data; }
    std::size_t size() const { return m_size; }

private:
    std::size_t m_size;
    char *m_data;
};

// The block this thread cuts its pieces from, and how much of it is cut.
struct ThreadBlock {
    std::shared_ptr<Block> block;
    std::size_t used = 0;
};
thread_local ThreadBlock current;

} // namespace

void *reserve(std::size_t bytes)
{
    const std::size_t size = roundUp(bytes, 4096);
    // Mapped with room to align the start to a huge page; the ends beyond are given back.
    const std::size_t mapped = size + HugePage;
    void *raw = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = roundUp(start, HugePage);
    if (aligned > start)
        munmap(raw, aligned - start);
    const std::uintptr_t end = aligned + size;
    if (start + mapped > end)
        munmap(reinterpret_cast<void *>(end), start + mapped - end);
    // Only a hint: without transparent huge pages the region simply has small ones.
    madvise(reinterpret_cast<void *>(aligned), size, MADV_HUGEPAGE);
    return reinterpret_cast<void *>(aligned);
}

void release(void *p, std::size_t bytes) noexcept
{
    if (p)
        munmap(p, roundUp(bytes, 4096));
}

Piece takePiece(std::size_t bytes)
{
    bytes = roundUp(std::max<std::size_t>(bytes, 1), 64);
    if (bytes > PieceBlockBytes / 4) {
        // A piece this large gets a block of its own rather than wasting the rest of one.
        auto own = std::make_shared<Block>(bytes);
        if (!own->data())
            throw std::bad_alloc();
        return {own->data(), bytes, own};
    }
    if (!current.block || current.block->size() - current.used < bytes) {
        auto fresh = std::make_shared<Block>(PieceBlockBytes);
        if (!fresh->data())
            throw std::bad_alloc();
        current = {std::move(fresh), 0};
    }
    Piece piece{current.block->data() + current.used, bytes, current.block};
    current.used += bytes;
    return piece;
}

} // namespace bulk_memory
