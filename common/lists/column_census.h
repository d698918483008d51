#pragma once

#include "common/lists/row_store.h"

#include <QByteArrayView>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// The distinct cell texts of each column of a list, each with the number of cells that hold it:
// what column fitting needs (which columns hold text, which texts can be the widest), kept in a
// form that can follow rows leaving the list at the cost of the rows that leave.
//
// With foldDigits, texts that differ only in their digits count as one (every digit 1-9 is read
// as 0): in a font whose digits are all equally wide they are equally wide. The first text
// counted for a key stands for it and stays when the cells that held it leave while others of
// the same key remain. Empty cells are not counted.
//
// A census holds a copy of every distinct text: a list of free texts (a remark per row) makes a
// large one, which a caller that keeps censuses may rather drop (textCount()).
//
// Thread rules: one owner at a time; censuses of parts of a store built on several threads are
// merged in row order by one.
class ColumnCensus {
public:
    ColumnCensus() = default;
    ColumnCensus(int columnCount, bool foldDigits);

    // Every row of `rows` (several threads for a large store).
    static ColumnCensus ofRows(const RowStore &rows, bool foldDigits);
    // The rows `subset` names (any order; counted once each as listed).
    static ColumnCensus ofRows(const RowStore &rows, std::span<const int> subset, bool foldDigits);

    int columnCount() const { return int(m_columns.size()); }
    bool foldDigits() const { return m_foldDigits; }
    // Distinct texts over all columns.
    std::size_t textCount() const { return m_textCount; }

    // Counts the cells of one row; `encoded` is the row in the store's stored form with at
    // least columnCount() cells (RowStore::encodeRow).
    void addEncodedRow(const char *encoded);
    void addRow(const RowStore &rows, int row);
    // Takes the cells of a row that leaves the list; the row must have been counted.
    void removeRow(const RowStore &rows, int row);
    // Adds `other`'s counts (same columns and folding); this census's texts stand for their keys.
    void merge(const ColumnCensus &other);
    // Takes `other`'s counts off (same columns and folding): the census of rows that leave the
    // rows this one counted.
    void subtract(const ColumnCensus &other);

    bool hasText(int column) const;
    // Calls visit(QByteArrayView text, std::int64_t count) for every distinct text of `column`,
    // in no particular order.
    template <typename Visit>
    void forEachText(int column, Visit &&visit) const;

    // Same columns, folding and counts per key (the texts standing for keys may differ).
    bool sameCounts(const ColumnCensus &other) const;

private:
    struct KeyHash {
        using is_transparent = void;
        bool fold = false;
        std::size_t operator()(std::string_view text) const;
    };
    struct KeyEqual {
        using is_transparent = void;
        bool fold = false;
        bool operator()(std::string_view a, std::string_view b) const;
    };
    using Texts = std::unordered_map<std::string, std::int64_t, KeyHash, KeyEqual>;
    struct Column {
        Texts texts;
        // The entry of the last cell counted: neighbouring rows often share a text (a day, a unit,
        // a party). Nodes of an unordered_map stay put, so the pointer survives insertions and
        // moves, but a copy must not take it.
        Texts::value_type *last = nullptr;
        // Entries of recent texts of up to 8 bytes, found by their (folded) bytes without the
        // map: sizes, quantities, units and days repeat a few short texts in every order.
        struct Recent {
            std::uint64_t key = 0;
            std::size_t size = 0;
            Texts::value_type *entry = nullptr;
        };
        std::array<Recent, 16> recent{};

        Column(Texts t) : texts(std::move(t)) {}
        Column(const Column &other) : texts(other.texts) {}
        Column(Column &&other) noexcept = default;
        Column &operator=(const Column &other)
        {
            texts = other.texts;
            last = nullptr;
            recent = {};
            return *this;
        }
        Column &operator=(Column &&other) noexcept = default;
    };

    void count(int column, std::string_view text);
    void uncount(int column, std::string_view text);
    // The entry of `text` in `col`, made (with a count of 0) when there is none.
    Texts::value_type &entryOf(Column &col, std::string_view text);
    // Erases `it` and every pointer to it.
    void erase(Column &col, Texts::iterator it);

    std::vector<Column> m_columns;
    bool m_foldDigits = false;
    std::size_t m_textCount = 0;
};

template <typename Visit>
void ColumnCensus::forEachText(int column, Visit &&visit) const
{
    if (column < 0 || column >= columnCount())
        return;
    for (const auto &[text, count] : m_columns[std::size_t(column)].texts)
        visit(QByteArrayView(text.data(), qsizetype(text.size())), count);
}
