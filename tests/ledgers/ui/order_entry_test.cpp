#include "common/ui/lists/list_view.h"
#include "common/ui/lists/row_store_model.h"
#include "ledgers/core/directory_entry_key.h"
#include "ledgers/core/size_entry.h"
#include "ledgers/ui/detail_list_page.h"
#include "ledgers/ui/detail_lists.h"
#include "ledgers/ui/directories.h"
#include "ledgers/ui/directory_menu.h"
#include "ledgers/ui/directory_page.h"
#include "ledgers/ui/ledgers.h"
#include "ledgers/ui/order_entry.h"
#include "ledgers/ui/order_panel.h"
#include "ledgers/ui/party_typing_filter.h"
#include "shell/ui/main_window.h"
#include "tests/ledgers/ledger_test_account.h"
#include "tests/ledgers/ui/control_texts.h"
#include "tests/ledgers/ui/ledger_window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// The main window with the ledgers installed over an account with a few directory entries and no
// detail records, shown and active so that keys reach the focused control.
struct Fixture : LedgerWindowFixture {
    bool fill() override
    {
        return data.appendDirectoryEntries(TableId::SalesDirectory,
                                           {
                                               {u"张三鞋厂"_s, u"A01/白"_s, u"3.5"_s, u"双"_s, u"138"_s, u"1"_s},
                                               {u"张三鞋业"_s, u"B02"_s, u"4"_s, u"双"_s, u"139"_s, u"2"_s},
                                               {u"李四"_s, u"C03"_s, u"5"_s, u"双"_s, u"150"_s, u"3"_s},
                                               {u"李四"_s, u"C04"_s, u"6"_s, u"双"_s, u"150"_s, u"4"_s},
                                               {u"王五"_s, u"D05"_s, u"2"_s, u"双"_s, u"160"_s, u"5"_s},
                                               {u"王五"_s, u"D05"_s, u"2"_s, u"双"_s, u"161"_s, u"6"_s},
                                           })
            && data.appendDirectoryEntries(TableId::PurchaseDirectory,
                                           {
                                               {u"丙料行"_s, u"橡胶"_s, u"4"_s, u"kg"_s, u"777"_s, u"1"_s},
                                               {u"丙料行"_s, u"橡胶"_s, u"4.5"_s, u"kg"_s, u"777"_s, u"2"_s},
                                               {u"丁胶厂"_s, u"胶水"_s, u"9"_s, u"桶"_s, u"888"_s, u"3"_s},
                                           });
    }

    bool open() { return LedgerWindowFixture::open(Shown::Active); }

    QLineEdit *edit(const QString &name) const { return find<QLineEdit>(name); }
    QComboBox *combo(const QString &name) const { return find<QComboBox>(name); }
    OrderEntry &orders() const { return *window->findChild<OrderEntry *>(); }
    RowStoreModel &salesRows() const { return *ledgers->detailLists->sales().model(); }
    RowStoreModel &purchaseRows() const { return *ledgers->detailLists->purchase().model(); }

    // Keys go where the user's keys go: to the control that has the focus.
    static QWidget *focused() { return QApplication::focusWidget(); }
    static void type(const QString &text) { typeInto(nullptr, text); }
    // One key press per character (a surrogate pair is one character); `widget` nullptr: the
    // focused control at each press.
    static void typeInto(QWidget *widget, const QString &text)
    {
        for (qsizetype i = 0; i < text.size(); ++i) {
            QString character(text[i]);
            if (text[i].isHighSurrogate() && i + 1 < text.size())
                character += text[++i];
            QWidget *target = widget ? widget : focused();
            if (character.size() == 1 && character[0].unicode() < 0x80) {
                QTest::keyClick(target, char(character[0].unicode()));
            } else {
                QTest::sendKeyEvent(QTest::Press, target, Qt::Key_unknown, character, Qt::NoModifier);
                QTest::sendKeyEvent(QTest::Release, target, Qt::Key_unknown, character, Qt::NoModifier);
            }
        }
    }
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(focused(), key, modifiers);
    }
};

// Text as an input method commits it: in one piece.
void commit(const QString &text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(QApplication::focusWidget(), &event);
}

QString todayText()
{
    const QDate today = QDate::currentDate();
    return u"%1年%2月%3日"_s.arg(today.year()).arg(today.month()).arg(today.day());
}

} // namespace

class OrderEntryTest : public QObject {
    Q_OBJECT

private slots:
    void aSalesOrderTypedWithTheKeyboardOnly();
    void salesChecksAndTheDirectoryMatchChangeNothing();
    void sizeEditKeysAndAssistInput();
    void openingReloadsAStaleCustomerDirectory();
    void addingFromTheDirectoryPreselectsTheRow();
    void purchaseOrderAmountFollowsQuantityAndPrice();
    void purchaseFilterAndSpaceInTheQuantity();
    void pageSwitchesClosePanelsAndInputIsLimited();
    void hugeAndBlankQuantities();
    void theFilterListClosesWhenTheFocusLeavesIt();
    void theTypingFilterIgnoresItsDyingCombo();
    void aSupplierNameTypedOnIntoTheQuantityIsRefused();
};

