#pragma once

// Drag-to-scroll of a directory list, without widgets: a press on a row anchors the drag; while
// the button stays down, each move over a row scrolls the list by one line toward the anchor, so
// that the rows passing under a pointer that stands still bring the pressed row back under it.
// Moves over no row (outside the list, below its last row) scroll nothing; the release ends it.
class DragScroll {
public:
    enum class Step {
        None,
        LineDown, // the rows move up by one line (the pointer is above the anchor)
        LineUp,   // the rows move down by one line (the pointer is below the anchor)
    };

    bool isActive() const { return m_anchor >= 0; }
    int anchor() const { return m_anchor; }

    // A press on row `row`; a press on no row (-1) starts nothing and ends a drag still running.
    void begin(int row) { m_anchor = row < 0 ? -1 : row; }
    // The pointer moved over row `row` (-1: over none) with the button held.
    Step moveTo(int row) const
    {
        if (!isActive() || row < 0 || row == m_anchor)
            return Step::None;
        return row < m_anchor ? Step::LineDown : Step::LineUp;
    }
    void end() { m_anchor = -1; }

private:
    int m_anchor = -1;
};
