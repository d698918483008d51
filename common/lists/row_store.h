#pragma once

#include "common/lists/bulk_memory.h"
#include "common/lists/parallel_parts.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace row_store_detail {

// Reads the LEB128 cell length at `p` and moves `p` past it.
inline std::uint32_t readLength(const unsigned char *&p)
{
    std::uint32_t value = 0;
    int shift = 0;
    for (;;) {
        const unsigned char b = *p++;
        value |= std::uint32_t(b & 0x7F) << shift;
        if (!(b & 0x80))
            return value;
        shift += 7;
    }
}

} // namespace row_store_detail

// How a list view paints its rows: the whole table in the blue scheme, or a filtered subset in red.
enum class ListColourMode { WholeTableBlue, SubsetRed };

// The data behind a list view: rows of cell texts with a fixed number of columns.
//
// Storage: each row is one run of bytes, its cells in UTF-8, each preceded by its byte length as
// a LEB128 varint. Runs are appended to arena chunks that grow to 4 MiB and never move, and a
// per-row index entry (chunk, offset, length) says where a row lives. Rewriting a row appends a
// new run and turns the old one into garbage; once the garbage outweighs the live bytes the store
// is compacted. Reordering rows moves index entries only.
//
// Rows and columns are 0-based. A row given with fewer cells than columns gets empty cells, extra
// cells are dropped. Texts are kept exactly, except that an unpaired UTF-16 surrogate becomes
// U+FFFD. Reads out of range give empty results; mutators out of range change nothing and
// return false.
//
// Not thread-safe: one owner at a time. A loader thread may build a store and then hand it over
// whole (move it). Views returned by cellUtf8() and forEachCell() point into the arena and stay
// valid until the next mutation.
class RowStore {
public:
    explicit RowStore(int columnCount);
    RowStore(RowStore &&other) noexcept;
    RowStore &operator=(RowStore &&other) noexcept;
    RowStore(const RowStore &) = delete;
    RowStore &operator=(const RowStore &) = delete;
    ~RowStore();

    int rowCount() const { return int(m_index.size()); }
    int columnCount() const { return m_columnCount; }

    QString cell(int row, int column) const;
    QByteArrayView cellUtf8(int row, int column) const;
    QStringList row(int row) const;

    // Calls visit(int column, QByteArrayView utf8) for every cell of the row, in column order,
    // in one pass over the row's bytes.
    template <typename Visitor>
    void forEachCell(int row, Visitor &&visit) const { forEachCell(row, m_columnCount - 1, visit); }
    // The same for the cells of columns 0..lastColumn only: the walk stops there.
    template <typename Visitor>
    void forEachCell(int row, int lastColumn, Visitor &&visit) const;

    void appendRow(const QStringList &cells);
    void appendRow(std::span<const QStringView> cells);

    // Rows can be encoded away from the store (on reader threads) and appended later by copying
    // bytes only. encodeRow appends the stored form of `cells` for a store of `columnCount`
    // columns to `out`; appendEncodedRow takes exactly one such run, made for this column count.
    static void encodeRow(std::span<const QStringView> cells, int columnCount, std::string &out);
    void appendEncodedRow(std::string_view encoded);
    // Takes `bytes` over whole as storage of the store, without copying: it holds rows encoded
    // for this column count one after another, row i ending at rowEnds[i] (ascending, the last
    // at most bytes.size()). The rows are appended in that order. A reader thread can so build
    // the rows of a chunk of records in memory of its own that the list then keeps.
    void adoptEncodedRows(std::string &&bytes, std::span<const std::uint32_t> rowEnds);
    // The same for rows in a piece of bulk memory (bulk_memory::takePiece), which the store
    // keeps as long as it holds them.
    void adoptEncodedRows(bulk_memory::Piece &&bytes, std::span<const std::uint32_t> rowEnds);
    // The stored form of one cell given as UTF-8 (valid, as from gbk::appendUtf8), appended to
    // `out`; a row is its columnCount cells in order, as encodeRow writes them.
    static void encodeCellUtf8(std::string_view utf8, std::string &out);

