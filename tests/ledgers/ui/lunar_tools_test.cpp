#include "common/store/account.h"
#include "common/store/account_settings.h"
#include "common/store/table_catalog.h"
#include "common/ui/lists/row_store_model.h"
#include "ledgers/core/detail_list_layout.h"
#include "ledgers/ui/lunar_tools.h"
#include "shell/core/account_listing.h"
#include "shell/core/lunar_tools.h"
#include "tests/ledgers/ledger_test_account.h"
#include "tests/ledgers/ui/ledger_window_fixture.h"

#include <QDir>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Three sales of the account, listed oldest first; the first has a size that the fast load
// leaves out of the list.
struct Fixture : LedgerWindowFixture {
    bool fill() override
    {
        return data.addSale(QDate(2023, 1, 22), u"甲"_s, u"2"_s, u"10"_s, u"1"_s, {{47, u"2"_s}})
            && data.addSale(QDate(2023, 1, 21), u"乙"_s, u"1"_s, u"5"_s, u"2"_s)
            && data.addSale(QDate(2023, 3, 21), u"丙"_s, u"3"_s, u"15"_s, u"3"_s);
    }

    QString sidePath() const { return services.paths.lunarSideTablePath(); }

    void rightPress(const QString &button)
    {
        auto *target = find<QPushButton>(button);
        QTest::mousePress(target, Qt::RightButton, {}, QPoint(4, 4));
        QTest::mouseRelease(target, Qt::RightButton, {}, QPoint(4, 4));
    }

    // The records of a table as "date|party|code": the side table's, or 销售详细's of the year
    // folder `yearFolder` that the split wrote.
    QStringList sideRows(const QString &yearFolder = {}) const
    {
        QStringList rows;
        const QString path =
            yearFolder.isEmpty() ? sidePath() : services.paths.dataRoot() + yearFolder + u"/销售详细.edb"_s;
        auto side = RecordTable::open(path, QString()).table;
        for (int n = 1; side && n <= side->count(); ++n) {
            const Record record = side->read(n);
            rows << u"%1|%2|%3"_s.arg(record.dateTime(0).date().toString(Qt::ISODate), record.text(fields::Party),
                                      record.text(fields::SystemCode));
        }
        return rows;
    }
};

// Sales whose codes repeat (an earlier record may hold a larger code than the last one) or are
// empty, and one of 30 January 1900, the lunar 30th of the twelfth month of 1899.
struct RepeatedCodes : Fixture {
    bool fill() override
    {
        return data.addSale(QDate(2023, 1, 22), u"甲"_s, u"2"_s, u"10"_s, u"2"_s)
            && data.addSale(QDate(2023, 1, 21), u"乙"_s, u"1"_s, u"5"_s, u"1"_s)
            && data.addSale(QDate(2023, 3, 21), u"丙"_s, u"3"_s, u"15"_s, u"2"_s)
            && data.addSale(QDate(1900, 1, 30), u"丁"_s, u"1"_s, u"1"_s, QString())
            && data.addSale(QDate(1900, 1, 29), u"戊"_s, u"1"_s, u"1"_s, QString());
    }
};

bool makeSideTable(const QString &path, TableId layoutOf, const std::vector<std::pair<QDate, QString>> &records = {})
{
    if (RecordTable::create(path, emptyTableTemplate(layoutOf), std::nullopt) != TableError::None)
        return false;
    auto side = RecordTable::open(path, QString()).table;
    for (const auto &[date, party] : records) {
        if (!LedgerTestAccount::append(*side, date, {{fields::Party.toString(), party}}))
            return false;
    }
    return true;
}

} // namespace

class LunarToolsTest : public QObject {
    Q_OBJECT

private slots:
    void withoutTheSideTableBothToolsDoNothing()
    {
        Fixture f;
        QVERIFY(f.open());
        f.rightPress(u"按钮_添加销售单"_s);
        f.rightPress(u"按钮_添加销售商"_s);
        QVERIFY(f.settle());
        QVERIFY(f.prompter.calls().empty());
        QVERIFY(!QFile::exists(f.sidePath()));
        QVERIFY(f.find<QListWidget>(u"列表框_调试1"_s));
        // A left click on the buttons still opens their panels, nothing more.
        QCOMPARE(f.sales().model()->rowCount(), 3);
    }

    void conversionAppendsTheListedRecordsInLunarDates()
    {
        // The fast load leaves size 47 out of the list; the copy takes it from the record.
        Fixture f;
        QVERIFY(AccountSettings(f.data.folder()).setLoadMode(SalesLoadMode::Fast));
        QVERIFY(f.open());
        QCOMPARE(f.sales().model()->rows().cell(1, salesSizeColumn(47)), QString());
        QVERIFY(makeSideTable(f.sidePath(), TableId::SalesDetail, {{QDate(2001, 2, 3), u"旧"_s}}));
        f.rightPress(u"按钮_添加销售单"_s);
        QVERIFY(f.settle());
        QCOMPARE(f.prompter.transcript(), QStringList{u"|操作完毕！"_s});
        // In list order (oldest first): 腊月三十, 正月初一, 二月三十 kept as the month's last day.
        QCOMPARE(f.sideRows(), QStringList({u"2001-02-03|旧|1"_s, u"2022-12-30|乙|2"_s, u"2023-01-01|甲|3"_s,
                                            u"2023-02-28|丙|4"_s}));
        auto side = RecordTable::open(f.sidePath(), QString()).table;
        QCOMPARE(side->read(3).text(sizeFieldName(47)), u"2");
        // The account's own table is untouched.
        QCOMPARE(f.table(TableId::SalesDetail).read(1).dateTime(0).date(), QDate(2023, 1, 22));
    }

