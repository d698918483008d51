/*
 * Widget tests of the sales and purchase list filters, run against the real main window. Each test
 * builds a FilterWindow, which fills five sales and one purchase, and opens it. It then drives
 * either the advanced panel (type code, press Return) or the date panel (set both bounds, then
 * confirm or cancel). It checks the rows left, the total labels, the colour mode, which panel is
 * visible and whether the toolbar is enabled. Loads run as window jobs, so every action that
 * changes rows is followed by settle() before anything is read.
 */
#include "common/store/table_catalog.h"
#include "common/ui/lists/row_store_model.h"
#include "common/ui/lists/list_view.h"
#include "ledgers/ui/detail_list_menu.h"
#include "ledgers/ui/detail_list_page.h"
#include "ledgers/ui/list_filter_panels.h"
#include "shell/ui/main_window.h"
#include "tests/ledgers/ui/ledger_window_fixture.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>

using namespace Qt::StringLiterals;

namespace {

// Two sales fall on March5. A March5–March6 filter keeps the March5 and March6 rows, so both
// bounds count as inside.
const QDate March4(2024, 3, 4);
const QDate March5(2024, 3, 5);
const QDate March6(2024, 3, 6);
const QDate March7(2024, 3, 7);

// Sales with items to filter on and days to filter by; one purchase so that the purchase list is
// not empty.
struct FilterWindow : LedgerWindowFixture {
    // Quantities are 1, 2, 4, 8 and 16, so every quantity total names its rows exactly. For
    // example, 11 can only be 1+2+8, the 甲, 乙 and 丁 sales.
    bool fill() override
    {
        // The item text is stored under the key fields::Item. The salesColumn(2) checks read back
        // the same values, so column 2 is the item column.
        const QString item = fields::Item.toString();
        return data.addSale(March4, u"甲"_s, u"1"_s, u"10"_s, u"S1"_s, {}, {{item, u"A12/红"_s}})
            && data.addSale(March5, u"乙"_s, u"2"_s, u"20"_s, u"S2"_s, {}, {{item, u"A12"_s}})
            && data.addSale(March5, u"丙"_s, u"4"_s, u"40"_s, u"S3"_s, {}, {{item, u"A123/红"_s}})
            && data.addSale(March6, u"丁"_s, u"8"_s, u"80"_s, u"S4"_s, {}, {{item, u"A12/蓝"_s}})
            && data.addSale(March7, u"戊"_s, u"16"_s, u"160"_s, u"S5"_s, {}, {{item, u""_s}})
            && data.addPurchase(March4, u"己"_s, u"3"_s, u"30"_s, u"P1"_s);
    }

    // Types the code into the sales panel and runs it as Enter does.
    bool runSalesCode(const QString &code)
    {
        // Clicking the button shows the panel, and Return runs the code as the user would. The
        // result is settle()'s, so a load that never finishes fails the caller's QVERIFY.
        find<QPushButton>(u"按钮_销售管理_高级筛选"_s)->click();
        auto *edit = find<QLineEdit>(u"编辑框_高级销售筛选_筛选代码"_s);
        edit->setText(code);
        QTest::keyClick(edit, Qt::Key_Return);
        return settle();
    }

    // Reads the sales model's RowStore rather than the widget, so the texts reflect whatever the
    // last filter or sort left, in list order.
    QStringList salesColumn(int column) const
    {
        QStringList texts;
        const RowStore &rows = sales().model()->rows();
        for (int r = 0; r < rows.rowCount(); ++r)
            texts << rows.cell(r, column);
        return texts;
    }
};

class ListFiltersTest : public QObject {
    Q_OBJECT

private slots:
    void advancedFiltersNarrowTheListAndTotalsFollow()
    {
        FilterWindow f;
        QVERIFY(f.open());
        QCOMPARE(f.sales().model()->rowCount(), 5);
        auto *panel = f.find<AdvancedFilterPanel>(u"外形框_高级销售筛选框"_s);
        QVERIFY(panel && panel->isHidden());
        QVERIFY(f.find<QRadioButton>(u"单选框_高级销售筛选_配送物品"_s)->isChecked());

        // "A12" keeps A12/红, A12 and A12/蓝. It drops A123/红 and the empty item, which leaves 3
        // rows and a quantity total of 1+2+8=11.
        QVERIFY(f.runSalesCode(u"A12"_s));
        QCOMPARE(f.salesColumn(2), (QStringList{u"A12/红"_s, u"A12"_s, u"A12/蓝"_s}));
        QCOMPARE(f.sales().model()->rows().colourMode(), ListColourMode::SubsetRed);
        QVERIFY(panel->isHidden());
        QVERIFY(f.find<QLineEdit>(u"编辑框_高级销售筛选_筛选代码"_s)->text().isEmpty());
        QCOMPARE(f.label(u"标签_销售管理_项目总计"_s), u"3");
        QCOMPARE(f.label(u"标签_销售管理_数量总计"_s), u"11");

        // A second filter works on what the first one left.
        QVERIFY(f.runSalesCode(u"not 蓝"_s));
        // The second filter runs on the three rows the first one left. Dropping A12/蓝 leaves
        // quantity 1+2=3.
        QCOMPARE(f.salesColumn(2), (QStringList{u"A12/红"_s, u"A12"_s}));
        QCOMPARE(f.label(u"标签_销售管理_项目总计"_s), u"2");
        QCOMPARE(f.label(u"标签_销售管理_数量总计"_s), u"3");
        // The purchase list is left as it was.
        QCOMPARE(f.purchases().model()->rows().colourMode(), ListColourMode::WholeTableBlue);
        QCOMPARE(f.purchases().model()->rowCount(), 1);
        QVERIFY(f.prompter.calls().empty());
    }

