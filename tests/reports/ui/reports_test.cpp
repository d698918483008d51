/*
 * Drives the main window's sales-ranking and monthly-statistics pages end to end over seeded
 * sales. It checks list rows, colour modes, chart bars and scales, status messages and layout.
 * Fixture writes the sales through addSale, and openWithReports installs the ledgers and then the
 * reports before laying out the window. AliasFixture instead writes the table directly and patches
 * its bytes so that distinct keys display alike. Each test opens a window, presses toolbar button
 * 7 for rankings or 6 for statistics, and calls settle after most actions before finding widgets
 * by object name. The free helpers read rows, the selection and bars back out, and select or
 * double-click a row.
 */
#include "common/ui/lists/list_view.h"
#include "common/ui/lists/row_store_model.h"
#include "ledgers/core/detail_list_texts.h"
#include "ledgers/ui/directory_search_box.h"
#include "reports/ui/bar_chart.h"
#include "reports/ui/monthly_statistics_page.h"
#include "reports/ui/ranking_search_box.h"
#include "reports/ui/reports.h"
#include "reports/ui/reports_installer.h"
#include "reports/ui/sales_rankings.h"
#include "common/ui/testing/text_fit_check.h"
#include "shell/ui/main_status_bar.h"
#include "tests/common/stats/detail_records.h"
#include "tests/ledgers/ui/ledger_window_fixture.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// One sale: date, customer, 配送物品, 物品数量, 物品总额, 联系方式.
struct Sale {
    QDate date;
    QString party;
    QString item;
    QString quantity;
    QString amount;
    QString contact;
};

// The main window with the ledgers and the reports over the given sales.
struct Fixture : LedgerWindowFixture {
    std::vector<Sale> records;
    // Set by openWithReports and null before it, so rankings and statistics may only be called
    // after a successful open.
    Reports *reports = nullptr;

    // Takes the sales by value and moves them into records; fill later writes them in this order.
    explicit Fixture(std::vector<Sale> s)
        : records(std::move(s))
    {
    }

    // Gives each sale a running code 1, 2, 3… so that every record has a distinct code. It puts
    // the item and the contact into the extra fields keyed by their column names, and returns
    // false at the first sale that addSale refuses.
    bool fill() override
    {
        int code = 1;
        for (const Sale &sale : records) {
            if (!data.addSale(sale.date, sale.party, sale.quantity, sale.amount, QString::number(code++), {},
                              {{u"配送物品"_s, sale.item}, {u"联系方式"_s, sale.contact}}))
                return false;
        }
        return true;
    }

    bool openWithReports()
    {
        // The ledgers must be installed first, because installReports is handed the ledgers object
        // that this hook has just assigned.
        if (!create({[this](MainWindow &w, MainWindowHooks &h) {
                ledgers = installLedgers(w, h);
                reports = installReports(w, h, *ledgers);
            }}))
            return false;
        // The window is prepared and sized to 1360×768 before it is laid out, so the layout sees
        // the final size; the result is whatever settle reports.
        window->prepareMainWindow();
        window->resize(1360, 768);
        window->layOutMainWindow();
        return settle();
    }

    SalesRankings &rankings() const { return *reports->salesRankings; }
    MonthlyStatisticsPage &statistics() const { return *reports->statistics; }
    // Reads the message part of the status bar, where the report actions post their completion
    // text.
    QString statusMessage() const { return window->statusBar()->partText(MainStatusBar::MessagePart); }
};

// Copies every row of the list's RowStore in model order, so a whole list can be compared as text
// cells in one QCOMPARE.
std::vector<QStringList> rowsOf(const ListView *list)
{
    std::vector<QStringList> out;
    const RowStore &rows = list->rowStoreModel()->rows();
    for (int row = 0; row < rows.rowCount(); ++row)
        out.push_back(rows.row(row));
    return out;
}

int selectedRow(const ListView *list)
{
    // Returns the row only when the selection is exactly one range covering one row; no selection,
    // several ranges or a multi-row range all give -1.
    const std::vector<ListRowRange> ranges = list->selectedRowRanges();
    return ranges.size() == 1 && ranges[0].first == ranges[0].last ? ranges[0].first : -1;
}

