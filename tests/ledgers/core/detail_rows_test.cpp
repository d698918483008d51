/*
 * Tests that sales and purchase detail records come out as list rows. The side's layout fixes the
 * columns, RecordRowBuilder turns one stored record into cells, and readTableRows reads a whole
 * table into a row store. Each fixture test writes records through LedgerTestAccount and reads
 * them back, either one at a time through rowOf or in chunks over one or several threads. The
 * cells are then compared by column index. The read tests cover record order across threads, a
 * file cut short, a cancelled read and an empty table.
 */
#include "ledgers/core/detail_list_layout.h"
#include "ledgers/core/record_row_builder.h"
#include "ledgers/core/table_row_reader.h"
#include "tests/ledgers/ledger_test_account.h"

#include "common/store/paths.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Each test gets its own account; SetUp ends the test at once when the account is not ready.
class DetailRowsTest : public ::testing::Test {
protected:
    LedgerTestAccount account;

    void SetUp() override { ASSERT_TRUE(account.isReady()); }

    // Builds the list row of one record, numbered from 1 as table.read takes it, and fills only
    // the columns the layout gives for the load mode.
    QStringList rowOf(LedgerSide side, SalesLoadMode mode, int record)
    {
        const DetailListLayout &layout = detailListLayout(side);
        const RecordTable &table = account.table(layout.list.table);
        const RecordRowBuilder builder(table.layout(), layout.list, layout.filledColumns(mode));
        return builder.row(table.read(record));
    }
};

// The quantity for every size is ten times the size, so each size column's expected text follows
// from its index: size 35 gives "350".
std::map<int, QString> everySize()
{
    std::map<int, QString> sizes;
    for (int size = FirstSize; size <= LastSize; ++size)
        sizes[size] = QString::number(size * 10);
    return sizes;
}

// The sales size columns run from index 4 (titled "12") to 40 (titled "48"), one per size, so 37
// columns lie between the four leading columns and the quantity at 41.
TEST(DetailListLayoutTest, ColumnsOfBothLists)
{
    const DetailListLayout &sales = detailListLayout(LedgerSide::Sales);
    ASSERT_EQ(sales.columnCount(), 48);
    EXPECT_EQ(sales.title(0), u"时间日期");
    EXPECT_EQ(sales.title(4), u"12");
    EXPECT_EQ(sales.title(40), u"48");
    EXPECT_EQ(sales.title(41), u"物品总数");
    EXPECT_EQ(sales.title(47), u"系统编码");
    EXPECT_EQ(sales.quantityColumn, 41);
    EXPECT_EQ(sales.amountColumn, 42);
    EXPECT_EQ(sales.codeColumn, 47);
    EXPECT_EQ(sales.list.columns[std::size_t(salesSizeColumn(35))].designWidth, 50);
    EXPECT_EQ(sales.list.columns[std::size_t(salesSizeColumn(42))].designWidth, 0);
    // The shown entries are the four leading columns and 41 to 47, so no size column from 4 to 40
    // is among them.
    EXPECT_EQ(sales.showColumnEntries, (std::vector<int>{0, 1, 2, 3, 41, 42, 43, 44, 45, 46, 47}));

    const DetailListLayout &purchase = detailListLayout(LedgerSide::Purchase);
    EXPECT_EQ(purchase.list.titles(),
              QStringList({u"时间日期"_s, u"厂商地址"_s, u"配送物品"_s, u"单价"_s, u"物品数量"_s, u"物品总额"_s,
                           u"单位"_s, u"发票单号"_s, u"联系方式"_s, u"备注"_s, u"系统编码"_s}));
    EXPECT_EQ(purchase.quantityColumn, 4);
    EXPECT_EQ(purchase.amountColumn, 5);
    EXPECT_EQ(purchase.codeColumn, 10);
    EXPECT_EQ(purchase.showColumnEntries.size(), 11u);
}

