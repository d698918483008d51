#include "common/ui/lists/list_view.h"
#include "common/ui/lists/row_store_model.h"
#include "ledgers/core/directory_entry_key.h"
#include "ledgers/core/directory_list_layout.h"
#include "ledgers/ui/blank_parties.h"
#include "ledgers/ui/detail_list_page.h"
#include "ledgers/ui/detail_lists.h"
#include "ledgers/ui/directories.h"
#include "ledgers/ui/directory_entries.h"
#include "ledgers/ui/directory_entry_editor.h"
#include "ledgers/ui/directory_merger.h"
#include "ledgers/ui/directory_page.h"
#include "ledgers/ui/entry_panel.h"
#include "ledgers/ui/ledgers.h"
#include "shell/ui/main_window.h"
#include "tests/ledgers/ledger_test_account.h"
#include "tests/ledgers/ui/ledger_window_fixture.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const DirectoryEntryKey A{u"甲"_s, u"A1"_s, u"2"_s, u"双"_s, u"111"_s};
const DirectoryEntryKey B{u"甲"_s, u"A1"_s, u"3"_s, u"双"_s, u"111"_s};
const DirectoryEntryKey C{u"乙"_s, u"B1"_s, u"5"_s, u"个"_s, u"222"_s};
const DirectoryEntryKey S{u"丙"_s, u"料"_s, u"8"_s, u"kg"_s, u"777"_s};
const DirectoryEntryKey T{u"丙"_s, u"料"_s, u"9"_s, u"kg"_s, u"777"_s};

// The main window with the ledgers installed. Customers A (1), B (2), C (3): A has sales 1 and 3,
// B sale 2, C none. Suppliers S (1) and T (2): S has purchases 1 and 2.
struct Fixture : LedgerWindowFixture {
    bool fill() override
    {
        const QDate day(2024, 3, 5);
        const auto keyTexts = &LedgerTestAccount::keyTexts;
        return LedgerTestAccount::appendDirectoryEntry(data.table(TableId::SalesDirectory), A, u"1"_s)
            && LedgerTestAccount::appendDirectoryEntry(data.table(TableId::SalesDirectory), B, u"2"_s)
            && LedgerTestAccount::appendDirectoryEntry(data.table(TableId::SalesDirectory), C, u"3"_s)
            && LedgerTestAccount::appendDirectoryEntry(data.table(TableId::PurchaseDirectory), S, u"1"_s)
            && LedgerTestAccount::appendDirectoryEntry(data.table(TableId::PurchaseDirectory), T, u"2"_s)
            && data.addSale(day, A.party, u"10"_s, u"20"_s, u"1"_s, {{36, u"10"_s}}, keyTexts(A))
            && data.addSale(day, B.party, u"1"_s, u"3"_s, u"2"_s, {}, keyTexts(B))
            && data.addSale(day, A.party, u"4"_s, u"8"_s, u"3"_s, {}, keyTexts(A))
            && data.addPurchase(day, S.party, u"2"_s, u"16"_s, u"1"_s, keyTexts(S))
            && data.addPurchase(day, S.party, u"1"_s, u"8"_s, u"2"_s, keyTexts(S));
    }

    QLineEdit *edit(const QString &word, QStringView field) const
    {
        return find<QLineEdit>(u"编辑框_"_s + word + u"_"_s + field.toString());
    }
    void type(const QString &word, const DirectoryEntryKey &key)
    {
        edit(word, fields::Party)->setText(key.party);
        edit(word, fields::Item)->setText(key.item);
        edit(word, fields::UnitPrice)->setText(key.price);
        edit(word, fields::Unit)->setText(key.unit);
        edit(word, fields::Contact)->setText(key.contact);
    }

    DirectoryEntries &entries() const { return *ledgers->directoryEntries; }
    bool busy() { return window->busyLock().isBusy(); }

