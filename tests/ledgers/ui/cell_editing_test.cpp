/*
 * Drives in-place cell editing on the sales and purchase detail lists of the main window with real
 * mouse and key events. A double click opens a hidden line or date editor over the cell. Enter, a
 * second double click or any loss of focus commits it, and then the record, the row's derived
 * cells and the total labels are expected to agree. The remaining cases cover the refusals and the
 * failure paths: a non-numeric purchase quantity, a record gone from the table, a refused write, a
 * closing of the tables and a reload started while the editor is open.
 */
#include "common/engine/record_table.h"
#include "common/store/system_code.h"
#include "common/text/gbk.h"
#include "common/ui/lists/row_store_model.h"
#include "common/ui/status_reporter.h"
#include "ledgers/core/detail_list_texts.h"
#include "ledgers/ui/cell_editing.h"
#include "ledgers/ui/detail_list_page.h"
#include "ledgers/ui/directory_search_box.h"
#include "shell/ui/main_window.h"
#include "tests/ledgers/ui/ledger_window_fixture.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The order date of all three records, so the date editor is expected to open on it.
const QDate March4(2024, 3, 4);
const int Size35 = salesSizeColumn(35);
const int Size40 = salesSizeColumn(40);
// Fixed sales-list columns for quantity, amount and remark, read back from the rows after each
// edit.
constexpr int SalesQuantity = 41;
constexpr int SalesAmount = 42;
constexpr int SalesRemark = 46;

// Two sales and a purchase, each with its unit price.
struct EditWindow : LedgerWindowFixture {
    // S1 has sizes 35 = 2 and 36 = 1, so quantity 3 at price 10 gives amount 30. S2 has size 40 =
    // 4 at price 2.5, amount 10. The sales quantity total is therefore 3 + 4 = 7. The && chain
    // stops at the first append that fails.
    bool fill() override
    {
        const QString price = fields::UnitPrice.toString();
        const QString item = fields::Item.toString();
        return data.addSale(March4, u"甲"_s, u"3"_s, u"30"_s, u"S1"_s, {{35, u"2"_s}, {36, u"1"_s}},
                            {{price, u"10"_s}, {item, u"A12"_s}, {fields::Remark.toString(), u"旧备注"_s}})
            && data.addSale(March4, u"乙"_s, u"4"_s, u"10"_s, u"S2"_s, {{40, u"4"_s}},
                            {{price, u"2.5"_s}, {item, u"B7"_s}})
            && data.addPurchase(March4, u"丙"_s, u"1"_s, u"2"_s, u"P1"_s, {{price, u"2"_s}});
    }

    // Opens the window shown and active (keys and focus need it) on the page of `side`.
    bool openOn(LedgerSide side)
    {
        if (!open(Shown::Active))
            return false;
        // Tab index 1 is the sales page and 0 the purchase page.
        window->mainTab()->setCurrentIndex(side == LedgerSide::Sales ? 1 : 0);
        return settle();
    }

    DetailListPage &page(LedgerSide side) const { return side == LedgerSide::Sales ? sales() : purchases(); }

    // The first row whose code column shows `code`, or -1 when none does. The row is looked up
    // again on every call, because an edit may change the rows.
    int rowOf(LedgerSide side, const QString &code) const
    {
        const DetailListPage &list = page(side);
        const RowStore &rows = list.model()->rows();
        for (int r = 0; r < rows.rowCount(); ++r) {
            if (rows.cell(r, list.layout().codeColumn) == code)
                return r;
        }
        return -1;
    }
    QString cell(LedgerSide side, const QString &code, int column) const
    {
        return page(side).model()->rows().cell(rowOf(side, code), column);
    }

    // The cell's rectangle in viewport coordinates, the space mouse events for the list are sent
    // in.
    QRect cellRect(LedgerSide side, int row, int column) const
    {
        DetailListPage &list = page(side);
        return list.list()->visualRect(list.model()->index(row, column));
    }

    // A double click in the middle of the cell, as the user makes it.
    void doubleClick(LedgerSide side, const QString &code, int column)
    {
        DetailListPage &list = page(side);
        const QPoint at = cellRect(side, rowOf(side, code), column).center();
        // A plain click comes first, as it would in a real double click, so the row is selected
        // before the double click arrives.
        QTest::mouseClick(list.list()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list.list()->viewport(), Qt::LeftButton, {}, at);
    }

