/*
 * Exercises the sales and purchase detail lists against a scratch ledger account, mostly without
 * the real main window. Frame builds the widgets, lock, status reporter, job runner and session
 * that the lists expect, hands them to DetailLists through a DetailListsContext, and counts the
 * two callbacks the lists make. Each test adds records, writes the saved sort order or run mode
 * into the account's ini file, starts a load or a menu action, and then calls settle to wait for
 * the background jobs. Only after that does it read labels, model cells, column visibility and ini
 * values. The last two tests use the full main window and a bare DetailSummaryBar instead.
 */
#include "common/store/ini_file.h"
#include "common/store/session_state.h"
#include "common/ui/busy_lock.h"
#include "common/ui/job_runner.h"
#include "common/ui/lists/list_view.h"
#include "common/ui/lists/row_store_model.h"
#include "common/ui/status_reporter.h"
#include "common/ui/testing/scripted_prompter.h"
#include "common/ui/testing/text_fit_check.h"
#include "ledgers/core/detail_list_layout.h"
#include "ledgers/ui/detail_list_menu.h"
#include "ledgers/ui/detail_list_page.h"
#include "ledgers/ui/detail_lists.h"
#include "ledgers/ui/detail_lists_installer.h"
#include "ledgers/ui/detail_summary_bar.h"
#include "shell/ui/main_window.h"
#include "tests/ledgers/ledger_test_account.h"
#include "tests/ledgers/ui/control_texts.h"
#include "tests/ledgers/ui/ledger_window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include <array>

using namespace Qt::StringLiterals;

namespace {

// The parts of the main window frame that the lists use, without the frame itself.
struct Frame {
    // Declared first, so it is built before everything that reads the account through the context,
    // and destroyed after all of it.
    LedgerTestAccount data;
    QWidget window;
    // toolbar and mainTab must stay above busyLock, since members are initialised in declaration
    // order and busyLock takes both pointers; message and progress must likewise come before
    // status.
    QWidget *toolbar = new QWidget(&window);
    QTabWidget *mainTab = new QTabWidget(&window);
    QLabel *message = new QLabel(&window);
    QProgressBar *progress = new QProgressBar(&window);
    BusyLock busyLock{toolbar, mainTab};
    StatusReporter status{message, progress};
    // Runs the loads and sorts in the background. settle waits on it, and several tests check
    // busyLock right after starting a job to see the part that happens synchronously.
    JobRunner jobs{&status};
    SessionState session;
    ScriptedPrompter prompter;
    // These count the callbacks the lists make, so a test can tell a real sales load
    // (completeSalesLoad) from a skipped one and can see that 显示全部 asked for the customer
    // directory.
    int completeSalesLoads = 0;
    int customerDirectoryLoads = 0;
    // Declared last, so it is destroyed first, while the window, lock, reporter, runner and
    // session it was handed still exist.
    std::unique_ptr<DetailLists> lists;

    Frame()
    {
        // Ten plain tabs, so that indexes 0, 1 and 5 exist for the purchase, sales and settings
        // pages set below.
        for (int i = 0; i < 10; ++i)
            mainTab->addTab(new QWidget, QString::number(i));
        mainTab->setGeometry(8, 44, 1328, 658);
        // Set before DetailLists is built, because the session is among the things the context
        // hands it.
        session.currentAccountFolder = data.folder();
        DetailListsContext context;
        context.purchasePage = mainTab->widget(0);
        context.salesPage = mainTab->widget(1);
        context.settingsPage = mainTab->widget(5);
        context.busyLock = &busyLock;
        context.status = &status;
        context.jobs = &jobs;
        context.session = &session;
        context.prompter = &prompter;
        // Yields null while the test account is not ready, so the lists can tell that no account
        // is open.
        context.account = [this] { return data.isReady() ? &data.account() : nullptr; };
        context.completeSalesLoad = [this] { ++completeSalesLoads; };
        context.loadCustomerDirectory = [this] { ++customerDirectoryLoads; };
        // Built last, once every field of the context it receives has been filled.
        lists = std::make_unique<DetailLists>(context);
        // The same 1360 by 768 size that the main-window test lays out at.
        window.resize(1360, 768);
    }

    // Builds a new IniFile on the account's 程序配置.ini for each call. Tests use it both to seed the
    // saved order and mode and to read back what the lists wrote.
    IniFile ini() const { return IniFile(data.folder() + u"程序配置.ini"_s); }
    DetailListPage &sales() { return lists->sales(); }
    DetailListPage &purchase() { return lists->purchase(); }
    // Looks a widget up by object name among the children of the frame's window, where the lists
    // place their widgets.
    template <typename T>
    T *find(const QString &name) { return window.findChild<T *>(name); }
    QString label(const QString &name) { return find<QLabel>(name)->text(); }