void OrderEntryTest::aSalesOrderTypedWithTheKeyboardOnly()
{
    Fixture f;
    QVERIFY(f.open());
    f.window->handleToolbarButton(1);

    QTest::keyClick(f.window.get(), Qt::Key_F4);
    auto *panel = f.find<OrderPanel>(u"外形框_添加销售单"_s);
    QVERIFY(panel && panel->isVisible());
    QCOMPARE(panel->size(), QSize(704, 480));
    QCOMPARE(panel->pos(), QPoint(392 + 32, 110));
    QCOMPARE(f.edit(u"编辑框_销售单_年份"_s)->text(), QString::number(QDate::currentDate().year()));
    QComboBox *party = f.combo(u"组合框_销售单_厂商地址"_s);
    QCOMPARE(comboItems(party), QStringList({u"张三鞋厂"_s, u"张三鞋业"_s, u"李四"_s, u"王五"_s}));
    QCOMPARE(Fixture::focused(), party);

    // Part of a name: the filter list offers both matches; Down takes the first into focus.
    Fixture::type(u"张三"_s);
    auto *filter = f.find<QListWidget>(u"列表框_销售单_厂商地址筛选"_s);
    QVERIFY(filter->isVisible());
    QCOMPARE(listItems(filter), QStringList({u"张三鞋厂"_s, u"张三鞋业"_s}));
    Fixture::press(Qt::Key_Down);
    QCOMPARE(Fixture::focused(), f.edit(u"编辑框35"_s));
    QCOMPARE(filter->currentRow(), 0);
    QCOMPARE(party->currentText(), u"张三");

    // Space takes the customer; its single item, price, unit and contact follow.
    Fixture::press(Qt::Key_Space);
    QVERIFY(!filter->isVisible());
    QCOMPARE(party->currentText(), u"张三鞋厂");
    QCOMPARE(f.combo(u"组合框_销售单_配送物品"_s)->currentText(), u"A01/白");
    QCOMPARE(f.combo(u"组合框_销售单_物品单价"_s)->currentText(), u"3.5");
    QCOMPARE(f.combo(u"组合框_销售单_物品单位"_s)->currentText(), u"双");
    QCOMPARE(f.combo(u"组合框_销售单_联系方式"_s)->currentText(), u"138");
    QCOMPARE(f.label(u"标签_销售单_配送物品提示"_s), u"商品种类：1 项 ，当前选择第： 1 项");
    QCOMPARE(Fixture::focused(), f.edit(u"编辑框35"_s));
    QCOMPARE(f.edit(u"编辑框35"_s)->text(), u""); // no space typed

    // AssistInput moves on after three digits in sizes 35..42.
    Fixture::type(u"100"_s);
    QCOMPARE(Fixture::focused(), f.edit(u"编辑框36"_s));
    Fixture::type(u"200"_s);
    QCOMPARE(Fixture::focused(), f.edit(u"编辑框37"_s));
    Fixture::type(u"5"_s);
    QCOMPARE(f.edit(u"编辑框_销售单_物品数量"_s)->text(), u"305");
    QCOMPARE(f.edit(u"编辑框_销售单_物品总额"_s)->text(), u"1067.5");
    QCOMPARE(f.label(u"标签_销售单_货物数量总数"_s), u"总数：305 双");
    Fixture::typeInto(f.edit(u"编辑框_销售单_产品备注"_s), u"加急"_s);

    Fixture::press(Qt::Key_Return);
    QVERIFY(!panel->isVisible());
    QVERIFY(f.settle());

    QVERIFY(f.prompter.calls().empty());
    RecordTable &sales = f.table(TableId::SalesDetail);
    QCOMPARE(sales.count(), 1);
    const Record record = sales.read(1);
    QCOMPARE(record.dateTime(fields::OrderDate).date(), QDate::currentDate());
    QCOMPARE(record.text(fields::Party), u"张三鞋厂");
    QCOMPARE(record.text(sizeFieldName(35)), u"100");
    QCOMPARE(record.text(sizeFieldName(36)), u"200");
    QCOMPARE(record.text(sizeFieldName(37)), u"5");
    QCOMPARE(record.text(sizeFieldName(12)), u"");
    QCOMPARE(record.text(fields::Quantity), u"305");
    QCOMPARE(record.text(fields::Amount), u"1067.5");
    QCOMPARE(record.text(fields::Remark), u"加急");
    QCOMPARE(record.text(fields::SystemCode), u"1");
    QCOMPARE(record.text(fields::RecordKind), u"销售");

    const RowStoreModel &rows = f.salesRows();
    QCOMPARE(rows.rowCount(), 1);
    QCOMPARE(rows.rows().cell(0, 0), todayText());
    QCOMPARE(rows.rows().cell(0, 1), u"张三鞋厂");
    QCOMPARE(rows.rows().cell(0, 41), u"305");
    QCOMPARE(rows.rows().cell(0, 47), u"1");
    auto *list = f.find<ListView>(u"超级列表框_销售管理"_s);
    QCOMPARE(list->selectedRowCount(), 1);
    QCOMPARE(f.label(u"标签_销售管理_数量总计"_s), u"305");
    QCOMPARE(f.label(u"标签_销售管理_金额总计"_s), u"1067");
    QCOMPARE(f.label(u"标签_销售管理_项目总计"_s), u"1");
    QCOMPARE(f.label(u"标签_销售管理_选中数量"_s), u"305");
    QCOMPARE(f.window->status().message(), u"添加销售单完毕！");
    QVERIFY(f.window->mainTab()->isEnabled());

    // The form is cleared for the next order; the remark and the date stay.
    QCOMPARE(party->count(), 0);
    QCOMPARE(f.edit(u"编辑框_销售单_物品数量"_s)->text(), u"0");
    QCOMPARE(f.label(u"标签_销售单_货物数量总数"_s), u"总数：0 双");
    QCOMPARE(f.edit(u"编辑框_销售单_产品备注"_s)->text(), u"加急");

    // The next order gets the next key.
    QTest::keyClick(f.window.get(), Qt::Key_F4);
    QVERIFY(panel->isVisible());
    Fixture::type(u"李"_s);
    QVERIFY(!filter->isVisible()); // a single match is taken at once
    QCOMPARE(party->currentText(), u"李四");
    QCOMPARE(comboItems(f.combo(u"组合框_销售单_配送物品"_s)), QStringList({u"C03"_s, u"C04"_s}));
    QCOMPARE(Fixture::focused(), f.edit(u"编辑框35"_s));
    Fixture::press(Qt::Key_Down); // the item combo takes the key: C03, then its cascade
    QCOMPARE(f.combo(u"组合框_销售单_配送物品"_s)->currentText(), u"C03");
    QCOMPARE(Fixture::focused(), f.edit(u"编辑框35"_s)); // its single price moved the focus back
    Fixture::typeInto(f.edit(u"编辑框12"_s), u"2"_s);
    QTest::keyClick(f.edit(u"编辑框33"_s), Qt::Key_Return);
    QVERIFY(f.settle());
    QCOMPARE(sales.count(), 2);
    QCOMPARE(sales.read(2).text(fields::SystemCode), u"2");
    QCOMPARE(sales.read(2).text(fields::Amount), u"10");
    QCOMPARE(f.label(u"标签_销售管理_数量总计"_s), u"307");
    QCOMPARE(f.label(u"标签_销售管理_项目总计"_s), u"2");
}