    QLineEdit *textEditor(LedgerSide side) const
    {
        return find<QLineEdit>(side == LedgerSide::Sales ? u"编辑框_修改销售管理"_s : u"编辑框_修改进货管理"_s);
    }
    QDateEdit *dateEditor(LedgerSide side) const
    {
        return find<QDateEdit>(side == LedgerSide::Sales ? u"日期框_修改销售管理"_s : u"日期框_修改进货管理"_s);
    }

    // Replaces the open editor's text by typing (Chinese text comes as an input method or a
    // paste gives it), then Enter.
    bool typeAndEnter(LedgerSide side, const QString &typed)
    {
        // The old text is cleared first. Key clicks are used only when every character is ASCII,
        // and other text is inserted at once as a paste would be. Return then commits.
        QLineEdit *editor = textEditor(side);
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Backspace);
        bool latin = true;
        for (const QChar ch : typed)
            latin = latin && ch.unicode() < 0x80;
        if (latin)
            QTest::keyClicks(editor, typed);
        else
            editor->insert(typed);
        QTest::keyClick(editor, Qt::Key_Return);
        return settle();
    }

    Record salesRecord(const QString &code)
    {
        RecordTable &table = this->table(TableId::SalesDetail);
        return table.read(findRecordBySystemCode(table, code));
    }
};

class CellEditingTest : public QObject {
    Q_OBJECT

private slots:
    // Only create() is called here, so the editors are checked before any page is shown or any
    // cell is clicked. Each side has a line, a date and a combo editor.
    void editorsAreNamedAndHidden()
    {
        EditWindow f;
        QVERIFY(f.create());
        for (const QString &name : {u"编辑框_修改销售管理"_s, u"编辑框_修改进货管理"_s}) {
            QVERIFY2(f.find<QLineEdit>(name) && f.find<QLineEdit>(name)->isHidden(), qPrintable(name));
        }
        for (const QString &name : {u"日期框_修改销售管理"_s, u"日期框_修改进货管理"_s})
            QVERIFY2(f.find<QDateEdit>(name) && f.find<QDateEdit>(name)->isHidden(), qPrintable(name));
        for (const QString &name : {u"组合框_修改销售管理"_s, u"组合框_修改进货管理"_s})
            QVERIFY2(f.find<QComboBox>(name) && f.find<QComboBox>(name)->isHidden(), qPrintable(name));
        // Each editor lies in its list's group box.
        QCOMPARE(f.textEditor(LedgerSide::Sales)->parentWidget(), f.sales().group());
        QCOMPARE(f.dateEditor(LedgerSide::Purchase)->parentWidget(), f.purchases().group());
    }

    void sizeEditRecomputesTheLineAndTheTotals()
    {
        EditWindow f;
        QVERIFY(f.openOn(LedgerSide::Sales));
        QCOMPARE(f.label(u"标签_销售管理_数量总计"_s), u"7");
        // Taken before the edit, because the row is needed for the cell rectangle.
        const int row = f.rowOf(LedgerSide::Sales, u"S1"_s);

        f.doubleClick(LedgerSide::Sales, u"S1"_s, Size35);
        QLineEdit *editor = f.textEditor(LedgerSide::Sales);
        QVERIFY(editor->isVisible());
        QCOMPARE(editor->text(), u"2");
        // The cursor stands at the end of the old text "2" and no row stays selected.
        QCOMPARE(editor->cursorPosition(), 1);
        QVERIFY(editor->hasFocus());
        QCOMPARE(f.sales().list()->selectedRowCount(), 0);
        // Over the cell: its left, top and width in the group box's coordinates.
        const QRect cell = f.cellRect(LedgerSide::Sales, row, Size35);
        const QPoint corner = f.sales().list()->viewport()->mapTo(f.sales().group(), cell.topLeft());
        QCOMPARE(editor->pos(), corner);
        QCOMPARE(editor->width(), cell.width());

        QVERIFY(f.typeAndEnter(LedgerSide::Sales, u"5"_s));

        QVERIFY(editor->isHidden());
        QVERIFY(editor->text().isEmpty());
        QVERIFY(f.sales().list()->hasFocus());
        const Record record = f.salesRecord(u"S1"_s);
        // Size 35 going from 2 to 5 makes the quantity 5 + 1 = 6 and the amount 6 × 10 = 60. The
        // totals become 6 + 4 = 10 and 60 + 10 = 70.
        QCOMPARE(record.text(sizeFieldName(35)), u"5");
        QCOMPARE(record.text(fields::Quantity), u"6");
        QCOMPARE(record.text(fields::Amount), u"60");
        QCOMPARE(f.cell(LedgerSide::Sales, u"S1"_s, Size35), u"5");
        QCOMPARE(f.cell(LedgerSide::Sales, u"S1"_s, SalesQuantity), u"6");
        QCOMPARE(f.cell(LedgerSide::Sales, u"S1"_s, SalesAmount), u"60");
        QCOMPARE(f.label(u"标签_销售管理_数量总计"_s), u"10");
        QCOMPARE(f.label(u"标签_销售管理_金额总计"_s), u"70");
        // A finished edit clears the noted hit row back to -1.
        QCOMPARE(f.sales().cellEditing()->state().hitRow, -1);
        QVERIFY(f.prompter.calls().empty());
    }

