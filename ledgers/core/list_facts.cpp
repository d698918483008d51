/*
 * Counts a list's facts, which are the census of its cells and the numbers its totals add, and
 * carries them through narrowing, row removal and reordering so that later work does not read
 * every row again. Each path first checks that the facts still match the store by its content
 * stamp or row counts, and otherwise counts afresh or gives empty facts. A census is adjusted by
 * subtracting a census of only the rows that leave. Removal takes two calls: factsWithout() before
 * the store changes and stampAfterRemoval() after.
 */
#include "ledgers/core/list_facts.h"

#include "ledgers/core/list_filters.h"

#include <algorithm>

namespace {

// A census holds a copy of each distinct text; past this many (free texts in some column) a list
// is counted afresh when it changes instead of keeping one.
constexpr std::size_t MostCensusTexts = std::size_t(1) << 18;

// Ascending and within the rows.
bool isRowSelection(const std::vector<int> &keep, int rowCount)
{
    // Strictly ascending, so a repeated row fails as well as one out of order; an empty list
    // passes.
    for (std::size_t i = 0; i < keep.size(); ++i) {
        if (keep[i] < 0 || keep[i] >= rowCount || (i > 0 && keep[i] <= keep[i - 1]))
            return false;
    }
    return true;
}

// The rows from 0 to rowCount-1 that keep skips, ascending; keep must already pass isRowSelection
// so that the reserve size cannot wrap. Example: keep {1,3} with 5 rows gives {0,2,4}.
std::vector<int> complementOf(const std::vector<int> &keep, int rowCount)
{
    std::vector<int> leaving;
    leaving.reserve(std::size_t(rowCount) - keep.size());
    int next = 0;
    for (const int row : keep) {
        for (; next < row; ++next)
            leaving.push_back(next);
        next = row + 1;
    }
    for (; next < rowCount; ++next)
        leaving.push_back(next);
    return leaving;
}

} // namespace

CountedRows countRows(const RowStore &rows, int quantityColumn, int amountColumn, bool foldDigits)
{
    CountedRows counted;
    counted.census = ColumnCensus::ofRows(rows, foldDigits);
    counted.totals = listTotals(rows, quantityColumn, amountColumn, counted.numbers);
    return counted;
}

CountedRows narrowRowsCounted(RowStore &rows, const std::vector<int> &keep, const ListFacts &facts,
                              int quantityColumn, int amountColumn, bool foldDigits, bool *narrowed)
{
    if (narrowed)
        *narrowed = false;
    if (!isRowSelection(keep, rows.rowCount()))
        return countRows(rows, quantityColumn, amountColumn, foldDigits);
    const bool known = facts.holdsFor(rows);
    CountedRows counted;
    const ColumnCensus *census = known ? facts.census.get() : nullptr;
    // The census of all rows is reused only when it folds digits as asked, has the store's columns
    // and more rows stay than leave. With 10 rows and 7 kept, the 3 leaving rows are counted and
    // subtracted; with 5 kept, the 5 staying rows are counted instead.
    if (census && census->foldDigits() == foldDigits && census->columnCount() == rows.columnCount()
        && keep.size() > std::size_t(rows.rowCount()) - keep.size()) {
        // Fewer rows leave than stay: take the leaving ones off the census of all.
        counted.census = *census;
        counted.census.subtract(ColumnCensus::ofRows(rows, complementOf(keep, rows.rowCount()), foldDigits));
    } else {
        counted.census = ColumnCensus::ofRows(rows, keep, foldDigits);
    }
    // Census and numbers are taken before keepOnlyRows because keep and its complement index the
    // rows as they were before narrowing.
    if (known)
        counted.numbers = facts.numbers->kept(keep);
    keepOnlyRows(rows, keep);
    if (narrowed)
        *narrowed = true;
    // With known facts the totals come from the kept numbers without reading a cell; otherwise
    // listTotals reads the narrowed rows and fills counted.numbers.
    counted.totals = known ? counted.numbers.totals(rows, quantityColumn, amountColumn)
                           : listTotals(rows, quantityColumn, amountColumn, counted.numbers);
    return counted;
}

ListFacts factsToKeep(const RowStore &rows, CountedRows counted)
{
    ListFacts facts;
    // 2^18 = 262144 distinct texts is the largest census kept; the numbers are kept whatever their
    // size.
    if (counted.census.textCount() <= MostCensusTexts)
        facts.census = std::make_shared<const ColumnCensus>(std::move(counted.census));
    facts.numbers = std::make_shared<const RowNumbers>(std::move(counted.numbers));
    facts.stamp = rows.contentStamp();
    return facts;
}

ListFacts factsWithout(const ListFacts &facts, const RowStore &rows, const std::vector<int> &leaving)
{
    ListFacts without;
    // Numbers for a different row count would not line up with the indexes in leaving.
    if (!facts.holdsFor(rows) || facts.numbers->rowCount() != rows.rowCount()
        || !isRowSelection(leaving, rows.rowCount()))
        return without;
    // The census survives only when at most half the rows leave (5 of 10 keeps it, 6 of 10 drops
    // it), and the subtraction uses the census's own digit folding.
    if (facts.census && facts.census->columnCount() == rows.columnCount()
        && leaving.size() <= std::size_t(rows.rowCount()) - leaving.size()) {
        auto census = std::make_shared<ColumnCensus>(*facts.census);
        census->subtract(ColumnCensus::ofRows(rows, leaving, census->foldDigits()));
        without.census = std::move(census);
    }
    without.numbers = std::make_shared<const RowNumbers>(facts.numbers->kept(complementOf(leaving, rows.rowCount())));
    return without; // stamp 0: holds for nothing yet
}

void stampAfterRemoval(ListFacts &facts, const RowStore &rows)
{
    // The row count must equal that of the numbers kept by factsWithout(); facts without numbers,
    // such as the empty ones it gives, fall to empty here.
    if (facts.numbers && facts.numbers->rowCount() == rows.rowCount())
        facts.stamp = rows.contentStamp();
    else
        facts = {};
}

ListFacts permutedFacts(const ListFacts &facts, const RowStore &rows, const std::vector<int> &newOrder)
{
    ListFacts moved;
    // Only the three row counts must agree; the old stamp is not checked here.
    if (!facts.numbers || facts.numbers->rowCount() != int(newOrder.size()) || newOrder.size() != std::size_t(rows.rowCount()))
        return moved;
    moved.census = facts.census; // counts do not depend on the order
    moved.numbers = std::make_shared<const RowNumbers>(facts.numbers->permuted(newOrder));
    moved.stamp = rows.contentStamp();
    return moved;
}
