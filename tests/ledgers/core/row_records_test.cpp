#include "ledgers/core/row_records.h"

#include "common/engine/record_table.h"
#include "ledgers/core/detail_list_load.h"
#include "tests/ledgers/ledger_test_account.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct Sale {
    QDate date;
    QString party;
    QString code;
    std::map<int, QString> sizes = {};
};

// A sales table and its list as a complete load leaves it (saved order 正向: oldest first).
class RowRecordsTest : public ::testing::Test {
protected:
    LedgerTestAccount data;

    RecordTable &sales() { return data.table(TableId::SalesDetail); }

    void fill(const std::vector<Sale> &records)
    {
        ASSERT_TRUE(data.isReady());
        for (const Sale &sale : records)
            ASSERT_TRUE(data.addSale(sale.date, sale.party, u"1"_s, u"2"_s, sale.code, sale.sizes));
    }

    RowStore listed(SalesLoadMode mode = SalesLoadMode::Normal)
    {
        DetailListLoadRequest request;
        request.mode = mode;
        request.order = ListSortOrder::Forward;
        return std::move(loadDetailList(sales(), request).rows);
    }

    // The parties of the records found for `rows`, "-" for none.
    QStringList partiesBehind(const RowStore &rows)
    {
        QStringList parties;
        for (const int n : recordsBehindRows(sales(), rows, detailListLayout(LedgerSide::Sales)))
            parties.append(n > 0 ? sales().read(n).text(fields::Party) : u"-"_s);
        return parties;
    }

    static QStringList column(const RowStore &rows, int column)
    {
        QStringList texts;
        for (int row = 0; row < rows.rowCount(); ++row)
            texts.append(rows.cell(row, column));
        return texts;
    }
};

// Codes repeat when an earlier record holds a larger code than the last, and records may have
// none: each row still finds the record it shows.
TEST_F(RowRecordsTest, EveryRowFindsItsOwnRecord)
{
    fill({{QDate(2024, 3, 5), u"甲"_s, u"7"_s},
          {QDate(2024, 3, 1), u"乙"_s, u"2"_s},
          {QDate(2024, 3, 4), u"丙"_s, u"7"_s},
          {QDate(2024, 3, 2), u"丁"_s, QString()},
          {QDate(2024, 3, 3), u"戊"_s, QString()},
          {QDate(2024, 3, 6), u"己"_s, u"9"_s}});
    const RowStore rows = listed();
    ASSERT_EQ(column(rows, 1), (QStringList{u"乙"_s, u"丁"_s, u"戊"_s, u"丙"_s, u"甲"_s, u"己"_s}));
    EXPECT_EQ(partiesBehind(rows), column(rows, 1));

    // A subset (a filter) of the rows, one shown twice and one whose record is gone.
    const RowStore subset = rows.copyRows({4, 2, 4, 1});
    ASSERT_EQ(sales().markDeleted(6), TableError::None);
    ASSERT_EQ(sales().purgeDeleted(), TableError::None);
    RowStore gone = rows.copyRows({5});
    EXPECT_EQ(partiesBehind(subset), (QStringList{u"甲"_s, u"戊"_s, u"丙"_s, u"丁"_s}))
        << "a code shown twice takes its second record, as no other row wants it";
    EXPECT_EQ(partiesBehind(gone), QStringList{u"-"_s});
}

// Rows that show the same cells take their records one each, in record order; a row more than
// the records of its code finds none.
TEST_F(RowRecordsTest, RowsAlikeTakeOneRecordEach)
{
    fill({{QDate(2024, 3, 5), u"同"_s, u"3"_s, {{40, u"1"_s}}},
          {QDate(2024, 3, 5), u"同"_s, u"3"_s, {{40, u"1"_s}}},
          {QDate(2024, 3, 1), u"别"_s, u"4"_s}});
    const RowStore rows = listed();
    const RowStore three = rows.copyRows({1, 2, 1});
    const std::vector<int> found = recordsBehindRows(sales(), three, detailListLayout(LedgerSide::Sales));
    EXPECT_EQ(found, (std::vector<int>{1, 2, 0}));
}

// The fast load leaves most sizes out of the rows: records that differ only there are alike to
// it and taken one each, records that differ in the sizes it shows are told apart. Loaded in
// full, the rows tell all three apart.
TEST_F(RowRecordsTest, FastLoadedRowsFindTheirRecords)
{
    fill({{QDate(2024, 3, 5), u"甲"_s, u"5"_s, {{20, u"3"_s}, {40, u"1"_s}}},
          {QDate(2024, 3, 6), u"甲"_s, u"5"_s, {{20, u"4"_s}, {40, u"2"_s}}},
          {QDate(2024, 3, 5), u"甲"_s, u"5"_s, {{21, u"4"_s}, {40, u"1"_s}}}});
    const DetailListLayout &layout = detailListLayout(LedgerSide::Sales);
    RowStore rows = listed(SalesLoadMode::Fast);
    ASSERT_EQ(column(rows, salesSizeColumn(20)), (QStringList{QString(), QString(), QString()}));
    ASSERT_EQ(column(rows, salesSizeColumn(40)), (QStringList{u"1"_s, u"1"_s, u"2"_s}));
    ASSERT_TRUE(rows.permute({2, 0, 1}));
    EXPECT_EQ(recordsBehindRows(sales(), rows, layout), (std::vector<int>{2, 1, 3}));

    rows = listed();
    ASSERT_TRUE(rows.permute({2, 0, 1}));
    std::vector<int> shown; // by the sizes each row shows
    for (int row = 0; row < 3; ++row)
        shown.push_back(rows.cell(row, salesSizeColumn(40)) == u"2" ? 2 : rows.cell(row, salesSizeColumn(20)) == u"3" ? 1 : 3);
    EXPECT_EQ(recordsBehindRows(sales(), rows, layout), shown);

    // A whole row among fast-loaded ones (as an order entry appends it) keeps its record, though
    // a fast row alike to it and to another comes first.
    const RowStore fast = listed(SalesLoadMode::Fast);
    const int wholeFirst = rows.cell(0, salesSizeColumn(20)) == u"3" ? 0 : rows.cell(1, salesSizeColumn(20)) == u"3" ? 1 : 2;
    RowStore mixed(layout.columnCount());
    mixed.appendRow(fast.row(0));       // sizes 40 = 1: records 1 and 3 alike
    mixed.appendRow(rows.row(wholeFirst)); // record 1 whole
    mixed.appendRow(fast.row(2));       // record 2
    EXPECT_EQ(recordsBehindRows(sales(), mixed, layout), (std::vector<int>{3, 1, 2}));
}

// A row whose cells no record of its code shows any more (its record changed since the load)
// still takes a record of its code, one no other row wants.
TEST_F(RowRecordsTest, AChangedRecordStillServesItsRow)
{
    fill({{QDate(2024, 3, 5), u"甲"_s, u"5"_s}, {QDate(2024, 3, 6), u"乙"_s, u"5"_s}});
    const RowStore rows = listed();
    ASSERT_EQ(sales().writeField(1, fields::Party, u"甲改"_s), TableError::None);
    EXPECT_EQ(partiesBehind(rows), (QStringList{u"甲改"_s, u"乙"_s}));
}

} // namespace
