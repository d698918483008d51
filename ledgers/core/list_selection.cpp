/*
 * Turns key presses and pointer moves into the rows and ranges a list's selection gains or loses,
 * and finds rows by cell text, without reading or changing any widget. listKeyOutcome depends only
 * on its arguments, while DragSelection keeps the pressed row and the previous pointer row between
 * calls, so a drag runs begin(), then moves, then end(). The ranges handed out pass through
 * clipped() and so stay inside the list.
 */
#include "ledgers/core/list_selection.h"

#include <algorithm>

namespace {

bool isRow(int row, int rowCount)
{
    return row >= 0 && row < rowCount;
}

// Clamps both ends into 0..rowCount-1 and gives none when nothing is left: clipped(-1, 3, 2) gives
// rows 0 to 1, and any range of an empty list gives none.
std::optional<RowRange> clipped(int first, int last, int rowCount)
{
    first = std::max(first, 0);
    last = std::min(last, rowCount - 1);
    if (first > last)
        return std::nullopt;
    return RowRange{first, last};
}

std::optional<RowRange> singleRow(int row, int rowCount)
{
    return clipped(row, row, rowCount);
}

} // namespace

ListKeyOutcome listKeyOutcome(ListKey key, int modifiers, const ListSelectionFacts &facts, int anchor)
{
    ListKeyOutcome outcome;
    outcome.anchor = anchor;
    // Ctrl together with Shift or Alt counts as no Ctrl.
    const bool ctrl = modifiers == CtrlModifier;
    const int current = facts.currentRow;
    const int bottom = facts.bottomRow;
    const int rows = facts.rowCount;

    switch (key) {
    // Delete and minus ask for their action whatever the modifiers.
    case ListKey::Delete:
        outcome.deleteRecords = true;
        break;
    case ListKey::Up:
        if (ctrl) {
            if (current < 0) {
                outcome.showSelectionTotals = false;
                break;
            }
            // Anchor 5 with rows 5 to 8 selected: row 8 goes and the focus moves to 7. Anchor 5
            // with rows 3 to 5: row 2 is added and focused. A bottom row above the anchor's row is
            // the only case that shrinks.
            if (bottom > anchor) {
                // The block reaches below the anchor: it gives up its bottom row.
                outcome.deselect = bottom;
                outcome.focusRow = isRow(bottom - 1, rows) ? bottom - 1 : -1;
            } else if (bottom == anchor) {
                outcome.select = singleRow(current - 1, rows);
                outcome.focusRow = isRow(current - 1, rows) ? current - 1 : -1;
            }
        } else {
            // With anchor 4 and current row 6 the anchor becomes 5; an anchor of 0 becomes the
            // current row itself.
            outcome.anchor = anchor == 0 ? current : current - 1;
        }
        break;
    case ListKey::Down:
        if (ctrl) {
            if (current < 0) {
                outcome.showSelectionTotals = false;
                break;
            }
            // Anchor 5 with rows 2 to 5 selected drops row 2 and focuses 3; with rows 5 to 7 it
            // adds and focuses row 8.
            if (current < anchor) {
                // The block reaches above the anchor: it gives up its top row.
                outcome.deselect = current;
                outcome.focusRow = isRow(current + 1, rows) ? current + 1 : -1;
            } else if (current == anchor) {
                outcome.select = singleRow(bottom + 1, rows);
                outcome.focusRow = isRow(bottom + 1, rows) ? bottom + 1 : -1;
            }
        } else {
            // An anchor equal to the row count becomes the current row; any other becomes the row
            // below it.
            outcome.anchor = anchor == rows ? current : current + 1;
        }
        break;
    case ListKey::Left:
        if (ctrl && current >= 0)
            outcome.select = clipped(0, current, rows);
        break;
    case ListKey::Right:
        // Without a current row this starts above the first row: every row.
        if (ctrl)
            outcome.select = clipped(current, rows - 1, rows);
        break;
    case ListKey::Minus:
        outcome.removeRows = true;
        break;
    case ListKey::Other:
        break;
    }
    return outcome;
}

void DragSelection::begin(int row)
{
    // A press on no row leaves any running drag and its previous end as they are.
    if (row >= 0)
        m_anchor = row;
}

DragStep DragSelection::moveTo(int row, int rowCount)
{
    DragStep step;
    if (!isActive() || !isRow(row, rowCount))
        return step;
    const int a = m_anchor;
    const int p = m_previousEnd;
    const int e = row;
    // Anchor 10, previous end 4, pointer at 6: rows 6 to 10 are selected and rows 4 to 5
    // deselected.
    if (e < a) {
        step.select = clipped(e, a, rowCount);
        // Coming back down towards the anchor: the rows from the previous end up to the
        // pointer's row are left behind. At a drag's first move the previous end is -1 or 0,
        // so every row above the pointer goes.
        if (p < e) {
            if (auto left = clipped(p, e - 1, rowCount))
                step.deselect.push_back(*left);
        }
    } else if (e > a) {
        step.select = clipped(a, e, rowCount);
        // Anchor 2, previous end 9, pointer at 6: rows 2 to 6 are selected and rows 7 to 9
        // deselected.
        if (p > e) {
            if (auto left = clipped(e + 1, p, rowCount))
                step.deselect.push_back(*left);
        }
    } else if (p != a && isRow(p, rowCount)) {
        step.deselect.push_back({p, p});
    }
    // Remembered on every move over a row, so the next move measures what was left behind from
    // here.
    m_previousEnd = e;
    return step;
}

void DragSelection::end()
{
    // After a drag ends the next drag's first move sees -1, not the initial 0.
    m_anchor = -1;
    m_previousEnd = -1;
}

std::vector<int> rowsMatching(const RowStore &rows, const std::vector<CellMatch> &cells)
{
    // Each text is turned into UTF-8 once and compared byte for byte; an empty list of cells
    // matches every row.
    std::vector<QByteArray> wanted;
    for (const CellMatch &cell : cells)
        wanted.push_back(cell.text.toUtf8());
    std::vector<int> found;
    for (int r = 0; r < rows.rowCount(); ++r) {
        bool all = true;
        for (std::size_t i = 0; i < cells.size() && all; ++i)
            all = rows.cellUtf8(r, cells[i].column) == QByteArrayView(wanted[i]);
        if (all)
            found.push_back(r);
    }
    return found;
}

std::vector<RowRange> rangesOfRows(const std::vector<int> &rows)
{
    std::vector<RowRange> ranges;
    for (const int row : rows) {
        // A row one past the last range extends it: {2,3,4,7} gives 2 to 4 and 7 to 7.
        if (!ranges.empty() && ranges.back().last == row - 1)
            ranges.back().last = row;
        else
            ranges.push_back({row, row});
    }
    return ranges;
}

std::vector<int> rowsOf(const std::vector<RowRange> &ranges)
{
    std::vector<int> rows;
    for (const RowRange &range : ranges) {
        // A range whose first row lies above its last adds no rows.
        for (int r = range.first; r <= range.last; ++r)
            rows.push_back(r);
    }
    return rows;
}
