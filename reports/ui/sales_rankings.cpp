#include "reports/ui/sales_rankings.h"

#include "common/store/table_catalog.h"
#include "common/text/date_text.h"
#include "common/text/typed_pattern.h"
#include "common/ui/date_box.h"
#include "common/ui/page_fill.h"
#include "common/ui/lists/column_content.h"
#include "common/ui/lists/list_view.h"
#include "common/ui/lists/row_store_model.h"
#include "ledgers/ui/directories.h"
#include "ledgers/ui/directory_page.h"
#include "ledgers/ui/directory_search_box.h"
#include "ledgers/ui/ledgers.h"
#include "reports/core/ranking_build.h"
#include "reports/core/ranking_chart.h"
#include "reports/ui/bar_chart.h"
#include "reports/ui/ranking_search_box.h"
#include "shell/ui/main_window.h"

#include <QDateEdit>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

// Design geometry; the frame's layout places these again on every resize. The boards, charts and
// breakdown lists fill the pages of their tab controls.
constexpr QRect RankingTabGeometry(16, 14, 320, 600);
constexpr QRect RankingListGeometry(0, 56, 304, 460);
constexpr QRect DatePanelGeometry(16, 530, 304, 76);
constexpr QRect AnalysisTabGeometry(352, 24, 900, 600);
// Between a ranking list's foot and the date panel below it.
constexpr int DatePanelGap = 4;

QString progressWords()
{
    return QStringLiteral(" 正在分析数据，请稍候...");
}

QStringList rankingTitles(SalesRankingKind kind)
{
    return {QStringLiteral("序号"), kind == SalesRankingKind::Sole ? QStringLiteral("货号") : QStringLiteral("厂商地址"),
            QStringLiteral("销售数量"), QStringLiteral("销售金额")};
}

QStringList breakdownTitles(BreakdownKind kind)
{
    return {QStringLiteral("序号"),
            kind == BreakdownKind::SoleByCustomer ? QStringLiteral("厂商名称") : QStringLiteral("配送物品"),
            QStringLiteral("销售数量"), QStringLiteral("销售金额"), QStringLiteral("联系方式")};
}

RankingMeasure measureOfAnalysisPage(int page)
{
    return page == SalesRankings::AmountChartPage ? RankingMeasure::Amount : RankingMeasure::Quantity;
}

void fitToContent(ListView *view, const RowStore &rows)
{
    view->fitColumns(measureColumnContent(rows), /*hideEmpty=*/false);
}


} // namespace

SalesRankings::SalesRankings(MainWindow &window, Ledgers &ledgers)
    : QObject(&window), m_window(window), m_ledgers(ledgers)
{
    list(SolePage).kind = SalesRankingKind::Sole;
    list(SolePage).breakdownKind = BreakdownKind::SoleByCustomer;
    list(SolePage).breakdownPage = SoleBreakdownPage;
    list(CustomerPage).kind = SalesRankingKind::Customer;
    list(CustomerPage).breakdownKind = BreakdownKind::CustomerByItem;
    list(CustomerPage).breakdownPage = CustomerBreakdownPage;
    buildPage(window);
}

void SalesRankings::buildPage(MainWindow &window)
{
    QWidget *page = window.page(MainPage::SalesRanking);
    buildRankingTab(page);
    buildAnalysisTab(page);
    buildDatePanel(page);
    // The lists end above the date panel wherever the layout puts the panel and however high the
    // ranking tab's bar is.
    m_datePanel->installEventFilter(this);
    for (const RankingList &ranking : m_lists)
        ranking.view->parentWidget()->installEventFilter(this);
}

bool SalesRankings::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move)
        endListsAboveDatePanel();
    return QObject::eventFilter(watched, event);
}

void SalesRankings::endListsAboveDatePanel()
{
    for (const RankingList &ranking : m_lists) {
        QWidget *board = ranking.view->parentWidget();
        const int panelTop = board->mapFrom(m_datePanel->parentWidget(), m_datePanel->pos()).y();
        ranking.view->resize(ranking.view->width(), std::max(panelTop - DatePanelGap - ranking.view->y(), 0));
    }
}