    // Closing the tables (exit, lock, a return to the login) while an editor is open: the job
    // runner has stopped, so the edit is dropped, and the focus leaving the editor afterwards
    // writes nothing.
    void openEditIsDroppedWhenTheTablesClose()
    {
        EditWindow f;
        QVERIFY(f.openOn(LedgerSide::Sales));
        f.doubleClick(LedgerSide::Sales, u"S1"_s, Size35);
        QLineEdit *editor = f.textEditor(LedgerSide::Sales);
        QVERIFY(editor->isVisible());
        QTest::keyClicks(editor, u"9"_s);

        // The editor holds "29" at this point. Closing hides and empties it, so the focus moving
        // to the list, which would otherwise commit, has nothing left to write.
        f.window->closeAllTables();
        QVERIFY(editor->isHidden());
        QVERIFY(editor->text().isEmpty());
        f.sales().list()->setFocus();
        QVERIFY(f.settle());
        QCOMPARE(f.cell(LedgerSide::Sales, u"S1"_s, Size35), u"2");
        QVERIFY(f.prompter.calls().empty());
    }

    void lettersInASizeAreStoredAndCountNothing()
    {
        EditWindow f;
        QVERIFY(f.openOn(LedgerSide::Sales));
        f.doubleClick(LedgerSide::Sales, u"S2"_s, Size40);
        QVERIFY(f.typeAndEnter(LedgerSide::Sales, u"abc"_s));
        // The letters are stored as typed. They count 0, so the row's quantity and amount become 0
        // and the sales total falls to the 3 of S1.
        QCOMPARE(f.salesRecord(u"S2"_s).text(sizeFieldName(40)), u"abc");
        QCOMPARE(f.cell(LedgerSide::Sales, u"S2"_s, Size40), u"abc");
        QCOMPARE(f.cell(LedgerSide::Sales, u"S2"_s, SalesQuantity), u"0");
        QCOMPARE(f.cell(LedgerSide::Sales, u"S2"_s, SalesAmount), u"0");
        QCOMPARE(f.label(u"标签_销售管理_数量总计"_s), u"3");
    }

