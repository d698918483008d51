#include "ledgers/core/list_totals.h"

#include "common/lists/parallel_parts.h"
#include "common/text/number_text.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// Below this many rows one thread adds faster than several find the cells.
constexpr int RowsPerThread = 65536;
constexpr int MaxThreads = 8;

// Quantity and amount of the rows `order` names, read by as many threads as the count calls for,
// into a row-ordered array.
RowNumbers::Values readNumbers(const RowStore &rows, int quantityColumn, int amountColumn,
                               const std::vector<int> &order)
{
    RowNumbers::Values numbers(2 * order.size());
    const int lastColumn = std::max(quantityColumn, amountColumn);
    const auto readPart = [&](std::size_t first, std::size_t end) {
        for (std::size_t i = first; i < end; ++i) {
            // One walk along the row reads both cells.
            double quantityValue = std::numeric_limits<double>::quiet_NaN();
            double amountValue = quantityValue;
            rows.forEachCell(order[i], lastColumn, [&](int c, QByteArrayView utf8) {
                if (c == quantityColumn)
                    quantityValue = totalCellNumber(utf8);
                if (c == amountColumn)
                    amountValue = totalCellNumber(utf8);
            });
            numbers[2 * i] = quantityValue;
            numbers[2 * i + 1] = amountValue;
        }
    };
    runInParts(order.size(), partsFor(order.size(), RowsPerThread, MaxThreads),
               [&](int, std::size_t first, std::size_t end) { readPart(first, end); });
    return numbers;
}

// The sums of `numbers` (quantity, amount pairs) in their order, as NumberTextSum adds cells.
ListTotals sumsOf(const RowNumbers::Values &numbers)
{
    NumberTextSum quantity;
    NumberTextSum amount;
    for (std::size_t i = 0; i + 1 < numbers.size(); i += 2)
        quantity.add(numbers[i]);
    for (std::size_t i = 0; i + 1 < numbers.size(); i += 2)
        amount.add(numbers[i + 1]);
    return {int(numbers.size() / 2), quantity.value(), amount.value()};
}

std::vector<int> allRows(const RowStore &rows)
{
    std::vector<int> order(static_cast<std::size_t>(rows.rowCount()));
    for (int r = 0; r < rows.rowCount(); ++r)
        order[std::size_t(r)] = r;
    return order;
}

} // namespace

double totalCellNumber(QByteArrayView utf8)
{
    // NumberTextSum leaves out what is not finite, and skips empty cells.
    if (utf8.isEmpty())
        return std::numeric_limits<double>::quiet_NaN();
    const bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char c) { return uchar(c) < 0x80; });
    // ASCII bytes read exactly as their Latin-1 text does.
    return ascii ? numberFromText(utf8) : numberFromText(QString::fromUtf8(utf8));
}

ListTotals RowNumbers::totals() const
{
    return sumsOf(m_values);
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
    return numbers.totals();
}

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
    NumberTextSum quantity;
    NumberTextSum amount;
    ListTotals totals;
    totals.rows = int(count);

    if (count < RowsPerThread) {
        for (const RowRange &range : clipped) {
            addColumn(quantity, rows, quantityColumn, range.first, range.last);
            addColumn(amount, rows, amountColumn, range.first, range.last);
        }
    } else {
        // Finding and reading the cells is the cost: threads read them into a row-ordered array,
        // and the sums add it in row order, quantity and amount apart, as one thread would.
        std::vector<int> order;
        order.reserve(std::size_t(count));
        for (const RowRange &range : clipped) {
            for (int r = range.first; r <= range.last; ++r)
                order.push_back(r);
        }
        const ListTotals sums = sumsOf(readNumbers(rows, quantityColumn, amountColumn, order));
        totals.quantity = sums.quantity;
        totals.amount = sums.amount;
        return totals;
    }
    totals.quantity = quantity.value();
    totals.amount = amount.value();
    return totals;
}
