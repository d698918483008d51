/*
 * Implements RowStore's arena. Each row is encoded into one run of length-prefixed UTF-8 cells,
 * and a RowRef in m_index says where it lives. Every mutation that changes text allocates a new
 * run and retires the old one. Retiring only moves the old run's size from the live count to the
 * garbage count, until compactIfWasteful decides to copy the live runs into fresh chunks. Adopted
 * chunks wrap buffers built elsewhere without copying them, and permute moves index entries only.
 * Each change of content sets m_stamp to 0, so that contentStamp hands out a fresh number on its
 * next call.
 */
#include "common/lists/row_store.h"

#include <QVarLengthArray>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <numeric>
#include <utility>

namespace {

// The chunks after the first start at 4 KiB and double each time, up to 4 MiB.
constexpr std::uint32_t kFirstChunkBytes = 4 * 1024;
constexpr std::uint32_t kMaxChunkBytes = 4 * 1024 * 1024;
// Below this much garbage a compaction would cost more bookkeeping than it frees.
constexpr qint64 kMinGarbageToCompact = 64 * 1024;
// Matches the header's default for m_current: no chunk is open for appends yet.
constexpr std::uint32_t kNoChunk = 0xFFFFFFFFu;

// Counts the 7-bit groups of the value. For example, 127 takes 1 byte and 300 takes 2, because 300
// >> 7 is 2.
std::uint32_t varintLength(std::uint32_t value)
{
    std::uint32_t n = 1;
    while (value >= 0x80) {
        value >>= 7;
        ++n;
    }
    return n;
}

// Writes the low 7 bits first, with the 0x80 bit set on every byte but the last. For example, 300
// becomes 0xAC 0x02; the cast keeps only the low byte of value | 0x80.
unsigned char *writeVarint(unsigned char *p, std::uint32_t value)
{
    while (value >= 0x80) {
        *p++ = static_cast<unsigned char>(value | 0x80);
        value >>= 7;
    }
    *p++ = static_cast<unsigned char>(value);
    return p;
}

// UTF-8 byte count of `text`; an unpaired surrogate counts as U+FFFD (3 bytes).
std::uint32_t utf8Length(QStringView text)
{
    // Must agree byte for byte with writeUtf8, because encodeRow and setCell allocate exactly this
    // many bytes before writing.
    std::uint32_t n = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t u = text[i].unicode();
        if (u < 0x80)
            n += 1;
        else if (u < 0x800)
            n += 2;
        else if (QChar::isHighSurrogate(u) && i + 1 < size && QChar::isLowSurrogate(text[i + 1].unicode())) {
            n += 4;
            ++i;
        } else
            n += 3;
    }
    return n;
}

unsigned char *writeUtf8(unsigned char *p, QStringView text)
{
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        char32_t c = text[i].unicode();
        if (c < 0x80) {
            *p++ = static_cast<unsigned char>(c);
            continue;
        }
        if (c < 0x800) {
            *p++ = static_cast<unsigned char>(0xC0 | (c >> 6));
            *p++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(text[i + 1].unicode())) {
            // A valid pair forms one code point of at least 0x10000, which takes the 4-byte form
            // and consumes both units.
            c = QChar::surrogateToUcs4(char16_t(c), text[i + 1].unicode());
            ++i;
            *p++ = static_cast<unsigned char>(0xF0 | (c >> 18));
            *p++ = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
            *p++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            *p++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
            continue;
        }
        // A lone surrogate is written as U+FFFD, so the output stays valid UTF-8 and takes the 3
        // bytes that utf8Length counted for it.
        if (QChar::isSurrogate(c))
            c = QChar::ReplacementCharacter;
        *p++ = static_cast<unsigned char>(0xE0 | (c >> 12));
        *p++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        *p++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
    }
    return p;
}

using CellViews = QVarLengthArray<QStringView, 64>;

