#pragma once

#include <QString>

#include <vector>

// The texts and label placement of a bar chart, free of any drawing: the chart control measures
// its texts and asks these functions what to show and where. Widths and heights are in pixels;
// positions across the chart count from the left edge of the first bar's slot (the plot's left
// edge), each of the n bars standing in the middle of its slot of plot width / n.

// A bar's value label: `labelTemplate` with every "${v}" replaced by the value's ordinary
// number text (12345678.9012 stays "12345678.9012", never "1.23457e+07").
QString chartValueLabel(const QString &labelTemplate, double value);

// The value axis of a chart in its unit: from 0 to `top`, labelled at each of `ticks`
// (0, interval, 2 x interval, ... top).
struct ChartValueAxis {
    double top = 10;
    double interval = 1;
    std::vector<double> ticks;
};

// With every bar at most `step` the axis runs to the step; a taller bar raises the top a tenth
// above it, so that its value label still has room over it. The interval is the smallest round
// value (1, 2, 2.5 or 5 times a power of ten) that cuts the axis into at most `maxIntervals`
// (1 to 10; 10 by default: a step of 10 goes in ones), and the top a multiple of it. A step
// below 1 counts as 1. The top is never below `minimumTop` (room asked for upright labels).
ChartValueAxis chartValueAxis(double step, double largest, int maxIntervals = 10, double minimumTop = 0);

// The text of a tick of the value axis: its ordinary number text.
QString chartTickText(double value);

// The index of the tallest bar (the first of equals); -1 without bars.
int tallestBar(const std::vector<double> &values);

// The room a bar's label may take: the `spacing` slots centred on its bar, cut at the chart's
// edges. Spacing 1 is the bar's own slot; labels staggered on two rows take 2 (their slot and
// half of each neighbour's, whose labels stand on the other row). Rooms of one spacing never
// overlap, whatever the widths of the labels in them.
struct LabelRoom {
    double left = 0;
    double right = 0;
    double width() const { return right - left; }
};
LabelRoom labelRoom(int index, int count, double slot, int spacing);

// The left edge of a label of `width` on bar `index`: centred on its bar, pushed in from the
// edges of `room` (a label wider than its room starts at the room's left edge).
double labelLeft(const LabelRoom &room, int index, double slot, double width);

// The smallest stride k such that labels drawn at every k-th bar, counted both ways from the bar
// `anchor` (the tallest), stand apart when each is centred on its bar. 1 for no labels; the
// label count when not even two labels fit (the anchor's alone is drawn).
int labelStride(const std::vector<double> &widths, double slot, int anchor);

// Which labels a chart of too many bars draws: the anchor's always, the first and the last bar's
// unless they would meet the anchor's, and every labelStride-th between, counted both ways from
// the anchor. A label between that would meet the label of an end (pushed in from the chart's
// edge) gives way to it.
std::vector<bool> thinnedLabels(const std::vector<double> &widths, double slot, int anchor);

// How a bar's value label is drawn over its bar.
enum class LabelTurn {
    Level,   // across, as normal text
    Upright, // turned a quarter to read upwards, for a figure wider than its slot
    Hidden,  // too many bars: only every k-th label is drawn
};

// The measures of one value label, each including the gap it keeps to its neighbours or the
// lift over its bar.
struct ValueLabelSize {
    double level = 0;   // width across: text width and gap
    double upright = 0; // width across when upright: line height and gap
    double length = 0;  // height when upright: text width and lift
    double rise = 0;    // height across: line height and lift
};

// The turn of every value label: Level where the text fits its slot, else Upright where its
// line fits the slot and its length at most half the plot's height (the axis is raised to give
// it room over its bar, see labelsAxisTop). When some label fits neither way, every label is
// level and thinned by thinnedLabels from the tallest bar. A label in `upright` (the turns of the
// previous layout of these bars, or empty) stays upright while it fits so, so that raising the
// axis, which narrows the plot, never turns labels back and forth.
std::vector<LabelTurn> valueLabelTurns(const std::vector<ValueLabelSize> &sizes, const std::vector<double> &values,
                                       double slot, double plotHeight, const std::vector<LabelTurn> &upright = {});

// The lowest axis top (in the unit of `values`) at which every drawn label stands over its bar
// within a plot of `plotHeight`, clear of the chart's title above it; 0 when none is drawn.
double labelsAxisTop(const std::vector<ValueLabelSize> &sizes, const std::vector<double> &values,
                      const std::vector<LabelTurn> &turns, double plotHeight);

// How the bar labels under the bars are drawn:
// - all fit their slots whole: one row, every label whole, as normal;
// - else, while the shortest form of every label (its first letter and "…") fits a room of
//   spacing 2: two staggered rows (even bars on the first row), each label in its room, cut
//   short with "…" where it is wider;
// - else (hundreds of bars): one row of whole labels thinned by thinnedLabels from the tallest
//   bar.
struct BarLabelPlan {
    int rows = 1;
    std::vector<bool> drawn; // of each bar when thinned; empty when every label is drawn
    bool isDrawn(int index) const { return drawn.empty() || drawn[std::size_t(index)]; }
    // The room of bar `index`'s label (a drawn one); a label is cut short to its room.
    LabelRoom room(int index, int count, double slot) const;
    // The row of bar `index`'s label: 0 (next to the bars) or 1.
    int row(int index) const { return rows == 2 ? index % 2 : 0; }
};
// `widths` are the labels' whole widths, `shortest` the widths of their shortest forms (both
// with their padding).
BarLabelPlan planBarLabels(const std::vector<double> &widths, const std::vector<double> &shortest, double slot,
                           int anchor);