void SalesRankings::buildRankingTab(QWidget *page)
{
    m_rankingTab = new QTabWidget(page);
    m_rankingTab->setObjectName(QStringLiteral("选择夹_销量排行榜"));
    m_rankingTab->setGeometry(RankingTabGeometry);

    struct Names {
        const char16_t *tab;
        const char16_t *board;
        const char16_t *list;
        RankingSearchNames search;
    };
    const std::array<Names, 2> names{{
        {u"鞋底销量排行", u"图片框_鞋底销量排行榜底板", u"超级列表框_鞋底销量排行榜",
         {QStringLiteral("编辑框_鞋底销量排行榜_高级搜索"), QStringLiteral("图片框_销量排行榜_搜索"),
          QStringLiteral("列表框_鞋底销量排行榜_高级搜索")}},
        {u"客户销量排行", u"图片框_鞋底销量排行榜底板1", u"超级列表框_客户销量排行榜",
         {QStringLiteral("编辑框_客户销量排行榜_高级搜索"), QStringLiteral("图片框_销量排行榜_搜索1"),
          QStringLiteral("列表框_客户销量排行榜_高级搜索")}},
    }};
    for (int index : {int(SolePage), int(CustomerPage)}) {
        const Names &n = names[std::size_t(index)];
        RankingList &ranking = m_lists[std::size_t(index)];
        auto *tabPage = new QWidget;
        m_rankingTab->addTab(tabPage, QString::fromUtf16(n.tab));
        auto *board = new QWidget(tabPage);
        board->setObjectName(QString::fromUtf16(n.board));
        fillPage(board);

        ranking.model = new RowStoreModel(rankingTitles(ranking.kind), this);
        ranking.view = new ListView(board);
        ranking.view->setObjectName(QString::fromUtf16(n.list));
        ranking.view->setModel(ranking.model);
        ranking.view->setGeometry(RankingListGeometry);
        // Long names give up width: the figures after them show whole.
        ranking.view->setYieldingColumn(ranking_columns::Key);
        ranking.view->fitColumns(measureColumnContent(ranking.model->rows()), false);
        ranking.search = new RankingSearchBox(n.search, ranking.view, board);
        ranking.search->setRowKeys([this, index] { return rowKeys(RankingPage(index)); });
    }
    connect(m_rankingTab, &QTabWidget::currentChanged, this, &SalesRankings::showSalesRankingPage);
    connect(list(SolePage).view, &QAbstractItemView::doubleClicked, this, &SalesRankings::analyseSoleByCustomer);
    connect(list(CustomerPage).view, &QAbstractItemView::doubleClicked, this, &SalesRankings::analyseCustomerByItem);
}

void SalesRankings::buildDatePanel(QWidget *page)
{
    auto *panel = m_datePanel = new QFrame(page);
    panel->setObjectName(QStringLiteral("图片框_销量排行榜时间筛选底板"));
    panel->setGeometry(DatePanelGeometry);
    // The panel lies over the foot of the ranking tab: it paints its own ground so that the list
    // beneath does not show through its captions.
    panel->setAutoFillBackground(true);

    const auto addRow = [panel](int top, const QString &caption, const QString &dateName, const QString &buttonName,
                                const QString &buttonCaption, QDateEdit *&date, QPushButton *&button) {
        auto *label = new QLabel(caption, panel);
        label->setGeometry(8, top, 72, 24);
        date = newDateBox(panel, dateName);
        date->setGeometry(80, top, 132, 24);
        button = new QPushButton(buttonCaption, panel);
        button->setObjectName(buttonName);
        button->setGeometry(220, top, 76, 26);
    };
    addRow(8, QStringLiteral("起始时间："), QStringLiteral("日期框_鞋底排行榜统计_起始时间"),
           QStringLiteral("鞋底排行榜统计_刷新"), QStringLiteral("刷新"), m_startDate, m_refresh);
    addRow(40, QStringLiteral("结束时间："), QStringLiteral("日期框_鞋底排行榜统计_结束时间"),
           QStringLiteral("鞋底排行榜统计_确定筛选"), QStringLiteral("筛选"), m_endDate, m_filter);

    auto *line = new QFrame(panel);
    line->setObjectName(QStringLiteral("分隔条14"));
    line->setFrameShape(QFrame::HLine);
    line->setGeometry(0, DatePanelGeometry.height() - 1, DatePanelGeometry.width(), 1);
    panel->raise();

    connect(m_refresh, &QPushButton::clicked, this, &SalesRankings::refreshSalesRanking);
    connect(m_filter, &QPushButton::clicked, this, &SalesRankings::rankSalesInDateRange);
}