    // True once the runner has no job left, false if ten seconds pass first; every test wraps it
    // in QVERIFY, so a job that never ends fails the test.
    bool settle() { return jobs.waitForIdle(10000); }
};

// The cell in column `c` of the row whose record key is `code`.
QString cellOfRecord(const RowStoreModel &model, const QString &code, int c)
{
    // Linear scan; the first row whose column 47 matches wins.
    for (int r = 0; r < model.rowCount(); ++r) {
        if (model.rows().cell(r, 47) == code)
            return model.rows().cell(r, c);
    }
    // A placeholder, so that a missing record shows up as a plain mismatch in QCOMPARE.
    return u"(no row)"_s;
}

} // namespace

// Each private slot below is one test case that builds its own Frame, so no account, ini value or
// widget carries over between tests.
class DetailListsTest : public QObject {
    Q_OBJECT

private:
    // Four sales in record order, not date order; sizes 20 and 36 only.
    static void addSales(Frame &frame)
    {
        // The dates make the orders differ: forward by date gives records 4, 2, 1, 3 and reverse
        // gives 3, 1, 2, 4. Quantities 10 + 7 + 5 + "abc" make 22, with the non-number adding
        // nothing, and amounts 25.5 + 0.7 + 1.9 + 2 make 30.1.
        QVERIFY(frame.data.addSale(QDate(2024, 3, 5), u"乙"_s, u"10"_s, u"25.5"_s, u"1"_s, {{36, u"4"_s}, {20, u"6"_s}}));
        QVERIFY(frame.data.addSale(QDate(2023, 1, 9), u"甲"_s, u"7"_s, u"0.7"_s, u"2"_s, {{36, u"7"_s}}));
        QVERIFY(frame.data.addSale(QDate(2024, 11, 30), u"丙"_s, u"5"_s, u"1.9"_s, u"3"_s, {{36, u"5"_s}}));
        QVERIFY(frame.data.addSale(QDate(2022, 6, 1), u"丁"_s, u"abc"_s, u"2"_s, u"4"_s));
    }

private slots:
    void salesLoadShowsTheWholeTableTotalledFittedInTheSavedOrder()
    {
        Frame frame;
        QVERIFY(frame.data.isReady());
        addSales(frame);
        // Stored before the load so the load must read and apply it. No 运行模式 is written, which the
        // check at the end depends on.
        QVERIFY(frame.ini().setValue(u"销售管理", u"排列顺序", u"逆向"_s));
        // The figure's text before any load has run.
        QCOMPARE(frame.label(u"标签_销售管理_数量总计"_s), u"初始化...");

        QSignalSpy finished(&frame.sales(), &DetailListPage::loadFinished);
        // Forced, so the load runs even when rows and records agree.
        frame.lists->loadSalesList(true);
        // Checked before settle: starting the load takes the lock, shows the hint label 标签_提示1 and
        // hides the list until the rows are in.
        QVERIFY(frame.busyLock.isBusy());
        QVERIFY(!frame.find<QLabel>(u"标签_提示1"_s)->isHidden());
        QVERIFY(frame.find<ListView>(u"超级列表框_销售管理"_s)->isHidden());
        QVERIFY(frame.settle());

        // A single loadFinished, and its first argument is true.
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toBool(), true);
        QCOMPARE(frame.completeSalesLoads, 1);
        QVERIFY(!frame.busyLock.isBusy());
        QVERIFY(frame.find<QLabel>(u"标签_提示1"_s)->isHidden());
        auto *list = frame.find<ListView>(u"超级列表框_销售管理"_s);
        QVERIFY(list);
        QVERIFY(!list->isHidden());
        const RowStoreModel &model = *frame.sales().model();
        QCOMPARE(model.colourMode(), ListColourMode::WholeTableBlue);
        QCOMPARE(columnTexts(model, 47), QStringList({u"3"_s, u"1"_s, u"2"_s, u"4"_s})); // newest first
        // 10 + 7 + 5, with "abc" adding nothing.
        QCOMPARE(frame.label(u"标签_销售管理_数量总计"_s), u"22");
        QCOMPARE(frame.label(u"标签_销售管理_金额总计"_s), u"30"); // 30.1
        QCOMPARE(frame.label(u"标签_销售管理_项目总计"_s), u"4");
        // No row is selected after a load.
        QCOMPARE(frame.label(u"标签_销售管理_选中项"_s), u"0");
        QCOMPARE(frame.status.message(), u"销售列表详细读取完毕！");
        // The progress bar is back at 0 once the load ends.
        QCOMPARE(frame.progress->value(), 0);

        // Fitted: empty columns hidden, the others at least as wide as their header.
        QVERIFY(!list->isColumnShown(salesSizeColumn(12)));
        QVERIFY(!list->isColumnShown(44));
        QVERIFY(list->isColumnShown(salesSizeColumn(20)));
        QVERIFY(list->isColumnShown(salesSizeColumn(36)));
        QVERIFY(list->columnWidth(1) > 0);