TEST_F(DetailRowsTest, SalesRecordInNormalModeFillsAll48Columns)
{
    const QHash<QString, QString> more = {
        {fields::Item.toString(), u"A12/黑"_s},      {fields::UnitPrice.toString(), u"5.5"_s},
        {fields::Unit.toString(), u"双"_s},          {fields::InvoiceNumber.toString(), u"F-001"_s},
        {fields::Contact.toString(), u"13912345678"_s}, {fields::Remark.toString(), u"加急"_s},
    };
    // After date and party, addSale takes the quantity, the amount and the code, which land at
    // columns 41, 42 and 47 ("11100", "61050", "7").
    ASSERT_TRUE(account.addSale(QDate(2024, 3, 5), u"温州华辰鞋业"_s, u"11100"_s, u"61050"_s, u"7"_s, everySize(), more));

    const QStringList row = rowOf(LedgerSide::Sales, SalesLoadMode::Normal, 1);
    ASSERT_EQ(row.size(), 48);
    // The date shows as year, month and day with no zero padding: 2024-03-05 gives "2024年3月5日".
    EXPECT_EQ(row[0], u"2024年3月5日");
    EXPECT_EQ(row[1], u"温州华辰鞋业");
    EXPECT_EQ(row[2], u"A12/黑");
    EXPECT_EQ(row[3], u"5.5");
    for (int size = FirstSize; size <= LastSize; ++size)
        EXPECT_EQ(row[salesSizeColumn(size)], QString::number(size * 10)) << size;
    EXPECT_EQ(row.mid(41), QStringList({u"11100"_s, u"61050"_s, u"双"_s, u"F-001"_s, u"13912345678"_s, u"加急"_s, u"7"_s}));
}

TEST_F(DetailRowsTest, FastModeLeavesTheUncommonSizesEmpty)
{
    ASSERT_TRUE(account.addSale(QDate(2023, 12, 31), u"客户"_s, u"1"_s, u"2"_s, u"1"_s, everySize()));

    const QStringList row = rowOf(LedgerSide::Sales, SalesLoadMode::Fast, 1);
    for (int size = FirstSize; size <= LastSize; ++size) {
        // Fast mode fills only the sizes 35 to 42 and leaves the other size columns as null
        // strings. Date, party, quantity and code are still filled.
        const bool read = size >= 35 && size <= 42;
        EXPECT_EQ(row[salesSizeColumn(size)], read ? QString::number(size * 10) : QString()) << size;
    }
    EXPECT_EQ(row[0], u"2023年12月31日");
    EXPECT_EQ(row[1], u"客户");
    EXPECT_EQ(row[41], u"1");
    EXPECT_EQ(row[47], u"1");
}

TEST_F(DetailRowsTest, PurchaseRecordFillsItsElevenColumnsWhateverTheMode)
{
    const QHash<QString, QString> more = {
        {fields::Item.toString(), u"橡胶"_s}, {fields::UnitPrice.toString(), u"12.5"_s},
        {fields::Unit.toString(), u"公斤"_s}, {fields::Remark.toString(), u" "_s},
    };
    // The invoice number and contact are not given, so columns 7 and 8 come back empty. The
    // single-space remark is kept as it is, not trimmed.
    ASSERT_TRUE(account.addPurchase(QDate(2024, 1, 9), u"瑞安永盛橡胶厂"_s, u"4"_s, u"50"_s, u"3"_s, more));

    const QStringList expected = {u"2024年1月9日"_s, u"瑞安永盛橡胶厂"_s, u"橡胶"_s, u"12.5"_s, u"4"_s, u"50"_s,
                                  u"公斤"_s, QString(), QString(), u" "_s, u"3"_s};
    // Purchase rows have no size columns, so the load mode leaves them the same.
    EXPECT_EQ(rowOf(LedgerSide::Purchase, SalesLoadMode::Normal, 1), expected);
    EXPECT_EQ(rowOf(LedgerSide::Purchase, SalesLoadMode::Fast, 1), expected);
}

// The reader splits the table into chunks read by several threads; the rows must still come
// out in record order, reported to the caller front to back.
TEST_F(DetailRowsTest, ReaderKeepsRecordOrderAcrossChunksAndThreads)
{
    RecordTable &table = account.table(TableId::SalesDetail);
    // Record i holds quantity i and code i, so row r must show r + 1 both at column 47 and as its
    // quantity number.
    for (int i = 1; i <= 23; ++i)
        ASSERT_TRUE(account.addSale(QDate(2020, 1, 1).addDays(i), u"客户"_s + QString::number(i), QString::number(i), u"0"_s, QString::number(i)));

    const DetailListLayout &layout = detailListLayout(LedgerSide::Sales);
    // No filled-column list is passed here, and the stored size columns are left out of the check.
    const RecordRowBuilder builder(table.layout(), layout.list);
    for (const int threads : {1, 3}) {
        int expectedFirst = 0;
        // The {41} option names the quantity column, whose values come back as number terms with
        // each appended batch.
        const TableReadResult read = readTableRows(
            table, builder,
            [&](const AppendedRows &appended) {
                // Each batch must begin where the previous one ended, so batches arrive in order
                // with no gap or overlap; after the last one expectedFirst reaches 23.
                EXPECT_EQ(appended.first, expectedFirst);
                expectedFirst = appended.last + 1;
                // The quantity column read as number terms, row by row.
                ASSERT_EQ(appended.numbers.size(), std::size_t(appended.last - appended.first + 1));
                for (int r = appended.first; r <= appended.last; ++r)
                    EXPECT_EQ(appended.numbers[std::size_t(r - appended.first)], DecimalTerm::read(QString::number(r + 1)));
            },
            nullptr, TableReadOptions{threads, 4, {41}});
        EXPECT_TRUE(read.complete);
        EXPECT_EQ(read.recordCount, 23);
        EXPECT_EQ(expectedFirst, 23);
        ASSERT_EQ(read.rows.rowCount(), 23);
        for (int r = 0; r < 23; ++r) {
            EXPECT_EQ(read.rows.cell(r, 47), QString::number(r + 1));
            EXPECT_EQ(read.rows.cell(r, 1), u"客户"_s + QString::number(r + 1));
        }
    }
}