void selectRow(ListView *list, int row)
{
    // Makes the row current and, through ClearAndSelect with Rows, the only selected row.
    list->selectionModel()->setCurrentIndex(list->model()->index(row, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void doubleClickRow(ListView *list, int row)
{
    // Aims at the centre of column 1, which holds the key (such as B or 乙厂) in these lists, rather
    // than the rank in column 0.
    const QPoint at = list->visualRect(list->model()->index(row, 1)).center();
    // The plain click before the double click makes the row current first.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

// Flattens the chart's bars to label/value pairs so that a whole chart can be compared in one
// QCOMPARE.
std::vector<std::pair<QString, double>> barsOf(const BarChart *chart)
{
    std::vector<std::pair<QString, double>> out;
    for (const ChartBar &bar : chart->bars())
        out.emplace_back(bar.label, bar.value);
    return out;
}

// Two dates a month apart, so a range of April alone drops the March sales.
const QDate March(2024, 3, 5);
const QDate April(2024, 4, 9);

// A/1 and A/2 share a prefix, 乙厂 buys twice, 丙厂 has a decimal quantity and 丁厂 has no item.
// Together they exercise grouping, customer totals, text quantities and the skipping of an empty
// item.
std::vector<Sale> rankingSales()
{
    return {
        {March, u"甲厂"_s, u"A/1"_s, u"5000"_s, u"100.5"_s, u"电话1"_s},
        {March, u"乙厂"_s, u"B/1"_s, u"7000"_s, u"20000"_s, u"电话2"_s},
        {April, u"乙厂"_s, u"A/2"_s, u"1000"_s, u"30.6"_s, u"电话3"_s},
        {April, u"丙厂"_s, u"C"_s, u"2.50"_s, u"1"_s, u""_s},
        {April, u"丁厂"_s, u""_s, u"9"_s, u"9"_s, u""_s},
    };
}

// Sales whose names differ only in bytes without a GBK form: 厂商地址 K\xFE and K\xFF both show
// as "K\uFFFD", 货号 A\xFE and A\xFF both as "A\uFFFD". Written into a clear table, patched, then
// protected as the account's other tables are.
struct AliasFixture : Fixture {
    // Starts with no sales, because fill writes the table itself.
    AliasFixture()
        : Fixture({})
    {
    }

    bool fill() override
    {
        // The data is closed so that the sales detail file can be rewritten underneath it and
        // reopened at the end.
        data.close();
        const QString path = Paths::tablePath(data.folder(), TableId::SalesDetail);
        const QDate day(2024, 3, 5);
        {
            // The braces end the bare table's lifetime before its file is patched, so nothing
            // holds the table while its bytes change.
            auto table = createBareTable(path, TableId::SalesDetail);
            // The placeholders @1…@3 and #1/x…#3/z are plain names that the patch below swaps for
            // raw bytes; 乙厂 with B/1 stays as written.
            appendDetails(*table, {{day, u"@1"_s, u"#1/x"_s, u"5"_s, u"50"_s, u"T"_s},
                                   {day, u"@2"_s, u"#2/y"_s, u"6"_s, u"600"_s, u"U"_s},
                                   {day, u"@3"_s, u"#3/z"_s, u"3"_s, u"30"_s, u"V"_s},
                                   {day, u"乙厂"_s, u"B/1"_s, u"1"_s, u"1"_s, {}}});
        }
        // Each placeholder has the same byte length as its replacement. @1 and @3 get the same
        // byte, and so do #1/x and #3/z, so those two records share a customer and an item prefix,
        // while @2 and #2/y get the other byte.
        if (!patchTableBytes(path, {{"@1", "K\xFE"}, {"@2", "K\xFF"}, {"@3", "K\xFE"},
                                    {"#1/x", "A\xFE/x"}, {"#2/y", "A\xFF/y"}, {"#3/z", "A\xFE/z"}}))
            return false;
        // The table is opened with a null password and then given the test account's password at
        // minimal KDF cost, so that data.reopen opens it like the account's other tables; any
        // failure aborts the fill.
        auto opened = RecordTable::open(path, QString());
        if (!opened.table || opened.table->setPassword(LedgerTestAccount::password(), KdfCost::minimal()) != TableError::None)
            return false;
        // Dropping the handle closes the table before data reopens the folder.
        opened.table.reset();
        return data.reopen();
    }
};

// The expected display forms of the patched customer keys and item prefixes; both bytes of each
// pair show as the same string.
const QString ShownK = u"K\uFFFD"_s;
const QString ShownA = u"A\uFFFD"_s;

} // namespace

// Each private slot builds its own fixture and window, so no state carries over from one test to
// the next.
class ReportsTest : public QObject {
    Q_OBJECT

private slots:
    // Button 7 builds the sole ranking over every record. A/1 and A/2 group under A with 5000+1000
    // = 6000 pairs and 100.5+30.6 = 131.1, which is shown truncated as 131. 丁厂's empty item is
    // left out, and the rows sort by quantity with B's 7000 first.
    void toolbarButtonSevenBuildsSortsAndChartsTheSoleRanking()
    {
        Fixture f(rankingSales());
        QVERIFY(f.openWithReports());
        f.window->handleToolbarButton(7);
        QVERIFY(f.settle());

        QCOMPARE(f.window->mainTab()->currentIndex(), pageIndex(MainPage::SalesRanking));
        auto *sole = f.find<ListView>(u"超级列表框_鞋底销量排行榜"_s);
        QVERIFY(sole && sole->isVisibleTo(f.window.get()));
        QCOMPARE(rowsOf(sole), (std::vector<QStringList>{{u"1"_s, u"B"_s, u"7000"_s, u"20000"_s},
                                                         {u"2"_s, u"A"_s, u"6000"_s, u"131"_s},
                                                         {u"3"_s, u"C"_s, u"2.50"_s, u"1"_s}}));
        // An unfiltered ranking is coloured WholeTableBlue, and the busy lock must be released
        // once the build completes.
        QCOMPARE(sole->rowStoreModel()->colourMode(), ListColourMode::WholeTableBlue);
        QCOMPARE(f.statusMessage(), u"销量排名分析完毕！");
        QVERIFY(!f.window->busyLock().isBusy());

        // Four-character top: 千双 bars for every leading row of four characters ("2.50" too).
        auto *quantityChart = f.find<BarChart>(u"柱状图控件_鞋底数量排行榜"_s);
        // The quantities 7000, 6000 and 2.50 are divided by a thousand into the bars 7, 6 and
        // 0.0025.
        QCOMPARE(quantityChart->scale().unit, u"千双");
        QCOMPARE(barsOf(quantityChart),
                 (std::vector<std::pair<QString, double>>{{u"B"_s, 7}, {u"A"_s, 6}, {u"C"_s, 0.0025}}));
        QCOMPARE(quantityChart->title(), u"鞋底数量排行榜");
        QCOMPARE(quantityChart->axisCaption(), u"货号");
        QCOMPARE(quantityChart->seriesName(), u"销售数量");

        // The amount page re-sorts by 销售金额 and numbers again; its chart goes to 万元.
        auto *analysis = f.find<QTabWidget>(u"选择夹_排行榜统计"_s);
        // While the sole page is shown, analysis tab 2 is enabled and tab 3 disabled; switching
        // the ranking page swaps the two.
        QVERIFY(analysis->isTabEnabled(2) && !analysis->isTabEnabled(3));
        analysis->setCurrentIndex(1);
        // The order does not change, because B, A, C is already descending by amount (20000, 131,
        // 1).
        QCOMPARE(rowsOf(sole), (std::vector<QStringList>{{u"1"_s, u"B"_s, u"7000"_s, u"20000"_s},
                                                         {u"2"_s, u"A"_s, u"6000"_s, u"131"_s},
                                                         {u"3"_s, u"C"_s, u"2.50"_s, u"1"_s}}));
        auto *amountChart = f.find<BarChart>(u"柱状图控件_鞋底金额排行榜"_s);
        // Only B's 20000 becomes a bar: 20000 / 10000 = 2 in 万元.
        QCOMPARE(amountChart->scale(), (ChartScale{u"万元"_s, 10}));
        QCOMPARE(barsOf(amountChart), (std::vector<std::pair<QString, double>>{{u"B"_s, 2}}));
        QCOMPARE(f.statusMessage(), u"制作销售金额统计图表操作完成！");

        // The customer page builds its own ranking, by 销售金额 on this analysis page.
        f.find<QTabWidget>(u"选择夹_销量排行榜"_s)->setCurrentIndex(1);
        QVERIFY(f.settle());
        QVERIFY(!analysis->isTabEnabled(2) && analysis->isTabEnabled(3));
        // Customer totals are 乙厂 7000+1000 = 8000 pairs with 20000+30.6 = 20030.6 shown as 20030,
        // and 甲厂 100.5 shown as 100. 丁厂 counts here because the customer, not the item, is the
        // key, and the rows sort by amount on this analysis page.
        QCOMPARE(rowsOf(f.find<ListView>(u"超级列表框_客户销量排行榜"_s)),
                 (std::vector<QStringList>{{u"1"_s, u"乙厂"_s, u"8000"_s, u"20030"_s},
                                           {u"2"_s, u"甲厂"_s, u"5000"_s, u"100"_s},
                                           {u"3"_s, u"丁厂"_s, u"9"_s, u"9"_s},
                                           {u"4"_s, u"丙厂"_s, u"2.50"_s, u"1"_s}}));
        // Back on the quantity page, 丁厂 stays third because 9 exceeds 2.50. The chart keeps only
        // the four-character leaders 8000 and 5000, as 8 and 5, and drops 丁厂's 9.
        analysis->setCurrentIndex(0);
        QCOMPARE(rowsOf(f.find<ListView>(u"超级列表框_客户销量排行榜"_s)).at(2),
                 (QStringList{u"3"_s, u"丁厂"_s, u"9"_s, u"9"_s}));
        QCOMPARE(barsOf(quantityChart),
                 (std::vector<std::pair<QString, double>>{{u"乙厂"_s, 8}, {u"甲厂"_s, 5}}));
    }

    // Filtering to April builds a SubsetRed ranking of the April sales alone: A/2's 1000 and 30.6
    // (shown as 30), then C, with 丁厂 skipped for its empty item.
    void rangeRankingAndItsBreakdownUseTheRangeItWasBuiltOver()
    {
        Fixture f(rankingSales());
        QVERIFY(f.openWithReports());
        f.window->handleToolbarButton(7);
        QVERIFY(f.settle());
        SalesRankings &r = f.rankings();
        f.find<QDateEdit>(u"日期框_鞋底排行榜统计_起始时间"_s)->setDate(April);
        f.find<QDateEdit>(u"日期框_鞋底排行榜统计_结束时间"_s)->setDate(April);
        f.find<QPushButton>(u"鞋底排行榜统计_确定筛选"_s)->click();
        QVERIFY(f.settle());
        auto *sole = r.rankingList(SalesRankings::SolePage);
        QCOMPARE(sole->rowStoreModel()->colourMode(), ListColourMode::SubsetRed);
        QCOMPARE(rowsOf(sole), (std::vector<QStringList>{{u"1"_s, u"A"_s, u"1000"_s, u"30"_s},
                                                         {u"2"_s, u"C"_s, u"2.50"_s, u"1"_s}}));
        QCOMPARE(f.statusMessage(), u"指定时间销量排名分析完毕！");

        // The boxes move on; the breakdown of A still covers April only and adds up to its row.
        f.find<QDateEdit>(u"日期框_鞋底排行榜统计_起始时间"_s)->setDate(QDate(2000, 1, 1));
        f.find<QDateEdit>(u"日期框_鞋底排行榜统计_结束时间"_s)->setDate(QDate(2030, 1, 1));
        // The window is shown and exposed so that doubleClickRow's mouse events land on visible
        // cells.
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        // Double-clicking A breaks it down by customer over April only: just 乙厂 with 1000, 30 and
        // 电话3, again SubsetRed, on the sole breakdown page.
        doubleClickRow(sole, 0);
        QVERIFY(f.settle());
        auto *breakdown = f.find<ListView>(u"超级列表框_鞋底销量排行榜客户分析"_s);
        QCOMPARE(rowsOf(breakdown), (std::vector<QStringList>{{u"1"_s, u"乙厂"_s, u"1000"_s, u"30"_s, u"电话3"_s}}));
        QCOMPARE(breakdown->rowStoreModel()->colourMode(), ListColourMode::SubsetRed);
        QCOMPARE(r.analysisTab()->currentIndex(), int(SalesRankings::SoleBreakdownPage));
        QCOMPARE(f.statusMessage(), u"A 货号的数据分析已经完成！");
        QVERIFY(!f.window->busyLock().isBusy());

        // 刷新 ranks every record again; its breakdown then covers every record.
        f.find<QPushButton>(u"鞋底排行榜统计_刷新"_s)->click();
        QVERIFY(f.settle());
        // After 刷新 the ranking is WholeTableBlue again over all records in the order B, A, C, so A
        // sits at row 1.
        QCOMPARE(sole->rowStoreModel()->colourMode(), ListColourMode::WholeTableBlue);
        QCOMPARE(sole->rowStoreModel()->rows().cell(1, 1), u"A");
        selectRow(sole, 1);
        // Breaking down the selected row directly, without a double click, lists A's customers
        // over every record: 甲厂 from A/1 and 乙厂 from A/2.
        r.analyseSoleByCustomer();
        QVERIFY(f.settle());
        QCOMPARE(rowsOf(breakdown), (std::vector<QStringList>{{u"1"_s, u"甲厂"_s, u"5000"_s, u"100"_s, u"电话1"_s},
                                                              {u"2"_s, u"乙厂"_s, u"1000"_s, u"30"_s, u"电话3"_s}}));

        // A customer of the breakdown goes to the sales page's directory search.
        doubleClickRow(breakdown, 0);
        // Double-clicking row 0 of the breakdown puts 甲厂 into the sales page's directory search
        // and switches the main tab to the sales page.
        QCOMPARE(f.find<QLineEdit>(u"编辑框_销售商_高级搜索"_s)->text(), u"甲厂");
        QCOMPARE(f.window->mainTab()->currentIndex(), pageIndex(MainPage::Sales));
    }

    void searchSuggestsKeysAndJumpsToASingleMatch()
    {
        Fixture f(rankingSales());
        QVERIFY(f.openWithReports());
        // showActive gives the window focus, so the keys typed below reach the search edit.
        QVERIFY(f.showActive());
        f.window->handleToolbarButton(7);
        QVERIFY(f.settle());
        auto *sole = f.find<ListView>(u"超级列表框_鞋底销量排行榜"_s);
        auto *edit = f.find<QLineEdit>(u"编辑框_鞋底销量排行榜_高级搜索"_s);
        auto *suggestions = f.find<QListWidget>(u"列表框_鞋底销量排行榜_高级搜索"_s);
        QVERIFY(suggestions->isHidden());

        // One match: its row is selected at once and the edit empties.
        edit->setFocus();
        // Typing c matches only C, so the match ignores case. Its row 2 is selected straight away
        // and the edit is cleared.
        QTest::keyClicks(edit, u"c"_s);
        QCOMPARE(selectedRow(sole), 2);
        QCOMPARE(edit->text(), QString());
        QVERIFY(suggestions->isHidden());

        // Several: listed in ranking order; Down, Down, Down stops at the last, Up moves back.
        edit->setFocus();
        // a|b is taken as a pattern matching A and B, and the suggestions follow ranking order, so
        // B (row 0) is listed before A.
        edit->setText(u"a|b"_s);
        QVERIFY(suggestions->isVisible());
        QCOMPARE(suggestions->count(), 2);
        QCOMPARE(suggestions->item(0)->text(), u"B");
        // Three Downs end on row 1, the last of the two suggestions. Up returns to 0, and Return
        // selects B's ranking row 0.
        QTest::keyClick(edit, Qt::Key_Down);
        QTest::keyClick(edit, Qt::Key_Down);
        QTest::keyClick(edit, Qt::Key_Down);
        QCOMPARE(suggestions->currentRow(), 1);
        QTest::keyClick(edit, Qt::Key_Up);
        QCOMPARE(suggestions->currentRow(), 0);
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(selectedRow(sole), 0);
        QCOMPARE(edit->text(), QString());

        // A text that is no pattern suggests nothing and says nothing.
        QTest::keyClicks(edit, u"(("_s);
        // (( is not a valid pattern, so there are no suggestions and the prompter is never called.
        QCOMPARE(suggestions->count(), 0);
        QVERIFY(f.prompter.calls().empty());
    }

    void rowsShownAlikeAreBrokenDownAndFoundByTheirOwnKeys()
    {
        AliasFixture f;
        QVERIFY(f.openWithReports());
        QVERIFY(f.showActive());
        f.window->handleToolbarButton(7);
        QVERIFY(f.settle());
        SalesRankings &r = f.rankings();
        auto *sole = r.rankingList(SalesRankings::SolePage);
        // The patched table gives ShownA twice. The records sharing one byte sum to 5+3 = 8 and
        // 50+30 = 80, and the other is 6 and 600; the rows look alike but keep separate keys.
        QCOMPARE(rowsOf(sole), (std::vector<QStringList>{{u"1"_s, ShownA, u"8"_s, u"80"_s},
                                                         {u"2"_s, ShownA, u"6"_s, u"600"_s},
                                                         {u"3"_s, u"B"_s, u"1"_s, u"1"_s}}));

        // Each row breaks down its own records, also after a re-sort has moved the rows.
        auto *soleBreakdown = r.breakdownList(SalesRankings::SolePage);
        const std::vector<QStringList> first{{u"1"_s, ShownK, u"8"_s, u"80"_s, u"T"_s}};
        const std::vector<QStringList> second{{u"1"_s, ShownK, u"6"_s, u"600"_s, u"U"_s}};
        // Row 1, the 6/600 row, breaks down to its own single record U, not to the other alike
        // row's records.
        doubleClickRow(sole, 1);
        QVERIFY(f.settle());
        QCOMPARE(rowsOf(soleBreakdown), second);
        // The amount chart page re-sorts by amount, so the 600 row moves to row 0 and the 80 row
        // to row 1; each breakdown follows its moved row.
        r.analysisTab()->setCurrentIndex(SalesRankings::AmountChartPage);
        QCOMPARE(sole->rowStoreModel()->rows().cell(0, 3), u"600");
        selectRow(sole, 1);
        r.analyseSoleByCustomer();
        QVERIFY(f.settle());
        QCOMPARE(rowsOf(soleBreakdown), first);
        selectRow(sole, 0);
        r.analyseSoleByCustomer();
        QVERIFY(f.settle());
        QCOMPARE(rowsOf(soleBreakdown), second);

        // The second suggestion of two alike selects the second row.
        r.analysisTab()->setCurrentIndex(SalesRankings::QuantityChartPage);
        // Searching A lists both alike rows. Down, Down and Return select row 1, so the second
        // suggestion resolves to its own row and not to the first row with the same text.
        RankingSearchBox *search = r.search(SalesRankings::SolePage);
        search->edit()->setFocus();
        search->edit()->setText(u"A"_s);
        QCOMPARE(search->suggestions()->count(), 2);
        QTest::keyClick(search->edit(), Qt::Key_Down);
        QTest::keyClick(search->edit(), Qt::Key_Down);
        QTest::keyClick(search->edit(), Qt::Key_Return);
        QCOMPARE(selectedRow(sole), 1);

        // The customer ranking likewise.
        r.rankingTab()->setCurrentIndex(SalesRankings::CustomerPage);
        QVERIFY(f.settle());
        auto *customers = r.rankingList(SalesRankings::CustomerPage);
        // By customer, one byte covers @1 and @3 with 5+3 = 8 and 80, the other has 6 and 600,
        // then 乙厂 follows.
        QCOMPARE(rowsOf(customers), (std::vector<QStringList>{{u"1"_s, ShownK, u"8"_s, u"80"_s},
                                                              {u"2"_s, ShownK, u"6"_s, u"600"_s},
                                                              {u"3"_s, u"乙厂"_s, u"1"_s, u"1"_s}}));
        // The customer breakdown keys on full items, so A/x and A/z stay two rows under the shown
        // prefix, each with its own contact.
        doubleClickRow(customers, 0);
        QVERIFY(f.settle());
        QCOMPARE(rowsOf(r.breakdownList(SalesRankings::CustomerPage)),
                 (std::vector<QStringList>{{u"1"_s, ShownA + u"/x"_s, u"5"_s, u"50"_s, u"T"_s},
                                           {u"2"_s, ShownA + u"/z"_s, u"3"_s, u"30"_s, u"V"_s}}));
        QCOMPARE(f.statusMessage(), ShownK + u" 厂商的数据分析已经完成！"_s);
    }

    // Only 2023 and 2024 occur. They are listed ascending whatever the sales list order, with none
    // picked at first, so the labels stay empty. Picking 2024 sums its three sales: January
    // 10.5+10.5 = 21, November 123456.5, and the year 123477.5 shown as 123477.
    void yearPickFillsTheThirteenLabelsFromTheRecords()
    {
        Fixture f({
            {QDate(2023, 12, 1), u"甲"_s, u"A/1"_s, u"3"_s, u"10.5"_s, {}},
            {QDate(2024, 1, 2), u"甲"_s, u"A/1"_s, u"4"_s, u"10.5"_s, {}},
            {QDate(2024, 1, 20), u"乙"_s, u"A/1"_s, u"6"_s, u"10.5"_s, {}},
            {QDate(2024, 11, 3), u"乙"_s, u"A/1"_s, u"20001"_s, u"123456.5"_s, {}},
            {QDate(2023, 5, 1), u"乙"_s, u"A/1"_s, u"1"_s, u"1"_s, {}},
        });
        QVERIFY(f.openWithReports());
        // The sales list's order plays no part.
        f.sales().sortForward();
        QVERIFY(f.settle());

        f.window->handleToolbarButton(6);
        QVERIFY(f.settle());
        QCOMPARE(f.window->mainTab()->currentIndex(), pageIndex(MainPage::Statistics));
        auto *years = f.find<QComboBox>(u"组合框_数据统计_金额统计_年份"_s);
        QCOMPARE(years->count(), 2);
        QCOMPARE(years->itemText(0), u"2023");
        QCOMPARE(years->itemText(1), u"2024");
        QCOMPARE(years->currentIndex(), -1);
        QCOMPARE(f.label(u"标签_统计_一月"_s), QString());

        years->setCurrentIndex(1);
        // setCurrentIndex does not emit activated, so the signal is emitted by hand; it is what
        // makes the page fill in the year.
        emit years->activated(1);
        QVERIFY(f.settle());
        QCOMPARE(f.label(u"标签_统计_常年"_s), u"123477");
        QCOMPARE(f.label(u"标签_统计_一月"_s), u"21");
        // A month with no sales shows blank, not 0.
        QCOMPARE(f.label(u"标签_统计_二月"_s), QString());
        QCOMPARE(f.label(u"标签_统计_十一月"_s), u"123456");
        QCOMPARE(f.label(u"标签_统计_十二月"_s), QString());
        QCOMPARE(f.label(u"标签_金额统计_标题_十二月"_s), u"十二月：");
        QCOMPARE(f.find<QGroupBox>(u"分组框_数据统计_金额统计"_s)->title(), u"金额统计（单位：元）");
        auto *amounts = f.find<BarChart>(u"柱状图控件_金额统计"_s);
        QCOMPARE(amounts->title(), u"销售金额数据分类统计");
        QCOMPARE(amounts->scale(), (ChartScale{u"万元"_s, 100}));
        QCOMPARE(amounts->barCount(), 12);
        QCOMPARE(amounts->bars()[10].label, u"十一月");
        // The November bar is 123456.5 / 10000 = 12.34565 in 万元.
        QCOMPARE(amounts->bars()[10].value, 12.34565);
        QCOMPARE(f.statusMessage(), u"图表制作完毕！");
        QVERIFY(!f.window->busyLock().isBusy());

        // The quantity page shows the same year in pairs.
        f.find<QTabWidget>(u"选择夹_显示方式"_s)->setCurrentIndex(1);
        QVERIFY(f.settle());
        // Pairs for 2024: 4+6+20001 = 20011 for the year and 4+6 = 10 for January.
        QCOMPARE(f.label(u"标签_统计_常年"_s), u"20011");
        QCOMPARE(f.label(u"标签_统计_一月"_s), u"10");
        QCOMPARE(f.find<QGroupBox>(u"分组框_数据统计_金额统计"_s)->title(), u"数量统计（单位：双）");
        QCOMPARE(f.find<BarChart>(u"柱状图控件_数量统计"_s)->scale(), (ChartScale{u"万双"_s, 10}));
    }

    // With a single year on record, 2022 is picked when the page opens, with no activated signal.
    // June's 0.5 shows as 0 (a month with sales, truncated), the year shows 1, and toolbar button
    // 6 stays checked.
    void aSingleYearIsShownWhenThePageFirstOpens()
    {
        Fixture f({{QDate(2022, 6, 1), u"甲"_s, u"A/1"_s, u"3"_s, u"0.5"_s, {}},
                   {QDate(2022, 7, 1), u"甲"_s, u"A/1"_s, u"3"_s, u"0.5"_s, {}}});
        QVERIFY(f.openWithReports());
        f.window->handleToolbarButton(6);
        QVERIFY(f.settle());
        auto *years = f.find<QComboBox>(u"组合框_数据统计_金额统计_年份"_s);
        QCOMPARE(years->currentText(), u"2022");
        QCOMPARE(f.label(u"标签_统计_六月"_s), u"0");
        QCOMPARE(f.label(u"标签_统计_常年"_s), u"1");
        QCOMPARE(f.window->toolbarButton(6)->isChecked(), true);
    }

    // Fifteen sales of 8.2 and a hundred of 0.29 have no exact double; the labels show the
    // decimal sums 123, 29 and 152.
    void decimalAmountsAndQuantitiesAddUpExactly()
    {
        // Each sale carries the same text as quantity and amount, so both display pages must read
        // 15 × 8.2 = 123, 100 × 0.29 = 29 and 152. Because the labels truncate, a binary sum just
        // under 123 would read 122.
        std::vector<Sale> sales(15, Sale{QDate(2024, 3, 9), u"甲"_s, u"A/1"_s, u"8.2"_s, u"8.2"_s, {}});
        sales.insert(sales.end(), 100, Sale{QDate(2024, 7, 1), u"乙"_s, u"B/1"_s, u"0.29"_s, u"0.29"_s, {}});
        Fixture f(sales);
        QVERIFY(f.openWithReports());
        f.window->handleToolbarButton(6);
        QVERIFY(f.settle());
        for (const int page : {0, 1}) {
            f.find<QTabWidget>(u"选择夹_显示方式"_s)->setCurrentIndex(page);
            QVERIFY(f.settle());
            QCOMPARE(f.label(u"标签_统计_三月"_s), u"123");
            QCOMPARE(f.label(u"标签_统计_七月"_s), u"29");
            QCOMPARE(f.label(u"标签_统计_常年"_s), u"152");
            QCOMPARE(f.label(u"标签_统计_一月"_s), QString());
        }
    }

    // A customer's long name beside 15- and 16-digit figures, at the laptop's and the desktop's
    // screen size: the figure columns of the ranking and of its breakdown lie whole inside their
    // lists (the names give up width), the headers read whole, and the ranking list ends above
    // the date panel, its last row and scroll bar in view.
    void longNamesLeaveTheFiguresWholeOnTheRankingPage()
    {
        // longName's two rows total 123456789012345+2 = 123456789012347 pairs and
        // 1049382706604932.5+17 = 1049382706604949.5, which is shown as 1049382706604949.
        const QString longName = u"温州市鹿城区双屿街道鞋都工业园区华辰鞋业制造有限公司"_s;
        for (const QSize size : {QSize(1366, 768), QSize(1600, 900)}) {
            // A fresh fixture is built for each size, so each layout starts from a newly opened
            // window.
            Fixture f({
                {March, longName, u"Z999/黑"_s, u"123456789012345"_s, u"1049382706604932.5"_s, u"0577-88886666"_s},
                {March, longName, u"Z998/白"_s, u"2"_s, u"17"_s, u"0577-88886666"_s},
                {April, u"乙厂"_s, u"B/1"_s, u"7000"_s, u"20000"_s, u"电话2"_s},
            });
            QVERIFY(f.openWithReports());
            f.window->resize(size);
            f.window->show();
            QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
            f.window->handleToolbarButton(7);
            QVERIFY(f.settle());
            f.find<QTabWidget>(u"选择夹_销量排行榜"_s)->setCurrentIndex(SalesRankings::CustomerPage);
            QVERIFY(f.settle());
            ListView *customers = f.rankings().rankingList(SalesRankings::CustomerPage);
            doubleClickRow(customers, 0);
            QVERIFY(f.settle());
            // The double click must have moved the analysis tabs to the customer breakdown, whose
            // list is checked for column fit below.
            QCOMPARE(f.find<QTabWidget>(u"选择夹_排行榜统计"_s)->currentIndex(), int(SalesRankings::CustomerBreakdownPage));
            QCoreApplication::processEvents();

            const QString at = u"%1x%2: "_s.arg(size.width()).arg(size.height());
            QCOMPARE(rowsOf(customers).at(0),
                     (QStringList{u"1"_s, longName, u"123456789012347"_s, u"1049382706604949"_s}));
            // Each figure column must start inside the viewport and end within its width, in the
            // ranking and in its breakdown.
            for (ListView *list : {customers, f.rankings().breakdownList(SalesRankings::CustomerPage)}) {
                for (const int column : {2, 3}) {
                    const int left = list->columnViewportPosition(column);
                    QVERIFY2(left >= 0 && left + list->columnWidth(column) <= list->viewport()->width(),
                             qPrintable(at + list->objectName() + u" column "_s + QString::number(column)));
                }
            }
            // The name gave up its width, not below its header's.
            QVERIFY(customers->columnWidth(1) < static_cast<QAbstractItemView *>(customers)->sizeHintForColumn(1));
            QVERIFY(customers->columnWidth(1) >= customers->horizontalHeader()->sectionSizeHint(1));
            // Any entry from the text fit checks fails the test, prefixed with the screen size.
            const QStringList faults = unreadableLists(f.window.get()) + unreadableTexts(f.window.get());
            QVERIFY2(faults.isEmpty(), qPrintable(at + faults.join(u"; "_s)));

            // The other ranking page too, once shown.
            f.find<QTabWidget>(u"选择夹_销量排行榜"_s)->setCurrentIndex(SalesRankings::SolePage);
            QVERIFY(f.settle());
            // processEvents lets the newly shown sole page lay out before its lists are checked.
            QCoreApplication::processEvents();
            const QStringList soleFaults = unreadableLists(f.window.get());
            QVERIFY2(soleFaults.isEmpty(), qPrintable(at + soleFaults.join(u"; "_s)));
        }
    }

    // Month sums of sixteen digits: the group box widens until they show whole, and the charts
    // beside it give way; a year of short sums takes the design width again.
    void longMonthSumsWidenTheFiguresGroup()
    {
        // 2023's June amount 1049382706604932.5 shows as the 16 digits 1049382706604932, while
        // 2024's June 25 is short.
        Fixture f({
            {QDate(2023, 6, 18), u"甲"_s, u"A/1"_s, u"123456789012345"_s, u"1049382706604932.5"_s, {}},
            {QDate(2024, 6, 18), u"甲"_s, u"A/1"_s, u"3"_s, u"25"_s, {}},
        });
        QVERIFY(f.openWithReports());
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        f.window->handleToolbarButton(6);
        QVERIFY(f.settle());
        auto *years = f.find<QComboBox>(u"组合框_数据统计_金额统计_年份"_s);
        auto *group = f.find<QGroupBox>(u"分组框_数据统计_金额统计"_s);
        auto *display = f.find<QTabWidget>(u"选择夹_显示方式"_s);
        // The widths read before any year is picked serve as the design widths.
        const int designWidth = group->width();
        const int designDisplay = display->width();

        years->setCurrentIndex(0);
        emit years->activated(0);
        QVERIFY(f.settle());
        QCoreApplication::processEvents();
        QCOMPARE(f.label(u"标签_统计_六月"_s), u"1049382706604932");
        QVERIFY(group->width() > designWidth);
        // The display tab shrinks by exactly what the group gained and stays to its right, so the
        // two never overlap.
        QCOMPARE(display->width(), designDisplay - (group->width() - designWidth));
        QVERIFY(display->x() > group->geometry().right());
        const QStringList faults = unreadableTexts(f.window.get());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"; "_s)));

        // Picking 2024, with its short sums, must restore both widths exactly.
        years->setCurrentIndex(1);
        emit years->activated(1);
        QVERIFY(f.settle());
        QCOMPARE(f.label(u"标签_统计_六月"_s), u"25");
        QCOMPARE(group->width(), designWidth);
        QCOMPARE(display->width(), designDisplay);
    }

    void emptyTableBuildsNothingAndKeepsTheColours()
    {
        // With no sales the ranking has no rows, yet filtering still switches to SubsetRed and
        // releases the busy lock, and the statistics year box stays empty.
        Fixture f(std::vector<Sale>{});
        QVERIFY(f.openWithReports());
        f.window->handleToolbarButton(7);
        QVERIFY(f.settle());
        auto *sole = f.find<ListView>(u"超级列表框_鞋底销量排行榜"_s);
        QCOMPARE(sole->rowStoreModel()->rowCount(), 0);
        f.find<QPushButton>(u"鞋底排行榜统计_确定筛选"_s)->click();
        QVERIFY(f.settle());
        QCOMPARE(sole->rowStoreModel()->colourMode(), ListColourMode::SubsetRed);
        QVERIFY(!f.window->busyLock().isBusy());
        f.window->handleToolbarButton(6);
        QVERIFY(f.settle());
        QCOMPARE(f.find<QComboBox>(u"组合框_数据统计_金额统计_年份"_s)->count(), 0);
    }
};

// Creates the application object that Qt Test needs and runs each private slot as a test.
QTEST_MAIN(ReportsTest)
#include "reports_test.moc"