        // The menu tick and the ini both carry the order that was read before the load.
        QCOMPARE(frame.sales().menu()->checkedSortOrder(), ListSortOrder::Reverse);
        QCOMPARE(frame.ini().value(u"销售管理", u"排列顺序"), u"逆向");
        QCOMPARE(frame.ini().value(u"销售管理", u"运行模式"), u"普通模式"); // missing: repaired
        QVERIFY(frame.find<QRadioButton>(u"单选框_运行模式_普通"_s)->isChecked());
    }

    void purchaseLoadAndLiveSelectionTotals()
    {
        Frame frame;
        QVERIFY(frame.data.isReady());
        QVERIFY(frame.data.addPurchase(QDate(2024, 2, 1), u"甲"_s, u"2"_s, u"1.5"_s, u"1"_s));
        QVERIFY(frame.data.addPurchase(QDate(2024, 1, 1), u"乙"_s, u"3.5"_s, u"2"_s, u"2"_s));
        QVERIFY(frame.data.addPurchase(QDate(2024, 3, 1), u"丙"_s, u"x"_s, u"0.25"_s, u"3"_s));
        // Not a known order, so the load falls back to 不排序 and writes that back, as the next
        // checks show.
        QVERIFY(frame.ini().setValue(u"进货管理", u"排列顺序", u"abc"_s));

        frame.lists->loadPurchaseList(false);
        QVERIFY(frame.settle());
        const RowStoreModel &model = *frame.purchase().model();
        // Column 10 of the purchase list holds the fifth argument given to addPurchase.
        QCOMPARE(columnTexts(model, 10), QStringList({u"1"_s, u"2"_s, u"3"_s})); // 不排序 keeps record order
        QCOMPARE(frame.ini().value(u"进货管理", u"排列顺序"), u"不排序");
        QCOMPARE(frame.purchase().menu()->checkedSortOrder(), ListSortOrder::None);
        QCOMPARE(frame.status.message(), u"读取进货列表详细完毕！");
        // Quantities 2 + 3.5 + "x" make 5.5 and amounts 1.5 + 2 + 0.25 make 3.75. The totals show
        // only the whole part, 5 and 3.
        QCOMPARE(frame.label(u"标签_进货管理_数量总计"_s), u"5");
        QCOMPARE(frame.label(u"标签_进货管理_金额总计"_s), u"3");
        QCOMPARE(frame.label(u"标签_进货管理_表项总计"_s), u"3");
        // Only a sales load calls completeSalesLoad.
        QCOMPARE(frame.completeSalesLoads, 0);

        auto *list = frame.find<ListView>(u"超级列表框_进货管理"_s);
        // Selection figures update on each selection change, with no job to wait for.
        list->selectRow(0);
        QCOMPARE(frame.label(u"标签_进货管理_选中项"_s), u"1");
        QCOMPARE(frame.label(u"标签_进货管理_选中金额"_s), u"1.5");
        list->selectionModel()->select(model.index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(frame.label(u"标签_进货管理_选中项"_s), u"2");
        // 2 + 3.5 from the two selected rows. The amount 1.5 + 2 keeps its fraction on the
        // purchase bar, unlike the total.
        QCOMPARE(frame.label(u"标签_进货管理_选中数量"_s), u"5.5");
        QCOMPARE(frame.label(u"标签_进货管理_选中金额"_s), u"3.5"); // the total of the same rows shows 3
        list->clearSelection();
        // An empty selection shows 0.
        QCOMPARE(frame.label(u"标签_进货管理_选中金额"_s), u"0");
    }

    void withoutForceALoadIsSkippedWhenTheRowsMatchTheRecords()
    {
        Frame frame;
        QVERIFY(frame.data.isReady());
        addSales(frame);
        frame.lists->loadSalesList(true);
        QVERIFY(frame.settle());
        QCOMPARE(frame.completeSalesLoads, 1);

        // A subset of the same size, shown red: 显示全部 leaves it as it is.
        frame.sales().model()->setColourMode(ListColourMode::SubsetRed);
        // The click calls the customer directory callback at once. With 4 rows and 4 records no
        // load is started, so the lock is already free and the hint stays hidden.
        frame.find<QPushButton>(u"按钮_销售管理_显示全部"_s)->click();
        QCOMPARE(frame.customerDirectoryLoads, 1);
        QVERIFY(!frame.busyLock.isBusy());
        QVERIFY(frame.find<QLabel>(u"标签_提示1"_s)->isHidden());
        QVERIFY(frame.settle());
        // The unchanged colour mode and load count show that the rows were kept.
        QCOMPARE(frame.sales().model()->colourMode(), ListColourMode::SubsetRed);
        QCOMPARE(frame.completeSalesLoads, 1);

        // 刷新 always loads.
        frame.sales().menu()->refreshAction()->trigger();
        QVERIFY(frame.settle());
        // A real load colours the whole table blue again.
        QCOMPARE(frame.sales().model()->colourMode(), ListColourMode::WholeTableBlue);
        QCOMPARE(frame.completeSalesLoads, 2);

        // A new record makes the list stale.
        QVERIFY(frame.data.addSale(QDate(2025, 1, 1), u"戊"_s, u"1"_s, u"1"_s, u"5"_s));
        // 5 records against 4 rows, so the unforced load runs.
        frame.lists->showAllSales();
        QVERIFY(frame.settle());
        QCOMPARE(frame.sales().model()->rowCount(), 5);
        QCOMPARE(frame.completeSalesLoads, 3);
    }

    void sortMenusAreExclusiveAndTheSortButtonLeavesThemAlone()
    {
        Frame frame;
        QVERIFY(frame.data.isReady());
        addSales(frame);
        QVERIFY(frame.ini().setValue(u"销售管理", u"排列顺序", u"不排序"_s));
        frame.lists->loadSalesList(true);
        QVERIFY(frame.settle());
        DetailListMenu &menu = *frame.sales().menu();
        const RowStoreModel &model = *frame.sales().model();
        QCOMPARE(columnTexts(model, 47), QStringList({u"1"_s, u"2"_s, u"3"_s, u"4"_s}));

        // Collects the text of every ticked sort action, so if two entries were ticked at once the
        // comparisons would fail.
        const auto checked = [&] {
            QStringList names;
            for (const ListSortOrder order : {ListSortOrder::Forward, ListSortOrder::Reverse, ListSortOrder::None}) {
                if (menu.sortAction(order)->isChecked())
                    names.append(menu.sortAction(order)->text());
            }
            return names;
        };
        QCOMPARE(checked(), QStringList{u"不排序"_s});

        // Forward is by date, oldest first: 4 (2022), 2 (2023), 1 (2024-03), 3 (2024-11).
        menu.sortAction(ListSortOrder::Forward)->trigger();
        QVERIFY(frame.busyLock.isBusy());
        QCOMPARE(frame.status.message(), u"正在对销售管理列表实施正向排序中，请勿操作...");
        QVERIFY(frame.settle());
        QVERIFY(!frame.busyLock.isBusy());
        QCOMPARE(checked(), QStringList{u"正向"_s});
        QCOMPARE(frame.ini().value(u"销售管理", u"排列顺序"), u"正向");
        QCOMPARE(columnTexts(model, 47), QStringList({u"4"_s, u"2"_s, u"1"_s, u"3"_s}));
        QCOMPARE(frame.status.message(), u"销售管理列表正向排序操作完毕！");

        // Reverse puts the newest first: 3, 1, 2, 4.
        menu.sortAction(ListSortOrder::Reverse)->trigger();
        QVERIFY(frame.settle());
        QCOMPARE(checked(), QStringList{u"逆向"_s});
        QCOMPARE(frame.ini().value(u"销售管理", u"排列顺序"), u"逆向");
        QCOMPARE(columnTexts(model, 47), QStringList({u"3"_s, u"1"_s, u"2"_s, u"4"_s}));

        // 不排序 only stores and checks: the rows stay sorted until the next load.
        menu.sortAction(ListSortOrder::None)->trigger();
        // 不排序 starts no job, so the lock is never taken.
        QVERIFY(!frame.busyLock.isBusy());
        QVERIFY(frame.settle());
        QCOMPARE(checked(), QStringList{u"不排序"_s});
        QCOMPARE(frame.ini().value(u"销售管理", u"排列顺序"), u"不排序");
        QCOMPARE(columnTexts(model, 47), QStringList({u"3"_s, u"1"_s, u"2"_s, u"4"_s}));

        // The sort button orders the rows oldest first even while 不排序 is ticked, and it changes
        // neither the tick nor the ini.
        frame.find<QPushButton>(u"按钮_销售管理_排序"_s)->click();
        QVERIFY(frame.settle());
        QCOMPARE(columnTexts(model, 47), QStringList({u"4"_s, u"2"_s, u"1"_s, u"3"_s}));
        QCOMPARE(checked(), QStringList{u"不排序"_s});
        QCOMPARE(frame.ini().value(u"销售管理", u"排列顺序"), u"不排序");
    }

    void showColumnBringsBackAHiddenColumn()
    {
        Frame frame;
        QVERIFY(frame.data.isReady());
        addSales(frame);
        frame.lists->loadSalesList(true);
        QVERIFY(frame.settle());
        auto *list = frame.find<ListView>(u"超级列表框_销售管理"_s);
        // Nothing fills column 46 for these records, so the fitted list hides it.
        const int remark = 46;
        QVERIFY(!list->isColumnShown(remark));
        QVERIFY(!list->isColumnShown(salesSizeColumn(12)));

        // Showing one column fits only that column and leaves the other empty ones hidden.
        frame.sales().menu()->showColumnAction(remark)->trigger();
        QVERIFY(list->isColumnShown(remark));
        QVERIFY(list->columnWidth(remark) >= list->fittedWidth(remark, {}));
        QVERIFY(!list->isColumnShown(salesSizeColumn(12)));
        QVERIFY(!list->isColumnShown(44));
        // The menu has no entry of its own for this size column.
        QCOMPARE(frame.sales().menu()->showColumnAction(salesSizeColumn(12)), nullptr);

        frame.sales().menu()->showAllColumnsAction()->trigger();
        // showAllColumnsAction shows every one of the 48 sales columns, empty ones included.
        for (int c = 0; c < 48; ++c)
            QVERIFY2(list->isColumnShown(c), qPrintable(QString::number(c)));

        // 列对齐 refits the list: empty columns such as 46 hide again, while filled ones stay shown.
        frame.find<QPushButton>(u"按钮_销售管理_列对齐"_s)->click();
        QVERIFY(!list->isColumnShown(remark));
        QVERIFY(list->isColumnShown(salesSizeColumn(36)));
    }

    void loadModeRadiosStoreTheModeForTheNextLoad()
    {
        Frame frame;
        QVERIFY(frame.data.isReady());
        addSales(frame);
        frame.lists->loadSalesList(true);
        QVERIFY(frame.settle());
        auto *fast = frame.find<QRadioButton>(u"单选框_运行模式_极速"_s);
        QVERIFY(fast);
        QCOMPARE(frame.find<QGroupBox>(u"分组框_程序设置_读取模式"_s)->title(), u"运行模式");
        QVERIFY(frame.find<QLabel>(u"标签_运行模式"_s)->text().startsWith(u"程序为35-42码号的数据特别优化"));

        // Picking the mode writes it to the ini and reports it at once. The rows already loaded
        // keep record 1's size-20 quantity until the next load.
        fast->click();
        QCOMPARE(frame.ini().value(u"销售管理", u"运行模式"), u"极速模式");
        QCOMPARE(frame.status.message(), u"设置成功！当前状态为：[极速模式]");
        QVERIFY(frame.jobs.isIdle()); // no reload
        QCOMPARE(cellOfRecord(*frame.sales().model(), u"1"_s, salesSizeColumn(20)), u"6");

        // After the reload in 极速模式, record 1 has no size-20 quantity but keeps its size-36 one.
        // The size-20 column is then empty, so fitting hides it.
        frame.lists->refreshSalesList();
        QVERIFY(frame.settle());
        QCOMPARE(cellOfRecord(*frame.sales().model(), u"1"_s, salesSizeColumn(20)), u"");
        QCOMPARE(cellOfRecord(*frame.sales().model(), u"1"_s, salesSizeColumn(36)), u"4");
        QVERIFY(!frame.find<ListView>(u"超级列表框_销售管理"_s)->isColumnShown(salesSizeColumn(20)));
        // The radio still shows the stored mode after the reload.
        QVERIFY(fast->isChecked());

        frame.find<QRadioButton>(u"单选框_运行模式_普通"_s)->click();
        QCOMPARE(frame.ini().value(u"销售管理", u"运行模式"), u"普通模式");
        QCOMPARE(frame.status.message(), u"设置成功！当前状态为：[普通模式]");
    }

    // A new account: both lists empty, as the first load after login leaves them.
    void newAccountListsShowHeadersAndEveryAddedRow()
    {
        Frame frame;
        QVERIFY(frame.data.isReady());
        // Writes the new-account defaults; the checks after the loads show they leave 不排序 for both
        // lists.
        QVERIFY(AccountSettings(frame.data.folder()).writeNewAccountDefaults());
        // Unforced, with 0 records and 0 rows, so the purchase load is skipped, while the forced
        // sales load runs on an empty table.
        frame.lists->loadPurchaseList(false);
        frame.lists->loadSalesList(true);
        QVERIFY(frame.settle());

        // The purchase load was skipped (0 records, 0 rows), yet its saved order is checked.
        QCOMPARE(frame.purchase().menu()->checkedSortOrder(), ListSortOrder::None);
        QCOMPARE(frame.sales().menu()->checkedSortOrder(), ListSortOrder::None);

        for (const LedgerSide side : {LedgerSide::Sales, LedgerSide::Purchase}) {
            DetailListPage &page = frame.lists->page(side);
            const DetailListLayout &layout = detailListLayout(side);
            ListView *list = page.list();
            // The headers show at their design widths, the fitting after the load included.
            page.fitColumns();
            for (int c = 0; c < layout.columnCount(); ++c)
                QCOMPARE(list->columnWidth(c), layout.list.columns[std::size_t(c)].designWidth);

            // An added row is readable in every column that holds text, hidden size columns too.
            QStringList row;
            // Column 1 gets a long name so the fitting must widen it; every other cell holds its
            // column number, so no column is empty.
            for (int c = 0; c < layout.columnCount(); ++c)
                row << (c == 1 ? u"温州华辰制鞋有限公司第二十三分厂"_s : QString::number(c));
            // The builder ignores the table and returns the prepared row. The append completes
            // only after settle.
            page.appendRecord([row](RecordTable &) { return std::optional<QStringList>(row); }, {});
            QVERIFY(frame.settle());
            QCOMPARE(page.model()->rowCount(), 1);
            for (int c = 0; c < layout.columnCount(); ++c) {
                // Every column now holds text, so each is shown and at least as wide as its cell
                // needs.
                QVERIFY2(list->isColumnShown(c), qPrintable(QString::number(c)));
                QVERIFY2(list->columnWidth(c) >= list->fittedWidth(c, {row[c]}), qPrintable(QString::number(c)));
            }
            // The appended row is left selected.
            QCOMPARE(list->selectedRowCount(), 1);
        }
    }

    // The figures of the selection follow the rows under it, which a sort exchanges.
    void selectionFiguresFollowASort()
    {
        Frame frame;
        QVERIFY(frame.data.isReady());
        addSales(frame);
        QVERIFY(frame.ini().setValue(u"销售管理", u"排列顺序", u"不排序"_s));
        frame.lists->loadSalesList(true);
        QVERIFY(frame.settle());
        auto *list = frame.find<ListView>(u"超级列表框_销售管理"_s);
        list->selectRow(0); // record 1: quantity 10, amount 25.5
        QCOMPARE(frame.label(u"标签_销售管理_选中数量"_s), u"10");
        // The sales bar shows only the whole part of the selected amount: 25 for 25.5.
        QCOMPARE(frame.label(u"标签_销售管理_选中金额"_s), u"25");

        frame.find<QPushButton>(u"按钮_销售管理_排序"_s)->click();
        // The selection stays on row 0 while the record under it changes.
        QVERIFY(frame.settle());
        // Row 0 now holds record 4, the oldest: quantity "abc", amount 2.
        QCOMPARE(frame.sales().model()->rows().cell(0, 47), u"4");
        QCOMPARE(frame.label(u"标签_销售管理_选中项"_s), u"1");
        // "abc" counts as 0 in the selected quantity.
        QCOMPARE(frame.label(u"标签_销售管理_选中数量"_s), u"0");
        QCOMPARE(frame.label(u"标签_销售管理_选中金额"_s), u"2");
    }

    // A hundred quantities of 0.29 make 29 and fifteen amounts of 8.2 make 123 on both bars, in
    // the totals and in a select-all alike (as doubles they make 28.99... and 122.99...).
    void bothBarsShowExactSums()
    {
        Frame frame;
        QVERIFY(frame.data.isReady());
        // The first 15 records on each side carry 8.2 and the rest carry 0, so 100 x 0.29 = 29 and
        // 15 x 8.2 = 123.
        for (int i = 0; i < 100; ++i) {
            const QString amount = i < 15 ? u"8.2"_s : u"0"_s;
            QVERIFY(frame.data.addSale(QDate(2024, 5, 6), u"甲"_s, u"0.29"_s, amount, QString::number(i + 1)));
            QVERIFY(frame.data.addPurchase(QDate(2024, 5, 6), u"乙"_s, u"0.29"_s, amount, QString::number(i + 1)));
        }
        frame.lists->loadSalesList(true);
        // Both loads start before one settle waits for the two of them.
        frame.lists->loadPurchaseList(true);
        QVERIFY(frame.settle());
        for (const QString &page : {u"销售管理"_s, u"进货管理"_s}) {
            QCOMPARE(frame.label(u"标签_%1_数量总计"_s.arg(page)), u"29");
            QCOMPARE(frame.label(u"标签_%1_金额总计"_s.arg(page)), u"123");
            // Select-all goes through the same live selection figures as a single click.
            frame.find<ListView>(u"超级列表框_"_s + page)->selectAll();
            QCOMPARE(frame.label(u"标签_%1_选中项"_s.arg(page)), u"100");
            QCOMPARE(frame.label(u"标签_%1_选中数量"_s.arg(page)), u"29");
            QCOMPARE(frame.label(u"标签_%1_选中金额"_s.arg(page)), u"123");
        }
        // The purchase bar shows a selection's fraction: 5 x 0.29 and 5 x 8.2.
        auto *purchases = frame.find<ListView>(u"超级列表框_进货管理"_s);
        purchases->clearSelection();
        // Selecting five rows one at a time adds them to the selection. The expected figures come
        // from five of the 8.2 records: 5 x 0.29 = 1.45 and 5 x 8.2 = 41.
        for (int row = 0; row < 5; ++row)
            purchases->selectionModel()->select(frame.purchase().model()->index(row, 0),
                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(frame.label(u"标签_进货管理_选中数量"_s), u"1.45");
        QCOMPARE(frame.label(u"标签_进货管理_选中金额"_s), u"41");
    }

    // A list loaded while its page is not shown opens at its last row when the page shows.
    void loadedListOpensAtItsLastRow()
    {
        Frame frame;
        QVERIFY(frame.data.isReady());
        for (int i = 1; i <= 80; ++i)
            QVERIFY(frame.data.addSale(QDate(2024, 1, 1).addDays(i), u"甲"_s, u"1"_s, u"1"_s, QString::number(i)));
        QVERIFY(frame.ini().setValue(u"销售管理", u"排列顺序", u"不排序"_s));
        // Tab 0 is the purchase page, so the sales list loads while it is hidden.
        frame.mainTab->setCurrentIndex(0);
        frame.window.show();
        // The scroll position only means something once the window is on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&frame.window));
        frame.lists->loadSalesList(true);
        QVERIFY(frame.settle());

        frame.mainTab->setCurrentIndex(1);
        auto *list = frame.find<ListView>(u"超级列表框_销售管理"_s);
        // The QTRY macros poll, because the scroll to the end happens only after the page shows.
        QTRY_VERIFY(list->isVisible());
        QScrollBar *bar = list->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        QTRY_COMPARE(bar->value(), bar->maximum());
        // Row 79, the 80th and last, sits at the bottom of the viewport.
        QCOMPARE(list->rowAt(list->viewport()->height() - 1), 79);
    }

    // The login reads the sales list while the account opens; the first load shows those rows in
    // the saved order, or reads again when the order was changed after the opening.
    void firstLoadTakesTheRowsReadWhileTheAccountOpened()
    {
        struct Case {
            QString orderAtOpening;
            QString orderAtLoad;
            QStringList codes;
        };
        // When the orders match, the rows read at opening are used. In the third case the order
        // changed after opening, so the load reads again and gives the reverse order.
        const Case cases[] = {
            {u"逆向"_s, u"逆向"_s, {u"3"_s, u"1"_s, u"2"_s, u"4"_s}},
            {u"正向"_s, u"正向"_s, {u"4"_s, u"2"_s, u"1"_s, u"3"_s}},
            {u"正向"_s, u"逆向"_s, {u"3"_s, u"1"_s, u"2"_s, u"4"_s}},
        };
        for (const Case &c : cases) {
            Frame frame;
            QVERIFY(frame.data.isReady());
            addSales(frame);
            QVERIFY(frame.ini().setValue(u"销售管理", u"排列顺序", c.orderAtOpening));
            // Closing and reopening with earlySalesListLoad makes the account read the sales list
            // while it opens, under orderAtOpening.
            frame.data.close();
            QVERIFY(frame.data.reopen(earlySalesListLoad(frame.data.folder())));
            // Written after the reopen, so it can differ from the order the early read used.
            QVERIFY(frame.ini().setValue(u"销售管理", u"排列顺序", c.orderAtLoad));

            QSignalSpy finished(&frame.sales(), &DetailListPage::loadFinished);
            frame.lists->loadSalesList(true);
            QVERIFY(frame.settle());
            QCOMPARE(finished.count(), 1);
            QCOMPARE(frame.completeSalesLoads, 1);
            const RowStoreModel &model = *frame.sales().model();
            QCOMPARE(columnTexts(model, 47), c.codes);
            QCOMPARE(frame.label(u"标签_销售管理_数量总计"_s), u"22");
            QCOMPARE(frame.label(u"标签_销售管理_金额总计"_s), u"30");
            QCOMPARE(frame.status.message(), u"销售列表详细读取完毕！");
            auto *list = frame.find<ListView>(u"超级列表框_销售管理"_s);
            QVERIFY(!list->isColumnShown(salesSizeColumn(12)));
            QVERIFY(list->isColumnShown(salesSizeColumn(36)));
            // Taken by the load: a reload reads the table.
            QVERIFY(!frame.data.account().takeEarlyResult(TableId::SalesDetail));
        }
    }

    // The lists plugged into the real frame: the first load hands over to the main window.
    void installedIntoTheMainWindowTheFirstLoadFillsBothLists()
    {
        LedgerWindowFixture f;
        QVERIFY(f.data.isReady());
        QVERIFY(f.data.addSale(QDate(2024, 3, 5), u"乙"_s, u"10"_s, u"25"_s, u"1"_s));
        QVERIFY(f.data.addPurchase(QDate(2024, 3, 5), u"甲"_s, u"2"_s, u"3"_s, u"1"_s));
        // Builds the real main window with the detail lists installed into it.
        QVERIFY(f.create({installDetailLists}));
        MainWindow &window = *f.window;
        QSignalSpy firstLoad(&window, &MainWindow::firstSalesLoadFinished);
        window.prepareMainWindow();
        // wait times out if the signal fired before wait was called, so a count of 1 is also
        // accepted.
        QVERIFY(firstLoad.wait(10000) || firstLoad.count() == 1);
        QVERIFY(window.jobs().waitForIdle(10000));
        // The hand-over to the main window sets mainWindowLoaded in the session.
        QVERIFY(f.session.mainWindowLoaded);
        QCOMPARE(window.findChild<ListView *>(u"超级列表框_销售管理"_s)->model()->rowCount(), 1);
        QCOMPARE(window.findChild<ListView *>(u"超级列表框_进货管理"_s)->model()->rowCount(), 1);
        // The one purchase has amount 3.
        QCOMPARE(window.findChild<QLabel *>(u"标签_进货管理_金额总计"_s)->text(), u"3");
        QVERIFY(!window.busyLock().isBusy());
        QVERIFY(window.findChild<QRadioButton *>(u"单选框_运行模式_普通"_s)->isChecked());

        // Placed by the frame's layout at the design size.
        window.resize(1360, 768);
        window.layOutMainWindow();
        // At 1360 by 768 the group box and both lists get fixed design geometry.
        QCOMPARE(window.findChild<QGroupBox *>(u"分组框_销售管理"_s)->geometry(), QRect(392, 8, 936, 642));
        QCOMPARE(window.findChild<ListView *>(u"超级列表框_销售管理"_s)->geometry(), QRect(16, 20, 904, 506));
        QCOMPARE(window.findChild<ListView *>(u"超级列表框_进货管理"_s)->geometry(), QRect(16, 20, 904, 506));
        QCOMPARE(window.findChild<QWidget *>(u"外形框_进货"_s)->geometry().topLeft(), QPoint(16, 538));
        // The hint label sits at (368, 214): (936 - 200) / 2 across and 642 / 3 down.
        QCOMPARE(window.findChild<QLabel *>(u"标签_提示1"_s)->pos(), QPoint((936 - 200) / 2, 642 / 3));
    }

    // The six figures at the narrowest bar the layout gives (904 wide): short ones keep the
    // columns where they were, and totals and selected sums of twenty digits show whole, each
    // caption after them moved on rather than covered.
    void summaryBarFiguresShowWhole()
    {
        for (const LedgerSide side : {LedgerSide::Purchase, LedgerSide::Sales}) {
            QWidget window;
            // Wide enough for a 904-wide bar placed at x = 16.
            window.resize(940, 120);
            auto *bar = new DetailSummaryBar(side, &window);
            bar->setGeometry(16, 16, 904, DetailSummaryBar::Height);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            const std::array<QLabel *, 6> figures{bar->quantityTotal(),    bar->amountTotal(),
                                                  bar->rowTotal(),         bar->selectedQuantity(),
                                                  bar->selectedAmount(),   bar->selectedRows()};
            for (QLabel *figure : figures)
                figure->setText(u"0"_s);
            // Lets the labels resize and the bar lay itself out again before anything is measured.
            QCoreApplication::processEvents();
            // An empty list from unreadableTexts is the pass condition; below, its entries are
            // printed when a check fails.
            QCOMPARE(unreadableTexts(&window), QStringList());
            // The amount total's left edge in bar coordinates, compared again after a short figure
            // changes.
            const int amountLeft = bar->amountTotal()->mapTo(bar, QPoint(0, 0)).x();

            bar->selectedRows()->setText(u"1"_s); // a short figure changes: nothing moves
            QCoreApplication::processEvents();
            QCOMPARE(bar->amountTotal()->mapTo(bar, QPoint(0, 0)).x(), amountLeft);

            // Totals of twenty-one and twenty-two digits, selected sums with fractions, and
            // seven-digit row counts.
            bar->quantityTotal()->setText(u"123456789012345678901"_s);
            bar->amountTotal()->setText(u"1049382706604932123456"_s);
            bar->rowTotal()->setText(u"1000000"_s);
            bar->selectedQuantity()->setText(u"123456789012345678901.25"_s);
            bar->selectedAmount()->setText(u"1049382706604932123456.125"_s);
            bar->selectedRows()->setText(u"1000000"_s);
            QCoreApplication::processEvents();
            const QStringList faults = unreadableTexts(&window);
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"; "_s)));
            // Each total stands above its selected part.
            QCOMPARE(bar->selectedQuantity()->mapTo(bar, QPoint(0, 0)).x(),
                     bar->quantityTotal()->mapTo(bar, QPoint(0, 0)).x());
            QVERIFY(bar->selectedQuantity()->mapTo(bar, QPoint(0, 0)).y()
                    > bar->quantityTotal()->mapTo(bar, QPoint(0, 0)).y());
        }
    }
};

// Creates the application object the widgets need and runs each private slot as a test. The moc
// include supplies the meta-object code for the Q_OBJECT class defined in this .cpp file.
QTEST_MAIN(DetailListsTest)
#include "detail_lists_test.moc"