void SalesRankings::buildAnalysisTab(QWidget *page)
{
    m_analysisTab = new QTabWidget(page);
    m_analysisTab->setObjectName(QStringLiteral("选择夹_排行榜统计"));
    m_analysisTab->setGeometry(AnalysisTabGeometry);

    const auto addChart = [&](const QString &tab, const QString &name, const QString &title, const QString &series,
                              const QString &unit) {
        auto *tabPage = new QWidget;
        m_analysisTab->addTab(tabPage, tab);
        auto *chart = new BarChart(name, tabPage);
        fillPage(chart);
        chart->setTitle(title);
        chart->setAxisCaption(QStringLiteral("货号"));
        chart->setSeriesName(series);
        chart->setValueLabelTemplate(QStringLiteral("${v}"));
        chart->setScale({unit, 10});
        return chart;
    };
    m_quantityChart = addChart(QStringLiteral("销售数量排行榜"), QStringLiteral("柱状图控件_鞋底数量排行榜"),
                               QStringLiteral("鞋底数量排行榜"), QStringLiteral("销售数量"), QStringLiteral("千双"));
    m_amountChart = addChart(QStringLiteral("销售金额排行榜"), QStringLiteral("柱状图控件_鞋底金额排行榜"),
                             QStringLiteral("鞋底金额排行榜"), QStringLiteral("销售金额"), QStringLiteral("万元"));

    const auto addBreakdown = [&](RankingList &ranking, const QString &tab, const QString &name) {
        auto *tabPage = new QWidget;
        m_analysisTab->addTab(tabPage, tab);
        ranking.breakdownModel = new RowStoreModel(breakdownTitles(ranking.breakdownKind), this);
        ranking.breakdown = new ListView(tabPage);
        ranking.breakdown->setObjectName(name);
        ranking.breakdown->setModel(ranking.breakdownModel);
        fillPage(ranking.breakdown);
        ranking.breakdown->setYieldingColumn(breakdown_columns::Key);
        fitToContent(ranking.breakdown, ranking.breakdownModel->rows());
    };
    addBreakdown(list(SolePage), QStringLiteral("销售具体分析"), QStringLiteral("超级列表框_鞋底销量排行榜客户分析"));
    addBreakdown(list(CustomerPage), QStringLiteral("客户具体分析"), QStringLiteral("超级列表框_客户销量排行榜客户分析"));
    m_analysisTab->setTabEnabled(CustomerBreakdownPage, false);

    connect(m_analysisTab, &QTabWidget::currentChanged, this, &SalesRankings::refreshRankingCharts);
    connect(list(SolePage).breakdown, &QAbstractItemView::doubleClicked, this, &SalesRankings::showCustomerOnSalesPage);
}

RecordTable *SalesRankings::salesTable() const
{
    Account *account = m_window.account();
    return account ? &account->table(TableId::SalesDetail) : nullptr;
}

int SalesRankings::selectedRow(const ListView *view) const
{
    const std::vector<ListRowRange> ranges = view->selectedRowRanges();
    return ranges.empty() ? -1 : ranges.front().first;
}

RankingDateRange SalesRankings::dateBoxRange() const
{
    return {RankingDateRange::boundFromDateBoxText(dateText(m_startDate->date())),
            RankingDateRange::boundFromDateBoxText(dateText(m_endDate->date()))};
}

void SalesRankings::showSalesRankingPage()
{
    const int page = m_rankingTab->currentIndex();
    if (page != SolePage && page != CustomerPage)
        return;
    m_analysisTab->setTabEnabled(SoleBreakdownPage, page == SolePage);
    m_analysisTab->setTabEnabled(CustomerBreakdownPage, page == CustomerPage);
    const RankingList &ranking = list(RankingPage(page));
    if (ranking.model->rowCount() > 0)
        refreshRankingCharts();
    else if (page == SolePage)
        buildSoleSalesRanking();
    else
        buildCustomerSalesRanking();
}

void SalesRankings::refreshSalesRanking()
{
    if (m_rankingTab->currentIndex() == SolePage)
        buildSoleSalesRanking();
    else if (m_rankingTab->currentIndex() == CustomerPage)
        buildCustomerSalesRanking();
}

