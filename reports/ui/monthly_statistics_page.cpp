/*
 * Builds the statistics page. It has a group box with one title/value label pair for the whole
 * year and one per month, a year combo, and a tab widget with an amount chart and a quantity
 * chart. fillStatisticsYears gathers the sales table's years on the window's job runner. Choosing
 * a year or switching tabs leads to startMonthlyStatistics, which marks toolbar button 6, brings
 * the statistics main page forward and calls build. build holds the busy lock while the job
 * computes one year's figures. Its completion writes the labels and bars, fits the group box to
 * the widest figure and only then releases the lock.
 */
#include "reports/ui/monthly_statistics_page.h"

#include "common/store/table_catalog.h"
#include "common/ui/page_fill.h"
#include "reports/core/ranking_chart.h"
#include "reports/ui/bar_chart.h"
#include "shell/ui/main_window.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>

#include <algorithm>

namespace {

// Design geometry; the frame's layout sets the heights (and the display's width) on resize, and
// the charts fill the display's pages.
constexpr QRect GroupGeometry(8, 12, 200, 610);
constexpr QRect DisplayGeometry(216, 12, 1100, 610);
constexpr int FirstRowTop = 32;
constexpr int RowSpacing = 36;
// The value labels' column: from ValueLeft, at least ValueWidth wide, ValueRightMargin short of
// the group box's right edge.
constexpr int ValueLeft = 84;
// With the box 200 wide and ValueLeft 84, this is 104. ValueRightMargin then works back to the
// remaining 12, which fitGroupToFigures keeps when it widens the box.
constexpr int ValueWidth = GroupGeometry.width() - ValueLeft - 12;
constexpr int ValueRightMargin = GroupGeometry.width() - ValueLeft - ValueWidth;

// The figures of one measure.
struct MeasureTexts {
    QString title;
    QString caption;
    QString unit;
};

// Any measure other than Amount gets the quantity texts. The title goes on the chart, the caption
// on the group box, and the unit on the chart's scale.
MeasureTexts measureTexts(MonthlyMeasure measure)
{
    if (measure == MonthlyMeasure::Amount)
        return {QStringLiteral("销售金额数据分类统计"), QStringLiteral("金额统计（单位：元）"), QStringLiteral("万元")};
    return {QStringLiteral("销售数量数据分类统计"), QStringLiteral("数量统计（单位：双）"), QStringLiteral("万双")};
}

// "常年", "一月" .. "十二月": the part of the labels' names after 标题_ or 统计_.
QString labelWord(int index)
{
    // Index 0 stands for the whole year; indexes 1 and up take the month's name.
    return index == 0 ? QStringLiteral("常年") : MonthlyStatistics::monthName(index);
}

} // namespace

MonthlyStatisticsPage::MonthlyStatisticsPage(MainWindow &window)
    : QObject(&window), m_window(window)
{
    buildPage(window.page(MainPage::Statistics));
}

