#pragma once

#include "common/lists/parallel_parts.h"
#include "common/lists/row_store.h"

#include <QByteArrayView>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// For some columns of a list: each distinct cell text once, and per row the number of its cell's
// text, in row order. Work that judges a column by its texts (the sort by date) judges each
// distinct text once and then reads the numbers in row order, instead of visiting every row.
//
// Thread rules: a plain value; built on one thread, or joined from reader threads' parts by one.
class ColumnTextIds {
public:
    struct Column {
        int column = -1;
        std::vector<std::string> texts;     // the distinct texts, by number (may hold unused ones)
        UninitializedVector<std::int32_t> idOfRow; // per row, the number of its cell's text
    };

    ColumnTextIds() = default;

    // The listed columns of every row of `rows` (a column outside the store reads as empty cells).
    static ColumnTextIds ofRows(const RowStore &rows, std::span<const int> columns);

    // The numbers of `column`, or null when it is not among the columns.
    const Column *find(int column) const;
    const std::vector<Column> &columns() const { return m_columns; }
    int rowCount() const { return m_columns.empty() ? 0 : int(m_columns.front().idOfRow.size()); }

private:
    friend class ColumnTextNumbering;

    std::vector<Column> m_columns;
};

// Numbers the texts of some columns as rows go by, on one thread, in numbers of its own; the
// parts of several threads are then joined into one ColumnTextIds, rows in the order the parts'
// runs are given.
class ColumnTextNumbering {
public:
    ColumnTextNumbering() = default;
    explicit ColumnTextNumbering(std::vector<int> columns);

    const std::vector<int> &columns() const { return m_columns; }
    // Appends the local numbers of the keyed cells of one encoded row (RowStore::encodeRow of
    // `columnCount` cells) to `out`, one per keyed column in the order of columns().
    void numberEncodedRow(const char *encoded, int columnCount, std::vector<std::int32_t> &out);
    void numberRow(const RowStore &rows, int row, std::vector<std::int32_t> &out);

    // A run of rows numbered by one numbering: `ids` holds columns().size() numbers per row.
    struct Run {
        const ColumnTextNumbering *numbering = nullptr;
        std::span<const std::int32_t> ids;
    };
    // Joins runs (in row order) numbered by any of the numberings of the same columns into one
    // ColumnTextIds with a common numbering.
    static ColumnTextIds join(std::span<const Run> runs);

private:
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    struct Keyed {
        std::unordered_map<std::string, std::int32_t, TextHash, std::equal_to<>> ids;
        std::vector<std::string> texts;
        std::int32_t last = -1; // the number of the last text, which neighbouring rows often share
    };
    std::int32_t number(Keyed &keyed, std::string_view text);

    std::vector<int> m_columns;
    std::vector<Keyed> m_keyed;
};
