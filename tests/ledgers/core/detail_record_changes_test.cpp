#include "ledgers/core/detail_record_changes.h"

#include "common/engine/record_table.h"
#include "common/store/system_code.h"
#include "ledgers/core/cell_edit.h"
#include "ledgers/core/detail_list_layout.h"
#include "ledgers/core/detail_list_load.h"
#include "ledgers/core/row_records.h"
#include "tests/ledgers/ledger_test_account.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QDate Day(2024, 3, 5);

// A sales table holding one record per code given, in order, with the party "客户<i>" (1-based).
class RecordChangesTest : public ::testing::Test {
protected:
    LedgerTestAccount data;

    RecordTable &sales() { return data.table(TableId::SalesDetail); }

    void fill(const QStringList &codes)
    {
        ASSERT_TRUE(data.isReady());
        for (qsizetype i = 0; i < codes.size(); ++i)
            ASSERT_TRUE(data.addSale(Day, u"客户%1"_s.arg(i + 1), u"1"_s, u"2"_s, codes[i]));
    }

    // The list as a load in record order fills it, and after it a row for each of `stray` codes,
    // which no record needs to hold (a copy of the first row showing that code).
    RowStore listed(const QStringList &stray = {}) { return listOf(sales(), stray); }

    static RowStore listOf(const RecordTable &table, const QStringList &stray = {})
    {
        RowStore rows = std::move(loadDetailList(table, {}).rows);
        for (const QString &code : stray) {
            QStringList row = rows.row(0);
            row.last() = code;
            rows.appendRow(row);
        }
        return rows;
    }

    static const DetailListLayout &layout() { return detailListLayout(LedgerSide::Sales); }

    QStringList parties()
    {
        QStringList texts;
        sales().scan([&](int, const Record &record) {
            texts.append(record.text(fields::Party));
            return true;
        });
        return texts;
    }

    QList<QDate> dates()
    {
        QList<QDate> days;
        sales().scan([&](int, const Record &record) {
            days.append(record.dateTime(fields::OrderDate).date());
            return true;
        });
        return days;
    }
};