// A file cut short under an open table: the parallel read stops at the chunk it cannot read
// whole, and the rows go on one record at a time up to the first record that cannot be read.
TEST_F(DetailRowsTest, RowsOfAFileCutShortEndBeforeTheFirstUnreadableRecord)
{
    RecordTable &table = account.table(TableId::SalesDetail);
    for (int i = 1; i <= 23; ++i)
        ASSERT_TRUE(account.addSale(QDate(2020, 1, 1).addDays(i), u"客户"_s + QString::number(i), QString::number(i), u"0"_s, QString::number(i)));
    const qint64 recordLength = table.layout().recordLength;
    QFile file(Paths::tablePath(account.folder(), TableId::SalesDetail));
    // Records 11 and on lose their place in the file; record 10 keeps half of it.
    ASSERT_TRUE(file.resize(file.size() - 13 * recordLength - recordLength / 2));

    const DetailListLayout &layout = detailListLayout(LedgerSide::Sales);
    const RecordRowBuilder builder(table.layout(), layout.list);
    // The rows a plain reading gives: every record read on its own until one cannot be.
    std::vector<QStringList> plain;
    for (int n = 1; n <= table.count(); ++n) {
        const Record record = table.read(n);
        if (!record.isValid())
            break;
        plain.push_back(builder.row(record));
    }
    // The plain reading must stop short of 23 records; otherwise the cut would not hide any record
    // and the test would prove nothing.
    ASSERT_LT(plain.size(), std::size_t(23));
    for (const int threads : {1, 3}) {
        TableReadOptions options{threads, 4, {41}};
        // Even with census digit folding asked for, a read that ends early must report no census.
        options.censusFoldDigits = true;
        const TableReadResult read = readTableRows(table, builder, {}, nullptr, options);
        EXPECT_FALSE(read.complete);
        EXPECT_FALSE(read.census);
        // With one thread or three, the chunked read must give exactly the rows of the plain
        // reading, in the same order.
        ASSERT_EQ(read.rows.rowCount(), int(plain.size()));
        for (int r = 0; r < read.rows.rowCount(); ++r)
            EXPECT_EQ(read.rows.row(r), plain[std::size_t(r)]) << r;
    }
}

TEST_F(DetailRowsTest, CancelledReadIsIncomplete)
{
    for (int i = 1; i <= 10; ++i)
        ASSERT_TRUE(account.addPurchase(QDate(2020, 1, 1), u"甲"_s, u"1"_s, u"1"_s, QString::number(i)));
    const DetailListLayout &layout = detailListLayout(LedgerSide::Purchase);
    const RecordTable &table = account.table(TableId::PurchaseDetail);
    // The flag is set before the read starts, so the read must report itself incomplete and hold
    // fewer than all 10 rows.
    const std::atomic<bool> cancel{true};
    const TableReadResult read = readTableRows(table, RecordRowBuilder(table.layout(), layout.list), {}, &cancel,
                                               TableReadOptions{2, 3});
    EXPECT_FALSE(read.complete);
    EXPECT_LT(read.rows.rowCount(), 10);
}

TEST_F(DetailRowsTest, EmptyTableGivesAnEmptyCompleteRead)
{
    const DetailListLayout &layout = detailListLayout(LedgerSide::Sales);
    const RecordTable &table = account.table(TableId::SalesDetail);
    // With default options and no callback, an empty table still gives a complete read that keeps
    // the 48 columns of the sales layout.
    const TableReadResult read = readTableRows(table, RecordRowBuilder(table.layout(), layout.list));
    EXPECT_TRUE(read.complete);
    EXPECT_EQ(read.rows.rowCount(), 0);
    EXPECT_EQ(read.rows.columnCount(), 48);
}

} // namespace
