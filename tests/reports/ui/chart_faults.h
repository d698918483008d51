#pragma once

#include <QRectF>
#include <QString>
#include <QStringList>

#include <vector>

class BarChart;
class QWidget;

// A text the chart's scene draws at present.
struct DrawnText {
    QString text;
    QRectF box; // in scene coordinates
};

// Every text the chart's scene draws at present, titles, captions and axis texts included
// (blank texts that only keep room are no texts).
std::vector<DrawnText> drawnTexts(const BarChart &chart);

// What keeps a user from reading the chart as it is drawn now, one line a fault: a bar without
// its value label (its figure in ordinary number text, over its bar and within its slot) or
// without its bar label (whole, or its beginning and "…", under the plot and across its slot),
// two texts overprinting each other, a text outside the view. Bars whose labels the chart
// leaves out are named in `thinned` faults unless `allowThinning` (hundreds of bars).
QStringList chartLabelFaults(const BarChart &chart, bool allowThinning = false);

// chartLabelFaults of every bar chart shown in `window`, each named by the chart's object name.
QStringList unreadableCharts(const QWidget *window);
