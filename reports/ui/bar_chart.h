#pragma once

#include "reports/core/chart_labels.h"
#include "reports/core/ranking_chart.h"

#include <QChartView>
#include <QString>
#include <QStringList>

#include <vector>

class QBarSeries;
class QBarSet;
class QCategoryAxis;
class QGraphicsLineItem;
class QGraphicsSimpleTextItem;
class QGraphicsTextItem;

// The bar-chart control of the report pages: one series of bars with a title, a caption under
// the bars, a series name, value labels on the bars, and a value axis in a unit ("千双", "万元")
// that runs from 0 to the scale step (or above the largest bar, when a bar would not fit).
//
// Every number shows in its ordinary text, and every bar keeps its labels wherever their line
// fits its slot: a figure too wide for its slot stands upright over its bar (the value axis rises
// to give it room), bar labels too wide for one row go on two staggered rows, and a label still
// too wide is cut short with "…". Only a chart of hundreds of bars thins its labels to every k-th
// bar, counted from the tallest, which always keeps both labels, as the first and the last bar do
// (the list beside the chart holds every figure). A tooltip over a bar or its labels shows the bar's whole label and value. A
// chart without bars shows no labels.
//
// Thread rules: UI thread only.
class BarChart : public QChartView {
    Q_OBJECT

public:
    explicit BarChart(const QString &objectName, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;
    void setAxisCaption(const QString &caption);
    QString axisCaption() const;
    void setSeriesName(const QString &name);
    QString seriesName() const;
    // "${v}" stands for the bar's value.
    void setValueLabelTemplate(const QString &text);

    void setScale(const ChartScale &scale);
    ChartScale scale() const { return m_scale; }

    // Replaces every bar (bar count, labels and values) at once.
    void setBars(const std::vector<ChartBar> &bars);
    int barCount() const { return int(m_bars.size()); }
    const std::vector<ChartBar> &bars() const { return m_bars; }

    // What the chart draws at its present size: the value labels over the bars and the bar
    // labels under them (as cut short to fit), and the texts of the value axis.
    QStringList shownValueLabels() const;
    QStringList shownBarLabels() const;
    QStringList valueAxisLabels() const;
    // The tooltip at a point of the viewport: the whole label and value of the bar there, empty
    // away from the bars and their labels.
    QString toolTipAt(const QPoint &viewportPoint) const;

protected:
    bool viewportEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateValueAxis();
    // Reserves `rows` lines of bar labels under the plot; the axis draws its own tick marks from
    // its start to bar `firstLabelled`.
    void updateBarAxis(int rows, int firstLabelled);
    // Chooses how the labels are drawn at the plot area's size and places them.
    void layOutLabels();
    void layOutBarLabels(double slot, int anchor);
    void layOutValueLabels(double slot);
    // Starts the labels' layout afresh: new bars, texts or size.
    void forgetLayout();

    QBarSeries *m_series = nullptr;
    QBarSet *m_set = nullptr;
    QCategoryAxis *m_barAxis = nullptr;
    QCategoryAxis *m_valueAxis = nullptr;
    QString m_labelTemplate = QStringLiteral("${v}");
    ChartScale m_scale;
    std::vector<ChartBar> m_bars;
    std::vector<QGraphicsSimpleTextItem *> m_valueLabels; // one per bar, owned by the chart
    // One per bar, owned by the chart; drawn as the axes draw their own labels.
    std::vector<QGraphicsTextItem *> m_barLabels;
    std::vector<QGraphicsLineItem *> m_ticks;             // under each labelled bar, owned by the chart
    std::vector<LabelTurn> m_turns;      // of the value labels in the last layout
    double m_labelsTop = 0;              // the axis top the value labels ask for
    int m_topChanges = 0;                // since the layout was started afresh
    int m_barLabelRows = 0;              // reserved under the plot
    QString m_blankLine;                 // the axis's text for one row of bar labels
    int m_firstLabelled = -1;            // the bar where the bar axis ends
    int m_valueIntervals = 10; // at most, on the value axis: as many as its height has room for
};