    // A purchase quantity is stored as typed when it is a number; a text that is no number is
    // refused with a message, and the cell, the record and the totals keep what they had.
    void purchaseQuantityIsKeptAsTypedWhenANumber()
    {
        EditWindow f;
        QVERIFY(f.openOn(LedgerSide::Purchase));
        RecordTable &table = f.table(TableId::PurchaseDetail);
        // Purchase-list columns 4 and 5 are quantity and amount.
        f.doubleClick(LedgerSide::Purchase, u"P1"_s, 4);
        QVERIFY(f.textEditor(LedgerSide::Purchase)->isVisible());
        // Non-ASCII text, so it is inserted rather than typed. The refusal shows exactly one
        // prompt and closes the editor without writing.
        QVERIFY(f.typeAndEnter(LedgerSide::Purchase, u"莞橡胶厂"_s));

        QCOMPARE(f.prompter.transcript(), QStringList{u"提示|物品数量必须是数字！"_s});
        QVERIFY(f.textEditor(LedgerSide::Purchase)->isHidden());
        QCOMPARE(table.read(1).text(fields::Quantity), u"1");
        QCOMPARE(table.read(1).text(fields::Amount), u"2");
        QCOMPARE(f.cell(LedgerSide::Purchase, u"P1"_s, 4), u"1");
        QCOMPARE(f.cell(LedgerSide::Purchase, u"P1"_s, 5), u"2");
        QCOMPARE(f.label(u"标签_进货管理_数量总计"_s), u"1");

        f.doubleClick(LedgerSide::Purchase, u"P1"_s, 4);
        // 12.5 at unit price 2 gives amount 25, which is also the single purchase's amount total.
        QVERIFY(f.typeAndEnter(LedgerSide::Purchase, u"12.5"_s));
        QCOMPARE(table.read(1).text(fields::Quantity), u"12.5");
        QCOMPARE(table.read(1).text(fields::Amount), u"25");
        QCOMPARE(f.cell(LedgerSide::Purchase, u"P1"_s, 4), u"12.5");
        QCOMPARE(f.cell(LedgerSide::Purchase, u"P1"_s, 5), u"25");
        QCOMPARE(f.label(u"标签_进货管理_金额总计"_s), u"25");
    }

    void columnsWithoutAnEditorOpenNothing()
    {
        EditWindow f;
        QVERIFY(f.openOn(LedgerSide::Sales));
        const int row = f.rowOf(LedgerSide::Sales, u"S2"_s);
        // None of these columns opens an editor, yet the double click still records row, column
        // and code in the edit state and leaves the row selected.
        for (const int column : {2, 3, SalesQuantity, SalesAmount}) {
            f.doubleClick(LedgerSide::Sales, u"S2"_s, column);
            QVERIFY2(f.textEditor(LedgerSide::Sales)->isHidden(), qPrintable(QString::number(column)));
            QVERIFY(f.dateEditor(LedgerSide::Sales)->isHidden());
            // The edit is still noted, and the row keeps its selection.
            const CellEditState &state = f.sales().cellEditing()->state();
            QCOMPARE(state.hitRow, row);
            QCOMPARE(state.currentRow, row);
            QCOMPARE(state.editColumn, column);
            QCOMPARE(state.editCode, u"S2");
            QCOMPARE(f.sales().list()->selectedRowCount(), 1);
        }
        QCOMPARE(f.salesRecord(u"S2"_s).text(fields::Quantity), u"4");
    }

    void customerColumnSearchesTheCustomerDirectory()
    {
        EditWindow f;
        QVERIFY(f.openOn(LedgerSide::Sales));
        // The party column opens no editor. It copies the row's party into the customer
        // directory's search box, and a search then runs.
        f.doubleClick(LedgerSide::Sales, u"S2"_s, 1);
        QCOMPARE(f.find<QLineEdit>(u"编辑框_销售商_高级搜索"_s)->text(), u"乙");
        QVERIFY(f.textEditor(LedgerSide::Sales)->isHidden());
        QVERIFY(f.customers().search()->waitForSearch());
    }

    void aRecordDeletedBehindTheListKeepsTheOldText()
    {
        EditWindow f;
        QVERIFY(f.openOn(LedgerSide::Sales));
        RecordTable &table = f.table(TableId::SalesDetail);
        // S1 is removed behind the list, so its row still shows it.
        QCOMPARE(table.markDeleted(findRecordBySystemCode(table, u"S1")), TableError::None);
        QCOMPARE(table.purgeDeleted(), TableError::None);

        f.doubleClick(LedgerSide::Sales, u"S1"_s, Size35);
        // With no record for the row, the edit is reverted in the list and reported on the status
        // bar rather than in a prompt. The remaining record, S2, is untouched.
        QVERIFY(f.typeAndEnter(LedgerSide::Sales, u"9"_s));

        QCOMPARE(f.cell(LedgerSide::Sales, u"S1"_s, Size35), u"2");
        QCOMPARE(f.cell(LedgerSide::Sales, u"S1"_s, SalesQuantity), u"3");
        QCOMPARE(f.window->status().message(), detail_list_texts::cellEditNoRecord());
        QCOMPARE(table.count(), 1);
        QCOMPARE(f.salesRecord(u"S2"_s).text(fields::Quantity), u"4");
        QVERIFY(f.prompter.calls().empty());
    }

