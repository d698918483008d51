#include "ledgers/core/list_selection.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// A list of `rows` rows as the detail lists behave: a click or a plain Up/Down selects one row and
// raises the current-row event (the anchor follows); every key goes through listKeyOutcome first.
struct SimulatedList {
    int rows = 10;
    std::set<int> selected;
    int anchor = 0;
    bool figuresShown = false;

    ListSelectionFacts facts() const
    {
        ListSelectionFacts f;
        f.rowCount = rows;
        if (!selected.empty()) {
            f.currentRow = *selected.begin();
            f.bottomRow = *selected.rbegin();
        }
        return f;
    }

    void click(int row)
    {
        selected = {row};
        anchor = anchorAfterCurrentChanged(facts());
    }

    void press(ListKey key, int modifiers)
    {
        const ListSelectionFacts before = facts();
        const ListKeyOutcome outcome = listKeyOutcome(key, modifiers, before, anchor);
        if (outcome.deselect >= 0)
            selected.erase(outcome.deselect);
        if (outcome.select) {
            for (int r = outcome.select->first; r <= outcome.select->last; ++r)
                selected.insert(r);
        }
        anchor = outcome.anchor;
        figuresShown = outcome.showSelectionTotals;
        // The list's own handling of a plain Up or Down: the next row alone, and the event.
        if ((key == ListKey::Up || key == ListKey::Down) && modifiers != CtrlModifier && before.currentRow >= 0) {
            const int next = before.currentRow + (key == ListKey::Down ? 1 : -1);
            if (next >= 0 && next < rows)
                click(next);
        }
    }

    // "D" Ctrl+Down, "U" Ctrl+Up, "L" Ctrl+Left, "R" Ctrl+Right, "d"/"u" plain Down/Up.
    void type(const std::string &keys)
    {
        for (const char k : keys) {
            switch (k) {
            case 'D': press(ListKey::Down, CtrlModifier); break;
            case 'U': press(ListKey::Up, CtrlModifier); break;
            case 'L': press(ListKey::Left, CtrlModifier); break;
            case 'R': press(ListKey::Right, CtrlModifier); break;
            case 'd': press(ListKey::Down, 0); break;
            case 'u': press(ListKey::Up, 0); break;
            default: break;
            }
        }
    }
};

TEST(ListKeySelectionTest, KeySequencesKeepOneBlockAroundTheAnchor)
{
    struct Case {
        int clicked; // -1: nothing selected
        const char *keys;
        std::set<int> selection;
        int anchor;
    };
    const Case cases[] = {
        {5, "DDD", {5, 6, 7, 8}, 5},            // grows downwards a row per press
        {5, "DDDUU", {5, 6}, 5},                // shrinks from the bottom
        {5, "DDDUUUU", {4, 5}, 5},              // past the anchor it grows upwards
        {5, "UU", {3, 4, 5}, 5},
        {5, "UUD", {4, 5}, 5},                  // shrinks from the top
        {5, "UUDDD", {5, 6}, 5},                // then grows downwards
        {0, "UU", {0}, 0},                      // nothing above the first row
        {9, "DD", {9}, 9},                      // nothing below the last row
        {3, "L", {0, 1, 2, 3}, 3},
        {3, "R", {3, 4, 5, 6, 7, 8, 9}, 3},
        {3, "DL", {0, 1, 2, 3, 4}, 3},          // Ctrl+Left adds to the block
        {-1, "L", {}, 0},                       // no current row: nothing
        {-1, "R", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 0}, // no current row: every row
        {-1, "UD", {}, 0},
        {4, "dDD", {5, 6, 7}, 5},               // a plain Down moves the anchor with the row
        {4, "uUU", {1, 2, 3}, 3},
    };
    for (const Case &c : cases) {
        SimulatedList list;
        if (c.clicked >= 0)
            list.click(c.clicked);
        list.type(c.keys);
        EXPECT_EQ(list.selected, c.selection) << "clicked " << c.clicked << " keys " << c.keys;
        EXPECT_EQ(list.anchor, c.anchor) << "clicked " << c.clicked << " keys " << c.keys;
    }
}

TEST(ListKeySelectionTest, PlainDownOnTheLastRowParksTheAnchorPastTheEnd)
{
    SimulatedList list;
    list.click(9);
    list.press(ListKey::Down, 0);
    EXPECT_EQ(list.anchor, 10);
    list.press(ListKey::Down, 0);
    EXPECT_EQ(list.anchor, 9);
    // A plain Up at anchor 0 keeps the current row.
    list.click(0);
    list.press(ListKey::Up, 0);
    EXPECT_EQ(list.anchor, 0);
}

TEST(ListKeySelectionTest, OnlyExactlyCtrlCountsAsCtrl)
{
    for (const int modifiers : {CtrlModifier | ShiftModifier, CtrlModifier | AltModifier, ShiftModifier, 0}) {
        SimulatedList list;
        list.click(5);
        list.press(ListKey::Down, modifiers);
        EXPECT_EQ(list.selected, std::set<int>{6}) << modifiers; // the list's own Down, no block
        EXPECT_EQ(list.anchor, 6) << modifiers;
    }
}