void MonthlyStatisticsPage::buildPage(QWidget *page)
{
    // Starts with the amount caption because the amount tab comes first; startMonthlyStatistics
    // sets the caption of whichever measure is shown.
    m_group = new QGroupBox(measureTexts(MonthlyMeasure::Amount).caption, page);
    m_group->setObjectName(QStringLiteral("分组框_数据统计_金额统计"));
    m_group->setGeometry(GroupGeometry);
    // Row index doubles as the m_values index, so build can address a month's label by its month
    // number. For example, row 2 sits at 32 + 2 * 36 = 104.
    for (int index = 0; index <= MonthlyStatistics::MonthCount; ++index) {
        const int top = FirstRowTop + index * RowSpacing;
        const QString word = labelWord(index);
        auto *title = new QLabel(index == 0 ? QStringLiteral("全年：") : word + QStringLiteral("："), m_group);
        title->setObjectName(QStringLiteral("标签_金额统计_标题_") + word);
        title->setGeometry(16, top, 64, 24);
        title->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto *value = new QLabel(m_group);
        value->setObjectName(QStringLiteral("标签_统计_") + word);
        value->setGeometry(ValueLeft, top, ValueWidth, 24);
        m_values[std::size_t(index)] = value;
    }
    // The year row sits 48 above the box's bottom edge (610 - 48 = 562), with the separator 16
    // above it.
    const int yearTop = GroupGeometry.height() - 48;
    auto *line = m_separator = new QFrame(m_group);
    line->setObjectName(QStringLiteral("分隔条13"));
    line->setFrameShape(QFrame::HLine);
    line->setGeometry(8, yearTop - 16, GroupGeometry.width() - 16, 1);
    auto *yearLabel = new QLabel(QStringLiteral("选择年份："), m_group);
    yearLabel->setObjectName(QStringLiteral("标签_金额统计_选择年份"));
    yearLabel->setGeometry(16, yearTop, 72, 24);
    m_years = new QComboBox(m_group);
    m_years->setObjectName(QStringLiteral("组合框_数据统计_金额统计_年份"));
    m_years->setGeometry(92, yearTop, 96, 24);
    // activated is emitted only for a user's choice, not for setCurrentIndex, so
    // fillStatisticsYears has to start the statistics itself.
    connect(m_years, &QComboBox::activated, this, &MonthlyStatisticsPage::startMonthlyStatistics);

    m_display = new QTabWidget(page);
    m_display->setObjectName(QStringLiteral("选择夹_显示方式"));
    m_display->setGeometry(DisplayGeometry);
    const auto addChart = [this](const QString &tab, const QString &name, const QString &series, const QString &unit) {
        auto *tabPage = new QWidget;
        m_display->addTab(tabPage, tab);
        auto *chart = new BarChart(name, tabPage);
        fillPage(chart);
        chart->setAxisCaption(QStringLiteral("月份"));
        chart->setSeriesName(series);
        chart->setValueLabelTemplate(QStringLiteral("${v}"));
        // Each chart starts with a step of 10; build later passes the chart's current step to
        // statisticsScaleStep.
        chart->setScale({unit, 10});
        return chart;
    };
    m_amountChart = addChart(QStringLiteral("金额数据统计"), QStringLiteral("柱状图控件_金额统计"),
                             QStringLiteral("销售金额"), QStringLiteral("万元"));
    m_quantityChart = addChart(QStringLiteral("数量数据统计"), QStringLiteral("柱状图控件_数量统计"),
                               QStringLiteral("销售数量"), QStringLiteral("万双"));
    connect(m_display, &QTabWidget::currentChanged, this, &MonthlyStatisticsPage::switchStatisticsDisplay);
}

RecordTable *MonthlyStatisticsPage::salesTable() const
{
    Account *account = m_window.account();
    // Null when no account is open, and every caller then returns without doing anything.
    return account ? &account->table(TableId::SalesDetail) : nullptr;
}

void MonthlyStatisticsPage::fillStatisticsYears()
{
    RecordTable *table = salesTable();
    // When busy or without a table, the existing year list is left as it is.
    if (!table || m_window.busyLock().isBusy())
        return;
    m_years->clear();
    // The hold moves into the completion callback, so the busy lock stays held until the years are
    // in the combo.
    BusyLock::Holder hold = m_window.busyLock().hold();
    m_window.jobs().run([table](JobContext &) { return salesYears(*table); },
                        [this, hold = std::move(hold)](QStringList years) mutable {
                            m_years->addItems(years);
                            m_years->setCurrentIndex(-1);
                            // Released before startMonthlyStatistics, which returns at once while
                            // the lock is busy.
                            hold.release();
                            // With exactly one year it is chosen and shown at once. With more than
                            // one, the combo stays unselected until the user picks a year.
                            if (m_years->count() == 1) {
                                m_years->setCurrentIndex(0);
                                startMonthlyStatistics();
                            }
                        });
}

