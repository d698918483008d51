#include "common/lists/bulk_memory.h"
#include "common/lists/parallel_parts.h"
#include "common/lists/row_store.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <numeric>
#include <thread>
#include <vector>

namespace {

// Fills `piece` with a pattern of its own.
void fill(const bulk_memory::Piece &piece, std::uint8_t seed)
{
    for (std::size_t i = 0; i < piece.size; ++i)
        piece.data[i] = char(std::uint8_t(seed + i * 31));
}

bool holds(const bulk_memory::Piece &piece, std::uint8_t seed)
{
    for (std::size_t i = 0; i < piece.size; ++i) {
        if (piece.data[i] != char(std::uint8_t(seed + i * 31)))
            return false;
    }
    return true;
}

} // namespace

// Pieces cut on several threads stay whole and apart after their threads have ended (a block
// lives as long as a piece of it), one larger than a quarter block included.
TEST(BulkMemory, PiecesOfSeveralThreadsOutliveTheirThreadsUntouchedByEachOther)
{
    constexpr int Threads = 4;
    constexpr int PiecesPerThread = 300; // ~57 MiB a thread: more than one block each
    const std::size_t sizes[] = {1, 63, 64, 200000, 9u << 20};
    std::vector<std::vector<bulk_memory::Piece>> pieces(Threads);
    {
        std::vector<std::jthread> threads;
        for (int t = 0; t < Threads; ++t) {
            threads.emplace_back([&, t] {
                for (int i = 0; i < PiecesPerThread; ++i) {
                    const std::size_t size = i == 7 ? sizes[4] : sizes[std::size_t(i % 4)];
                    bulk_memory::Piece piece = bulk_memory::takePiece(size);
                    ASSERT_NE(piece.data, nullptr);
                    ASSERT_GE(piece.size, size);
                    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(piece.data) % 64, 0u);
                    fill(piece, std::uint8_t(t * 7 + i));
                    pieces[std::size_t(t)].push_back(std::move(piece));
                }
            });
        }
    }
    for (int t = 0; t < Threads; ++t) {
        for (int i = 0; i < PiecesPerThread; ++i)
            ASSERT_TRUE(holds(pieces[std::size_t(t)][std::size_t(i)], std::uint8_t(t * 7 + i))) << t << ' ' << i;
    }
    // Dropping every other piece leaves the rest as they were.
    for (auto &own : pieces) {
        for (std::size_t i = 0; i < own.size(); i += 2)
            own[i] = {};
    }
    for (int t = 0; t < Threads; ++t) {
        for (int i = 1; i < PiecesPerThread; i += 2)
            ASSERT_TRUE(holds(pieces[std::size_t(t)][std::size_t(i)], std::uint8_t(t * 7 + i))) << t << ' ' << i;
    }
}

// Vectors large enough for regions of their own grow, shrink and copy like any vector.
TEST(BulkMemory, LargeUninitializedVectorsBehaveAsVectors)
{
    const std::size_t large = bulk_memory::LargeBytes / sizeof(int) + 5;
    UninitializedVector<int> v(large);
    std::iota(v.begin(), v.end(), 0);
    UninitializedVector<int> copy = v;
    v.resize(large * 3);
    std::iota(v.begin() + std::ptrdiff_t(large), v.end(), int(large));
    v.resize(10);
    v.shrink_to_fit();
    copy.push_back(-1);
    ASSERT_EQ(v.size(), 10u);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(v[std::size_t(i)], i);
    ASSERT_EQ(copy.size(), large + 1);
    EXPECT_EQ(copy[large - 1], int(large - 1));
    EXPECT_EQ(copy.back(), -1);
}

// Rows adopted in bulk pieces read back as appended rows, also after a compaction and in a copy.
TEST(BulkMemory, RowStoreKeepsRowsAdoptedInPieces)
{
    RowStore rows(3);
    std::thread([&rows] {
        std::string encoded;
        std::vector<std::uint32_t> ends;
        for (int r = 0; r < 1000; ++r) {
            const QString a = QString::number(r);
            const QString b = QStringLiteral("鞋底%1").arg(r * 7);
            const QStringView cells[] = {a, b, QStringView()};
            RowStore::encodeRow(cells, 3, encoded);
            ends.push_back(std::uint32_t(encoded.size()));
        }
        bulk_memory::Piece piece = bulk_memory::takePiece(encoded.size());
        std::memcpy(piece.data, encoded.data(), encoded.size());
        rows.adoptEncodedRows(std::move(piece), ends);
    }).join();
    const auto check = [](const RowStore &store) {
        ASSERT_EQ(store.rowCount(), 1000);
        for (int r = 0; r < 1000; r += 37) {
            EXPECT_EQ(store.cell(r, 0), QString::number(r));
            EXPECT_EQ(store.cell(r, 1), QStringLiteral("鞋底%1").arg(r * 7));
            EXPECT_EQ(store.cell(r, 2), QString());
        }
    };
    check(rows);
    const RowStore copied = rows.copy();
    check(copied);
    ASSERT_TRUE(rows.setCell(3, 1, QStringLiteral("改")));
    rows.compact();
    EXPECT_EQ(rows.cell(3, 1), QStringLiteral("改"));
    EXPECT_EQ(rows.cell(4, 1), QStringLiteral("鞋底28"));
}
