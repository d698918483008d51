#include "common/lists/column_census.h"

#include "common/lists/parallel_parts.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace {

// Below this many rows one thread is quicker than starting more.
constexpr int RowsPerThread = 50000;
constexpr int MaxThreads = 8;

static_assert(std::endian::native == std::endian::little, "words hold their first byte lowest");

// Up to 8 bytes of `text` from `at`, the bytes beyond its end zero, in memory order. Loads of a
// fixed size: a copy of a variable length would be a library call for every cell.
std::uint64_t wordAt(std::string_view text, std::size_t at)
{
    const std::size_t n = std::min<std::size_t>(8, text.size() - at);
    const char *p = text.data() + at;
    std::uint64_t word = 0;
    if (n == 8) {
        std::memcpy(&word, p, 8);
    } else if (n >= 4) {
        // Two loads that overlap in the middle: the bytes they share are the same.
        std::uint32_t low = 0;
        std::uint32_t high = 0;
        std::memcpy(&low, p, 4);
        std::memcpy(&high, p + n - 4, 4);
        word = low | (std::uint64_t(high) << (8 * (n - 4)));
    } else {
        for (std::size_t i = 0; i < n; ++i)
            word |= std::uint64_t(static_cast<unsigned char>(p[i])) << (8 * i);
    }
    return word;
}

std::size_t recentSlot(std::uint64_t key, std::size_t size)
{
    return std::size_t(((key ^ size) * 0x9E3779B97F4A7C15ull) >> 60);
}

// The word with every byte '1'..'9' read as '0'. Eight bytes at once: below 0x80 a byte plus
// 0x4F reaches 0x80 exactly from '1' on, plus 0x46 exactly from ':' on, and neither carries into
// the next byte; bytes from 0x80 (UTF-8 beyond ASCII) are never digits.
std::uint64_t foldedWord(std::uint64_t word)
{
    constexpr std::uint64_t Ones = 0x0101010101010101ull;
    constexpr std::uint64_t High = 0x8080808080808080ull;
    const std::uint64_t low = word & ~High;
    const std::uint64_t fromOne = low + Ones * (0x80 - '1');
    const std::uint64_t fromColon = low + Ones * (0x80 - ':');
    const std::uint64_t digits = fromOne & ~fromColon & ~word & High;
    const std::uint64_t bytes = (digits >> 7) * 0xFF;
    return (word & ~bytes) | (Ones * '0' & bytes);
}

} // namespace

std::size_t ColumnCensus::KeyHash::operator()(std::string_view text) const
{
    // Eight folded bytes at a time, mixed; cells are short.
    std::uint64_t hash = 0x9E3779B97F4A7C15ull ^ text.size();
    for (std::size_t at = 0; at < text.size(); at += 8) {
        const std::uint64_t word = wordAt(text, at);
        hash = (hash ^ (fold ? foldedWord(word) : word)) * 0xFF51AFD7ED558CCDull;
        hash ^= hash >> 32;
    }
    return std::size_t(hash);
}

bool ColumnCensus::KeyEqual::operator()(std::string_view a, std::string_view b) const
{
    if (a.size() != b.size())
        return false;
    if (!fold)
        return a == b;
    for (std::size_t at = 0; at < a.size(); at += 8) {
        if (foldedWord(wordAt(a, at)) != foldedWord(wordAt(b, at)))
            return false;
    }
    return true;
}

ColumnCensus::ColumnCensus(int columnCount, bool foldDigits)
    : m_foldDigits(foldDigits)
{
    m_columns.reserve(std::size_t(std::max(columnCount, 0)));
    for (int c = 0; c < columnCount; ++c)
        m_columns.emplace_back(Texts(0, KeyHash{foldDigits}, KeyEqual{foldDigits}));
}

ColumnCensus::Texts::value_type &ColumnCensus::entryOf(Column &col, std::string_view text)
{
    auto it = col.texts.find(text);
    if (it == col.texts.end()) {
        it = col.texts.emplace(std::string(text), 0).first;
        ++m_textCount;
    }
    return *it;
}

void ColumnCensus::erase(Column &col, Texts::iterator it)
{
    Texts::value_type *const entry = &*it;
    if (col.last == entry)
        col.last = nullptr;
    for (Column::Recent &recent : col.recent) {
        if (recent.entry == entry)
            recent = {};
    }
    col.texts.erase(it);
    --m_textCount;
}

void ColumnCensus::count(int column, std::string_view text)
{
    if (text.empty())
        return;
    Column &col = m_columns[std::size_t(column)];
    if (text.size() <= 8) {
        // Two short texts are one key exactly when their folded bytes and sizes are.
        const std::uint64_t word = wordAt(text, 0);
        const std::uint64_t key = m_foldDigits ? foldedWord(word) : word;
        Column::Recent &recent = col.recent[recentSlot(key, text.size())];
        if (recent.entry && recent.key == key && recent.size == text.size()) {
            ++recent.entry->second;
            return;
        }
        Texts::value_type &entry = entryOf(col, text);
        ++entry.second;
        recent = {key, text.size(), &entry};
        return;
    }
    const KeyEqual equal{m_foldDigits};
    if (col.last && equal(col.last->first, text)) {
        ++col.last->second;
        return;
    }
    Texts::value_type &entry = entryOf(col, text);
    ++entry.second;
    col.last = &entry;
}