void OrderEntryTest::salesChecksAndTheDirectoryMatchChangeNothing()
{
    Fixture f;
    QVERIFY(f.open());
    f.window->handleToolbarButton(1);
    f.orders().openSalesOrderPanel();
    auto *panel = f.find<OrderPanel>(u"外形框_添加销售单"_s);
    QComboBox *party = f.combo(u"组合框_销售单_厂商地址"_s);
    auto *confirm = f.find<QPushButton>(u"按钮_添加销售单_确定"_s);

    struct Case {
        const char *name;
        std::function<void()> change;
        QString message;
    };
    const Case cases[] = {
        {"empty year", [&] { f.edit(u"编辑框_销售单_年份"_s)->clear(); }, u"年份不能为空！"_s},
        {"no real day", [&] { f.edit(u"编辑框_销售单_年份"_s)->setText(u"2024"_s); f.edit(u"编辑框_销售单_月份"_s)->setText(u"13"_s); },
         u"送货时间不是有效的日期，请检查后再试！"_s},
        {"empty quantity", [&] {
             f.edit(u"编辑框_销售单_月份"_s)->setText(u"2"_s);
             f.edit(u"编辑框_销售单_日期"_s)->setText(u"05"_s);
             f.edit(u"编辑框_销售单_物品数量"_s)->clear();
         },
         u"物品数量不能为空！"_s},
        {"no price: the amount is 0", [&] { f.edit(u"编辑框12"_s)->setText(u"3"_s); }, u"请将信息填写完整！"_s},
    };
    for (const Case &c : cases) {
        c.change();
        f.prompter.clearCalls();
        QTest::mouseClick(confirm, Qt::LeftButton);
        QCOMPARE(f.prompter.transcript(), QStringList{u"提示|"_s + c.message});
        QVERIFY2(panel->isVisible(), c.name);
        QCOMPARE(f.table(TableId::SalesDetail).count(), 0);
    }
    QCOMPARE(f.edit(u"编辑框_销售单_物品总额"_s)->text(), u"0");

    // 王五's two entries differ in the contact only: each of its prices and units shows twice,
    // and without a contact chosen no entry matches.
    party->setCurrentIndex(party->findText(u"王五"_s));
    f.orders().salesPanel().fillItems();
    QCOMPARE(comboItems(f.combo(u"组合框_销售单_物品单价"_s)), QStringList({u"2"_s, u"2"_s}));
    QCOMPARE(f.combo(u"组合框_销售单_物品单价"_s)->currentIndex(), -1);
    f.combo(u"组合框_销售单_物品单价"_s)->setCurrentIndex(1);
    f.orders().salesPanel().fillUnits();
    QCOMPARE(comboItems(f.combo(u"组合框_销售单_物品单位"_s)), QStringList({u"双"_s, u"双"_s}));
    f.combo(u"组合框_销售单_物品单位"_s)->setCurrentIndex(0);
    f.orders().salesPanel().fillContacts();
    QCOMPARE(comboItems(f.combo(u"组合框_销售单_联系方式"_s)), QStringList({u"160"_s, u"161"_s}));
    QCOMPARE(f.edit(u"编辑框_销售单_物品总额"_s)->text(), u"6"); // 3 x 2 at the unit step
    f.prompter.clearCalls();
    f.prompter.onPrompt = [&](const PromptCall &) {
        QVERIFY(!panel->isVisible());
        QVERIFY(f.window->mainTab()->isEnabled()); // released before the box
    };
    QTest::mouseClick(confirm, Qt::LeftButton);
    f.prompter.onPrompt = nullptr;
    QCOMPARE(f.prompter.transcript(), QStringList{u"提示|表格中有选择错误的信息，请检查后再试！"_s});
    QCOMPARE(f.window->status().message(), u"输入存在错误！");
    QVERIFY(panel->isVisible());
    QVERIFY(!f.orders().salesPanel().isAdding());
    QCOMPARE(f.table(TableId::SalesDetail).count(), 0);
    QCOMPARE(f.salesRows().rowCount(), 0);
    QCOMPARE(party->currentText(), u"王五"); // shown again unchanged

    // With the contact chosen it goes through; a refused remark would have changed nothing, but
    // the edit does not take more than the field holds.
    f.combo(u"组合框_销售单_联系方式"_s)->setCurrentIndex(1);
    QTest::mouseClick(confirm, Qt::LeftButton);
    QVERIFY(f.settle());
    QCOMPARE(f.table(TableId::SalesDetail).count(), 1);
    QCOMPARE(f.table(TableId::SalesDetail).read(1).text(fields::Contact), u"161");
    QCOMPARE(f.table(TableId::SalesDetail).read(1).dateTime(fields::OrderDate).date(), QDate(2024, 2, 5));
    QCOMPARE(f.salesRows().rows().cell(0, 0), u"2024年2月5日"); // the day the table holds
}