void SalesRankings::rankSalesInDateRange()
{
    if (m_rankingTab->currentIndex() == SolePage)
        buildSoleSalesRankingInRange();
    else if (m_rankingTab->currentIndex() == CustomerPage)
        buildCustomerSalesRankingInRange();
}

void SalesRankings::buildSoleSalesRanking()
{
    buildRanking(SolePage, std::nullopt);
}

void SalesRankings::buildCustomerSalesRanking()
{
    buildRanking(CustomerPage, std::nullopt);
}

void SalesRankings::buildSoleSalesRankingInRange()
{
    buildRanking(SolePage, dateBoxRange());
}

void SalesRankings::buildCustomerSalesRankingInRange()
{
    buildRanking(CustomerPage, dateBoxRange());
}

void SalesRankings::buildRanking(RankingPage page, std::optional<RankingDateRange> range)
{
    RecordTable *table = salesTable();
    if (!table || m_window.busyLock().isBusy())
        return;
    RankingList &ranking = list(page);
    const ListColourMode colour = range ? ListColourMode::SubsetRed : ListColourMode::WholeTableBlue;
    ranking.model->setColourMode(colour);
    // The range is kept with the rows it gave, for the breakdowns of those rows.
    ranking.builtRange = range;
    const int records = table->count();
    if (records == 0)
        return;
    if (range && page == SolePage) {
        if (auto *dateFilter = m_window.findChild<QWidget *>(QStringLiteral("外形框_鞋底排行榜")))
            dateFilter->hide();
    }

    ranking.view->hide();
    ranking.model->clear();
    ranking.firstSeen.clear();
    ranking.keys.clear();
    StatusReporter &status = m_window.status();
    status.setProgressMaximum(records);
    status.setProgressValue(0);
    BusyLock::Holder hold = m_window.busyLock().hold();

    // A sole ranking built on a breakdown page is sorted by 销售数量, as the customer ranking is.
    const RankingMeasure sortBy = measureOfAnalysisPage(m_analysisTab->currentIndex());
    const SalesRankingKind kind = ranking.kind;
    const QString endMessage =
        range ? QStringLiteral("指定时间销量排名分析完毕！") : QStringLiteral("销量排名分析完毕！");
    m_window.jobs().run(
        [table, kind, range, sortBy, records](JobContext &job) {
            job.setProgressText(progressWords());
            return buildRankedRows(*table, kind, range, sortBy, [&job, records](int i) { job.progress(i, records); });
        },
        [this, page, colour, endMessage, hold = std::move(hold)](RankedRows ranked) mutable {
            RankingList &done = list(page);
            ranked.rows.setColourMode(colour);
            done.firstSeen = std::move(ranked.firstSeen);
            done.keys = std::move(ranked.keys);
            done.sortedBy = ranked.sortedBy;
            done.model->setRows(std::move(ranked.rows));
            fitToContent(done.view, done.model->rows());
            done.view->show();
            StatusReporter &status = m_window.status();
            status.setProgressValue(0);
            status.showMessage(endMessage);
            hold.release();
            refreshRankingCharts();
        });
}

const std::vector<QByteArray> *SalesRankings::rowKeys(RankingPage page) const
{
    const RankingList &ranking = list(page);
    return int(ranking.keys.size()) == ranking.model->rowCount() ? &ranking.keys : nullptr;
}

void SalesRankings::renumber(RowStoreModel &model)
{
    for (int row = 0; row < model.rowCount(); ++row)
        model.setCell(row, ranking_columns::Position, QString::number(row + 1));
}

void SalesRankings::refreshRankingCharts()
{
    const int page = m_rankingTab->currentIndex();
    if (page != SolePage && page != CustomerPage)
        return;
    RankingList &ranking = list(RankingPage(page));
    const int analysis = m_analysisTab->currentIndex();
    if (analysis == QuantityChartPage || analysis == AmountChartPage) {
        const RankingMeasure measure = measureOfAnalysisPage(analysis);
        if (ranking.sortedBy != measure || int(ranking.firstSeen.size()) != ranking.model->rowCount()) {
            const std::vector<int> order = resortRankedRows(ranking.model->rows(), ranking.firstSeen, measure);
            ranking.model->permuteRows(order);
            reorderRankingKeys(ranking.keys, order);
            ranking.sortedBy = measure;
            renumber(*ranking.model);
        }
        drawChart(measure);
    }
    // Whatever the analysis page, the current list ends shown (also the customer list on the
    // sole breakdown page), and so does the sole list.
    ranking.view->show();
    list(SolePage).view->show();
}

