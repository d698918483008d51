#pragma once

#include "reports/core/ranking_chart.h"

#include <QChartView>
#include <QString>

#include <vector>

class QBarCategoryAxis;
class QBarSeries;
class QBarSet;
class QValueAxis;

// The bar-chart control of the report pages: one series of bars with a title, a caption under
// the bars, a series name, value labels on the bars, and a value axis in a unit ("千双", "万元")
// that runs from 0 to the scale step (or to the largest bar, when a bar would not fit).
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

private:
    void updateValueAxis();

    QBarSeries *m_series = nullptr;
    QBarSet *m_set = nullptr;
    QBarCategoryAxis *m_categories = nullptr;
    QValueAxis *m_values = nullptr;
    ChartScale m_scale;
    std::vector<ChartBar> m_bars;
};
