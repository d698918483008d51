#pragma once

#include "common/stats/ranking_date_range.h"
#include "common/stats/sales_ranking.h"
#include "common/ui/busy_lock.h"
#include "reports/core/ranking_breakdown.h"

#include <QObject>

#include <array>
#include <optional>
#include <vector>

class BarChart;
class Ledgers;
class ListView;
class MainWindow;
class QDateEdit;
class QPushButton;
class QTabWidget;
class RankingSearchBox;
class RecordTable;
class RowStoreModel;

// The sales ranking page (main tab page 8): the sole and the customer ranking of 销售详细 over
// every record or over a date range, their bar charts, the breakdown of a ranking row, and the
// search above each ranking.
//
// Builds and breakdowns read the table on the window's job runner under the busy lock; the
// finished rows come back to the UI thread, where they are shown and charted.
//
// Thread rules: UI thread only.
class SalesRankings : public QObject {
    Q_OBJECT

public:
    // The pages of the ranking tab 选择夹_销量排行榜.
    enum RankingPage { SolePage = 0, CustomerPage = 1 };
    // The pages of the analysis tab 选择夹_排行榜统计.
    enum AnalysisPage { QuantityChartPage = 0, AmountChartPage = 1, SoleBreakdownPage = 2, CustomerBreakdownPage = 3 };

    SalesRankings(MainWindow &window, Ledgers &ledgers);

    // Toolbar button 7 (after page 8 is shown) and page changes of the ranking tab: enables the
    // list's breakdown page, then charts the list when it has rows or builds it when it has none.
    void showSalesRankingPage();
    // 刷新: the current page's ranking over every record.
    void refreshSalesRanking();
    // 筛选: the current page's ranking over the date range of the two date boxes.
    void rankSalesInDateRange();

    void buildSoleSalesRanking();
    void buildCustomerSalesRanking();
    void buildSoleSalesRankingInRange();
    void buildCustomerSalesRankingInRange();

    // Sorts the current ranking by the analysis page's measure, numbers it and draws its chart.
    void refreshRankingCharts();
    void drawRankingQuantityChart();
    void drawRankingAmountChart();

    // Double clicks on the ranking lists: the breakdown of the selected row.
    void analyseSoleByCustomer();
    void analyseCustomerByItem();
    // Double click on the sole breakdown: its customer goes to the sales page's directory search.
    void showCustomerOnSalesPage();

    // The date range of the two date boxes as they stand.
    RankingDateRange dateBoxRange() const;

    ListView *rankingList(RankingPage page) const { return m_lists[std::size_t(page)].view; }
    ListView *breakdownList(RankingPage page) const { return m_lists[std::size_t(page)].breakdown; }
    RankingSearchBox *search(RankingPage page) const { return m_lists[std::size_t(page)].search; }
    BarChart *quantityChart() const { return m_quantityChart; }
    BarChart *amountChart() const { return m_amountChart; }
    QTabWidget *rankingTab() const { return m_rankingTab; }
    QTabWidget *analysisTab() const { return m_analysisTab; }

protected:
    // Resizes and moves of the date panel and the ranking boards: the lists end above the panel.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct RankingList {
        SalesRankingKind kind = SalesRankingKind::Sole;
        BreakdownKind breakdownKind = BreakdownKind::SoleByCustomer;
        int breakdownPage = SoleBreakdownPage;
        ListView *view = nullptr;
        RowStoreModel *model = nullptr;
        RankingSearchBox *search = nullptr;
        ListView *breakdown = nullptr;
        RowStoreModel *breakdownModel = nullptr;
        // firstSeen[i]: the first-seen place of row i, so that every sort starts from there.
        std::vector<int> firstSeen;
        // keys[i]: the stored key of row i (GBK bytes), moved with the rows: breakdowns and the
        // search follow the row chosen, also where several rows show the same text.
        std::vector<QByteArray> keys;
        RankingMeasure sortedBy = RankingMeasure::Quantity;
        // The range the rows were built over; a breakdown of a range ranking uses it.
        std::optional<RankingDateRange> builtRange;
    };

    void buildPage(MainWindow &window);
    void buildRankingTab(QWidget *page);
    void buildDatePanel(QWidget *page);
    void buildAnalysisTab(QWidget *page);
    void endListsAboveDatePanel();
    RankingList &list(RankingPage page) { return m_lists[std::size_t(page)]; }
    const RankingList &list(RankingPage page) const { return m_lists[std::size_t(page)]; }

    void buildRanking(RankingPage page, std::optional<RankingDateRange> range);
    void analyse(RankingPage page);
    void drawChart(RankingMeasure measure);
    void renumber(RowStoreModel &model);
    // The stored keys of the page's rows, or null while they do not match the rows.
    const std::vector<QByteArray> *rowKeys(RankingPage page) const;
    RecordTable *salesTable() const;
    int selectedRow(const ListView *view) const;

    MainWindow &m_window;
    Ledgers &m_ledgers;
    std::array<RankingList, 2> m_lists;
    QTabWidget *m_rankingTab = nullptr;
    QTabWidget *m_analysisTab = nullptr;
    BarChart *m_quantityChart = nullptr;
    BarChart *m_amountChart = nullptr;
    QWidget *m_datePanel = nullptr; // 图片框_销量排行榜时间筛选底板, over the foot of the ranking tab
    QDateEdit *m_startDate = nullptr;
    QDateEdit *m_endDate = nullptr;
    QPushButton *m_refresh = nullptr;
    QPushButton *m_filter = nullptr;
};
