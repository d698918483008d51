#pragma once

#include "common/lists/column_text_ids.h"
#include "common/lists/row_store.h"

#include <QStringView>

#include <vector>

// How sortListViewColumn reads the cells of the sort column. Any other value counts as
// SortByText.
enum SortKeyKind : int {
    SortByNumber = 0,   // numberFromText, values within 1e-7 of each other count as equal
    SortByText = 1,     // compareListTexts
    SortByDateTime = 2, // parseDateTimeText as an OLE date (days, time as the fraction), within 1e-7;
                        // a text that is no date counts as 0
    SortByTrueFalse = 3 // "假" exactly against anything else
};

// The text order of the lists: the GBK bytes compared as unsigned bytes, so that Chinese texts
// come in GBK (pinyin for the common characters) order and ASCII comes before them. Without
// caseSensitive the ASCII letters A-Z count as a-z. A character without a GBK form counts as
// "?". Only the sign of the result means anything.
int compareListTexts(QStringView first, QStringView second, bool caseSensitive);

// The order that sorting the rows by `column` gives, without changing the store: element i is
// the row shown at i. The order is that of inserting rows 0, 1, 2, ... one by one into a sorted
// key list (see insertionOrder): ties are not kept stable, a key equal to the largest so far goes
// after it, one equal to the smallest so far in front of it, any other after the first equal key
// the bisection meets. Descending is the exact reverse of ascending. SortByTrueFalse puts rows of
// "假" last in list order and all others first in reverse list order.
//
// Numbers and date-times are grouped by walking the distinct values upwards and starting a new
// group whenever a value lies more than 1e-7 above the previous one; the values of a group count
// as equal. This matches the pairwise tolerance whenever a group spans at most 1e-7; for a chain
// such as 0, 0.8e-7, 1.6e-7 (ends further apart than the tolerance) the group decides.
//
// Each distinct cell text is read once; O(n log n) for n rows. An empty store or a column out of
// range gives the rows in their present order.
std::vector<int> listSortOrder(const RowStore &rows, int column, int keyKind, bool ascending,
                               bool caseSensitive = false);

// The same order from the sort column's numbered texts (a ColumnTextIds column of the rows):
// equal to listSortOrder over the rows whose cells they are, without visiting the rows.
std::vector<int> listSortOrder(const ColumnTextIds::Column &column, int keyKind, bool ascending,
                               bool caseSensitive = false);

// Reorders the rows of `rows` by listSortOrder. Returns the milliseconds it took (monotonic
// clock). The store must not change meanwhile; the sort runs on the caller's thread.
int sortListViewColumn(RowStore &rows, int column, int keyKind, bool ascending, bool caseSensitive = false);
