/*
 * Tests selection, removal, deletion, batch-date and menu behaviour of the ledger window's sales
 * and purchase detail lists. SelectionWindow fills one account with eight sales and four purchases
 * on a single day. It opens the window on a chosen page and offers helpers to click rows, send raw
 * mouse events, read the selection as a set and list a menu's entry texts. Each slot builds its
 * own fixture and acts through simulated keys, mouse events or menu actions. It calls settle()
 * before checking labels, list columns and the record table, and sets the prompter's canned answer
 * before any action that asks a question.
 */
#include "common/engine/record_table.h"
#include "common/store/system_code.h"
#include "common/ui/busy_lock.h"
#include "common/ui/lists/row_store_model.h"
#include "common/ui/status_reporter.h"
#include "ledgers/core/detail_list_layout.h"
#include "ledgers/ui/batch_date_panel.h"
#include "ledgers/ui/detail_list_menu.h"
#include "ledgers/ui/detail_list_page.h"
#include "ledgers/ui/detail_list_view.h"
#include "ledgers/ui/detail_lists.h"
#include "tests/ledgers/ui/control_texts.h"
#include "tests/ledgers/ui/ledger_window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QGroupBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QScrollBar>
#include <QToolBar>

#include <set>

using namespace Qt::StringLiterals;

namespace {

// The only date the fixture gives its records; batch-date checks compare untouched records against
// it.
const QDate Day(2024, 3, 5);

// Eight sales of one day (so that every saved order keeps record order) and four purchases.
// Sales codes are "1".."8"; parties 甲 乙 甲 丙 甲 乙 甲 丁 with items 底 底 垫 底 底 底 底 底.
struct SelectionWindow : LedgerWindowFixture {
    // Both numeric arguments are i+1, so row r carries code r+1 and adds r+1 to the quantity
    // figures (rows 3, 4 and 5 give 4 + 5 + 6 = 15). The method stops at the first failed add and
    // returns false.
    bool fill() override
    {
        const QStringList parties{u"甲"_s, u"乙"_s, u"甲"_s, u"丙"_s, u"甲"_s, u"乙"_s, u"甲"_s, u"丁"_s};
        for (int i = 0; i < parties.size(); ++i) {
            // Only sale index 2 gets the other item, so party 甲 has rows 0, 4 and 6 with 底 and row
            // 2 with 垫; the same-party tests depend on that split.
            const QString item = i == 2 ? u"垫"_s : u"底"_s;
            if (!data.addSale(Day, parties[i], QString::number(i + 1), u"10"_s, QString::number(i + 1), {},
                              {{fields::Item.toString(), item}}))
                return false;
        }
        // Purchase parties are 供0..供3, all different, so selecting by party can never add a second
        // purchase row.
        for (int i = 0; i < 4; ++i) {
            if (!data.addPurchase(Day, u"供%1"_s.arg(i), u"1.5"_s, u"3"_s, QString::number(i + 1)))
                return false;
        }
        return true;
    }

    // The page enum is cast straight to a tab index, so it must follow the tab order; settle()
    // lets the list load finish before a test reads rows.
    bool openOn(MainPage page)
    {
        if (!open(Shown::Active))
            return false;
        window->mainTab()->setCurrentIndex(int(page));
        return settle();
    }

    // Both lists are looked up by object name through the fixture's find().
    DetailListView *salesList() const { return find<DetailListView>(u"超级列表框_销售管理"_s); }
    DetailListView *purchaseList() const { return find<DetailListView>(u"超级列表框_进货管理"_s); }

    // A set makes comparisons independent of the order selectedRows() returns and collapses any
    // repeated row.
    std::set<int> selected(DetailListPage &page) const
    {
        const std::vector<int> rows = page.selectedRows();
        return {rows.begin(), rows.end()};
    }

    // Uses column 0's cell of the given row; the point is in viewport coordinates, which is what
    // the mouse helpers send to.
    static QPoint rowCentre(DetailListView *list, int row)
    {
        return list->visualRect(list->model()->index(row, 0)).center();
    }