    void aRefusedWriteIsReportedAndTheCellShowsWhatIsStored()
    {
        EditWindow f;
        QVERIFY(f.openOn(LedgerSide::Sales));
        // The hook returns true at every write step, so every write is refused.
        f.table(TableId::SalesDetail).setWriteStopHook([](RecordTable::WriteStep) { return true; });

        f.doubleClick(LedgerSide::Sales, u"S1"_s, SalesRemark);
        QVERIFY(f.typeAndEnter(LedgerSide::Sales, u"新备注"_s));

        // A refused write is reported in a prompt, and the cell keeps the stored remark rather
        // than the text typed.
        QCOMPARE(f.prompter.transcript(), QStringList{u"提示|"_s + detail_list_texts::cellEditFailed()});
        QCOMPARE(f.cell(LedgerSide::Sales, u"S1"_s, SalesRemark), u"旧备注");
    }

    void editorsKeepToTheFieldWidthAndToGbk()
    {
        EditWindow f;
        QVERIFY(f.openOn(LedgerSide::Sales));
        f.doubleClick(LedgerSide::Sales, u"S1"_s, Size35);
        QLineEdit *editor = f.textEditor(LedgerSide::Sales);
        editor->selectAll();
        // Fourteen digits are typed, and the editor keeps only the ten bytes a size field holds.
        QTest::keyClicks(editor, u"12345678901234"_s);
        // A size field holds ten bytes.
        QCOMPARE(editor->text(), u"1234567890");
        QTest::keyClick(editor, Qt::Key_Return);
        QVERIFY(f.settle());
        QCOMPARE(f.salesRecord(u"S1"_s).text(sizeFieldName(35)), u"1234567890");

        // Pastes: one beyond the remark's width and one with a character GBK lacks are refused
        // whole; one that fits is taken.
        f.doubleClick(LedgerSide::Sales, u"S1"_s, SalesRemark);
        const int width = f.table(TableId::SalesDetail).fieldWidth(fields::Remark);
        editor->selectAll();
        // Each of these characters takes two GBK bytes, so width / 2 + 1 of them overrun the
        // field. The whole paste is refused and the old remark stays.
        editor->insert(QString(width / 2 + 1, u'长'));
        QCOMPARE(editor->text(), u"旧备注");
        editor->selectAll();
        editor->insert(u"备注😀"_s);
        QCOMPARE(editor->text(), u"旧备注");
        editor->selectAll();
        // width / 2 characters fill the field's bytes exactly, and the paste is taken.
        editor->insert(QString(width / 2, u'长'));
        QCOMPARE(gbk::byteLength(editor->text()), width);
        QTest::keyClick(editor, Qt::Key_Return);
        QVERIFY(f.settle());
        QCOMPARE(f.salesRecord(u"S1"_s).text(fields::Remark), QString(width / 2, u'长'));
    }

    void aSecondDoubleClickCommitsTheOpenEdit()
    {
        EditWindow f;
        QVERIFY(f.openOn(LedgerSide::Sales));
        f.doubleClick(LedgerSide::Sales, u"S1"_s, Size35);
        QLineEdit *editor = f.textEditor(LedgerSide::Sales);
        // The cursor stands after "2", so the text becomes "20" and the quantity becomes 20 + 1 =
        // 21.
        QTest::keyClicks(editor, u"0"_s); // "2" becomes "20"

        // Double-clicking another cell commits the open edit and reopens the same editor on S2's
        // size 40, which shows "4".
        f.doubleClick(LedgerSide::Sales, u"S2"_s, Size40);
        QVERIFY(f.settle());
        QCOMPARE(f.salesRecord(u"S1"_s).text(fields::Quantity), u"21");
        QCOMPARE(f.cell(LedgerSide::Sales, u"S1"_s, SalesQuantity), u"21");
        QVERIFY(editor->isVisible());
        QCOMPARE(editor->text(), u"4");
        QCOMPARE(f.sales().cellEditing()->state().editCode, u"S2");
    }