TEST(ListKeySelectionTest, CommandsAndFigures)
{
    const ListSelectionFacts none{10, -1, -1};
    const ListSelectionFacts one{10, 2, 2};
    for (const int modifiers : {0, CtrlModifier, ShiftModifier}) {
        EXPECT_TRUE(listKeyOutcome(ListKey::Delete, modifiers, one, 0).deleteRecords);
        EXPECT_TRUE(listKeyOutcome(ListKey::Minus, modifiers, one, 0).removeRows);
    }
    EXPECT_FALSE(listKeyOutcome(ListKey::Other, 0, one, 0).deleteRecords);
    EXPECT_TRUE(listKeyOutcome(ListKey::Other, 0, one, 0).showSelectionTotals);
    // Ctrl+Up or Ctrl+Down without a current row leave even the figures alone.
    EXPECT_FALSE(listKeyOutcome(ListKey::Up, CtrlModifier, none, 0).showSelectionTotals);
    EXPECT_FALSE(listKeyOutcome(ListKey::Down, CtrlModifier, none, 0).showSelectionTotals);
    EXPECT_TRUE(listKeyOutcome(ListKey::Left, CtrlModifier, none, 0).showSelectionTotals);
}

// --- drag selection --------------------------------------------------------------------------

struct Drag {
    int rows = 10;
    std::set<int> selected;
    DragSelection drag;

    void press(int row)
    {
        drag.begin(row);
        if (row >= 0)
            selected = {row}; // the list's own click
    }
    void move(int row)
    {
        const DragStep step = drag.moveTo(row, rows);
        for (const RowRange &range : step.deselect) {
            for (int r = range.first; r <= range.last; ++r)
                selected.erase(r);
        }
        if (step.select) {
            for (int r = step.select->first; r <= step.select->last; ++r)
                selected.insert(r);
        }
    }
};

TEST(DragSelectionTest, MovesSelectTheBlockAndDeselectWhatIsLeftBehind)
{
    struct Case {
        const char *name;
        std::set<int> before; // selected before the press (with Ctrl), the pressed row aside
        int pressed;
        std::vector<int> moves;
        std::set<int> selection;
    };
    const Case cases[] = {
        {"down", {}, 3, {4, 5, 6}, {3, 4, 5, 6}},
        {"down and back", {}, 3, {6, 4}, {3, 4}},
        {"fast upward skip", {}, 7, {2}, {2, 3, 4, 5, 6, 7}},
        {"up and back", {}, 7, {2, 5}, {5, 6, 7}},
        {"outside the list changes nothing", {}, 3, {5, -1, -1}, {3, 4, 5}},
        {"onto the anchor drops only the previous end", {}, 3, {6, 3}, {3, 4, 5}},
        {"jump across the anchor keeps the far side", {}, 5, {8, 2}, {2, 3, 4, 5, 6, 7, 8}},
        {"first upward move clears the rows above", {0, 1, 8}, 6, {4}, {4, 5, 6, 8}},
        {"first downward move keeps the rows above", {0, 1}, 6, {8}, {0, 1, 6, 7, 8}},
    };
    for (const Case &c : cases) {
        Drag d;
        d.drag.end(); // a drag before this one ended
        d.press(c.pressed);
        d.selected.insert(c.before.begin(), c.before.end());
        for (const int row : c.moves)
            d.move(row);
        EXPECT_EQ(d.selected, c.selection) << c.name;
    }
}

TEST(DragSelectionTest, PressOutsideACellStartsNothingAndReleaseEndsTheDrag)
{
    DragSelection drag;
    EXPECT_EQ(drag.previousEnd(), 0); // before the first drag
    drag.begin(-1);
    EXPECT_FALSE(drag.isActive());
    EXPECT_FALSE(drag.moveTo(4, 10).select);

    drag.begin(2);
    EXPECT_TRUE(drag.isActive());
    drag.end();
    EXPECT_EQ(drag.anchor(), -1);
    EXPECT_EQ(drag.previousEnd(), -1);
    EXPECT_FALSE(drag.moveTo(4, 10).select);
}

TEST(DragSelectionTest, TheFirstDragStartsFromPreviousEndZero)
{
    // Before any drag ended the previous end row is 0: an upward first move deselects row 0 and
    // the rows up to the pointer, like -1 would.
    Drag d;
    d.press(5);
    d.selected.insert(0);
    d.move(3);
    EXPECT_EQ(d.selected, (std::set<int>{3, 4, 5}));
}

TEST(RowSetsTest, RangesAndMatches)
{
    EXPECT_TRUE(rangesOfRows({}).empty());
    const std::vector<RowRange> ranges = rangesOfRows({1, 2, 3, 7, 9, 10});
    ASSERT_EQ(ranges.size(), 3u);
    EXPECT_EQ(ranges[0].first, 1);
    EXPECT_EQ(ranges[0].last, 3);
    EXPECT_EQ(ranges[2].first, 9);
    EXPECT_EQ(rowsOf(ranges), (std::vector<int>{1, 2, 3, 7, 9, 10}));

    RowStore rows(3);
    rows.appendRow(QStringList{u"d"_s, u"甲厂"_s, u"鞋底"_s});
    rows.appendRow(QStringList{u"d"_s, u"甲厂 "_s, u"鞋底"_s}); // a trailing blank differs
    rows.appendRow(QStringList{u"d"_s, u"甲厂"_s, u"鞋垫"_s});
    rows.appendRow(QStringList{u"d"_s, u"甲厂"_s, u"鞋底"_s});
    EXPECT_EQ(rowsMatching(rows, {{1, u"甲厂"_s}}), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(rowsMatching(rows, {{1, u"甲厂"_s}, {2, u"鞋底"_s}}), (std::vector<int>{0, 3}));
}

} // namespace
