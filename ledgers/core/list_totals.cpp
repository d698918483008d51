#include "ledgers/core/list_totals.h"

#include "common/lists/parallel_parts.h"

#include <algorithm>
#include <vector>

namespace {

// Below this many rows one thread adds faster than several find the cells.
constexpr int RowsPerThread = 65536;
constexpr int MaxThreads = 8;

// Quantity and amount terms of the rows `order` names, read by as many threads as the count
// calls for, into a row-ordered array.
RowNumbers::Values readNumbers(const RowStore &rows, int quantityColumn, int amountColumn,
                               const std::vector<int> &order)
{
    RowNumbers::Values numbers(2 * order.size());
    const int lastColumn = std::max(quantityColumn, amountColumn);
    const auto readPart = [&](std::size_t first, std::size_t end) {
        for (std::size_t i = first; i < end; ++i) {
            // One walk along the row reads both cells.
            DecimalTerm quantityTerm{};
            DecimalTerm amountTerm{};
            rows.forEachCell(order[i], lastColumn, [&](int c, QByteArrayView utf8) {
                if (c == quantityColumn)
                    quantityTerm = DecimalTerm::read(utf8);
                if (c == amountColumn)
                    amountTerm = DecimalTerm::read(utf8);
            });
            numbers[2 * i] = quantityTerm;
            numbers[2 * i + 1] = amountTerm;
        }
    };
    runInParts(order.size(), partsFor(order.size(), RowsPerThread, MaxThreads),
               [&](int, std::size_t first, std::size_t end) { readPart(first, end); });
    return numbers;
}

// The sums of `numbers` (quantity, amount pairs); pair i belongs to row rowOf(i) of `rows`, where
// a long term's cell is read.
template <typename RowOf>
ListTotals sumsOf(const RowNumbers::Values &numbers, const RowStore &rows, int quantityColumn, int amountColumn,
                  RowOf rowOf)
{
    ListTotals totals;
    totals.rows = int(numbers.size() / 2);
    for (std::size_t i = 0; i + 1 < numbers.size(); i += 2) {
        addCellTerm(totals.quantity, numbers[i], rows, rowOf(i / 2), quantityColumn);
        addCellTerm(totals.amount, numbers[i + 1], rows, rowOf(i / 2), amountColumn);
    }
    return totals;
}

std::vector<int> allRows(const RowStore &rows)
{
    std::vector<int> order(static_cast<std::size_t>(rows.rowCount()));
    for (int r = 0; r < rows.rowCount(); ++r)
        order[std::size_t(r)] = r;
    return order;
}

} // namespace

ListTotals RowNumbers::totals(const RowStore &rows, int quantityColumn, int amountColumn) const
{
    return sumsOf(m_values, rows, quantityColumn, amountColumn, [](std::size_t i) { return int(i); });
}

RowNumbers RowNumbers::kept(std::span<const int> keep) const
{
    Values values(2 * keep.size());
    // Reads that jump through the rows: several threads keep more of them in flight.
    runInParts(keep.size(), partsFor(keep.size(), RowsPerThread), [&](int, std::size_t first, std::size_t end) {
        for (std::size_t i = first; i < end; ++i) {
            values[2 * i] = quantity(keep[i]);
            values[2 * i + 1] = amount(keep[i]);
        }
    });
    return RowNumbers(std::move(values));
}

RowNumbers RowNumbers::permuted(const std::vector<int> &newOrder) const
{
    return kept(newOrder);
}

ListTotals listTotals(const RowStore &rows, int quantityColumn, int amountColumn, RowNumbers &numbers)
{
    numbers = RowNumbers(readNumbers(rows, quantityColumn, amountColumn, allRows(rows)));
    return numbers.totals(rows, quantityColumn, amountColumn);
}

ListTotals listTotals(const RowStore &rows, int quantityColumn, int amountColumn)
{
    const RowRange all{0, rows.rowCount() - 1};
    return rangeTotals(rows, quantityColumn, amountColumn, std::span<const RowRange>(&all, 1));
}

ListTotals rangeTotals(const RowStore &rows, int quantityColumn, int amountColumn, std::span<const RowRange> ranges)
{
    // The rows to add, range by range, clipped to the store.
    std::vector<RowRange> clipped;
    qint64 count = 0;
    for (const RowRange &range : ranges) {
        const int first = std::max(range.first, 0);
        const int last = std::min(range.last, rows.rowCount() - 1);
        if (first > last)
            continue;
        clipped.push_back({first, last});
        count += last - first + 1;
    }

    if (count < RowsPerThread) {
        ListTotals totals;
        totals.rows = int(count);
        for (const RowRange &range : clipped) {
            for (int r = range.first; r <= range.last; ++r) {
                totals.quantity.addText(rows.cellUtf8(r, quantityColumn));
                totals.amount.addText(rows.cellUtf8(r, amountColumn));
            }
        }
        return totals;
    }
    // Finding and reading the cells is the cost: threads read them into a row-ordered array,
    // which is then summed.
    std::vector<int> order;
    order.reserve(std::size_t(count));
    for (const RowRange &range : clipped) {
        for (int r = range.first; r <= range.last; ++r)
            order.push_back(r);
    }
    return sumsOf(readNumbers(rows, quantityColumn, amountColumn, order), rows, quantityColumn, amountColumn,
                  [&order](std::size_t i) { return order[i]; });
}