    void anEditOpenWhenAJobStartsIsWrittenAfterIt()
    {
        EditWindow f;
        QVERIFY(f.openOn(LedgerSide::Sales));
        f.doubleClick(LedgerSide::Sales, u"S1"_s, Size35);
        QLineEdit *editor = f.textEditor(LedgerSide::Sales);
        editor->selectAll();
        QTest::keyClicks(editor, u"8"_s);

        // The reload holds the busy lock, whose disabling of the list takes the editor's focus.
        f.sales().refresh();
        QVERIFY(editor->isHidden());
        QVERIFY(f.settle());

        QCOMPARE(f.salesRecord(u"S1"_s).text(sizeFieldName(35)), u"8");
        // Size 35 = 8 makes the quantity 8 + 1 = 9 and the total 9 + 4 = 13. The main tab is
        // enabled again once the job ends.
        QCOMPARE(f.salesRecord(u"S1"_s).text(fields::Quantity), u"9");
        QCOMPARE(f.cell(LedgerSide::Sales, u"S1"_s, Size35), u"8");
        QCOMPARE(f.cell(LedgerSide::Sales, u"S1"_s, SalesQuantity), u"9");
        QCOMPARE(f.label(u"标签_销售管理_数量总计"_s), u"13");
        QVERIFY(f.window->mainTab()->isEnabled());
    }

    void dateEditStoresTheChosenDay()
    {
        EditWindow f;
        QVERIFY(f.openOn(LedgerSide::Sales));
        const QString totals = f.label(u"标签_销售管理_数量总计"_s);
        // Column 0 is the order date, and it opens the date editor instead of the line editor.
        f.doubleClick(LedgerSide::Sales, u"S2"_s, 0);
        QDateEdit *editor = f.dateEditor(LedgerSide::Sales);
        QVERIFY(editor->isVisible());
        QCOMPARE(editor->date(), March4);
        editor->setDate(QDate(2025, 1, 2));

        // Any loss of focus commits.
        f.sales().list()->setFocus();
        QVERIFY(f.settle());

        QVERIFY(editor->isHidden());
        // The day is stored at midnight, and the cell shows it in the list's date format. Neither
        // S1's date nor the quantity total changes.
        QCOMPARE(f.salesRecord(u"S2"_s).dateTime(fields::OrderDate), QDateTime(QDate(2025, 1, 2), QTime(0, 0)));
        QCOMPARE(f.cell(LedgerSide::Sales, u"S2"_s, 0), u"2025年1月2日");
        QCOMPARE(f.salesRecord(u"S1"_s).dateTime(fields::OrderDate).date(), March4);
        QCOMPARE(f.label(u"标签_销售管理_数量总计"_s), totals);
    }

    void aCellScrolledPartlyOutGetsAnEditorInsideTheList()
    {
        EditWindow f;
        QVERIFY(f.openOn(LedgerSide::Sales));
        DetailListView *list = f.sales().list();
        // The list is narrowed to 240 pixels so that scrolling can push a column partly out of
        // view.
        list->resize(240, list->height());
        QCoreApplication::processEvents();
        const int row = f.rowOf(LedgerSide::Sales, u"S1"_s);
        // Scrolled so that the size-35 column begins 5 pixels left of the visible cells.
        list->horizontalScrollBar()->setValue(list->columnViewportPosition(Size35) + 5);
        QCOMPARE(list->columnViewportPosition(Size35), -5);

        const QRect cell = f.cellRect(LedgerSide::Sales, row, Size35);
        // The point is two pixels inside the visible part of the cell, whose left edge lies at -5.
        const QPoint inside(2, cell.center().y());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, inside);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, inside);

        QLineEdit *editor = f.textEditor(LedgerSide::Sales);
        QVERIFY(editor->isVisible());
        const QPoint area = list->viewport()->mapTo(f.sales().group(), QPoint(0, 0));
        // The editor starts two pixels into the viewport rather than at the cell's hidden left
        // edge, and its right edge follows the cell's right edge plus two. It therefore stays
        // inside the list's visible area.
        QCOMPARE(editor->x(), area.x() + 2);
        QCOMPARE(editor->x() + editor->width(), area.x() + cell.right() + 2);
    }
};

} // namespace

// Runs every private slot as a test. The moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_MAIN(CellEditingTest)
#include "cell_editing_test.moc"
