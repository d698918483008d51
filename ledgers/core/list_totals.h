#pragma once

#include "common/lists/parallel_parts.h"
#include "common/lists/row_store.h"
#include "common/text/decimal_sum.h"

#include <algorithm>
#include <span>
#include <vector>

// Rows first..last, 0-based and inclusive.
struct RowRange {
    int first = 0;
    int last = -1;
};

// The figures of a list's summary bar, computed from its cells: exact sums of the numbers the
// cells spell (a cell without a number adds 0).
struct ListTotals {
    int rows = 0;
    DecimalSum quantity;
    DecimalSum amount;
};

ListTotals listTotals(const RowStore &rows, int quantityColumn, int amountColumn);
// Sums over the given rows, range by range in the order given (callers pass them in ascending
// row order, the order the list's own totals use); `rows` of the result counts them. Ranges must
// not overlap.
ListTotals rangeTotals(const RowStore &rows, int quantityColumn, int amountColumn, std::span<const RowRange> ranges);

// The two numbers per row that a list's totals add (quantity, amount), in row order, as the
// totals read them from the cells (DecimalTerm::read). Kept beside a list, they give the totals
// of any of its rows without reading the rows again, which in a sorted list of a million rows
// means a million jumps through memory. A number too long for a term stands for its cell, which
// the totals read again.
class RowNumbers {
public:
    // Quantity and amount of each row, one after the other.
    using Values = UninitializedVector<DecimalTerm>;

    RowNumbers() = default;
    explicit RowNumbers(Values quantityAndAmount) : m_values(std::move(quantityAndAmount)) {}

    int rowCount() const { return int(m_values.size() / 2); }
    DecimalTerm quantity(int row) const { return m_values[2 * std::size_t(row)]; }
    DecimalTerm amount(int row) const { return m_values[2 * std::size_t(row) + 1]; }
    void append(DecimalTerm quantity, DecimalTerm amount)
    {
        m_values.push_back(quantity);
        m_values.push_back(amount);
    }
    void reserve(int rows) { m_values.reserve(2 * std::size_t(std::max(rows, 0))); }

    // The totals of every row, as listTotals gives them for `rows`, the rows these numbers hold
    // for (the cells of long terms are read from them).
    ListTotals totals(const RowStore &rows, int quantityColumn, int amountColumn) const;
    // The numbers of the rows `keep` names (ascending), in that order.
    RowNumbers kept(std::span<const int> keep) const;
    // Row newOrder[i] moves to position i (as RowStore::permute); newOrder must be a permutation.
    RowNumbers permuted(const std::vector<int> &newOrder) const;

private:
    Values m_values;
};

// Adds one cell's term to `sum`; a long term's text is read from the cell (`row`, `column`).
inline void addCellTerm(DecimalSum &sum, DecimalTerm term, const RowStore &rows, int row, int column)
{
    if (term.isLong())
        sum.addText(rows.cellUtf8(row, column));
    else
        sum.add(term);
}

// listTotals, also giving the numbers it read, row by row.
ListTotals listTotals(const RowStore &rows, int quantityColumn, int amountColumn, RowNumbers &numbers);
