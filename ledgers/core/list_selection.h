#pragma once

#include "common/lists/row_store.h"
#include "ledgers/core/list_totals.h"

#include <QString>

#include <optional>
#include <vector>

// The keyboard and mouse arithmetic of the detail lists' multi-row selection, without widgets.
//
// A list's "current row" here is its lowest selected row (-1 when none is selected); moving
// the keyboard focus does not change it. The selection anchor is the row that a keyboard-grown
// block keeps: one value shared by both detail lists, 0 at start.

struct SelectionAnchor {
    int row = 0;
};

// The keys the lists react to; every other key is Other.
enum class ListKey { Other, Delete, Up, Down, Left, Right, Minus };

// Modifier bits as the handlers receive them; "with Ctrl" means exactly CtrlModifier.
inline constexpr int CtrlModifier = 1;
inline constexpr int ShiftModifier = 2;
inline constexpr int AltModifier = 4;

// What a list's selection looks like when a key arrives.
struct ListSelectionFacts {
    int rowCount = 0;
    int currentRow = -1; // the lowest selected row, -1 when none
    int bottomRow = -1;  // the highest selected row, -1 when none
};

// What the list does for a key, in this order: delete the selected rows' records, remove the
// selected rows, deselect `deselect`, select `select`, move the focus to `focusRow`, take `anchor`
// as the new anchor, refresh the selection figures. Rows outside the list never appear.
struct ListKeyOutcome {
    bool deleteRecords = false;
    bool removeRows = false;
    std::optional<RowRange> select;
    int deselect = -1;
    int focusRow = -1;
    int anchor = 0;
    bool showSelectionTotals = true;
};

// Ctrl+Up / Ctrl+Down grow and shrink one block around the anchor by a row per press; Ctrl+Left
// and Ctrl+Right add every row up to / from the current row; plain Up and Down move the anchor
// to where the list's own handling of the key is about to put the current row; Delete and the
// minus key ask for deletion and removal. Ctrl+Up and Ctrl+Down without a current row change
// nothing, not even the figures.
ListKeyOutcome listKeyOutcome(ListKey key, int modifiers, const ListSelectionFacts &facts, int anchor);

// The anchor after the user made a row current (a click or a plain arrow key).
inline int anchorAfterCurrentChanged(const ListSelectionFacts &facts) { return facts.currentRow; }

// One drag-selection step: the rows to deselect, then the rows to select. Both are clipped to
// the list and may be empty (first > last).
struct DragStep {
    std::vector<RowRange> deselect;
    std::optional<RowRange> select;
};

// The drag of one list: the row pressed (`anchor`) and the row under the pointer at the previous
// move (`previousEnd`); both -1 when no drag runs. The previous end row starts at 0 before the
// first drag, as the rows above the pointer are deselected at a drag's first upward move.
class DragSelection {
public:
    bool isActive() const { return m_anchor >= 0; }
    int anchor() const { return m_anchor; }
    int previousEnd() const { return m_previousEnd; }

    // A press on row `row` of the list (row < 0: not on a cell, nothing starts).
    void begin(int row);
    // The pointer is over row `row` (-1: over no row); nothing happens outside a drag or over no
    // row. Every row between the anchor and `row` gets selected; rows that the pointer left
    // behind on its way back are deselected.
    DragStep moveTo(int row, int rowCount);
    // The button was released: the drag ends.
    void end();

private:
    int m_anchor = -1;
    int m_previousEnd = 0;
};

// The rows (ascending) whose cells equal the given texts in every given column.
struct CellMatch {
    int column = 0;
    QString text;
};
std::vector<int> rowsMatching(const RowStore &rows, const std::vector<CellMatch> &cells);

// Rows (ascending, distinct) gathered into ranges of adjacent rows.
std::vector<RowRange> rangesOfRows(const std::vector<int> &rows);
// Ranges (ascending, not overlapping) spelled out row by row.
std::vector<int> rowsOf(const std::vector<RowRange> &ranges);
