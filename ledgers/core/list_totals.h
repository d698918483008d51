#pragma once

#include "common/lists/row_store.h"
#include "common/text/number_text_sum.h"

#include <QString>

#include <span>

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