    void conversionCopiesEveryRowsOwnRecord()
    {
        RepeatedCodes f;
        QVERIFY(f.open());
        QVERIFY(makeSideTable(f.sidePath(), TableId::SalesDetail));
        f.rightPress(u"按钮_添加销售单"_s);
        QVERIFY(f.settle());
        QCOMPARE(f.prompter.transcript(), QStringList{u"|操作完毕！"_s});
        // One record per row, in list order (oldest first); 30 January 1900 is stored as
        // 30 December 1899, day 0 of the file's dates, and kept.
        QCOMPARE(f.sideRows(), QStringList({u"1899-12-29|戊|1"_s, u"1899-12-30|丁|2"_s, u"2022-12-30|乙|3"_s,
                                            u"2023-01-01|甲|4"_s, u"2023-02-28|丙|5"_s}));

        // The year split puts them all into their years, 1899 too.
        f.rightPress(u"按钮_添加销售商"_s);
        QVERIFY(f.settle());
        QCOMPARE(f.prompter.transcript().last(), u"|操作完成！"_s);
        QCOMPARE(listAccountNames(f.services.paths.dataRoot()),
                 QStringList({u"1899农历特殊数据库"_s, u"2022农历特殊数据库"_s, u"2023农历特殊数据库"_s}));
        QCOMPARE(f.sideRows(u"1899农历特殊数据库"_s), QStringList({u"1899-12-29|戊|1"_s, u"1899-12-30|丁|2"_s}));
    }

    void aForeignSideTableIsReportedAndLeftAlone()
    {
        Fixture f;
        QVERIFY(f.open());
        QVERIFY(makeSideTable(f.sidePath(), TableId::PurchaseDirectory));
        QFile file(f.sidePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        f.rightPress(u"按钮_添加销售单"_s);
        QVERIFY(f.settle());
        f.rightPress(u"按钮_添加销售商"_s);
        QVERIFY(f.settle());
        QCOMPARE(f.prompter.transcript(), QStringList({u"抱歉|"_s + lunar_texts::sideTableNotSales(),
                                                       u"抱歉|"_s + lunar_texts::sideTableNotSales()}));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
        QVERIFY(!f.window->busyLock().isBusy());
        QVERIFY(!QDir(f.services.paths.dataRoot()).exists() || listAccountNames(f.services.paths.dataRoot()).isEmpty());
    }

    void splitWritesTheYearAccountsAndGivesTheListsBack()
    {
        Fixture f;
        QVERIFY(f.open());
        QVERIFY(makeSideTable(f.sidePath(), TableId::SalesDetail,
                              {{QDate(2023, 5, 2), u"a"_s},
                               {QDate(2022, 12, 30), u"b"_s},
                               {QDate(2023, 1, 9), u"c"_s},
                               {QDate(2021, 6, 1), u"d"_s}}));
        auto *debugList = f.find<QListWidget>(u"列表框_调试1"_s);
        QStringList listedWhileRunning;
        int salesRowsWhileRunning = -1;
        f.prompter.onPrompt = [&](const PromptCall &) {
            listedWhileRunning.clear();
            for (int i = 0; i < debugList->count(); ++i)
                listedWhileRunning << debugList->item(i)->text();
            salesRowsWhileRunning = f.sales().model()->rowCount();
        };
        // While the sales list shows the side table, the folders to write are listed.
        QStringList listedDuringLoad;
        QObject::connect(&f.sales(), &DetailListPage::loadFinished, [&] {
            if (listedDuringLoad.isEmpty()) {
                for (int i = 0; i < debugList->count(); ++i)
                    listedDuringLoad << debugList->item(i)->text();
            }
        });
        f.rightPress(u"按钮_添加销售商"_s);
        QVERIFY(f.window->busyLock().isBusy());
        QVERIFY(f.settle());

        QCOMPARE(f.prompter.transcript(), QStringList{u"|操作完成！"_s});
        QCOMPARE(listedDuringLoad,
                 QStringList({u"2023农历特殊数据库"_s, u"2022农历特殊数据库"_s, u"2021农历特殊数据库"_s}));
        // The list is emptied before the message, the account's lists come back after it.
        QCOMPARE(listedWhileRunning, QStringList());
        QCOMPARE(debugList->count(), 0);
        QCOMPARE(salesRowsWhileRunning, 4); // the side table's records
        QCOMPARE(listAccountNames(f.services.paths.dataRoot()),
                 QStringList({u"2021农历特殊数据库"_s, u"2022农历特殊数据库"_s, u"2023农历特殊数据库"_s}));
        auto year = RecordTable::open(f.services.paths.dataRoot() + u"2023农历特殊数据库/销售详细.edb"_s, QString()).table;
        QVERIFY(year);
        QCOMPARE(year->count(), 2);
        QCOMPARE(year->read(1).text(fields::Party), u"c");
        QCOMPARE(year->read(2).text(fields::SystemCode), u"2");

        // The logged-in account is still open and its lists show its own records again.
        QVERIFY(!f.window->busyLock().isBusy());
        QVERIFY(f.window->account() && f.window->account()->has(TableId::SalesDetail));
        QCOMPARE(f.sales().model()->rowCount(), 3);
        QCOMPARE(f.sales().model()->rows().cell(0, detailListLayout(LedgerSide::Sales).codeColumn), u"2");
        QCOMPARE(f.sales().model()->rows().cell(0, 1), u"乙");
    }
};

QTEST_MAIN(LunarToolsTest)
#include "lunar_tools_test.moc"