void OrderEntryTest::sizeEditKeysAndAssistInput()
{
    Fixture f;
    QVERIFY(f.open());
    f.window->handleToolbarButton(1);
    f.orders().openSalesOrderPanel();
    auto *assist = f.find<QLabel>(u"标签_销售单_辅助功能输入"_s);
    QCOMPARE(assist->text(), u"辅助输入：开（CTRL键）");

    // Ctrl toggles AssistInput in sizes 35..42 only.
    QTest::keyClick(f.edit(u"编辑框40"_s), Qt::Key_Control);
    QCOMPARE(assist->text(), u"辅助输入：关（CTRL键）");
    QTest::keyClick(f.edit(u"编辑框20"_s), Qt::Key_Control);
    QCOMPARE(assist->text(), u"辅助输入：关（CTRL键）");
    f.edit(u"编辑框38"_s)->setFocus();
    Fixture::type(u"100"_s);
    QCOMPARE(Fixture::focused(), f.edit(u"编辑框38"_s)); // off: no advance
    QTest::keyClick(f.edit(u"编辑框38"_s), Qt::Key_Control);
    QCOMPARE(assist->text(), u"辅助输入：开（CTRL键）");
    f.edit(u"编辑框43"_s)->setFocus();
    Fixture::type(u"100"_s);
    QCOMPARE(Fixture::focused(), f.edit(u"编辑框43"_s)); // no AssistInput in 43
    f.edit(u"编辑框42"_s)->setFocus();
    Fixture::type(u"12"_s);
    QCOMPARE(Fixture::focused(), f.edit(u"编辑框42"_s));
    Fixture::type(u"3"_s);
    QCOMPARE(Fixture::focused(), f.edit(u"编辑框43"_s)); // ascending tab order

    QCOMPARE(f.edit(u"编辑框_销售单_物品数量"_s)->text(), u"323");
    f.edit(u"编辑框12"_s)->setText(u"1"_s);
    f.edit(u"编辑框48"_s)->setText(u"1x"_s);
    QCOMPARE(f.edit(u"编辑框_销售单_物品数量"_s)->text(), u"325");
    QCOMPARE(f.label(u"标签_销售单_货物数量总数"_s), u"总数：325 双");

    // Enter confirms from sizes 32..44 only (the checks answer here: no price chosen).
    f.prompter.clearCalls();
    QTest::keyClick(f.edit(u"编辑框20"_s), Qt::Key_Return);
    QTest::keyClick(f.edit(u"编辑框45"_s), Qt::Key_Return);
    QVERIFY(f.prompter.calls().empty());
    QTest::keyClick(f.edit(u"编辑框32"_s), Qt::Key_Return);
    QTest::keyClick(f.edit(u"编辑框44"_s), Qt::Key_Enter);
    QCOMPARE(f.prompter.messageTexts(), QStringList({u"请将信息填写完整！"_s, u"请将信息填写完整！"_s}));

    // The label explains AssistInput.
    f.prompter.clearCalls();
    QTest::mouseClick(assist, Qt::LeftButton);
    QCOMPARE(f.prompter.transcript(), QStringList{u"提示|"_s + size_entry::AssistHelp.toString()});

    // Up in 35 with the filter list hidden and two items: the item combo takes focus and key.
    QComboBox *party = f.combo(u"组合框_销售单_厂商地址"_s);
    party->setCurrentIndex(party->findText(u"李四"_s));
    f.orders().salesPanel().fillItems();
    QComboBox *items = f.combo(u"组合框_销售单_配送物品"_s);
    QCOMPARE(items->count(), 2);
    QCOMPARE(items->currentIndex(), -1);
    f.edit(u"编辑框35"_s)->setText(u"7"_s);
    f.edit(u"编辑框35"_s)->setFocus();
    Fixture::press(Qt::Key_Down);
    QCOMPARE(items->currentText(), u"C03");
    QCOMPARE(f.combo(u"组合框_销售单_物品单价"_s)->currentText(), u"5");
    QCOMPARE(f.edit(u"编辑框35"_s)->text(), u""); // a single price empties and focuses size 35
    QCOMPARE(f.label(u"标签_销售单_配送物品提示"_s), u"商品种类：2 项 ，当前选择第： 1 项");
}

void OrderEntryTest::openingReloadsAStaleCustomerDirectory()
{
    Fixture f;
    QVERIFY(f.open());
    f.window->handleToolbarButton(1);
    QVERIFY(LedgerTestAccount::appendDirectoryEntry(f.table(TableId::SalesDirectory),
                                                     {u"赵六"_s, u"E06"_s, u"7"_s, u"双"_s, u"170"_s}, u"7"_s));
    auto *directory = f.find<ListView>(u"超级列表框_销售目录"_s);
    QCOMPARE(directory->model()->rowCount(), 6);

    QTest::mouseClick(f.find<QPushButton>(u"按钮_添加销售单"_s), Qt::LeftButton);
    QVERIFY(f.settle());
    auto *panel = f.find<OrderPanel>(u"外形框_添加销售单"_s);
    QVERIFY(panel->isVisible());
    QCOMPARE(directory->model()->rowCount(), 7);
    QCOMPARE(comboItems(f.combo(u"组合框_销售单_厂商地址"_s)).last(), u"赵六");

    // The new customer's entry is one of the choices now, and an order of it goes through.
    Fixture::type(u"赵"_s);
    QCOMPARE(f.combo(u"组合框_销售单_物品单价"_s)->currentText(), u"7");
    Fixture::type(u"4"_s);
    Fixture::press(Qt::Key_Return);
    QVERIFY(f.settle());
    QCOMPARE(f.table(TableId::SalesDetail).count(), 1);
    QCOMPARE(f.table(TableId::SalesDetail).read(1).text(fields::Amount), u"28");
}