    void selectRow(DirectoryPage &page, int row)
    {
        page.list()->selectionModel()->setCurrentIndex(page.model()->index(row, 0),
                                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

    QStringList codes(TableId id)
    {
        QStringList list;
        for (int n = 1; n <= table(id).count(); ++n)
            list.append(table(id).read(n).text(fields::SystemCode));
        return list;
    }
    DirectoryEntryKey keyOf(TableId id, int n)
    {
        const Record r = table(id).read(n);
        return {r.text(fields::Party), r.text(fields::Item), r.text(fields::UnitPrice), r.text(fields::Unit),
                r.text(fields::Contact)};
    }
};

// Suppliers S and T both hold the code "1"; S has purchases 1 and 2.
struct SharedCodeFixture : Fixture {
    bool fill() override
    {
        const QDate day(2024, 3, 5);
        return LedgerTestAccount::appendDirectoryEntry(data.table(TableId::PurchaseDirectory), S, u"1"_s)
            && LedgerTestAccount::appendDirectoryEntry(data.table(TableId::PurchaseDirectory), T, u"1"_s)
            && data.addPurchase(day, S.party, u"2"_s, u"16"_s, u"1"_s, LedgerTestAccount::keyTexts(S))
            && data.addPurchase(day, S.party, u"1"_s, u"8"_s, u"2"_s, LedgerTestAccount::keyTexts(S));
    }
};

const QString CustomerWord = u"添加销售商"_s;
const QString SupplierWord = u"添加进货商"_s;

} // namespace

class DirectoryEntriesTest : public QObject {
    Q_OBJECT

private slots:
    void addPanelChecksAndMessages()
    {
        Fixture f;
        QVERIFY(f.open());
        f.window->mainTab()->setCurrentIndex(1);
        f.window->hooks().openAddCustomerPanel(); // F3 on the sales page
        auto *panel = f.find<EntryPanel>(u"外形框_添加销售商"_s);
        QVERIFY(panel && !panel->isHidden());
        QCOMPARE(panel->pos(), QPoint(40, 100));
        auto *ok = f.find<QPushButton>(u"按钮_添加销售商_确定"_s);
        QCOMPARE(ok->text(), u"确定添加"_s);
        QCOMPARE(f.find<QGroupBox>(u"分组框_添加销售商"_s)->title(), u"添加销售商"_s);
        auto *hint = f.find<QLabel>(u"标签_添加销售商_提示"_s);
        QCOMPARE(hint->text(), u"提示：请遵循正确的输入格式进行输入"_s);

        // The help beside the panel.
        QTest::mouseClick(hint, Qt::LeftButton);
        QCOMPARE(panel->width(), 616);
        QTest::mouseClick(hint, Qt::LeftButton);
        QCOMPARE(panel->width(), 296);

        // An empty field, then a known contact declined, then an identical entry.
        QTest::mouseClick(ok, Qt::LeftButton);
        f.type(CustomerWord, A);
        f.prompter.answerQuestion(false);
        QTest::mouseClick(ok, Qt::LeftButton);
        f.prompter.answerQuestion(true);
        QTest::mouseClick(ok, Qt::LeftButton);
        QVERIFY(f.settle());
        QCOMPARE(f.prompter.transcript(), QStringList({u"提示|请填入内容！"_s,
                                                       u"提示|已经存在这个电话号码，您需要继续添加吗?"_s,
                                                       u"提示|已经存在这个电话号码，您需要继续添加吗?"_s,
                                                       u"提示|已经存在这个项目！"_s}));
        QCOMPARE(f.table(TableId::SalesDirectory).count(), 3);
        QVERIFY(!panel->isHidden());
        QVERIFY(!f.busy());

        // The edits take no more than their fields store (物品单位: 10 GBK bytes).
        QLineEdit *unit = f.edit(CustomerWord, fields::Unit);
        unit->clear();
        unit->insert(u"一二三四五"_s);
        unit->insert(u"六"_s); // typed beyond the width: refused
        QCOMPARE(unit->text(), u"一二三四五"_s);
        QVERIFY(f.prompter.problems().isEmpty());
    }