void ColumnCensus::uncount(int column, std::string_view text)
{
    if (text.empty())
        return;
    Column &col = m_columns[std::size_t(column)];
    const auto it = col.texts.find(text);
    if (it == col.texts.end())
        return; // never counted: nothing to take
    if (--it->second > 0)
        return;
    erase(col, it);
}

void ColumnCensus::addEncodedRow(const char *encoded)
{
    const auto *p = reinterpret_cast<const unsigned char *>(encoded);
    for (int c = 0; c < columnCount(); ++c) {
        const std::uint32_t length = row_store_detail::readLength(p);
        if (length)
            count(c, std::string_view(reinterpret_cast<const char *>(p), length));
        p += length;
    }
}

void ColumnCensus::addRow(const RowStore &rows, int row)
{
    const int columns = std::min(columnCount(), rows.columnCount());
    rows.forEachCell(row, [&](int c, QByteArrayView utf8) {
        if (c < columns && !utf8.isEmpty())
            count(c, std::string_view(utf8.data(), std::size_t(utf8.size())));
    });
}

void ColumnCensus::removeRow(const RowStore &rows, int row)
{
    const int columns = std::min(columnCount(), rows.columnCount());
    rows.forEachCell(row, [&](int c, QByteArrayView utf8) {
        if (c < columns && !utf8.isEmpty())
            uncount(c, std::string_view(utf8.data(), std::size_t(utf8.size())));
    });
}

void ColumnCensus::merge(const ColumnCensus &other)
{
    for (std::size_t c = 0; c < m_columns.size() && c < other.m_columns.size(); ++c) {
        Texts &texts = m_columns[c].texts;
        for (const auto &[text, n] : other.m_columns[c].texts) {
            auto it = texts.find(std::string_view(text));
            if (it == texts.end()) {
                texts.emplace(text, n);
                ++m_textCount;
            } else {
                it->second += n;
            }
        }
    }
}

void ColumnCensus::subtract(const ColumnCensus &other)
{
    for (std::size_t c = 0; c < m_columns.size() && c < other.m_columns.size(); ++c) {
        Column &col = m_columns[c];
        for (const auto &[text, n] : other.m_columns[c].texts) {
            const auto it = col.texts.find(std::string_view(text));
            if (it == col.texts.end())
                continue; // never counted here: nothing to take
            it->second -= n;
            if (it->second > 0)
                continue;
            erase(col, it);
        }
    }
}

bool ColumnCensus::hasText(int column) const
{
    return column >= 0 && column < columnCount() && !m_columns[std::size_t(column)].texts.empty();
}

bool ColumnCensus::sameCounts(const ColumnCensus &other) const
{
    if (columnCount() != other.columnCount() || m_foldDigits != other.m_foldDigits)
        return false;
    for (std::size_t c = 0; c < m_columns.size(); ++c) {
        const Texts &mine = m_columns[c].texts;
        const Texts &theirs = other.m_columns[c].texts;
        if (mine.size() != theirs.size())
            return false;
        for (const auto &[text, n] : mine) {
            const auto it = theirs.find(std::string_view(text));
            if (it == theirs.end() || it->second != n)
                return false;
        }
    }
    return true;
}

namespace {

// Censuses of consecutive parts of `n` items, made by `countPart(census, first, last)` on as
// many threads as the size calls for, merged in order.
template <typename CountPart>
ColumnCensus censusInParts(int n, int columns, bool foldDigits, CountPart countPart)
{
    const int threads = partsFor(std::size_t(std::max(n, 0)), RowsPerThread, MaxThreads);
    std::vector<ColumnCensus> parts(std::size_t(threads), ColumnCensus(columns, foldDigits));
    // Reading a store from several threads is safe while nobody changes it.
    runInParts(std::size_t(std::max(n, 0)), threads, [&](int t, std::size_t first, std::size_t end) {
        countPart(parts[std::size_t(t)], int(first), int(end) - 1);
    });
    for (int t = 1; t < threads; ++t)
        parts[0].merge(parts[std::size_t(t)]);
    return std::move(parts[0]);
}

} // namespace

ColumnCensus ColumnCensus::ofRows(const RowStore &rows, bool foldDigits)
{
    return censusInParts(rows.rowCount(), rows.columnCount(), foldDigits,
                         [&rows](ColumnCensus &census, int first, int last) {
                             for (int r = first; r <= last; ++r)
                                 census.addRow(rows, r);
                         });
}

ColumnCensus ColumnCensus::ofRows(const RowStore &rows, std::span<const int> subset, bool foldDigits)
{
    return censusInParts(int(subset.size()), rows.columnCount(), foldDigits,
                         [&rows, subset](ColumnCensus &census, int first, int last) {
                             for (int i = first; i <= last; ++i)
                                 census.addRow(rows, subset[std::size_t(i)]);
                         });
}