void OrderEntryTest::addingFromTheDirectoryPreselectsTheRow()
{
    Fixture f;
    QVERIFY(f.open());
    f.window->handleToolbarButton(1);
    DirectoryPage &customers = f.ledgers->directories->customers();
    customers.list()->selectRow(3); // 李四 C04 6 双 150

    QAction *entry = nullptr;
    for (QAction *action : customers.menu()->actions()) {
        if (action->text() == u"添加销售单")
            entry = action;
    }
    QVERIFY(entry);
    // In the menu's first group, after 刷新 (the party entry's 添加销售商 may stand between).
    const QList<QAction *> entries = customers.menu()->actions();
    QVERIFY(entries.indexOf(entry) > entries.indexOf(customers.menu()->refreshAction()));
    for (qsizetype i = 0; i < entries.indexOf(entry); ++i)
        QVERIFY(!entries[i]->isSeparator());
    entry->trigger();
    QVERIFY(f.settle());
    QVERIFY(f.find<OrderPanel>(u"外形框_添加销售单"_s)->isVisible());
    QCOMPARE(f.combo(u"组合框_销售单_厂商地址"_s)->currentText(), u"李四");
    QCOMPARE(f.combo(u"组合框_销售单_配送物品"_s)->currentText(), u"C04");
    QCOMPARE(f.combo(u"组合框_销售单_物品单价"_s)->currentText(), u"6");
    QCOMPARE(f.combo(u"组合框_销售单_物品单位"_s)->currentText(), u"双");
    QCOMPARE(f.combo(u"组合框_销售单_联系方式"_s)->currentText(), u"150");

    // 王五 has one item: the cascade takes it, and the preselection ends there, leaving its
    // two equal prices to the user.
    f.orders().closeSalesOrderPanel();
    customers.list()->selectRow(5);
    f.orders().addSalesOrderFromDirectory();
    QCOMPARE(f.combo(u"组合框_销售单_厂商地址"_s)->currentText(), u"王五");
    QCOMPARE(f.combo(u"组合框_销售单_配送物品"_s)->currentText(), u"D05");
    QCOMPARE(f.combo(u"组合框_销售单_物品单价"_s)->count(), 2);
    QCOMPARE(f.combo(u"组合框_销售单_物品单价"_s)->currentIndex(), -1);
    QCOMPARE(f.label(u"标签_销售单_配送物品提示"_s), u""); // emptied for a single item

    // Nothing selected: the panel opens with nothing chosen.
    f.orders().closeSalesOrderPanel();
    customers.list()->clearSelection();
    f.orders().addSalesOrderFromDirectory();
    QCOMPARE(f.combo(u"组合框_销售单_厂商地址"_s)->currentText(), u"");
    QCOMPARE(f.combo(u"组合框_销售单_配送物品"_s)->count(), 0);
}

void OrderEntryTest::purchaseOrderAmountFollowsQuantityAndPrice()
{
    Fixture f;
    QVERIFY(f.open());
    f.window->handleToolbarButton(0);
    QTest::keyClick(f.window.get(), Qt::Key_F4);
    auto *panel = f.find<OrderPanel>(u"外形框_添加进货单"_s);
    QVERIFY(panel->isVisible());
    QCOMPARE(panel->pos(), QPoint(430, 100));
    QCOMPARE(panel->size(), QSize(320, 456));
    QVERIFY(!f.find<OrderPanel>(u"外形框_添加销售单"_s)->isVisible());

    Fixture::type(u"丙"_s); // one supplier: taken, one item, two prices
    QComboBox *prices = f.combo(u"组合框_进货单_物品单价"_s);
    QCOMPARE(comboItems(prices), QStringList({u"4"_s, u"4.5"_s}));
    QLineEdit *quantity = f.edit(u"编辑框_进货单_物品数量"_s);
    QLineEdit *amount = f.edit(u"编辑框_进货单_物品总额"_s);
    QCOMPARE(Fixture::focused(), quantity);

    Fixture::type(u"2.5"_s);
    QCOMPARE(amount->text(), u"0"); // no price yet
    prices->setFocus();
    Fixture::press(Qt::Key_Down); // price 4: the amount follows (2.5 x 4, the fraction kept)
    QCOMPARE(prices->currentText(), u"4");
    QCOMPARE(amount->text(), u"10");
    QCOMPARE(f.combo(u"组合框_进货单_联系方式"_s)->currentText(), u"777");
    QCOMPARE(Fixture::focused(), quantity);

    // A typed amount stands until the quantity changes.
    amount->setText(u"9.5"_s);
    Fixture::typeInto(f.edit(u"编辑框_进货单_产品备注"_s), u"首批"_s);
    f.prompter.clearCalls();
    QTest::keyClick(f.edit(u"编辑框_进货单_日期"_s), Qt::Key_Return); // not a confirming edit
    QVERIFY(f.prompter.calls().empty());
    QTest::keyClick(f.edit(u"编辑框_进货单_发票单号"_s), Qt::Key_Return);
    QVERIFY(!panel->isVisible());
    QVERIFY(f.settle());

    RecordTable &purchases = f.table(TableId::PurchaseDetail);
    QCOMPARE(purchases.count(), 1);
    const Record record = purchases.read(1);
    QCOMPARE(record.text(fields::Quantity), u"2.5");
    QCOMPARE(record.text(fields::Amount), u"9.5");
    QCOMPARE(record.text(fields::Remark), u"首批");
    QCOMPARE(record.text(fields::RecordKind), u"进货");
    QCOMPARE(record.text(fields::SystemCode), u"1");
    QCOMPARE(f.purchaseRows().rowCount(), 1);
    QCOMPARE(f.purchaseRows().rows().row(0),
             QStringList({todayText(), u"丙料行"_s, u"橡胶"_s, u"4"_s, u"2.5"_s, u"9.5"_s, u"kg"_s, u""_s, u"777"_s,
                          u"首批"_s, u"1"_s}));
    QCOMPARE(f.label(u"标签_进货管理_金额总计"_s), u"9");
    QCOMPARE(f.label(u"标签_进货管理_选中金额"_s), u"9.5");
    QVERIFY(f.find<ListView>(u"超级列表框_进货管理"_s)->isColumnShown(4));
    QVERIFY(!f.find<ListView>(u"超级列表框_进货管理"_s)->isColumnShown(7)); // fitted: empty 发票单号 hidden

    // Closed and cleared, remark included.
    QCOMPARE(f.combo(u"组合框_进货单_厂商地址"_s)->count(), 0);
    QCOMPARE(f.edit(u"编辑框_进货单_产品备注"_s)->text(), u"");
    QCOMPARE(quantity->text(), u"");

    // An empty quantity is refused; an empty amount is not checked.
    f.orders().openPurchaseOrderPanel();
    Fixture::type(u"丁"_s);
    QCOMPARE(f.combo(u"组合框_进货单_联系方式"_s)->currentText(), u"888");
    f.prompter.clearCalls();
    QTest::keyClick(quantity, Qt::Key_Return);
    QCOMPARE(f.prompter.transcript(), QStringList{u"提示|物品数量不能为空！"_s});
    quantity->setText(u"3"_s);
    QCOMPARE(amount->text(), u"27");
    amount->clear();
    QTest::keyClick(quantity, Qt::Key_Return);
    QVERIFY(f.settle());
    QCOMPARE(purchases.count(), 2);
    QCOMPARE(purchases.read(2).text(fields::Amount), u"");
    QCOMPARE(purchases.read(2).text(fields::SystemCode), u"2");
}