    void doubleOkStoresOneEntryAndRefreshesTheDirectory()
    {
        Fixture f;
        QVERIFY(f.open());
        f.entries().openAddCustomerPanel();
        const DirectoryEntryKey added{u"丁"_s, u"D1"_s, u"6"_s, u"双"_s, u"444"_s};
        f.type(CustomerWord, added);
        auto *ok = f.find<QPushButton>(u"按钮_添加销售商_确定"_s);
        QTest::mouseClick(ok, Qt::LeftButton);
        // The panel's texts change while the first confirmation runs: it keeps its copy.
        f.edit(CustomerWord, fields::Party)->setText(u"别的"_s);
        f.entries().confirmCustomerEntry();
        QVERIFY(f.busy());
        QVERIFY(f.settle());
        QVERIFY(!f.busy());
        QCOMPARE(f.codes(TableId::SalesDirectory), QStringList({u"1"_s, u"2"_s, u"3"_s, u"4"_s}));
        QCOMPARE(f.keyOf(TableId::SalesDirectory, 4), added);
        QCOMPARE(f.customers().model()->rowCount(), 4);
        QCOMPARE(f.customers().model()->rows().cell(3, directory_columns::Code), u"4"_s);
        QVERIFY(f.customers().categories().parties.contains(u"丁"_s));
        QVERIFY(f.find<EntryPanel>(u"外形框_添加销售商"_s)->isHidden());
        QCOMPARE(f.window->status().message(), u"添加销售商操作完成！"_s);
        QVERIFY(f.prompter.calls().empty());
    }

    void modifyMovesTheRecordsToTheNewEntry()
    {
        Fixture f;
        QVERIFY(f.open());
        f.selectRow(f.customers(), 0);
        f.entries().editCustomerEntry();
        auto *ok = f.find<QPushButton>(u"按钮_添加销售商_确定"_s);
        QCOMPARE(ok->text(), u"确定修改"_s);
        auto *group = f.find<QGroupBox>(u"分组框_添加销售商"_s);
        QCOMPARE(group->title(), u"修改销售商"_s);
        QCOMPARE(f.edit(CustomerWord, fields::Party)->text(), A.party);
        QCOMPARE(f.entries().editor(LedgerSide::Sales).editedEntryCode(), u"1"_s);

        QTest::mouseClick(ok, Qt::LeftButton); // nothing changed
        QVERIFY(f.settle());
        QCOMPARE(f.prompter.messageTexts(), QStringList({u"已经存在这个项目！请选择数据迁移即可！"_s}));
        QCOMPARE(f.codes(TableId::SalesDirectory), QStringList({u"1"_s, u"2"_s, u"3"_s}));

        f.prompter.clearCalls();
        f.edit(CustomerWord, fields::UnitPrice)->setText(u"4"_s);
        QTest::mouseClick(ok, Qt::LeftButton);
        QVERIFY(f.settle());
        QVERIFY(f.prompter.calls().empty()); // a customer modification shows no message
        QCOMPARE(f.codes(TableId::SalesDirectory), QStringList({u"2"_s, u"3"_s, u"4"_s}));
        DirectoryEntryKey changed = A;
        changed.price = u"4"_s;
        QCOMPARE(f.keyOf(TableId::SalesDetail, 1), changed);
        QCOMPARE(f.keyOf(TableId::SalesDetail, 2), B);
        QCOMPARE(f.table(TableId::SalesDetail).read(3).text(fields::Amount), u"16"_s);
        QCOMPARE(f.customers().model()->rows().cell(2, directory_columns::Code), u"4"_s);
        QCOMPARE(f.window->status().message(), u"修改销售商完毕！"_s);
        QVERIFY(!f.busy());
    }

