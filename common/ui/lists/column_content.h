#pragma once

#include "common/lists/column_census.h"
#include "common/lists/row_store.h"

#include <QFont>
#include <QString>
#include <QStringList>

#include <vector>

// What column fitting needs to know about a list's cells: per column, whether any cell holds
// text (a blank counts as text), and the text that is widest in the list's font (with any that
// come within a pixel of it), so that the view measures a handful of texts however many rows
// it holds. The widest text is exact: it is the widest cell as the view lays cells out, never an
// estimate by character counts.
struct ColumnContent {
    std::vector<bool> hasText;
    std::vector<QStringList> widest; // per column, widest first; empty for a column without text

    int columnCount() const { return int(hasText.size()); }
};

// ColumnContent of all rows in `font` (the font that the list view shows its cells in). Meant
// for a worker thread: the store must not change while it runs. Each distinct text is measured
// once at most (texts that differ only in their digits count as one where the font's digits are
// all equally wide), and only the texts that can be the widest are laid out at all; large stores
// are scanned by several threads at once.
ColumnContent measureColumnContent(const RowStore &rows, const QFont &font);
// The same from a census of the rows, which must fold digits as censusFoldsDigits(font) says.
// Costs the census's distinct texts, not its rows.
ColumnContent measureColumnContent(const ColumnCensus &census, const QFont &font);
// Whether a census measured in `font` may fold digits: the font's digits are equally wide.
bool censusFoldsDigits(const QFont &font);
// The same in the application's font, which every list view of the program uses.
ColumnContent measureColumnContent(const RowStore &rows);

// The columns that hiding the empty ones hides: every column without text except keepColumn
// (-1 keeps none).
std::vector<int> emptyColumnsToHide(const ColumnContent &content, int keepColumn);