void OrderEntryTest::purchaseFilterAndSpaceInTheQuantity()
{
    Fixture f;
    QVERIFY(f.open());
    f.window->handleToolbarButton(0);
    f.orders().openPurchaseOrderPanel();
    QComboBox *party = f.combo(u"组合框_进货单_厂商地址"_s);
    QCOMPARE(comboItems(party), QStringList({u"丙料行"_s, u"丁胶厂"_s}));
    auto *filter = f.find<QListWidget>(u"列表框_进货单_厂商地址筛选"_s);
    QLineEdit *quantity = f.edit(u"编辑框_进货单_物品数量"_s);

    // Space while the list is hidden is typed like any character.
    quantity->setFocus();
    Fixture::type(u"1 "_s);
    QCOMPARE(quantity->text(), u"1 ");
    quantity->clear();

    party->setFocus();
    Fixture::type(u"厂"_s); // a pattern matching only 丁胶厂
    QCOMPARE(party->currentText(), u"丁胶厂");
    QCOMPARE(Fixture::focused(), quantity);
    party->setFocus();
    party->lineEdit()->selectAll();
    Fixture::type(u"."_s); // a typed pattern: any character
    QVERIFY(filter->isVisible());
    QCOMPARE(listItems(filter), QStringList({u"丙料行"_s, u"丁胶厂"_s}));
    QCOMPARE(f.combo(u"组合框_进货单_配送物品"_s)->count(), 0); // emptied by the change
    Fixture::press(Qt::Key_Down);
    QCOMPARE(Fixture::focused(), quantity);
    Fixture::press(Qt::Key_Down);
    Fixture::press(Qt::Key_Down); // stays on the last entry
    QCOMPARE(filter->currentRow(), 1);
    Fixture::press(Qt::Key_Up);
    QCOMPARE(filter->currentRow(), 0);
    Fixture::press(Qt::Key_Space);
    QCOMPARE(party->currentText(), u"丙料行");
    QCOMPARE(quantity->text(), u""); // the space was not typed
    QVERIFY(!filter->isVisible());
    QCOMPARE(listItems(filter).size(), 2); // the entries stay

    // A whole name committed by the input method is taken when the combo is left.
    party->setFocus();
    party->lineEdit()->selectAll();
    commit(u"丁胶厂"_s);
    QCOMPARE(party->currentText(), u"丁胶厂");
    QCOMPARE(f.combo(u"组合框_进货单_配送物品"_s)->count(), 0);
    f.edit(u"编辑框_进货单_发票单号"_s)->setFocus();
    QCOMPARE(f.combo(u"组合框_进货单_配送物品"_s)->currentText(), u"胶水");
    QCOMPARE(Fixture::focused(), quantity);

    // Emptying the text hides the list.
    party->setFocus();
    party->lineEdit()->selectAll();
    Fixture::type(u"."_s);
    QVERIFY(filter->isVisible());
    party->lineEdit()->selectAll();
    Fixture::press(Qt::Key_Backspace);
    QVERIFY(!filter->isVisible());
}

void OrderEntryTest::pageSwitchesClosePanelsAndInputIsLimited()
{
    Fixture f;
    QVERIFY(f.open());
    f.window->handleToolbarButton(1);
    f.orders().openSalesOrderPanel();
    auto *sales = f.find<OrderPanel>(u"外形框_添加销售单"_s);

    // The panel is dragged by its handle.
    auto *handle = f.find<QLabel>(u"标签_添加销售单_移动控件"_s);
    const QPoint start = sales->pos();
    const QPoint grip(10, 10);
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, grip);
    const QPoint to = grip + QPoint(50, 20);
    QMouseEvent move(QEvent::MouseMove, to, handle->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, to);
    QCOMPARE(sales->pos(), start + QPoint(50, 20));

    Fixture::type(u"李"_s);
    QVERIFY(f.combo(u"组合框_销售单_配送物品"_s)->count() > 0);

    // The remark holds at most its field's 80 bytes, and no character GBK lacks.
    QLineEdit *remark = f.edit(u"编辑框_销售单_产品备注"_s);
    Fixture::typeInto(remark, QString(50, u'长'));
    QCOMPARE(remark->text(), QString(40, u'长'));
    remark->clear();
    Fixture::typeInto(remark, u"a😀b"_s);
    QCOMPARE(remark->text(), u"ab");
    QLineEdit *size = f.edit(u"编辑框40"_s);
    Fixture::typeInto(size, u"12345678901"_s);
    QCOMPARE(size->text(), u"1234567890");

    f.window->handleToolbarButton(4); // another page: both pages' panels close
    QVERIFY(!sales->isVisible());
    QCOMPARE(f.combo(u"组合框_销售单_厂商地址"_s)->count(), 0);
    QCOMPARE(f.combo(u"组合框_销售单_配送物品"_s)->count(), 0);

    f.window->handleToolbarButton(0);
    f.orders().openPurchaseOrderPanel();
    auto *purchase = f.find<OrderPanel>(u"外形框_添加进货单"_s);
    QVERIFY(purchase->isVisible());
    f.window->handleToolbarButton(1);
    QVERIFY(!purchase->isVisible());

    // While another job holds the lock a confirmation waits its turn with a message.
    f.orders().openSalesOrderPanel();
    {
        auto busy = f.window->busyLock().hold();
        f.prompter.clearCalls();
        f.orders().addSalesOrder();
        QCOMPARE(f.prompter.transcript(), QStringList{u"提示|还有未处理完成的数据！请稍等..."_s});
        QVERIFY(sales->isVisible());
    }
}