    void supplierModificationEndsWithTheMergeMessage()
    {
        Fixture f;
        QVERIFY(f.open());
        f.selectRow(f.suppliers(), 0);
        f.entries().editSupplierEntry();
        f.edit(SupplierWord, fields::Unit)->setText(u"吨"_s);
        f.entries().confirmSupplierEntry();
        QVERIFY(f.settle());
        QCOMPARE(f.prompter.transcript(), QStringList({u"提示|合并成功"_s}));
        QCOMPARE(f.codes(TableId::PurchaseDirectory), QStringList({u"2"_s, u"3"_s}));
        QCOMPARE(f.table(TableId::PurchaseDetail).read(2).text(fields::Unit), u"吨"_s);
        QCOMPARE(f.window->status().message(), u"修改进货商操作完毕！"_s);
    }

    void mergePanelRefusesUntilATargetIsPickedThenMerges()
    {
        Fixture f;
        QVERIFY(f.open());
        f.selectRow(f.customers(), 0);
        f.entries().openCustomerMergePanel();
        QVERIFY(f.busy()); // held while the panel is open
        auto *panel = f.find<QWidget>(u"外形框_销售商数据迁移"_s);
        QVERIFY(panel && !panel->isHidden());
        QCOMPARE(f.find<QLabel>(u"标签_被合并的系统编码_销售商"_s)->text(), u"1"_s);
        auto *list = f.find<ListView>(u"超级列表框_合并厂商_目录_销售商"_s);
        QCOMPARE(list->model()->rowCount(), 3);
        auto *ok = f.find<QPushButton>(u"按钮_合并厂商_确定_销售商"_s);

        QTest::mouseClick(ok, Qt::LeftButton); // no target yet
        list->selectionModel()->setCurrentIndex(list->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
        QTest::mouseClick(ok, Qt::LeftButton); // itself
        QCOMPARE(f.prompter.messageTexts(), QStringList({u"请先在列表中选择合并的厂商！"_s, u"不能合并自身！"_s}));
        QVERIFY(!panel->isHidden());

        list->selectionModel()->setCurrentIndex(list->model()->index(1, 0), QItemSelectionModel::ClearAndSelect);
        QCOMPARE(f.find<QLabel>(u"标签_合并的厂商编码_销售商"_s)->text(), u"2"_s);
        QTest::mouseClick(ok, Qt::LeftButton);
        QVERIFY(panel->isHidden());
        QVERIFY(f.busy()); // from OK until the reloads end
        QVERIFY(f.settle());
        QVERIFY(!f.busy());
        QCOMPARE(f.codes(TableId::SalesDirectory), QStringList({u"2"_s, u"3"_s}));
        for (int n = 1; n <= 3; ++n)
            QCOMPARE(f.keyOf(TableId::SalesDetail, n), B);
        QCOMPARE(f.table(TableId::SalesDetail).read(1).text(fields::Amount), u"30"_s);
        QCOMPARE(f.customers().model()->rowCount(), 2);
        QCOMPARE(f.ledgers->detailLists->sales().model()->rowCount(), 3);
        QCOMPARE(f.window->status().message(), u"合并数据操作完毕！"_s);
        QCOMPARE(f.prompter.messageTexts().size(), 2); // a customer merge ends without a message
    }

    void mergeOfAVanishedEntryChangesNothing()
    {
        Fixture f;
        QVERIFY(f.open());
        f.selectRow(f.customers(), 2);
        f.entries().openCustomerMergePanel();
        auto *list = f.find<ListView>(u"超级列表框_合并厂商_目录_销售商"_s);
        list->selectionModel()->setCurrentIndex(list->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
        f.find<QLabel>(u"标签_合并的厂商编码_销售商"_s)->setText(u"99"_s);
        f.entries().mergeCustomerEntries();
        QVERIFY(f.settle());
        QCOMPARE(f.prompter.messageTexts(), QStringList({u"合并的厂商已经不存在，请刷新后再试！"_s}));
        QCOMPARE(f.codes(TableId::SalesDirectory), QStringList({u"1"_s, u"2"_s, u"3"_s}));
        QVERIFY(!f.busy());
    }

    // Rows whose entries share a code: each operation takes the row's own entry.
    void entriesSharingACodeAreToldApartByTheirRows()
    {
        {
            SharedCodeFixture f;
            QVERIFY(f.open());
            f.selectRow(f.suppliers(), 1);
            f.prompter.answerQuestion(true);
            f.entries().deleteSupplierEntry();
            QVERIFY(f.settle());
            QCOMPARE(f.prompter.calls().back().text, u"删除成功！"_s);
            QCOMPARE(f.table(TableId::PurchaseDirectory).count(), 1);
            QCOMPARE(f.keyOf(TableId::PurchaseDirectory, 1), S);
            QCOMPARE(f.table(TableId::PurchaseDetail).count(), 2);
        }
        {
            SharedCodeFixture f;
            QVERIFY(f.open());
            f.selectRow(f.suppliers(), 0);
            f.entries().openSupplierMergePanel();
            auto *list = f.find<ListView>(u"超级列表框_合并厂商_目录_进货商"_s);
            list->selectionModel()->setCurrentIndex(list->model()->index(1, 0), QItemSelectionModel::ClearAndSelect);
            QTest::mouseClick(f.find<QPushButton>(u"按钮_合并厂商_确定_进货商"_s), Qt::LeftButton);
            QVERIFY(f.settle());
            QCOMPARE(f.prompter.messageTexts(), QStringList({u"合并成功"_s}));
            QCOMPARE(f.table(TableId::PurchaseDirectory).count(), 1);
            QCOMPARE(f.keyOf(TableId::PurchaseDirectory, 1), T);
            for (int n = 1; n <= 2; ++n)
                QCOMPARE(f.keyOf(TableId::PurchaseDetail, n), T);
        }
        {
            SharedCodeFixture f;
            QVERIFY(f.open());
            f.selectRow(f.suppliers(), 1);
            f.entries().editSupplierEntry();
            f.edit(SupplierWord, fields::Unit)->setText(u"吨"_s);
            f.entries().confirmSupplierEntry();
            QVERIFY(f.settle());
            QCOMPARE(f.codes(TableId::PurchaseDirectory), QStringList({u"1"_s, u"2"_s}));
            QCOMPARE(f.keyOf(TableId::PurchaseDirectory, 1), S);
            QCOMPARE(f.table(TableId::PurchaseDirectory).read(2).text(fields::Unit), u"吨"_s);
            for (int n = 1; n <= 2; ++n)
                QCOMPARE(f.keyOf(TableId::PurchaseDetail, n), S);
        }
    }

    void cancelledMergePanelReleasesTheLock()
    {
        Fixture f;
        QVERIFY(f.open());
        f.selectRow(f.suppliers(), 1);
        f.entries().openSupplierMergePanel();
        QVERIFY(f.busy());
        QTest::mouseClick(f.find<QPushButton>(u"按钮_合并厂商_取消_进货商"_s), Qt::LeftButton);
        QVERIFY(!f.busy());
        QVERIFY(f.find<QLabel>(u"标签_被合并的系统编码_进货商"_s)->text().isEmpty());
        QCOMPARE(f.find<ListView>(u"超级列表框_合并厂商_目录_进货商"_s)->model()->rowCount(), 0);
    }

    void deleteRemovesTheEntryAndItsRecords()
    {
        Fixture f;
        QVERIFY(f.open());
        f.selectRow(f.customers(), 0);
        f.prompter.answerQuestion(false);
        f.entries().deleteCustomerEntry();
        QCOMPARE(f.table(TableId::SalesDirectory).count(), 3);

        f.prompter.answerQuestion(true);
        QTest::keyClick(f.customers().list(), Qt::Key_Delete);
        QVERIFY(f.settle());
        QCOMPARE(f.prompter.calls().back().text, u"删除成功！"_s);
        QCOMPARE(f.prompter.calls()[0].title, u"警告"_s);
        QCOMPARE(f.codes(TableId::SalesDirectory), QStringList({u"2"_s, u"3"_s}));
        QCOMPARE(f.codes(TableId::SalesDetail), QStringList({u"2"_s}));
        QCOMPARE(f.ledgers->detailLists->sales().model()->rowCount(), 1);
        QCOMPARE(f.customers().model()->rowCount(), 2);
    }

    void blankCustomersAreShownInRedAndDeleted()
    {
        Fixture f;
        QVERIFY(f.open());
        f.entries().showBlankCustomers();
        QVERIFY(f.settle());
        const RowStoreModel &model = *f.customers().model();
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.rows().cell(0, directory_columns::Code), u"3"_s);
        QCOMPARE(model.colourMode(), ListColourMode::SubsetRed);
        QCOMPARE(f.window->status().message(), u"空白厂商：1个"_s);

        f.prompter.answerQuestion(true);
        f.entries().deleteBlankCustomers();
        QVERIFY(QTest::qWaitFor([&] { return !f.busy(); }, 5000));
        QVERIFY(f.settle());
        QCOMPARE(f.prompter.transcript(),
                 QStringList({u"提示|您确定要删除空白销售商吗？"_s, u"提示|处理完毕！"_s}));
        QCOMPARE(f.codes(TableId::SalesDirectory), QStringList({u"1"_s, u"2"_s}));
        QCOMPARE(f.codes(TableId::SalesDetail), QStringList({u"1"_s, u"2"_s, u"3"_s}));
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.colourMode(), ListColourMode::WholeTableBlue);
        QCOMPARE(f.window->status().message(), u"删除空白厂商操作完成！"_s);
    }