void SalesRankings::drawRankingQuantityChart()
{
    drawChart(RankingMeasure::Quantity);
}

void SalesRankings::drawRankingAmountChart()
{
    drawChart(RankingMeasure::Amount);
}

void SalesRankings::drawChart(RankingMeasure measure)
{
    const int page = m_rankingTab->currentIndex();
    if (page != SolePage && page != CustomerPage)
        return;
    const RankingChart chart = rankingChart(list(RankingPage(page)).model->rows(), measure);
    BarChart *control = measure == RankingMeasure::Quantity ? m_quantityChart : m_amountChart;
    if (chart.reportsStatus)
        m_window.status().showMessage(rankingChartBusyMessage());
    control->setScale(chart.scale);
    control->setBars(chart.bars);
    if (chart.reportsStatus)
        m_window.status().showMessage(rankingChartDoneMessage(measure));
}

void SalesRankings::analyseSoleByCustomer()
{
    analyse(SolePage);
}

void SalesRankings::analyseCustomerByItem()
{
    analyse(CustomerPage);
}

void SalesRankings::analyse(RankingPage page)
{
    RankingList &ranking = list(page);
    const int row = selectedRow(ranking.view);
    RecordTable *table = salesTable();
    if (row < 0 || !table || m_window.busyLock().isBusy())
        return;
    const QString chosen = ranking.model->rows().cell(row, ranking_columns::Key);
    // The row's own stored key: rows that show the same text are different keys.
    const std::vector<QByteArray> *keys = rowKeys(page);
    std::optional<QByteArray> chosenKey;
    if (keys)
        chosenKey = (*keys)[std::size_t(row)];

    StatusReporter &status = m_window.status();
    status.setProgressValue(0);
    ranking.breakdownModel->clear();
    BusyLock::Holder hold = m_window.busyLock().hold();
    ranking.breakdown->hide();
    const int records = table->count();
    status.setProgressMaximum(records);
    status.setProgressValue(0);

    // The breakdown covers what its ranking covered: every record for a whole-table ranking, else
    // the range that ranking was built over (the date boxes may have changed since).
    const ListColourMode colour = ranking.model->colourMode();
    std::optional<RankingDateRange> range;
    if (colour != ListColourMode::WholeTableBlue)
        range = ranking.builtRange ? ranking.builtRange : std::optional<RankingDateRange>(dateBoxRange());

    const BreakdownKind kind = ranking.breakdownKind;
    m_window.jobs().run(
        [table, kind, chosen, chosenKey, range, records](JobContext &job) {
            job.setProgressText(breakdownProgressText(chosen));
            const BreakdownOptions options{range, [&job, records](int i) { job.progress(i, records); }};
            return chosenKey ? buildRankingBreakdown(*table, kind, QByteArrayView(*chosenKey), options)
                             : buildRankingBreakdown(*table, kind, QStringView(chosen), options);
        },
        [this, page, colour, kind, chosen, hold = std::move(hold)](RowStore rows) mutable {
            RankingList &done = list(page);
            rows.setColourMode(colour);
            done.breakdownModel->setRows(std::move(rows));
            fitToContent(done.breakdown, done.breakdownModel->rows());
            StatusReporter &status = m_window.status();
            status.setProgressValue(0);
            status.showMessage(breakdownDoneText(kind, chosen));
            hold.release();
            done.breakdown->show();
            m_analysisTab->setCurrentIndex(done.breakdownPage);
            status.setProgressValue(0);
            status.showMessage(breakdownDoneText(kind, chosen));
        });
}

void SalesRankings::showCustomerOnSalesPage()
{
    const RankingList &sole = list(SolePage);
    const int row = selectedRow(sole.breakdown);
    if (row < 0 || !m_ledgers.directories)
        return;
    // The customer's name is searched for as it is written, pattern characters included.
    const QString customer = sole.breakdownModel->rows().cell(row, breakdown_columns::Key);
    m_ledgers.directories->customers().search()->edit()->setText(TypedPattern::escapeInsertedText(customer));
    m_window.handleToolbarButton(1);
}