// Borrows views into `cells`, which must outlive them. Cells beyond the column count are dropped
// here already.
CellViews viewsOf(const QStringList &cells, int columnCount)
{
    CellViews views;
    const qsizetype n = std::min<qsizetype>(cells.size(), columnCount);
    views.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        views.append(cells[i]);
    return views;
}

} // namespace

// A negative column count becomes 0, which makes every row an empty run.
RowStore::RowStore(int columnCount)
    : m_columnCount(std::max(columnCount, 0))
    , m_current(kNoChunk)
    , m_nextChunkBytes(kFirstChunkBytes)
{
}

// The source is left with no rows and no chunks. It keeps its column count and colour mode, and
// its stamp of 0 gives it a fresh number if it is used again.
RowStore::RowStore(RowStore &&other) noexcept
    : m_columnCount(other.m_columnCount)
    , m_index(std::move(other.m_index))
    , m_chunks(std::move(other.m_chunks))
    , m_current(std::exchange(other.m_current, kNoChunk))
    , m_nextChunkBytes(std::exchange(other.m_nextChunkBytes, kFirstChunkBytes))
    , m_liveBytes(std::exchange(other.m_liveBytes, 0))
    , m_garbageBytes(std::exchange(other.m_garbageBytes, 0))
    , m_colourMode(other.m_colourMode)
    , m_stamp(std::exchange(other.m_stamp, 0))
{
}

RowStore &RowStore::operator=(RowStore &&other) noexcept
{
    if (this != &other) {
        // Moving `other` into a temporary and swapping means this object's old chunks die with
        // `moved` at the end of the block.
        RowStore moved(std::move(other));
        std::swap(m_columnCount, moved.m_columnCount);
        std::swap(m_index, moved.m_index);
        std::swap(m_chunks, moved.m_chunks);
        std::swap(m_current, moved.m_current);
        std::swap(m_liveBytes, moved.m_liveBytes);
        std::swap(m_garbageBytes, moved.m_garbageBytes);
        std::swap(m_nextChunkBytes, moved.m_nextChunkBytes);
        std::swap(m_colourMode, moved.m_colourMode);
        std::swap(m_stamp, moved.m_stamp);
    }
    return *this;
}

RowStore::~RowStore() = default;

std::uint64_t RowStore::contentStamp() const
{
    // The counter starts at 1, so a returned stamp is never 0, which is the "unset" mark. Relaxed
    // order is enough because only uniqueness matters.
    static std::atomic<std::uint64_t> next{1};
    if (m_stamp == 0)
        m_stamp = next.fetch_add(1, std::memory_order_relaxed);
    return m_stamp;
}

QByteArrayView RowStore::rowBytes(int row) const
{
    const RowRef &ref = m_index[std::size_t(row)];
    // A row without cells is RowRef{}, whose chunk 0 may not exist, so it is answered without
    // indexing m_chunks.
    if (ref.size == 0)
        return QByteArrayView("", 0);
    return QByteArrayView(m_chunks[ref.chunk].bytes() + ref.offset, qsizetype(ref.size));
}

QByteArrayView RowStore::cellUtf8(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= m_columnCount)
        return {};
    const auto *p = reinterpret_cast<const unsigned char *>(rowBytes(row).data());
    // Each readLength moves past one varint and the += skips that cell's text, so the cost grows
    // with the column number. For example, in 02 'a' 'b' 00 column 1 starts at offset 3.
    for (int c = 0; c < column; ++c)
        p += row_store_detail::readLength(p);
    const std::uint32_t length = row_store_detail::readLength(p);
    return QByteArrayView(reinterpret_cast<const char *>(p), qsizetype(length));
}

QString RowStore::cell(int row, int column) const
{
    return QString::fromUtf8(cellUtf8(row, column));
}

QStringList RowStore::row(int row) const
{
    QStringList cells;
    if (row < 0 || row >= rowCount())
        return cells;
    cells.reserve(m_columnCount);
    forEachCell(row, [&cells](int, QByteArrayView utf8) { cells.append(QString::fromUtf8(utf8)); });
    return cells;
}