    // An independent copy of every row (compacted) and the colour mode, for work that must read
    // the rows on another thread while the list goes on changing.
    RowStore copy() const;
    // An independent copy of the listed rows, in the order given, and the colour mode. The rows'
    // bytes are copied as they are stored, never decoded. Each entry must name a row.
    RowStore copyRows(const std::vector<int> &rows) const;
    // `row` may be rowCount() (append).
    bool insertRow(int row, const QStringList &cells);
    bool setRow(int row, const QStringList &cells);
    bool setCell(int row, int column, QStringView text);
    bool removeRows(int first, int count);
    bool removeRow(int row) { return removeRows(row, 1); }
    // Removes the listed rows (ascending and distinct) in one pass; the rows behind them move up.
    // False, and nothing changes, when the list is not ascending or names a row that is not there.
    bool removeRowSet(const std::vector<int> &rows);
    // Removes all rows and frees their memory; the column count and colour mode stay.
    void clear();
    // Room in the row index; the cell bytes grow chunk by chunk anyway.
    void reserve(int rows);

    // newOrder[i] is the old row that becomes row i. O(rows): only index entries move. False,
    // and nothing changes, unless newOrder is a permutation of 0..rowCount()-1.
    bool permute(const std::vector<int> &newOrder);

    ListColourMode colourMode() const { return m_colourMode; }
    void setColourMode(ListColourMode mode) { m_colourMode = mode; }

    // A number that names the rows as they are now: unique in the process, it changes with every
    // change of a text, of the set of rows or of their order (not with the colour mode or a move
    // to another store object), so that facts derived from the rows can tell whether they still
    // hold.
    std::uint64_t contentStamp() const;

    // Bytes held by the store: the chunks' full capacity, the row index and the bookkeeping.
    qint64 memoryUsage() const;
    // Bytes of rewritten or removed rows still held in the chunks.
    qint64 garbageBytes() const { return m_garbageBytes; }
    // Copies the live rows into fresh chunks and frees the old ones. Runs by itself when the
    // garbage outweighs the live bytes.
    void compact();

private:
    struct Chunk {
        std::unique_ptr<char[]> data;
        // Adopted bytes instead of data, kept by `owner` (an adopted string is held by pointer,
        // so that a short string's bytes do not move with the chunk list).
        char *adopted = nullptr;
        std::shared_ptr<void> owner;
        std::uint32_t capacity = 0;
        std::uint32_t used = 0;

        char *bytes() const { return data ? data.get() : adopted; }
    };
    void adoptChunk(Chunk chunk, std::span<const std::uint32_t> rowEnds);
    // Trivial, so that a reordering's new index is first touched by the threads that fill it;
    // RowRef{} is the row without cells.
    struct RowRef {
        std::uint32_t chunk;
        std::uint32_t offset;
        std::uint32_t size;
    };

    // The encoded cells of a row that exists.
    QByteArrayView rowBytes(int row) const;
    // Room for `size` bytes that stays put until the store is compacted or cleared.
    RowRef allocate(std::uint32_t size);
    char *address(const RowRef &ref) { return m_chunks[ref.chunk].bytes() + ref.offset; }
    RowRef encodeRow(std::span<const QStringView> cells);
    void retire(const RowRef &ref);
    void compactIfWasteful();

    int m_columnCount = 0;
    UninitializedVector<RowRef> m_index;
    std::vector<Chunk> m_chunks;
    // The chunk that small rows are appended to (0xFFFFFFFF: none yet); a row too large for a
    // full-sized chunk gets a chunk of its own.
    std::uint32_t m_current = 0xFFFFFFFFu;
    std::uint32_t m_nextChunkBytes = 4 * 1024;
    qint64 m_liveBytes = 0;
    qint64 m_garbageBytes = 0;
    ListColourMode m_colourMode = ListColourMode::WholeTableBlue;
    // 0 until contentStamp() is asked for after a change.
    mutable std::uint64_t m_stamp = 0;
};

template <typename Visitor>
void RowStore::forEachCell(int row, int lastColumn, Visitor &&visit) const
{
    if (row < 0 || row >= rowCount())
        return;
    const auto *p = reinterpret_cast<const unsigned char *>(rowBytes(row).data());
    const int end = std::min(lastColumn + 1, m_columnCount);
    for (int column = 0; column < end; ++column) {
        const std::uint32_t length = row_store_detail::readLength(p);
        visit(column, QByteArrayView(reinterpret_cast<const char *>(p), qsizetype(length)));
        p += length;
    }
}