    static void click(DetailListView *list, int row)
    {
        // A plain left click with no modifier, which makes the row the sole selection and sets the
        // shared anchor.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(list, row));
    }

    // Builds the event by hand so the held-button state can be chosen separately from the acting
    // button, which stays LeftButton.
    static void mouse(DetailListView *list, QEvent::Type type, const QPoint &pos, Qt::MouseButtons buttons)
    {
        // A release passes NoButton as the held state, since no button is down afterwards;
        // sendEvent delivers synchronously, so the selection can be checked on the next line.
        QMouseEvent event(type, pos, list->viewport()->mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &event);
    }

    // Separators are skipped; a submenu counts as one entry through its menu action's text.
    QStringList topLevelEntries(DetailListPage &page) const
    {
        QStringList texts;
        for (QAction *action : page.menu()->actions()) {
            if (!action->isSeparator())
                texts.append(action->text());
        }
        return texts;
    }
};

} // namespace

// Every slot creates its own SelectionWindow, so no state carries from one test to the next.
class ListSelectionTest : public QObject {
    Q_OBJECT

private slots:
    // Ctrl+Up/Down move the far end of a block anchored at the clicked row. Trace: the anchor is
    // 3, and two Ctrl+Down give {3,4,5}. Three Ctrl+Up first drop 5, then 4, then grow above the
    // anchor to {2,3}.
    void ctrlArrowsGrowAndShrinkOneBlockAroundTheAnchor()
    {
        SelectionWindow f;
        QVERIFY(f.openOn(MainPage::Sales));
        DetailListView *list = f.salesList();
        QVERIFY(list);
        QCOMPARE(list->model()->rowCount(), 8);

        SelectionWindow::click(list, 3);
        QCOMPARE(f.ledgers->detailLists->selectionAnchor().row, 3);
        QTest::keyClick(list, Qt::Key_Down, Qt::ControlModifier);
        QTest::keyClick(list, Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(f.selected(f.sales()), (std::set<int>{3, 4, 5}));
        // The selected-count label follows the selection: three rows here.
        QCOMPARE(f.label(u"标签_销售管理_选中项"_s), u"3"_s);
        QCOMPARE(f.label(u"标签_销售管理_选中数量"_s), u"15"_s); // 4 + 5 + 6

        QTest::keyClick(list, Qt::Key_Up, Qt::ControlModifier);
        QTest::keyClick(list, Qt::Key_Up, Qt::ControlModifier);
        QTest::keyClick(list, Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(f.selected(f.sales()), (std::set<int>{2, 3}));
        QCOMPARE(f.label(u"标签_销售管理_选中项"_s), u"2"_s);

        // Ctrl+Left adds every row up to the current one; the anchor stays.
        QTest::keyClick(list, Qt::Key_Left, Qt::ControlModifier);
        QCOMPARE(f.selected(f.sales()), (std::set<int>{0, 1, 2, 3}));
        QCOMPARE(f.ledgers->detailLists->selectionAnchor().row, 3);

        // A plain Down selects the next row alone and moves the anchor, shared with the other list.
        SelectionWindow::click(list, 6);
        // After clicking row 6, a plain Down replaces the selection with row 7 rather than
        // extending it.
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(f.selected(f.sales()), (std::set<int>{7}));
        // The anchor lives in detailLists, not in the view, so both lists read the same value.
        QCOMPARE(f.ledgers->detailLists->selectionAnchor().row, 7);
        QTest::keyClick(list, Qt::Key_Down); // on the last row
        // The anchor is expected to advance to 8 even though the rows run 0 to 7.
        QCOMPARE(f.ledgers->detailLists->selectionAnchor().row, 8);
    }

    // The holder exists only inside the braces. While it is held, delete, remove and extend keys
    // are all ignored: no question, no row lost, selection unchanged.
    void keysDoNothingWhileBusy()
    {
        SelectionWindow f;
        QVERIFY(f.openOn(MainPage::Sales));
        DetailListView *list = f.salesList();
        SelectionWindow::click(list, 2);
        {
            BusyLock::Holder busy = f.window->busyLock().hold();
            QTest::keyClick(list, Qt::Key_Delete);
            QTest::keyClick(list, Qt::Key_Minus);
            QTest::keyClick(list, Qt::Key_Down, Qt::ControlModifier);
        }
        QVERIFY(f.prompter.calls().empty());
        QCOMPARE(list->model()->rowCount(), 8);
        QCOMPARE(f.selected(f.sales()), (std::set<int>{2}));
    }

    // Drag selection is tracked by the view's drag object. Pressing sets its anchor row, and each
    // move sets the selection to the run between the anchor and the pointer's row.
    void dragSelectsAndDeselectsWithoutScrolling()
    {
        SelectionWindow f;
        QVERIFY(f.openOn(MainPage::Sales));
        DetailListView *list = f.salesList();
        const auto at = [list](int row) { return SelectionWindow::rowCentre(list, row); };

        SelectionWindow::mouse(list, QEvent::MouseButtonPress, at(2), Qt::LeftButton);
        QCOMPARE(list->drag().anchor(), 2);
        // Moving to row 5 selects 2..5; moving back to 3 deselects 4 and 5.
        SelectionWindow::mouse(list, QEvent::MouseMove, at(5), Qt::LeftButton);
        QCOMPARE(f.selected(f.sales()), (std::set<int>{2, 3, 4, 5}));
        QCOMPARE(f.label(u"标签_销售管理_选中项"_s), u"4"_s); // the figures follow the drag
        SelectionWindow::mouse(list, QEvent::MouseMove, at(3), Qt::LeftButton);
        QCOMPARE(f.selected(f.sales()), (std::set<int>{2, 3}));
        // Below the list: nothing changes, nothing scrolls.
        const int scroll = list->verticalScrollBar()->value();
        // A point 40 pixels under the viewport falls on no row, so the selection and scroll
        // position must stay as they were.
        SelectionWindow::mouse(list, QEvent::MouseMove, QPoint(at(3).x(), list->viewport()->height() + 40),
                               Qt::LeftButton);
        QCOMPARE(f.selected(f.sales()), (std::set<int>{2, 3}));
        QCOMPARE(list->verticalScrollBar()->value(), scroll);
        SelectionWindow::mouse(list, QEvent::MouseButtonRelease, at(3), Qt::NoButton);
        // Releasing resets both the anchor and the previous end to -1, meaning no drag is active.
        QCOMPARE(list->drag().anchor(), -1);
        QCOMPARE(list->drag().previousEnd(), -1);

        // A new drag's first upward move clears every row above the pointer.
        SelectionWindow::mouse(list, QEvent::MouseButtonPress, at(7), Qt::LeftButton);
        SelectionWindow::mouse(list, QEvent::MouseMove, at(5), Qt::LeftButton);
        QCOMPARE(f.selected(f.sales()), (std::set<int>{5, 6, 7}));
        SelectionWindow::mouse(list, QEvent::MouseMove, at(7), Qt::LeftButton); // onto the anchor
        QCOMPARE(f.selected(f.sales()), (std::set<int>{6, 7})); // the previous end goes, the row between stays
        SelectionWindow::mouse(list, QEvent::MouseButtonRelease, at(7), Qt::NoButton);
    }

    // Minus removes rows from the list only. Rows 1 and 2 (codes 2 and 3) vanish from column 47,
    // the list turns SubsetRed and the total drops to 6. The table keeps all 8 records and no
    // question is asked.
    void removingRowsTurnsTheListRedAndLeavesTheTable()
    {
        SelectionWindow f;
        QVERIFY(f.openOn(MainPage::Sales));
        DetailListView *list = f.salesList();
        SelectionWindow::click(list, 1);
        QTest::keyClick(list, Qt::Key_Down, Qt::ControlModifier);
        QTest::keyClick(list, Qt::Key_Minus);
        QCOMPARE(columnTexts(*f.sales().model(), 47), (QStringList{u"1"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s, u"8"_s}));
        QCOMPARE(f.sales().model()->colourMode(), ListColourMode::SubsetRed);
        QCOMPARE(f.label(u"标签_销售管理_项目总计"_s), u"6"_s);
        QCOMPARE(f.table(TableId::SalesDetail).count(), 8);
        QVERIFY(f.prompter.calls().empty());

        // Even removing the last row of a blue list leaves it red.
        f.sales().refresh();
        QVERIFY(f.settle());
        QCOMPARE(f.sales().model()->colourMode(), ListColourMode::WholeTableBlue);
        list->selectAll();
        f.sales().menu()->removeRowsAction()->trigger();
        QCOMPARE(list->model()->rowCount(), 0);
        QCOMPARE(f.sales().model()->colourMode(), ListColourMode::SubsetRed);
    }

    // Rows 1 and 2 come from click plus Ctrl+Down, and row 6 is added directly, so codes 2, 3 and
    // 7 are selected.
    void deletionRemovesExactlyTheSelectedRecords()
    {
        SelectionWindow f;
        QVERIFY(f.openOn(MainPage::Sales));
        DetailListView *list = f.salesList();
        SelectionWindow::click(list, 1);
        QTest::keyClick(list, Qt::Key_Down, Qt::ControlModifier);
        list->selectionModel()->select(list->model()->index(6, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);

        // The first Delete is answered no, so nothing is removed. The second is answered yes, and
        // the transcript shows the same question twice.
        f.prompter.answerQuestion(false);
        QTest::keyClick(list, Qt::Key_Delete);
        QVERIFY(f.settle());
        QCOMPARE(f.table(TableId::SalesDetail).count(), 8); // cancelled

        f.prompter.answerQuestion(true);
        QTest::keyClick(list, Qt::Key_Delete);
        QVERIFY(f.settle());
        QCOMPARE(f.prompter.transcript(), (QStringList{u"提示|您确定要删除吗？"_s, u"提示|您确定要删除吗？"_s}));
        QCOMPARE(columnTexts(*f.sales().model(), 47), (QStringList{u"1"_s, u"4"_s, u"5"_s, u"6"_s, u"8"_s}));
        RecordTable &table = f.table(TableId::SalesDetail);
        QCOMPARE(table.count(), 5);
        // findRecordBySystemCode returning 0 means no record holds that code any more.
        for (const QString &code : {u"2"_s, u"3"_s, u"7"_s})
            QCOMPARE(findRecordBySystemCode(table, code), 0);
        QCOMPARE(f.window->status().message(), u"删除成功！"_s);
        QCOMPARE(f.label(u"标签_销售管理_项目总计"_s), u"5"_s);
        QCOMPARE(f.label(u"标签_销售管理_数量总计"_s), u"24"_s); // 1 + 4 + 5 + 6 + 8
        // The busy lock taken for the deletion must be released once it settles.
        QVERIFY(!f.window->busyLock().isBusy());

        // The totals follow a second deletion as well.
        list->clearSelection();
        // Row 3 now holds code 6. Deleting it leaves 1, 4, 5 and 8, so the quantity total becomes
        // 1 + 4 + 5 + 8 = 18.
        list->selectionModel()->select(list->model()->index(3, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        f.prompter.answerQuestion(true);
        f.sales().menu()->deleteRecordsAction()->trigger();
        QVERIFY(f.settle());
        QCOMPARE(columnTexts(*f.sales().model(), 47), (QStringList{u"1"_s, u"4"_s, u"5"_s, u"8"_s}));
        QCOMPARE(f.label(u"标签_销售管理_项目总计"_s), u"4"_s);
        QCOMPARE(f.label(u"标签_销售管理_数量总计"_s), u"18"_s);

        // A reload reads exactly the rows that stayed.
        f.sales().refresh();
        QVERIFY(f.settle());
        QCOMPARE(columnTexts(*f.sales().model(), 47), (QStringList{u"1"_s, u"4"_s, u"5"_s, u"8"_s}));
    }

    // The codes are rewritten so they repeat or are empty. Deletion and batch dating must then act
    // on each selected row's own record, not on the first record with a matching code. Record
    // numbers are 1-based: record n is row n-1.
    void deletionAndBatchDateTakeTheSelectedRowsOwnRecordsWhereCodesRepeat()
    {
        SelectionWindow f;
        QVERIFY(f.openOn(MainPage::Sales));
        RecordTable &table = f.table(TableId::SalesDetail);
        // Record 6 holds the code of record 2, and records 3 and 7 hold none.
        QCOMPARE(table.writeField(6, fields::SystemCode, u"2"_s), TableError::None);
        QCOMPARE(table.writeField(3, fields::SystemCode, QString()), TableError::None);
        QCOMPARE(table.writeField(7, fields::SystemCode, QString()), TableError::None);
        f.sales().refresh();
        QVERIFY(f.settle());
        QCOMPARE(columnTexts(*f.sales().model(), 47),
                 (QStringList{u"1"_s, u"2"_s, u""_s, u"4"_s, u"5"_s, u"2"_s, u""_s, u"8"_s}));
        // Builds "party|ISO date" for each record in table order, so index i matches record i+1.
        const auto parties = [&table] {
            QStringList texts;
            table.scan([&](int, const Record &record) {
                texts.append(record.text(fields::Party) + u'|' + record.dateTime(fields::OrderDate).date().toString(Qt::ISODate));
                return true;
            });
            return texts;
        };
        QStringList expected = parties();

        // The second row of code 2 and the second row without a code: their records go, no other.
        DetailListView *list = f.salesList();
        list->clearSelection();
        // Row 5 is record 6, the second holder of code 2, and row 6 is record 7, the second record
        // without a code.
        for (const int row : {5, 6})
            list->selectionModel()->select(list->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        f.prompter.answerQuestion(true);
        f.sales().menu()->deleteRecordsAction()->trigger();
        QVERIFY(f.settle());
        // Removes the higher index first so the earlier removal does not shift the later one.
        expected.removeAt(6);
        expected.removeAt(5);
        QCOMPARE(parties(), expected);
        QCOMPARE(columnTexts(*f.sales().model(), 47), (QStringList{u"1"_s, u"2"_s, u""_s, u"4"_s, u"5"_s, u"8"_s}));

        // Record 5 now holds code 2 as well; the batch date of its row and of the row without a
        // code changes those two records alone.
        QCOMPARE(table.writeField(5, fields::SystemCode, u"2"_s), TableError::None);
        f.sales().refresh();
        QVERIFY(f.settle());
        list->clearSelection();
        for (const int row : {2, 4})
            list->selectionModel()->select(list->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // The panel flow is: trigger the action, set the date box, click confirm, then settle
        // before reading the table.
        const QDate newDay(2030, 7, 1);
        f.sales().menu()->batchDateAction()->trigger();
        f.find<QDateEdit>(u"日期框_批量修改日期"_s)->setDate(newDay);
        QTest::mouseClick(f.find<QPushButton>(u"按钮_批量修改日期_确定"_s), Qt::LeftButton);
        QVERIFY(f.settle());
        for (const int i : {2, 4})
            expected[i] = expected[i].section(u'|', 0, 0) + u'|' + newDay.toString(Qt::ISODate);
        QCOMPARE(parties(), expected);
    }

    // The purchase side deletes without a status message. With nothing selected, Delete still asks
    // once, and a yes answer removes no row.
    void purchaseDeletionIsSilentAndAnEmptySelectionStillAsks()
    {
        SelectionWindow f;
        QVERIFY(f.openOn(MainPage::Purchase));
        DetailListView *list = f.purchaseList();
        list->clearSelection();
        f.prompter.answerQuestion(true);
        QTest::keyClick(list, Qt::Key_Delete);
        QVERIFY(f.settle());
        QCOMPARE(f.prompter.calls().size(), 1u);
        QCOMPARE(list->model()->rowCount(), 4);

        SelectionWindow::click(list, 0);
        f.prompter.answerQuestion(true);
        // The status text is captured first so the test can show the deletion left it unchanged.
        const QString before = f.window->status().message();
        f.purchases().menu()->deleteRecordsAction()->trigger();
        QVERIFY(f.settle());
        QCOMPARE(columnTexts(*f.purchases().model(), 10), (QStringList{u"2"_s, u"3"_s, u"4"_s}));
        QCOMPARE(f.table(TableId::PurchaseDetail).count(), 3);
        QCOMPARE(f.window->status().message(), before);
    }

    // The two menus share entries but order them differently (排序方式 moves). The sales batch-date
    // text keeps its trailing spaces, and the comparison is exact.
    void menusHoldEveryEntryInTheirOrder()
    {
        SelectionWindow f;
        QVERIFY(f.openOn(MainPage::Sales));
        QCOMPARE(f.topLevelEntries(f.sales()),
                 (QStringList{u"刷新"_s, u"列对齐"_s, u"显示列"_s, u"删除数据"_s, u"仅删除表项"_s, u"批量选择"_s,
                              u"排序方式"_s, u"筛选指定日期"_s, u"打印本页"_s, u"批量修改日期       "_s}));
        QCOMPARE(f.topLevelEntries(f.purchases()),
                 (QStringList{u"刷新"_s, u"列对齐"_s, u"显示列"_s, u"排序方式"_s, u"删除数据"_s, u"仅删除表项"_s,
                              u"批量选择"_s, u"筛选指定日期"_s, u"打印本页"_s, u"批量修改日期"_s}));
        QCOMPARE(f.sales().menu()->selectSamePartyItemAction()->text(), u"仅该厂商物品"_s);
        QCOMPARE(f.purchases().menu()->selectSamePartyItemAction()->text(), u"仅厂商物品"_s);
        QCOMPARE(f.sales().menu()->showColumnMenu()->actions().first()->text(), u"全部显示"_s);
    }

    // Enabling is re-evaluated each time showListMenu runs, so every check follows a fresh call,
    // and the menu is hidden before the next.
    void menuEnablingFollowsTheSelectionAndTheHooks()
    {
        SelectionWindow f;
        QVERIFY(f.openOn(MainPage::Sales));
        DetailListView *list = f.salesList();
        DetailListMenu &menu = *f.sales().menu();
        const QPoint where = list->viewport()->mapToGlobal(QPoint(10, 10));

        list->clearSelection();
        // The list filters set the date-range hook; without it the entry is disabled.
        f.sales().dateRangeFilterRequested = nullptr;
        f.sales().showListMenu(where);
        QVERIFY(!menu.deleteRecordsAction()->isEnabled());
        QVERIFY(!menu.removeRowsAction()->isEnabled());
        QVERIFY(!menu.printPageAction()->isEnabled()); // no printing hooked up
        QVERIFY(!menu.dateRangeFilterAction()->isEnabled());
        menu.hide();

        SelectionWindow::click(list, 4);
        // Installing a print callback and a date-range hook is what enables those two entries;
        // both are no-ops here.
        f.sales().setPrintPage([] {});
        f.sales().dateRangeFilterRequested = [] {};
        f.sales().showListMenu(where);
        QVERIFY(menu.deleteRecordsAction()->isEnabled());
        QVERIFY(menu.removeRowsAction()->isEnabled());
        // Batch date needs at least two selected rows.
        QVERIFY(!menu.batchDateAction()->isEnabled()); // one row
        QVERIFY(menu.printPageAction()->isEnabled());
        QVERIFY(menu.dateRangeFilterAction()->isEnabled());
        menu.hide();

        QTest::keyClick(list, Qt::Key_Down, Qt::ControlModifier);
        f.sales().showListMenu(where);
        QVERIFY(menu.batchDateAction()->isEnabled()); // two rows
        menu.hide();
    }

    // Which 显示列 entries are visible depends on the columns hidden at the moment the menu opens.
    void showColumnOffersTheHiddenColumnsOnly()
    {
        SelectionWindow f;
        QVERIFY(f.openOn(MainPage::Sales));
        DetailListMenu &menu = *f.sales().menu();
        const DetailListLayout &layout = detailListLayout(LedgerSide::Sales);
        const QPoint where = f.salesList()->viewport()->mapToGlobal(QPoint(10, 10));

        // After the load the empty size columns and the empty named columns are hidden.
        f.sales().showListMenu(where);
        QVERIFY(menu.showColumnMenu()->menuAction()->isVisible());
        QVERIFY(menu.showAllColumnsAction()->isVisible());
        QVERIFY(menu.showColumnAction(44)->isVisible());  // 发票单号 is empty
        QVERIFY(!menu.showColumnAction(1)->isVisible());  // 厂商地址 is shown
        menu.hide();

        // Only size columns hidden: 显示列 holds 全部显示 alone.
        for (const int c : layout.showColumnEntries)
            f.salesList()->setColumnShownWidth(c, 60);
        f.sales().showListMenu(where);
        QVERIFY(menu.showColumnMenu()->menuAction()->isVisible());
        for (const int c : layout.showColumnEntries)
            QVERIFY(!menu.showColumnAction(c)->isVisible());
        QVERIFY(menu.showAllColumnsAction()->isVisible());
        menu.hide();

        // Nothing hidden: no 显示列 at all.
        for (int c = 0; c < layout.columnCount(); ++c)
            f.salesList()->setColumnShownWidth(c, 60);
        f.sales().showListMenu(where);
        QVERIFY(!menu.showColumnMenu()->menuAction()->isVisible());
        menu.hide();
    }

    // The batch selections add to the current selection. Starting from rows 0 (甲 底) and 7 (丁 底),
    // same party and item adds 4 and 6. Same party then adds row 2 (甲 垫), and invert leaves the
    // other three rows.
    void batchSelectionsAddRows()
    {
        SelectionWindow f;
        QVERIFY(f.openOn(MainPage::Sales));
        DetailListView *list = f.salesList();
        DetailListMenu &menu = *f.sales().menu();
        SelectionWindow::click(list, 0); // 甲 底
        list->selectionModel()->select(list->model()->index(7, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        menu.selectSamePartyItemAction()->trigger();
        QCOMPARE(f.selected(f.sales()), (std::set<int>{0, 4, 6, 7}));
        menu.selectSamePartyAction()->trigger();
        QCOMPARE(f.selected(f.sales()), (std::set<int>{0, 2, 4, 6, 7}));
        menu.invertSelectionAction()->trigger();
        QCOMPARE(f.selected(f.sales()), (std::set<int>{1, 3, 5}));
        QCOMPARE(f.label(u"标签_销售管理_选中项"_s), u"3"_s);

        // The purchase 仅厂商物品 does nothing; its 所有该厂商 works like the sales one.
        f.window->mainTab()->setCurrentIndex(int(MainPage::Purchase));
        SelectionWindow::click(f.purchaseList(), 2);
        f.purchases().menu()->selectSamePartyItemAction()->trigger();
        QCOMPARE(f.selected(f.purchases()), (std::set<int>{2}));
        f.purchases().menu()->selectSamePartyAction()->trigger();
        QCOMPARE(f.selected(f.purchases()), (std::set<int>{2}));
    }

    // The batch-date panel is one shared widget. While it is open, the toolbar and the purchase
    // group box are disabled; closing it by confirm or cancel enables them again.
    void batchDateChangesTheSelectedRecordsAndRows()
    {
        SelectionWindow f;
        QVERIFY(f.openOn(MainPage::Purchase));
        DetailListView *list = f.purchaseList();
        auto *panel = f.find<BatchDatePanel>(u"外形框_批量修改日期"_s);
        QVERIFY(panel && panel->isHidden());
        QCOMPARE(panel->size(), QSize(360, 176));

        SelectionWindow::click(list, 1);
        QTest::keyClick(list, Qt::Key_Down, Qt::ControlModifier);
        f.purchases().menu()->batchDateAction()->trigger();
        QVERIFY(panel->isVisible());
        // The panel opens at a fixed position, 520,208; the sales part below moves it first to
        // show it is placed there again.
        QCOMPARE(panel->pos(), QPoint(520, 208));
        QCOMPARE(f.find<QLabel>(u"标签_批量修改日期_标签2"_s)->text(), u"0"_s);
        QVERIFY(!f.window->toolbar()->isEnabled());
        QVERIFY(!f.find<QGroupBox>(u"分组框_进货商"_s)->isEnabled());

        const QDate newDay(2030, 7, 1);
        f.find<QDateEdit>(u"日期框_批量修改日期"_s)->setDate(newDay);
        QTest::mouseClick(f.find<QPushButton>(u"按钮_批量修改日期_确定"_s), Qt::LeftButton);
        QVERIFY(panel->isHidden());
        QVERIFY(f.settle());
        QVERIFY(f.window->toolbar()->isEnabled());
        QVERIFY(f.find<QGroupBox>(u"分组框_进货商"_s)->isEnabled());
        QCOMPARE(columnTexts(*f.purchases().model(), 0),
                 (QStringList{u"2024年3月5日"_s, u"2030年7月1日"_s, u"2030年7月1日"_s, u"2024年3月5日"_s}));
        RecordTable &table = f.table(TableId::PurchaseDetail);
        // Rows 1 and 2 are records 2 and 3; record 4, not selected, keeps Day.
        QCOMPARE(table.read(2).dateTime(fields::PurchaseDate).date(), newDay);
        QCOMPARE(table.read(3).dateTime(fields::PurchaseDate).date(), newDay);
        QCOMPARE(table.read(4).dateTime(fields::PurchaseDate).date(), Day);
        QCOMPARE(f.window->status().message(), u"批量修改进货日期完成！"_s);

        // The sales entry opens the same panel for the sales list; 取消 changes nothing, and the
        // panel opens at the same place after being moved.
        f.window->mainTab()->setCurrentIndex(int(MainPage::Sales));
        panel->move(10, 10);
        SelectionWindow::click(f.salesList(), 0);
        QTest::keyClick(f.salesList(), Qt::Key_Down, Qt::ControlModifier);
        f.sales().menu()->batchDateAction()->trigger();
        QCOMPARE(panel->pos(), QPoint(520, 208));
        // The second label reads 1 when opened from the sales list and 0 from the purchase list.
        QCOMPARE(f.find<QLabel>(u"标签_批量修改日期_标签2"_s)->text(), u"1"_s);
        QTest::mouseClick(f.find<QPushButton>(u"按钮_批量修改日期_取消"_s), Qt::LeftButton);
        QVERIFY(panel->isHidden());
        QVERIFY(f.window->toolbar()->isEnabled());
        QCOMPARE(columnTexts(*f.sales().model(), 0).first(), u"2024年3月5日"_s);

        // Rows selected when confirming count, also after the selection changed meanwhile.
        f.sales().menu()->batchDateAction()->trigger();
        f.salesList()->clearSelection();
        SelectionWindow::click(f.salesList(), 7);
        QTest::mouseClick(f.find<QPushButton>(u"按钮_批量修改日期_确定"_s), Qt::LeftButton);
        QVERIFY(f.settle());
        QCOMPARE(columnTexts(*f.sales().model(), 0).last(), u"2030年7月1日"_s);
        QCOMPARE(columnTexts(*f.sales().model(), 0).first(), u"2024年3月5日"_s);
        // Row 7 is record 8 of the sales table; the sales confirm leaves the status text empty and
        // asks nothing.
        QCOMPARE(f.table(TableId::SalesDetail).read(8).dateTime(fields::OrderDate).date(), newDay);
        QCOMPARE(f.window->status().message(), QString());
        QVERIFY(f.prompter.calls().empty());
    }
};

// QTEST_MAIN supplies main() and runs every private slot in turn; the moc include is required
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(ListSelectionTest)
#include "list_selection_test.moc"