// A size of 0 returns RowRef{} and opens no chunk. Otherwise the bytes are bump-allocated from the
// current chunk.
RowStore::RowRef RowStore::allocate(std::uint32_t size)
{
    if (size == 0)
        return {};
    if (m_current != kNoChunk) {
        Chunk &chunk = m_chunks[m_current];
        if (chunk.capacity - chunk.used >= size) {
            const RowRef ref{m_current, chunk.used, size};
            chunk.used += size;
            return ref;
        }
    }
    // A row larger than a full-sized chunk gets a chunk of its own, and appends go on in the
    // current chunk. Otherwise a new current chunk starts; what is left of the old one stays unused.
    const bool ownChunk = size > kMaxChunkBytes;
    // For example, with m_nextChunkBytes at 4096 a 5120-byte row gets an 8192-byte chunk, and the
    // next chunk will be 16384. A 5 MiB row gets a chunk of exactly 5 MiB and leaves m_current as
    // it was.
    const std::uint32_t capacity = ownChunk ? size : std::max(m_nextChunkBytes, std::bit_ceil(size));
    Chunk chunk;
    // The bytes are left uninitialised; every caller writes all `size` bytes straight away.
    chunk.data = std::make_unique_for_overwrite<char[]>(capacity);
    chunk.capacity = capacity;
    chunk.used = size;
    m_chunks.push_back(std::move(chunk));
    const auto chunkIndex = std::uint32_t(m_chunks.size() - 1);
    if (!ownChunk) {
        m_current = chunkIndex;
        m_nextChunkBytes = std::min(capacity * 2, kMaxChunkBytes);
    }
    return {chunkIndex, 0, size};
}

RowStore::RowRef RowStore::encodeRow(std::span<const QStringView> cells)
{
    const std::size_t given = std::min<std::size_t>(cells.size(), std::size_t(m_columnCount));
    QVarLengthArray<std::uint32_t, 64> lengths(qsizetype(given), 0);
    // For example, 3 columns given only "é" give lengths {2} and a total of 2 + 1 + 2 = 5, stored
    // as 02 C3 A9 00 00.
    std::uint32_t total = std::uint32_t(m_columnCount - int(given)); // one zero byte per missing cell
    for (std::size_t i = 0; i < given; ++i) {
        lengths[qsizetype(i)] = utf8Length(cells[i]);
        total += varintLength(lengths[qsizetype(i)]) + lengths[qsizetype(i)];
    }
    const RowRef ref = allocate(total);
    if (total == 0)
        return ref;
    auto *p = reinterpret_cast<unsigned char *>(address(ref));
    for (std::size_t i = 0; i < given; ++i) {
        p = writeVarint(p, lengths[qsizetype(i)]);
        p = writeUtf8(p, cells[i]);
    }
    std::memset(p, 0, std::size_t(m_columnCount) - given);
    // Only encodeRow, appendEncodedRow, setCell and adoptChunk add to the live count; compact
    // moves bytes without changing it.
    m_liveBytes += total;
    return ref;
}

// Only accounting: the bytes stay in their chunk until compact or clear, and RowRef{} changes
// nothing.
void RowStore::retire(const RowRef &ref)
{
    m_liveBytes -= ref.size;
    m_garbageBytes += ref.size;
}

void RowStore::appendRow(const QStringList &cells)
{
    const CellViews views = viewsOf(cells, m_columnCount);
    appendRow(std::span<const QStringView>(views.data(), std::size_t(views.size())));
}

void RowStore::appendRow(std::span<const QStringView> cells)
{
    // Callers of the private encodeRow reset the stamp themselves, since encodeRow does not.
    m_stamp = 0;
    m_index.push_back(encodeRow(cells));
}