TEST_F(RecordChangesTest, DeletionTakesEachRowsOwnRecordWithOnePurge)
{
    fill({u"1"_s, u"2"_s, u"2"_s, u"3"_s, u"4"_s, u"2"_s});
    const RowStore rows = listed({u"9"_s});
    std::vector<std::pair<int, int>> steps;
    const RecordDeletion result =
        deleteRecordsOfRows(sales(), rows, layout(), {2, 6, 4, 5}, [&](int k, int n) { steps.emplace_back(k, n); });

    EXPECT_FALSE(result.failed());
    EXPECT_EQ(result.fates, (std::vector<RowRecordFate>{RowRecordFate::Deleted, RowRecordFate::NoRecord,
                                                        RowRecordFate::Deleted, RowRecordFate::Deleted}));
    // The rows of code 2 took the second and third records holding it; the first stays.
    EXPECT_EQ(parties(), (QStringList{u"客户1"_s, u"客户2"_s, u"客户4"_s}));
    EXPECT_EQ(result.removableRows(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(steps.back(), std::make_pair(4, 4));
    // The index follows the purge: the records behind moved down.
    EXPECT_EQ(findRecordBySystemCode(sales(), u"3"), 3);
    EXPECT_EQ(findRecordBySystemCode(sales(), u"2"), 2);
}

TEST_F(RecordChangesTest, DeletionOfManyRowsLeavesExactlyTheOthers)
{
    QStringList codes;
    for (int i = 1; i <= 300; ++i)
        codes.append(QString::number(i));
    // With the table's index of codes, and without it (a pass over the codes).
    for (const bool indexed : {true, false}) {
        SCOPED_TRACE(indexed);
        LedgerTestAccount fresh;
        RecordTable &table = fresh.table(TableId::SalesDetail);
        for (const QString &code : codes)
            ASSERT_TRUE(fresh.addSale(Day, code, u"1"_s, u"2"_s, code));
        if (indexed) {
            ASSERT_EQ(findRecordBySystemCode(table, u"300"), 300);
        }
        std::vector<int> doomed;
        for (int row = 2; row < 300; row += 3)
            doomed.push_back(row);
        const RecordDeletion result = deleteRecordsOfRows(table, listOf(table), layout(), doomed);
        EXPECT_FALSE(result.failed());
        EXPECT_EQ(table.count(), 200);
        for (int i = 1; i <= 300; ++i)
            EXPECT_EQ(findRecordBySystemCode(table, QString::number(i)) != 0, i % 3 != 0) << i;
    }
}

TEST_F(RecordChangesTest, NoRowsAndRowsWithoutRecordsChangeNothing)
{
    fill({u"1"_s, u"2"_s});
    const RowStore rows = listed({u"7"_s, u""_s, u"ü€"_s});
    EXPECT_TRUE(deleteRecordsOfRows(sales(), rows, layout(), {}).fates.empty());
    const RecordDeletion result = deleteRecordsOfRows(sales(), rows, layout(), {2, 3, 4});
    EXPECT_FALSE(result.failed());
    EXPECT_EQ(result.fates, std::vector<RowRecordFate>(3, RowRecordFate::NoRecord));
    EXPECT_EQ(result.removableRows(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(sales().count(), 2);
}

TEST_F(RecordChangesTest, AFailedDeletionKeepsItsRows)
{
    fill({u"1"_s, u"2"_s});
    const QString path = sales().path();
    auto readOnly = RecordTable::open(path, LedgerTestAccount::password(), RecordTable::Access::ReadOnly);
    ASSERT_TRUE(readOnly.table);
    const RecordDeletion result = deleteRecordsOfRows(*readOnly.table, listed({u"9"_s}), layout(), {2, 1, 0});
    EXPECT_TRUE(result.failed());
    EXPECT_EQ(result.fates[1], RowRecordFate::Kept);
    EXPECT_EQ(result.fates[2], RowRecordFate::Kept);
    // Only rows whose records are gone may leave once something failed.
    EXPECT_TRUE(result.removableRows().empty());
    EXPECT_EQ(readOnly.table->count(), 2);
}

TEST_F(RecordChangesTest, BatchDateChangesTheRecordsOfTheRowsOnly)
{
    fill({u"1"_s, u"2"_s, u"3"_s, u"2"_s, u"4"_s});
    const QDate newDay(2031, 12, 30);
    const BatchDateChange change = applyBatchDateToRows(sales(), fields::OrderDate, listed({u"9"_s}), layout(), {3, 4, 5}, newDay);
    EXPECT_FALSE(change.failed());
    EXPECT_EQ(change.recordsWritten, 2);
    // A row with no record is not written, so it keeps its date; the other row of code 2 too.
    EXPECT_EQ(change.rows, (std::vector<int>{3, 4}));
    EXPECT_EQ(dates(), (QList<QDate>{Day, Day, Day, newDay, newDay}));
    const Record record = sales().read(4);
    EXPECT_EQ(record.dateTime(fields::OrderDate).time(), QTime(0, 0));
}

TEST_F(RecordChangesTest, BatchDateStoresTheEdgesOfTheDateBox)
{
    fill({u"1"_s, u"2"_s});
    for (const QDate day : {QDate(1000, 1, 1), QDate(9999, 12, 31)}) {
        const BatchDateChange change = applyBatchDateToRows(sales(), fields::OrderDate, listed(), layout(), {1}, day);
        EXPECT_FALSE(change.failed()) << day.toString().toStdString();
        EXPECT_EQ(dates().value(1), day);
    }
}

TEST_F(RecordChangesTest, BatchDateProgressStepsAndFailure)
{
    QStringList codes;
    for (int i = 1; i <= 40; ++i)
        codes.append(QString::number(i));
    fill(codes.mid(0, 15));
    std::vector<int> steps;
    applyBatchDateToRows(sales(), fields::OrderDate, listed(), layout(), {}, Day, 16, [&](int j) { steps.push_back(j); });
    EXPECT_TRUE(steps.empty()); // 15 records: no step before the end
    fill(codes.mid(15, 25));
    steps.clear();
    const BatchDateChange none =
        applyBatchDateToRows(sales(), fields::OrderDate, listed(), layout(), {}, Day, 16, [&](int j) { steps.push_back(j); });
    EXPECT_EQ(steps, (std::vector<int>{16, 32}));
    EXPECT_EQ(none.recordsWritten, 0);

    auto readOnly = RecordTable::open(sales().path(), LedgerTestAccount::password(), RecordTable::Access::ReadOnly);
    ASSERT_TRUE(readOnly.table);
    const BatchDateChange failed =
        applyBatchDateToRows(*readOnly.table, fields::OrderDate, listed(), layout(), {2, 4}, QDate(2030, 1, 1));
    EXPECT_TRUE(failed.failed());
    EXPECT_EQ(failed.recordsWritten, 0);
    EXPECT_TRUE(failed.rows.empty());
}

// Where records share a 系统编码 (an earlier record holding a larger code than the last one's, or
// none at all), each change acts on the record of the row it is given and on no other, with the
// table's index of codes built beforehand and without it. Checked against the file read back.
TEST(RepeatedCodesTest, EachChangeActsOnTheRowsOwnRecordAlone)
{
    const QStringList codes{u"7"_s, u"9"_s, u""_s, u"8"_s, u"9"_s, u""_s};
    enum class Change { Delete, CellText, CellDate, BatchDate };
    const QDate newDay(2031, 12, 30);
    const QString remark = u"改过"_s;
    const DetailListLayout &layout = detailListLayout(LedgerSide::Sales);
    int remarkColumn = -1;
    for (std::size_t c = 0; c < layout.list.columns.size(); ++c) {
        if (layout.list.columns[c].field == fields::Remark)
            remarkColumn = int(c);
    }
    ASSERT_GT(remarkColumn, 0);

    for (const Change change : {Change::Delete, Change::CellText, Change::CellDate, Change::BatchDate}) {
        for (const bool indexed : {false, true}) {
            // The rows of the first and the second record holding "9", and of the two holding none.
            for (const int row : {1, 4, 2, 5}) {
                SCOPED_TRACE(testing::Message() << "change " << int(change) << " indexed " << indexed << " row " << row);
                LedgerTestAccount data;
                ASSERT_TRUE(data.isReady());
                RecordTable &table = data.table(TableId::SalesDetail);
                for (qsizetype i = 0; i < codes.size(); ++i)
                    ASSERT_TRUE(data.addSale(Day, u"客户%1"_s.arg(i + 1), u"1"_s, u"2"_s, codes[i]));
                if (indexed) {
                    ASSERT_EQ(findRecordBySystemCode(table, u"9"), 2);
                }
                const RowStore rows = std::move(loadDetailList(table, {}).rows);
                ASSERT_EQ(rows.rowCount(), codes.size());

                switch (change) {
                case Change::Delete: {
                    const RecordDeletion deletion = deleteRecordsOfRows(table, rows, layout, {row});
                    ASSERT_FALSE(deletion.failed());
                    EXPECT_EQ(deletion.fates, std::vector<RowRecordFate>{RowRecordFate::Deleted});
                    break;
                }
                case Change::CellText:
                    EXPECT_EQ(commitCellText(table, layout, editedRow(rows, layout, row), remarkColumn, remark).outcome,
                              CellCommit::Outcome::Written);
                    break;
                case Change::CellDate:
                    EXPECT_EQ(commitCellDate(table, layout, editedRow(rows, layout, row), newDay).outcome,
                              CellCommit::Outcome::Written);
                    break;
                case Change::BatchDate: {
                    const BatchDateChange batch = applyBatchDateToRows(table, fields::OrderDate, rows, layout, {row}, newDay);
                    ASSERT_FALSE(batch.failed());
                    EXPECT_EQ(batch.recordsWritten, 1);
                    EXPECT_EQ(batch.rows, std::vector<int>{row});
                    break;
                }
                }

                // The file as a fresh open reads it: party, remark and date of every record.
                const auto reopened = RecordTable::open(table.path(), LedgerTestAccount::password(),
                                                        RecordTable::Access::ReadOnly);
                ASSERT_TRUE(reopened.table);
                QStringList stored;
                reopened.table->scan([&](int, const Record &record) {
                    stored.append(record.text(fields::Party) + u'|' + record.text(fields::Remark) + u'|'
                                  + record.dateTime(fields::OrderDate).date().toString(Qt::ISODate));
                    return true;
                });
                QStringList expected;
                for (qsizetype i = 0; i < codes.size(); ++i) {
                    const bool own = i == row;
                    if (own && change == Change::Delete)
                        continue;
                    expected.append(u"客户%1"_s.arg(i + 1) + u'|' + (own && change == Change::CellText ? remark : QString())
                                    + u'|'
                                    + (own && (change == Change::CellDate || change == Change::BatchDate) ? newDay : Day)
                                          .toString(Qt::ISODate));
                }
                EXPECT_EQ(stored, expected);
            }
        }
    }
}

TEST(RowsShowingCodesTest, FindsEveryRowOfTheCodes)
{
    RowStore rows(2);
    for (const char16_t *code : {u"1", u"22", u"2", u"22", u"编码"})
        rows.appendRow(QStringList{u"x"_s, QString::fromUtf16(code)});
    EXPECT_EQ(rowsShowingCodes(rows, 1, {u"22"_s, u"编码"_s}), (std::vector<int>{1, 3, 4}));
    EXPECT_TRUE(rowsShowingCodes(rows, 1, {}).empty());
}

TEST(RowsShowingCodesTest, ManyRowsAreLookedAtInSlicesAndComeOutInRowOrder)
{
    // Enough rows for several threads, each code on two rows far apart.
    constexpr int Rows = 240007;
    RowStore rows(2);
    for (int r = 0; r < Rows; ++r)
        rows.appendRow(QStringList{u"x"_s, QString::number(r % (Rows / 2 + 1))});
    // Nearly every row shows one of the codes, so that a row left out at a slice's edge shows.
    QSet<QString> codes;
    for (int c = 0; c <= Rows / 2; ++c) {
        if (c % 97 != 0)
            codes.insert(QString::number(c));
    }
    codes.insert(u"没有"_s);
    std::vector<int> expected;
    for (int r = 0; r < Rows; ++r) {
        if (codes.contains(rows.cell(r, 1)))
            expected.push_back(r);
    }
    EXPECT_EQ(rowsShowingCodes(rows, 1, codes), expected);
}

} // namespace
