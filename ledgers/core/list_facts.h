#pragma once

#include "common/lists/column_census.h"
#include "common/lists/row_store.h"
#include "ledgers/core/list_totals.h"

#include <cstdint>
#include <memory>
#include <vector>

// What a list's later work needs to know of its rows, counted once so that it is not counted
// again from every row: the census of its cells (column fitting) and the numbers its totals add.
// In a sorted list of a million rows every reading of all rows jumps through memory; with these
// facts a filter reads only the rows it judges and counts only the fewer of those that stay or go.
struct ListFacts {
    // Null when the list holds too many distinct texts for a census to be worth keeping.
    std::shared_ptr<const ColumnCensus> census;
    std::shared_ptr<const RowNumbers> numbers;
    // The rows' content stamp when the facts were taken; they hold only while it is unchanged.
    std::uint64_t stamp = 0;

    bool holdsFor(const RowStore &rows) const { return stamp != 0 && numbers && stamp == rows.contentStamp(); }
};

// Freshly counted facts and the totals they give.
struct CountedRows {
    ColumnCensus census;
    RowNumbers numbers;
    ListTotals totals;
};

// Counts every row: the census (digits folded as asked) and the totals' numbers.
CountedRows countRows(const RowStore &rows, int quantityColumn, int amountColumn, bool foldDigits);

// Narrows `rows` in place to the rows `keep` names (ascending, as the filters give them; see
// keepOnlyRows) and gives the facts of the rows that stay. With `facts` that hold for `rows`
// (and fold digits as asked) the census counts only the fewer of the rows that stay and those
// that leave, and the totals come from the kept numbers without reading a cell; otherwise the
// rows that stay are counted afresh. False in `narrowed`, and nothing changes, when `keep` is not
// ascending or names a row that is not there (the facts are then those of all rows).
CountedRows narrowRowsCounted(RowStore &rows, const std::vector<int> &keep, const ListFacts &facts,
                              int quantityColumn, int amountColumn, bool foldDigits, bool *narrowed = nullptr);

// The facts to keep for `rows` from a count of them: the census only when it is small enough.
ListFacts factsToKeep(const RowStore &rows, CountedRows counted);

// The facts of what `rows` become once the rows `leaving` (ascending, within the rows) are removed
// from them, taken before the removal from `facts`, which must hold for `rows`: the census without
// the leaving rows (none when most rows leave) and the numbers of the rows that stay. They hold
// for nothing until the removal is done and stampAfterRemoval() has stamped them. Empty facts when
// `facts` do not hold or `leaving` is not such a row list.
ListFacts factsWithout(const ListFacts &facts, const RowStore &rows, const std::vector<int> &leaving);
// Makes facts from factsWithout() hold for `rows`, the store after the removal; empty facts stay
// empty.
void stampAfterRemoval(ListFacts &facts, const RowStore &rows);

// The facts of rows reordered by newOrder (RowStore::permute) from the facts of the rows before,
// which must have held for them; `rows` is the reordered store.
ListFacts permutedFacts(const ListFacts &facts, const RowStore &rows, const std::vector<int> &newOrder);