void RowStore::encodeRow(std::span<const QStringView> cells, int columnCount, std::string &out)
{
    // Writes the same layout as the member encodeRow into a caller's buffer, so a reader thread
    // can encode rows with no store.
    const std::size_t given = std::min<std::size_t>(cells.size(), std::size_t(std::max(columnCount, 0)));
    std::size_t total = std::size_t(std::max(columnCount, 0)) - given;
    for (std::size_t i = 0; i < given; ++i) {
        const std::uint32_t length = utf8Length(cells[i]);
        total += varintLength(length) + length;
    }
    const std::size_t start = out.size();
    out.resize(start + total);
    auto *p = reinterpret_cast<unsigned char *>(out.data() + start);
    for (std::size_t i = 0; i < given; ++i) {
        p = writeVarint(p, utf8Length(cells[i]));
        p = writeUtf8(p, cells[i]);
    }
    std::memset(p, 0, std::size_t(std::max(columnCount, 0)) - given);
}

void RowStore::encodeCellUtf8(std::string_view utf8, std::string &out)
{
    // The bytes are copied as given, not checked, and reads later decode them with
    // QString::fromUtf8.
    const auto length = std::uint32_t(utf8.size());
    const std::size_t start = out.size();
    out.resize(start + varintLength(length) + length);
    auto *p = writeVarint(reinterpret_cast<unsigned char *>(out.data() + start), length);
    if (length)
        std::memcpy(p, utf8.data(), length);
}

void RowStore::appendEncodedRow(std::string_view encoded)
{
    // Readers walk m_columnCount lengths through this run, so it must hold exactly that many
    // cells.
    const auto size = std::uint32_t(encoded.size());
    const RowRef ref = allocate(size);
    if (size)
        std::memcpy(address(ref), encoded.data(), size);
    m_liveBytes += size;
    m_index.push_back(ref);
    m_stamp = 0;
}

void RowStore::adoptEncodedRows(std::string &&bytes, std::span<const std::uint32_t> rowEnds)
{
    if (rowEnds.empty())
        return;
    // Held through a shared_ptr, so the data pointer stays fixed when the Chunk moves inside
    // m_chunks; a short string's inline buffer would otherwise move along with it.
    auto owned = std::make_shared<std::string>(std::move(bytes));
    Chunk chunk;
    chunk.adopted = owned->data();
    // The capacity, not the size, is recorded, so memoryUsage counts the string's whole
    // allocation.
    chunk.capacity = std::uint32_t(std::min<std::size_t>(owned->capacity(), 0xFFFFFFFFu));
    chunk.owner = std::move(owned);
    adoptChunk(std::move(chunk), rowEnds);
}

void RowStore::adoptEncodedRows(bulk_memory::Piece &&bytes, std::span<const std::uint32_t> rowEnds)
{
    if (rowEnds.empty())
        return;
    Chunk chunk;
    chunk.adopted = bytes.data;
    chunk.capacity = std::uint32_t(std::min<std::size_t>(bytes.size, 0xFFFFFFFFu));
    chunk.owner = std::move(bytes.owner);
    adoptChunk(std::move(chunk), rowEnds);
}

void RowStore::adoptChunk(Chunk chunk, std::span<const std::uint32_t> rowEnds)
{
    // The last end is the used byte count. For example, rowEnds {4, 4, 9} gives rows (0, 4), an
    // empty row and (4, 5).
    const std::uint32_t used = rowEnds.back();
    m_stamp = 0;
    chunk.used = used;
    // m_current is left unchanged, so later appends never write into adopted bytes.
    m_chunks.push_back(std::move(chunk));
    const auto chunkIndex = std::uint32_t(m_chunks.size() - 1);
    std::uint32_t start = 0;
    for (const std::uint32_t end : rowEnds) {
        // An empty row (no columns) points nowhere, as appended ones do.
        m_index.push_back(end > start ? RowRef{chunkIndex, start, end - start} : RowRef{});
        start = end;
    }
    m_liveBytes += used;
}

