#pragma once

#include "common/lists/parallel_parts.h"
#include "common/lists/row_store.h"
#include "common/text/number_text_sum.h"

#include <QByteArrayView>

#include <QString>

#include <algorithm>
#include <span>
#include <vector>

// Adds column `column` of rows first..last (0-based, inclusive) to `sum`, in row order.
void addColumn(NumberTextSum &sum, const RowStore &rows, int column, int first, int last);

// Rows first..last, 0-based and inclusive.
struct RowRange {
    int first = 0;
    int last = -1;
};

// The figures of a list's summary bar, computed from its cells.
struct ListTotals {
    int rows = 0;
    double quantity = 0;
    double amount = 0;
};

ListTotals listTotals(const RowStore &rows, int quantityColumn, int amountColumn);
// Sums over the given rows, range by range in the order given (callers pass them in ascending
// row order, the order the list's own totals use); `rows` of the result counts them. Ranges must
// not overlap.
ListTotals rangeTotals(const RowStore &rows, int quantityColumn, int amountColumn, std::span<const RowRange> ranges);

// The two numbers per row that a list's totals add (quantity, amount), in row order, as the
// totals read them from the cells; an empty cell, which adds nothing, is NaN (or 0). Kept
// beside a list, they give the totals of any of its rows without reading the rows again, which
// in a sorted list of a million rows means a million jumps through memory.
class RowNumbers {
public:
    // Quantity and amount of each row, one after the other.
    using Values = UninitializedVector<double>;

    RowNumbers() = default;
    explicit RowNumbers(Values quantityAndAmount) : m_values(std::move(quantityAndAmount)) {}

    int rowCount() const { return int(m_values.size() / 2); }
    double quantity(int row) const { return m_values[2 * std::size_t(row)]; }
    double amount(int row) const { return m_values[2 * std::size_t(row) + 1]; }
    void append(double quantity, double amount)
    {
        m_values.push_back(quantity);
        m_values.push_back(amount);
    }
    void reserve(int rows) { m_values.reserve(2 * std::size_t(std::max(rows, 0))); }

    // The totals of every row, as listTotals gives them for the rows these numbers were read from.
    ListTotals totals() const;
    // The numbers of the rows `keep` names (ascending), in that order.
    RowNumbers kept(std::span<const int> keep) const;
    // Row newOrder[i] moves to position i (as RowStore::permute); newOrder must be a permutation.
    RowNumbers permuted(const std::vector<int> &newOrder) const;

private:
    Values m_values;
};

// The number a cell adds to a total (NumberTextSum::addCell), NaN for an empty cell.
double totalCellNumber(QByteArrayView utf8);

// listTotals, also giving the numbers it read, row by row.
ListTotals listTotals(const RowStore &rows, int quantityColumn, int amountColumn, RowNumbers &numbers);
