#include "ledgers/core/list_totals.h"

#include "common/text/number_text.h"

#include <algorithm>
#include <cmath>

void addColumn(NumberTextSum &sum, const RowStore &rows, int column, int first, int last)
{
    first = std::max(first, 0);
    last = std::min(last, rows.rowCount() - 1);
    for (int r = first; r <= last; ++r)
        sum.addCell(rows.cellUtf8(r, column));
}

ListTotals listTotals(const RowStore &rows, int quantityColumn, int amountColumn)
{
    const RowRange all{0, rows.rowCount() - 1};
    return rangeTotals(rows, quantityColumn, amountColumn, std::span<const RowRange>(&all, 1));
}

ListTotals rangeTotals(const RowStore &rows, int quantityColumn, int amountColumn, std::span<const RowRange> ranges)
{
    NumberTextSum quantity;
    NumberTextSum amount;
    ListTotals totals;
    for (const RowRange &range : ranges) {
        const int first = std::max(range.first, 0);
        const int last = std::min(range.last, rows.rowCount() - 1);
        if (first > last)
            continue;
        totals.rows += last - first + 1;
        addColumn(quantity, rows, quantityColumn, first, last);
        addColumn(amount, rows, amountColumn, first, last);
    }
    totals.quantity = quantity.value();
    totals.amount = amount.value();
    return totals;
}