RowStore RowStore::copy() const
{
    // Goes through copyRows, so the copy holds live bytes only, in fresh chunks, with no garbage.
    std::vector<int> all(static_cast<std::size_t>(rowCount()));
    std::iota(all.begin(), all.end(), 0);
    return copyRows(all);
}

RowStore RowStore::copyRows(const std::vector<int> &rows) const
{
    // Row numbers are not checked here; each one goes straight to rowBytes.
    RowStore result(m_columnCount);
    result.reserve(int(rows.size()));
    for (const int row : rows) {
        const QByteArrayView bytes = rowBytes(row);
        result.appendEncodedRow(std::string_view(bytes.data(), std::size_t(bytes.size())));
    }
    result.m_colourMode = m_colourMode;
    return result;
}

bool RowStore::insertRow(int row, const QStringList &cells)
{
    if (row < 0 || row > rowCount())
        return false;
    const CellViews views = viewsOf(cells, m_columnCount);
    const RowRef ref = encodeRow(std::span<const QStringView>(views.data(), std::size_t(views.size())));
    // Inserting shifts every later index entry, so the cost grows with the number of rows after
    // `row`.
    m_index.insert(m_index.begin() + row, ref);
    m_stamp = 0;
    return true;
}

bool RowStore::setRow(int row, const QStringList &cells)
{
    if (row < 0 || row >= rowCount())
        return false;
    const CellViews views = viewsOf(cells, m_columnCount);
    // The new run is encoded before the old one is retired, and a compaction can only run after
    // the index points at the new run.
    const RowRef ref = encodeRow(std::span<const QStringView>(views.data(), std::size_t(views.size())));
    retire(m_index[std::size_t(row)]);
    m_index[std::size_t(row)] = ref;
    m_stamp = 0;
    compactIfWasteful();
    return true;
}

bool RowStore::setCell(int row, int column, QStringView text)
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= m_columnCount)
        return false;
    const RowRef old = m_index[std::size_t(row)];
    // Chunks never move, so the old bytes stay readable while the new run is allocated.
    const auto *oldBytes = reinterpret_cast<const unsigned char *>(rowBytes(row).data());
    const unsigned char *p = oldBytes;
    for (int c = 0; c < column; ++c)
        p += row_store_detail::readLength(p);
    // `before` covers the cells ahead of `column`, and `after` covers those behind it. For
    // example, in 01 'x' 02 'y' 'z', setting column 1 to "q" gives before 2, after 0 and a total
    // of 4.
    const std::uint32_t before = std::uint32_t(p - oldBytes);
    p += row_store_detail::readLength(p);
    const std::uint32_t after = old.size - std::uint32_t(p - oldBytes);

    const std::uint32_t length = utf8Length(text);
    const std::uint32_t total = before + varintLength(length) + length + after;
    const RowRef ref = allocate(total);
    auto *out = reinterpret_cast<unsigned char *>(address(ref));
    std::memcpy(out, oldBytes, before);
    out = writeVarint(out + before, length);
    out = writeUtf8(out, text);
    std::memcpy(out, p, after);
    m_liveBytes += total;
    retire(old);
    m_index[std::size_t(row)] = ref;
    m_stamp = 0;
    compactIfWasteful();
    return true;
}

bool RowStore::removeRows(int first, int count)
{
    // Written as first > rowCount() - count so that first + count cannot overflow. A count of 0
    // succeeds without touching the stamp.
    if (first < 0 || count < 0 || first > rowCount() - count)
        return false;
    for (int r = first; r < first + count; ++r)
        retire(m_index[std::size_t(r)]);
    m_index.erase(m_index.begin() + first, m_index.begin() + first + count);
    if (count > 0)
        m_stamp = 0;
    // When no rows are left, clear frees every chunk instead of copying nothing into fresh ones.
    if (m_index.empty())
        clear();
    else
        compactIfWasteful();
    return true;
}