void MonthlyStatisticsPage::startMonthlyStatistics()
{
    const int page = m_display->currentIndex();
    // Does nothing on any tab other than the two chart tabs, when no year is chosen, or while
    // another job holds the lock.
    if ((page != AmountPage && page != QuantityPage) || m_years->currentIndex() < 0 || m_window.busyLock().isBusy())
        return;
    const MonthlyMeasure measure = page == AmountPage ? MonthlyMeasure::Amount : MonthlyMeasure::Quantity;
    constexpr int StatisticsButton = 6;
    // Unchecks every listed toolbar action except button 6, which is checked, so the toolbar marks
    // the statistics page.
    for (int button : {5, 6, 1, 2, 3, 4, 0}) {
        if (QAction *action = m_window.toolbarButton(button))
            action->setChecked(button == StatisticsButton);
    }
    m_window.mainTab()->setCurrentIndex(pageIndex(MainPage::Statistics));
    const MeasureTexts texts = measureTexts(measure);
    chart(measure)->setTitle(texts.title);
    // build only starts the job, so the caption below changes at once while the figures arrive
    // when the job completes.
    build(measure);
    m_group->setTitle(texts.caption);
}

void MonthlyStatisticsPage::switchStatisticsDisplay()
{
    RecordTable *table = salesTable();
    // Unlike startMonthlyStatistics, this also requires the table to hold at least one record.
    if (table && table->count() > 0 && m_years->currentIndex() >= 0)
        startMonthlyStatistics();
}

void MonthlyStatisticsPage::buildMonthlyAmountStatistics()
{
    build(MonthlyMeasure::Amount);
}

void MonthlyStatisticsPage::buildMonthlyQuantityStatistics()
{
    build(MonthlyMeasure::Quantity);
}

void MonthlyStatisticsPage::build(MonthlyMeasure measure)
{
    RecordTable *table = salesTable();
    if (!table || m_window.busyLock().isBusy())
        return;
    BusyLock::Holder hold = m_window.busyLock().hold();
    const int records = table->count();
    StatusReporter &status = m_window.status();
    // Progress runs from 0 to the record count. The job reports each record index against that
    // count, and the completion resets the value to 0.
    status.setProgressMaximum(records);
    status.setProgressValue(0);
    // The year is read as text now, so changing the combo while the job runs does not change which
    // year is counted.
    const QString year = m_years->currentText();
    m_window.jobs().run(
        [table, measure, year, records](JobContext &job) {
            job.setProgressText(QStringLiteral(" 正在分析销售图表，请稍候..."));
            return monthlyStatisticsOfYear(*table, measure, year, [&job, records](int i) { job.progress(i, records); });
        },
        [this, measure, hold = std::move(hold)](MonthlyStatistics statistics) mutable {
            StatusReporter &status = m_window.status();
            status.showMessage(QStringLiteral("正在分析制作图表，请稍候..."));
            // Label 0 shows the year's text; labels 1 to MonthCount get their month's text in the
            // loop, and each month also adds one bar.
            m_values[0]->setText(statistics.yearText());
            std::vector<ChartBar> bars;
            for (int month = 1; month <= MonthlyStatistics::MonthCount; ++month) {
                m_values[std::size_t(month)]->setText(statistics.monthText(month));
                bars.push_back({MonthlyStatistics::monthName(month), statistics.chartValue(month)});
            }
            BarChart *control = chart(measure);
            // The step comes from the largest month's figure and the chart's present step; the
            // unit follows the measure.
            control->setScale({measureTexts(measure).unit,
                               statisticsScaleStep(statistics.largestMonth(), control->scale().step)});
            control->setBars(bars);
            fitGroupToFigures();
            status.setProgressValue(0);
            // Released only after labels, bars and layout are updated, so no other build can start
            // part-way through.
            hold.release();
            status.showMessage(QStringLiteral("图表制作完毕！"));
        });
}

void MonthlyStatisticsPage::fitGroupToFigures()
{
    // Starts at the design width, so the box never shrinks below it.
    int widest = ValueWidth;
    for (const QLabel *value : m_values)
        widest = std::max(widest, value->sizeHint().width());
    // For example, a widest figure of 150 gives 84 + 150 + 12 = 246.
    const int width = ValueLeft + widest + ValueRightMargin;
    // An unchanged width skips the resizing and the main window's relayout.
    if (width == m_group->width())
        return;
    m_group->resize(width, m_group->height());
    for (QLabel *value : m_values)
        value->resize(widest, value->height());
    // The separator keeps its 8-pixel inset on both sides at the new width.
    m_separator->resize(width - 16, m_separator->height());
    // The display beside the group box takes what is left of the page.
    m_window.layOutMainWindow();
}