// Quantities beyond the 64-bit integers are billed with their size and sign and totalled exactly; a
// quantity of blanks is an empty quantity; a cleared sales form reads 0 whatever the sizes held.
void OrderEntryTest::hugeAndBlankQuantities()
{
    Fixture f;
    QVERIFY(f.open());
    const QString huge = u"99999999999999999999"_s; // 20 digits, as wide as 物品数量

    f.window->handleToolbarButton(1);
    f.orders().openSalesOrderPanel();
    Fixture::type(u"李"_s);
    Fixture::press(Qt::Key_Down); // C03 at 5
    QCOMPARE(f.combo(u"组合框_销售单_物品单价"_s)->currentText(), u"5");
    QLineEdit *salesQuantity = f.edit(u"编辑框_销售单_物品数量"_s);
    Fixture::typeInto(salesQuantity, u"  "_s);
    f.prompter.clearCalls();
    f.orders().addSalesOrder();
    QCOMPARE(f.prompter.transcript(), QStringList{u"提示|物品数量不能为空！"_s});
    QCOMPARE(f.table(TableId::SalesDetail).count(), 0);

    salesQuantity->clear();
    Fixture::typeInto(salesQuantity, huge);
    QCOMPARE(f.edit(u"编辑框_销售单_物品总额"_s)->text(), u"500000000000000000000");
    f.orders().addSalesOrder();
    QVERIFY(f.settle());
    QCOMPARE(f.table(TableId::SalesDetail).count(), 1);
    QCOMPARE(f.table(TableId::SalesDetail).read(1).text(fields::Quantity), huge);
    QCOMPARE(f.table(TableId::SalesDetail).read(1).text(fields::Amount), u"500000000000000000000");
    QCOMPARE(f.label(u"标签_销售管理_数量总计"_s), huge);
    QCOMPARE(f.label(u"标签_销售管理_金额总计"_s), u"500000000000000000000");
    QCOMPARE(f.label(u"标签_销售管理_选中数量"_s), huge);
    QCOMPARE(f.label(u"标签_销售管理_选中金额"_s), u"500000000000000000000");
    // The size edits were empty before the clear, and the form reads 0 all the same.
    QCOMPARE(salesQuantity->text(), u"0");
    QCOMPARE(f.label(u"标签_销售单_货物数量总数"_s), u"总数：0 双");

    f.window->handleToolbarButton(0);
    f.orders().openPurchaseOrderPanel();
    f.combo(u"组合框_进货单_厂商地址"_s)->setFocus();
    Fixture::type(u"厂"_s); // 丁胶厂, 胶水 at 9
    QLineEdit *quantity = f.edit(u"编辑框_进货单_物品数量"_s);
    QCOMPARE(Fixture::focused(), quantity);
    Fixture::type(u" "_s);
    f.prompter.clearCalls();
    f.orders().addPurchaseOrder();
    QCOMPARE(f.prompter.transcript(), QStringList{u"提示|物品数量不能为空！"_s});
    QCOMPARE(f.table(TableId::PurchaseDetail).count(), 0);

    quantity->clear();
    Fixture::typeInto(quantity, huge);
    f.orders().addPurchaseOrder();
    QVERIFY(f.settle());
    QCOMPARE(f.table(TableId::PurchaseDetail).count(), 1);
    QCOMPARE(f.table(TableId::PurchaseDetail).read(1).text(fields::Amount), u"900000000000000000000");
    QCOMPARE(f.label(u"标签_进货管理_数量总计"_s), huge);
    QCOMPARE(f.label(u"标签_进货管理_金额总计"_s), u"900000000000000000000");
    QCOMPARE(f.label(u"标签_进货管理_选中数量"_s), huge);
    QCOMPARE(f.label(u"标签_进货管理_选中金额"_s), u"900000000000000000000");
}

// The filter list lives only while the focus is in the combo, the list, or the arrow-key edit that
// Down hands it to: left open, Down and Space in a size box would drive it and could take another
// customer.
void OrderEntryTest::theFilterListClosesWhenTheFocusLeavesIt()
{
    Fixture f;
    QVERIFY(f.open());
    f.window->handleToolbarButton(1);
    QTest::keyClick(f.window.get(), Qt::Key_F4);
    QComboBox *party = f.combo(u"组合框_销售单_厂商地址"_s);
    auto *filter = f.find<QListWidget>(u"列表框_销售单_厂商地址筛选"_s);
    QLineEdit *size35 = f.edit(u"编辑框35"_s);

    // A whole name typed after a part keeps the list as it was; Tab takes the name and closes it.
    Fixture::type(u"张三"_s);
    QVERIFY(filter->isVisible());
    Fixture::type(u"鞋业"_s);
    QCOMPARE(party->currentText(), u"张三鞋业");
    QVERIFY(filter->isVisible());
    Fixture::press(Qt::Key_Tab);
    QVERIFY(!filter->isVisible());
    QCOMPARE(f.combo(u"组合框_销售单_配送物品"_s)->currentText(), u"B02");
    size35->setFocus();
    Fixture::press(Qt::Key_Space);
    QCOMPARE(party->currentText(), u"张三鞋业"); // no other customer taken

    // A click into a size box closes it as well; Down hands the focus over and keeps it open,
    // until the focus goes on from there.
    party->setFocus();
    party->lineEdit()->selectAll();
    Fixture::type(u"张"_s);
    QVERIFY(filter->isVisible());
    size35->setFocus(Qt::MouseFocusReason);
    QVERIFY(!filter->isVisible());
    party->setFocus();
    party->lineEdit()->selectAll();
    Fixture::type(u"张"_s);
    QVERIFY(filter->isVisible());
    Fixture::press(Qt::Key_Down);
    QCOMPARE(Fixture::focused(), size35);
    QVERIFY(filter->isVisible());
    f.edit(u"编辑框36"_s)->setFocus(Qt::MouseFocusReason);
    QVERIFY(!filter->isVisible());
}