bool RowStore::removeRowSet(const std::vector<int> &rows)
{
    // Every entry is checked before anything changes, so a false return leaves the store as it
    // was.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i] < 0 || rows[i] >= rowCount() || (i > 0 && rows[i] <= rows[i - 1]))
            return false;
    }
    if (rows.empty())
        return true;
    // One pass that keeps every row not listed: the same rows remain, in the same order, as
    // when the listed rows are removed one by one from the highest down.
    std::size_t kept = std::size_t(rows.front());
    std::size_t next = 0;
    for (std::size_t r = kept; r < m_index.size(); ++r) {
        if (next < rows.size() && int(r) == rows[next]) {
            retire(m_index[r]);
            ++next;
        } else {
            m_index[kept++] = m_index[r];
        }
    }
    m_index.resize(kept);
    m_stamp = 0;
    if (m_index.empty())
        clear();
    else
        compactIfWasteful();
    return true;
}

void RowStore::clear()
{
    // Swapping with empty containers releases their capacity, which clear() on them would keep.
    UninitializedVector<RowRef>().swap(m_index);
    std::vector<Chunk>().swap(m_chunks);
    m_current = kNoChunk;
    m_liveBytes = 0;
    m_garbageBytes = 0;
    m_nextChunkBytes = kFirstChunkBytes;
    m_stamp = 0;
}

void RowStore::reserve(int rows)
{
    if (rows > 0)
        m_index.reserve(std::size_t(rows));
}

bool RowStore::permute(const std::vector<int> &newOrder)
{
    const std::size_t n = m_index.size();
    if (newOrder.size() != n)
        return false;
    // Rejects out-of-range and repeated entries; with exactly n entries, this proves newOrder is a
    // permutation.
    std::vector<bool> seen(n, false);
    for (const int old : newOrder) {
        if (old < 0 || std::size_t(old) >= n || seen[std::size_t(old)])
            return false;
        seen[std::size_t(old)] = true;
    }
    // Left uninitialised, so the threads of gatherInParts are the first to touch its memory.
    UninitializedVector<RowRef> index(n);
    gatherInParts(m_index.data(), newOrder.data(), n, index.data());
    m_index = std::move(index);
    m_stamp = 0;
    return true;
}

qint64 RowStore::memoryUsage() const
{
    // Counts every chunk's full capacity, so unused chunk tails, garbage and adopted buffers all
    // count.
    qint64 bytes = qint64(sizeof(*this)) + qint64(m_index.capacity() * sizeof(RowRef))
        + qint64(m_chunks.capacity() * sizeof(Chunk));
    for (const Chunk &chunk : m_chunks)
        bytes += chunk.capacity;
    return bytes;
}

void RowStore::compactIfWasteful()
{
    // For example, 100 KiB of garbage against 80 KiB live compacts, but 40 KiB of garbage against
    // 10 KiB live does not, being under the 64 KiB floor.
    if (m_garbageBytes >= kMinGarbageToCompact && m_garbageBytes > m_liveBytes)
        compact();
}

void RowStore::compact()
{
    // The old chunks stay alive in `old` while the runs are copied out of them, and are freed,
    // owners of adopted bytes included, when it goes out of scope.
    std::vector<Chunk> old;
    old.swap(m_chunks);
    m_current = kNoChunk;
    m_garbageBytes = 0;
    // Start with chunks about the size of what is live, so that a small store stays small.
    m_nextChunkBytes = std::clamp(std::bit_ceil(std::uint32_t(std::min<qint64>(m_liveBytes, kMaxChunkBytes))),
                                  kFirstChunkBytes, kMaxChunkBytes);
    // Runs are copied in index order, so after a permute the rows lie in the arena in their shown
    // order.
    for (RowRef &ref : m_index) {
        if (ref.size == 0)
            continue;
        const char *from = old[ref.chunk].bytes() + ref.offset;
        const std::uint32_t size = ref.size;
        ref = allocate(size);
        std::memcpy(address(ref), from, size);
    }
}