    void addingACustomerReopensTheSalesOrderPanelWithIt()
    {
        Fixture f;
        QVERIFY(f.open());
        f.window->hooks().openSalesOrderPanel();
        QVERIFY(f.settle());
        auto *orderPanel = f.find<QWidget>(u"外形框_添加销售单"_s);
        QVERIFY(orderPanel && !orderPanel->isHidden());

        f.entries().openAddCustomerPanel();
        // The hints: a known address fills its contact; a known contact typed with no address asks.
        QLineEdit *party = f.edit(CustomerWord, fields::Party);
        party->setText(C.party);
        f.entries().editor(LedgerSide::Sales).checkParty();
        QCOMPARE(f.find<QLabel>(u"标签_添加销售商_提示"_s)->text(), u"已经存在这个地址！"_s);
        QCOMPARE(f.edit(CustomerWord, fields::Contact)->text(), C.contact);
        party->clear();
        f.prompter.answerQuestion(false);
        f.edit(CustomerWord, fields::Contact)->setText(u"22"_s);
        QTest::keyClick(f.edit(CustomerWord, fields::Contact), Qt::Key_2);
        QCOMPARE(party->text(), C.party);
        QCOMPARE(f.prompter.calls().front().title, QString());

        const DirectoryEntryKey added{u"戊"_s, u"E1"_s, u"7"_s, u"双"_s, u"555"_s};
        f.type(CustomerWord, added);
        QTest::keyClick(f.edit(CustomerWord, fields::Contact), Qt::Key_Return);
        QVERIFY(orderPanel->isHidden()); // closed before any check
        QVERIFY(f.settle());
        QVERIFY(!orderPanel->isHidden());
        auto *customer = f.find<QComboBox>(u"组合框_销售单_厂商地址"_s);
        QVERIFY(customer);
        QCOMPARE(customer->currentText(), added.party);
        QCOMPARE(f.keyOf(TableId::SalesDirectory, 4), added);
    }

    void pageSwitchClosesTheEntryPanel()
    {
        Fixture f;
        QVERIFY(f.open());
        f.entries().openAddSupplierPanel();
        auto *panel = f.find<EntryPanel>(u"外形框_添加进货商"_s);
        QCOMPARE(panel->pos(), QPoint(60, 130));
        f.edit(SupplierWord, fields::Party)->setText(u"某"_s);
        f.window->handleToolbarButton(2);
        QVERIFY(panel->isHidden());
        QVERIFY(f.edit(SupplierWord, fields::Party)->text().isEmpty());
    }
};

QTEST_MAIN(DirectoryEntriesTest)
#include "directory_entries_test.moc"