    // The list keeps counted facts of its rows for the filters (the numbers its totals add, the
    // census its fitting reads). A sort reorders them with the rows; an edit of a cell makes them
    // stale, and the next filter shows what the rows hold now.
    void filtersFollowSortsAndEditsOfTheRows()
    {
        FilterWindow f;
        QVERIFY(f.open());
        f.sales().sortForward();
        QVERIFY(f.settle());
        QVERIFY(f.runSalesCode(u"not 蓝"_s));
        // After the sort, the four rows without 蓝 come in this order, the empty item last, giving
        // 1+2+4+16=23.
        QCOMPARE(f.salesColumn(2), (QStringList{u"A12/红"_s, u"A12"_s, u"A123/红"_s, u""_s}));
        QCOMPARE(f.label(u"标签_销售管理_数量总计"_s), u"23");

        // The row without an item gets a long one and the quantity 1000 (it had 16); then one row
        // of four leaves, so the kept facts would be used if they were taken for current.
        RowStoreModel &model = *f.sales().model();
        const int quantity = f.sales().layout().quantityColumn;
        const QString longItem = u"B9/特别长的一段货号说明文字"_s;
        // Row 3 is the one with the empty item. Its quantity becomes 1000 and its item becomes
        // longItem, both set through the model.
        QVERIFY(model.setCell(3, quantity, u"1000"_s));
        QVERIFY(model.setCell(3, 2, longItem));
        QVERIFY(f.runSalesCode(u"not A123"_s));
        // "not A123" drops one of the four rows. The total 1003 is 1+2+1000, which can only come
        // from the edited cell and not from the old 16.
        QCOMPARE(f.salesColumn(2), (QStringList{u"A12/红"_s, u"A12"_s, longItem}));
        QCOMPARE(f.label(u"标签_销售管理_数量总计"_s), u"1003");
        auto *list = f.sales().list();
        // The item column is fitted to the edited long text, so the census used for fitting was
        // rebuilt from the current rows.
        QCOMPARE(list->columnWidth(2), list->fittedWidth(2, {longItem}));
    }

    void malformedCodeLeavesTheListAndTheCode()
    {
        FilterWindow f;
        QVERIFY(f.open());
        QVERIFY(f.runSalesCode(u"A12 AND 红"_s));
        // The transcript joins title and text with "|". This single error prompt is the only
        // prompt the malformed code raises.
        QCOMPARE(f.prompter.transcript(), QStringList{u"抱歉|您输入的格式错误！"_s});
        QCOMPARE(f.sales().model()->rowCount(), 5);
        QCOMPARE(f.sales().model()->rows().colourMode(), ListColourMode::WholeTableBlue);
        // On failure the code box keeps the typed text, whereas a successful run clears it.
        QCOMPARE(f.find<QLineEdit>(u"编辑框_高级销售筛选_筛选代码"_s)->text(), u"A12 AND 红");
        QVERIFY(f.find<AdvancedFilterPanel>(u"外形框_高级销售筛选框"_s)->isHidden());
    }

    void helpToggleWidensThePanel()
    {
        FilterWindow f;
        // create() alone is enough here, because the panel widths do not depend on the first load.
        QVERIFY(f.create());
        auto *panel = f.find<AdvancedFilterPanel>(u"外形框_高级进货筛选框"_s);
        QCOMPARE(panel->width(), 416);
        panel->toggleHelp();
        QCOMPARE(panel->width(), 720);
        panel->toggleHelp();
        QCOMPARE(panel->width(), 416);
    }

