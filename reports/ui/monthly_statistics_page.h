#pragma once

#include "common/stats/monthly_statistics.h"

#include <QObject>

#include <array>

class BarChart;
class MainWindow;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QTabWidget;
class RecordTable;

// The statistics page (main tab page 6): the sales of one chosen year month by month, as twelve
// labels with the year's total and as a bar chart, in amounts (元) or in quantities (双).
//
// Month and value of each record come from the record itself, so sorting or filtering the
// sales list changes nothing here. The year list is filled once per run, the first time the
// page is opened. Builds read the table on the window's job runner under the busy lock.
//
// Thread rules: UI thread only.
class MonthlyStatisticsPage : public QObject {
    Q_OBJECT

public:
    // The pages of 选择夹_显示方式.
    enum DisplayPage { AmountPage = 0, QuantityPage = 1 };

    explicit MonthlyStatisticsPage(MainWindow &window);

    // Toolbar button 6 while the year choice is empty: lists the years of 订单时间 in order of
    // first appearance; a single year is chosen and shown at once.
    void fillStatisticsYears();
    // The statistics of the chosen year in the measure of the present display page.
    void startMonthlyStatistics();
    // Page change of 选择夹_显示方式: shows the other measure when a year is chosen.
    void switchStatisticsDisplay();
    void buildMonthlyAmountStatistics();
    void buildMonthlyQuantityStatistics();

    QComboBox *yearChoice() const { return m_years; }
    QTabWidget *displayTab() const { return m_display; }
    BarChart *chart(MonthlyMeasure measure) const
    {
        return measure == MonthlyMeasure::Amount ? m_amountChart : m_quantityChart;
    }
    // 0: 全年, 1 .. 12: the months.
    QLabel *valueLabel(int index) const { return m_values[std::size_t(index)]; }

private:
    void buildPage(QWidget *page);
    void build(MonthlyMeasure measure);
    // Widens the group box until its widest figure shows whole (never below its design width)
    // and lets the display beside it take what is left of the page.
    void fitGroupToFigures();
    RecordTable *salesTable() const;

    MainWindow &m_window;
    QGroupBox *m_group = nullptr;
    QFrame *m_separator = nullptr; // 分隔条13, across the group box
    QComboBox *m_years = nullptr;
    QTabWidget *m_display = nullptr;
    BarChart *m_amountChart = nullptr;
    BarChart *m_quantityChart = nullptr;
    std::array<QLabel *, MonthlyStatistics::MonthCount + 1> m_values{};
};