// A focused combo that is destroyed loses the focus inside its destructor. That last event is no
// leave by the user: the filter must not act on it (its handlers would read a dying combo).
void OrderEntryTest::theTypingFilterIgnoresItsDyingCombo()
{
    QWidget top;
    top.resize(320, 200);
    auto *holder = new QWidget(&top); // as a panel holds its controls
    auto *combo = new QComboBox(holder);
    combo->setEditable(true);
    combo->addItems({u"甲鞋厂"_s, u"乙鞋厂"_s});
    auto *list = new QListWidget(holder);
    auto *timer = new QTimer(holder);
    auto *edit = new QLineEdit(holder);
    edit->move(0, 100);
    auto *filter = new PartyTypingFilter(combo, list, timer, edit, holder);
    QObject *comboObject = combo;
    int leaves = 0;
    int dyingLeaves = 0;
    QObject::connect(filter, &PartyTypingFilter::comboLeft, [&] {
        ++leaves;
        if (!qobject_cast<QComboBox *>(comboObject))
            ++dyingLeaves;
    });
    top.show();
    top.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&top));

    combo->setFocus();
    QVERIFY(combo->hasFocus());
    edit->setFocus();
    QCOMPARE(leaves, 1); // an ordinary leave
    combo->setFocus();
    QVERIFY(combo->hasFocus());
    delete combo;
    QCOMPARE(dyingLeaves, 0);
    QCOMPARE(leaves, 1);
    delete holder;
}

// A supplier whose first letter is already a single match: the filter takes the name and hands the
// focus to 物品数量, so the rest of the name typed letter by letter lands there. Such a quantity
// is refused with a message and nothing is stored; a number then goes through.
void OrderEntryTest::aSupplierNameTypedOnIntoTheQuantityIsRefused()
{
    struct Suppliers : Fixture {
        bool fill() override
        {
            return data.appendDirectoryEntries(TableId::PurchaseDirectory,
                                               {
                                                   {u"东莞橡胶厂"_s, u"橡胶"_s, u"8"_s, u"kg"_s, u"769"_s, u"1"_s},
                                                   {u"丙料行"_s, u"胶水"_s, u"9"_s, u"桶"_s, u"777"_s, u"2"_s},
                                               });
        }
    } f;
    QVERIFY(f.open());
    f.window->handleToolbarButton(0);
    QTest::keyClick(f.window.get(), Qt::Key_F4);
    QComboBox *party = f.combo(u"组合框_进货单_厂商地址"_s);
    QVERIFY(party->hasFocus());
    QLineEdit *quantity = f.edit(u"编辑框_进货单_物品数量"_s);

    Fixture::type(u"东莞橡胶厂"_s);
    QCOMPARE(party->currentText(), u"东莞橡胶厂"); // taken whole after the first letter
    QCOMPARE(f.combo(u"组合框_进货单_联系方式"_s)->currentText(), u"769");
    QCOMPARE(Fixture::focused(), quantity);
    QCOMPARE(quantity->text(), u"莞橡胶厂");

    f.prompter.clearCalls();
    f.find<QPushButton>(u"按钮_添加进货单_确定"_s)->click();
    QVERIFY(f.settle());
    QCOMPARE(f.prompter.transcript(), QStringList{u"提示|物品数量必须是数字！"_s});
    QCOMPARE(f.table(TableId::PurchaseDetail).count(), 0);
    QCOMPARE(f.purchaseRows().rowCount(), 0);
    QVERIFY(f.find<OrderPanel>(u"外形框_添加进货单"_s)->isVisible());
    QCOMPARE(quantity->text(), u"莞橡胶厂"); // left for the user to correct

    // A typed amount that is no number is refused too; the empty amount stays allowed.
    quantity->setText(u"12"_s);
    QCOMPARE(f.edit(u"编辑框_进货单_物品总额"_s)->text(), u"96");
    f.edit(u"编辑框_进货单_物品总额"_s)->setText(u"九十六"_s);
    f.prompter.clearCalls();
    f.find<QPushButton>(u"按钮_添加进货单_确定"_s)->click();
    QVERIFY(f.settle());
    QCOMPARE(f.prompter.transcript(), QStringList{u"提示|物品总额必须是数字！"_s});
    QCOMPARE(f.table(TableId::PurchaseDetail).count(), 0);

    f.edit(u"编辑框_进货单_物品总额"_s)->setText(u"96"_s);
    f.prompter.clearCalls();
    f.find<QPushButton>(u"按钮_添加进货单_确定"_s)->click();
    QVERIFY(f.settle());
    QVERIFY(f.prompter.calls().empty());
    QCOMPARE(f.table(TableId::PurchaseDetail).count(), 1);
    QCOMPARE(f.table(TableId::PurchaseDetail).read(1).text(fields::Party), u"东莞橡胶厂");
    QCOMPARE(f.table(TableId::PurchaseDetail).read(1).text(fields::Quantity), u"12");
    QCOMPARE(f.table(TableId::PurchaseDetail).read(1).text(fields::Amount), u"96");
}

QTEST_MAIN(OrderEntryTest)
#include "order_entry_test.moc"