    void dateFilterKeepsTheDaysBetweenTheBounds()
    {
        FilterWindow f;
        QVERIFY(f.open());
        f.window->mainTab()->setCurrentIndex(1);
        QVERIFY(f.settle());

        f.find<QPushButton>(u"按钮_销售管理_指定时间筛选"_s)->click();
        auto *panel = f.find<DateFilterPanel>(u"外形框_鞋底排行榜"_s);
        QVERIFY(!panel->isHidden());
        // While the date panel is open the toolbar is disabled. Confirming (and cancelling, in
        // later tests) enables it again.
        QVERIFY(!f.window->toolbar()->isEnabled());
        f.find<QDateEdit>(u"日期框_鞋底排行榜_起始时间"_s)->setDate(March5);
        f.find<QDateEdit>(u"日期框_鞋底排行榜_结束时间"_s)->setDate(March6);
        f.find<QPushButton>(u"按钮_鞋底排行榜_确定"_s)->click();
        QVERIFY(f.settle());

        QCOMPARE(f.salesColumn(2), (QStringList{u"A12"_s, u"A123/红"_s, u"A12/蓝"_s}));
        QCOMPARE(f.label(u"标签_销售管理_项目总计"_s), u"3");
        QCOMPARE(f.sales().model()->rows().colourMode(), ListColourMode::SubsetRed);
        QCOMPARE(f.purchases().model()->rows().colourMode(), ListColourMode::WholeTableBlue);
        QVERIFY(panel->isHidden());
        QVERIFY(f.window->toolbar()->isEnabled());
        QVERIFY(f.window->mainTab()->isEnabled());

        // After the advanced filter the date filter narrows further.
        QVERIFY(f.runSalesCode(u"A12"_s));
        f.find<QPushButton>(u"按钮_销售管理_指定时间筛选"_s)->click();
        // On the three A12 rows (March4, March5, March6), March6–March7 keeps only A12/蓝, quantity
        // 8.
        f.find<QDateEdit>(u"日期框_鞋底排行榜_起始时间"_s)->setDate(March6);
        f.find<QDateEdit>(u"日期框_鞋底排行榜_结束时间"_s)->setDate(March7);
        f.find<QPushButton>(u"按钮_鞋底排行榜_确定"_s)->click();
        QVERIFY(f.settle());
        QCOMPARE(f.salesColumn(2), QStringList{u"A12/蓝"_s});
        QCOMPARE(f.label(u"标签_销售管理_数量总计"_s), u"8");
    }

    void dateFilterMenuEntriesOpenThePanel()
    {
        FilterWindow f;
        QVERIFY(f.open());
        auto *panel = f.find<DateFilterPanel>(u"外形框_鞋底排行榜"_s);
        // One date panel serves both lists: the same named object opens, at the same position,
        // from either page's menu.
        for (DetailListPage *page : {&f.purchases(), &f.sales()}) {
            // A row is selected and the menu is shown through showListMenu, so the entry's enabled
            // state is read from a prepared menu. The menu is hidden before trigger() so that no
            // popup stays open.
            page->list()->selectRows(0, 0);
            page->showListMenu(page->list()->mapToGlobal(QPoint(10, 10)));
            QAction *entry = page->menu()->dateRangeFilterAction();
            QCOMPARE(entry->text(), u"筛选指定日期");
            QVERIFY(entry->isEnabled());
            page->menu()->hide();

            entry->trigger();
            QVERIFY(!panel->isHidden());
            QCOMPARE(panel->pos(), QPoint(448, 280));
            QVERIFY(!f.window->toolbar()->isEnabled());
            f.find<QPushButton>(u"按钮_鞋底排行榜_取消"_s)->click();
            QVERIFY(panel->isHidden());
            QVERIFY(f.window->toolbar()->isEnabled());
        }
    }

    void dateFilterCancelFreesTheToolbar()
    {
        FilterWindow f;
        QVERIFY(f.open());
        f.find<QPushButton>(u"按钮_进货管理_指定时间筛选"_s)->click();
        QVERIFY(!f.window->toolbar()->isEnabled());
        f.find<QPushButton>(u"按钮_鞋底排行榜_取消"_s)->click();
        QVERIFY(f.window->toolbar()->isEnabled());
        // Cancelling filters nothing: the purchase list keeps its single row.
        QCOMPARE(f.purchases().model()->rowCount(), 1);
    }

    // The panels would lie over one another: opening one closes the other, and the toolbar that
    // the date panel holds is free again once it has gone.
    void oneFilterPanelAtATime()
    {
        FilterWindow f;
        QVERIFY(f.open());
        f.window->mainTab()->setCurrentIndex(1);
        auto *dates = f.find<DateFilterPanel>(u"外形框_鞋底排行榜"_s);
        auto *advanced = f.find<AdvancedFilterPanel>(u"外形框_高级销售筛选框"_s);
        auto *advancedButton = f.find<QPushButton>(u"按钮_销售管理_高级筛选"_s);
        auto *datesButton = f.find<QPushButton>(u"按钮_销售管理_指定时间筛选"_s);

        advancedButton->click();
        QVERIFY(!advanced->isHidden());
        datesButton->click();
        QVERIFY(!dates->isHidden());
        QVERIFY(advanced->isHidden());
        QVERIFY(!f.window->toolbar()->isEnabled());

        // Opening the advanced panel hides the date panel, and that alone re-enables the toolbar
        // the date panel had disabled.
        advancedButton->click();
        QVERIFY(!advanced->isHidden());
        QVERIFY(dates->isHidden());
        QVERIFY(f.window->toolbar()->isEnabled());
    }
};

} // namespace

QTEST_MAIN(ListFiltersTest)
#include "list_filters_test.moc"
