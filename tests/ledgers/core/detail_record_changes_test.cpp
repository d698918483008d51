#include "ledgers/core/detail_record_changes.h"

#include "common/engine/record_table.h"
#include "common/store/system_code.h"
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

TEST_F(RecordChangesTest, DeletionFollowsTheCodesWithFirstMatchesAndOnePurge)
{
    fill({u"1"_s, u"2"_s, u"2"_s, u"3"_s, u"4"_s, u"2"_s});
    std::vector<std::pair<int, int>> steps;
    const RecordDeletion result =
        deleteRecordsByCode(sales(), {u"2"_s, u"9"_s, u"4"_s, u"2"_s}, [&](int k, int n) { steps.emplace_back(k, n); });

    EXPECT_FALSE(result.failed());
    EXPECT_EQ(result.fates, (std::vector<RowRecordFate>{RowRecordFate::Deleted, RowRecordFate::NoRecord,
                                                        RowRecordFate::Deleted, RowRecordFate::Deleted}));
    // A code given twice takes the first two records holding it; the third stays.
    EXPECT_EQ(parties(), (QStringList{u"客户1"_s, u"客户4"_s, u"客户6"_s}));
    EXPECT_EQ(result.removableRows(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(steps.back(), std::make_pair(4, 4));
    // The index follows the purge: the records behind moved down.
    EXPECT_EQ(findRecordBySystemCode(sales(), u"3"), 2);
    EXPECT_EQ(findRecordBySystemCode(sales(), u"2"), 3);
}

TEST_F(RecordChangesTest, DeletionOfManyCodesLeavesExactlyTheOthers)
{
    QStringList codes;
    for (int i = 1; i <= 300; ++i)
        codes.append(QString::number(i));
    fill(codes);
    QStringList doomed;
    for (int i = 300; i >= 1; i -= 3)
        doomed.append(QString::number(i));
    const RecordDeletion result = deleteRecordsByCode(sales(), doomed);
    EXPECT_FALSE(result.failed());
    EXPECT_EQ(sales().count(), 200);
    for (int i = 1; i <= 300; ++i)
        EXPECT_EQ(findRecordBySystemCode(sales(), QString::number(i)) != 0, i % 3 != 0) << i;
}

TEST_F(RecordChangesTest, NoCodesAndUnknownCodesChangeNothing)
{
    fill({u"1"_s, u"2"_s});
    EXPECT_TRUE(deleteRecordsByCode(sales(), {}).fates.empty());
    const RecordDeletion result = deleteRecordsByCode(sales(), {u"7"_s, u""_s, u"ü€"_s});
    EXPECT_FALSE(result.failed());
    EXPECT_EQ(result.removableRows(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(sales().count(), 2);
}

TEST_F(RecordChangesTest, AFailedDeletionKeepsItsRows)
{
    fill({u"1"_s, u"2"_s});
    const QString path = sales().path();
    auto readOnly = RecordTable::open(path, LedgerTestAccount::password(), RecordTable::Access::ReadOnly);
    ASSERT_TRUE(readOnly.table);
    const RecordDeletion result = deleteRecordsByCode(*readOnly.table, {u"9"_s, u"2"_s, u"1"_s});
    EXPECT_TRUE(result.failed());
    EXPECT_EQ(result.fates[1], RowRecordFate::Kept);
    EXPECT_EQ(result.fates[2], RowRecordFate::Kept);
    // Only rows whose records are gone may leave once something failed.
    EXPECT_TRUE(result.removableRows().empty());
    EXPECT_EQ(readOnly.table->count(), 2);
}

TEST_F(RecordChangesTest, BatchDateChangesEveryRecordOfEachCode)
{
    fill({u"1"_s, u"2"_s, u"3"_s, u"2"_s, u"4"_s});
    const QDate newDay(2031, 12, 30);
    const BatchDateResult result = applyBatchDate(sales(), fields::OrderDate, {u"2"_s, u"9"_s, u"4"_s, u"2"_s}, newDay);
    EXPECT_FALSE(result.failed());
    EXPECT_EQ(result.recordsWritten, 3);
    // A code with no record is not written, so its rows keep their date.
    EXPECT_EQ(result.writtenCodes, (QSet<QString>{u"2"_s, u"4"_s}));
    EXPECT_EQ(dates(), (QList<QDate>{Day, newDay, Day, newDay, newDay}));
    const Record record = sales().read(2);
    EXPECT_EQ(record.dateTime(fields::OrderDate).time(), QTime(0, 0));
}

TEST_F(RecordChangesTest, BatchDateStoresTheEdgesOfTheDateBox)
{
    fill({u"1"_s, u"2"_s});
    for (const QDate day : {QDate(1000, 1, 1), QDate(9999, 12, 31)}) {
        const BatchDateResult result = applyBatchDate(sales(), fields::OrderDate, {u"2"_s}, day);
        EXPECT_FALSE(result.failed()) << day.toString().toStdString();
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
    applyBatchDate(sales(), fields::OrderDate, {}, Day, 16, [&](int j) { steps.push_back(j); });
    EXPECT_TRUE(steps.empty()); // 15 records: no step before the end
    fill(codes.mid(15, 25));
    steps.clear();
    const BatchDateResult none = applyBatchDate(sales(), fields::OrderDate, {}, Day, 16, [&](int j) { steps.push_back(j); });
    EXPECT_EQ(steps, (std::vector<int>{16, 32}));
    EXPECT_EQ(none.recordsWritten, 0);

    auto readOnly = RecordTable::open(sales().path(), LedgerTestAccount::password(), RecordTable::Access::ReadOnly);
    ASSERT_TRUE(readOnly.table);
    const BatchDateResult failed = applyBatchDate(*readOnly.table, fields::OrderDate, {u"3"_s, u"5"_s}, QDate(2030, 1, 1));
    EXPECT_TRUE(failed.failed());
    EXPECT_EQ(failed.recordsWritten, 0);
    EXPECT_TRUE(failed.writtenCodes.isEmpty());
}

TEST_F(RecordChangesTest, BatchDateFindsTheRowsOfTheWrittenCodesAlone)
{
    // The list shows every record, one of them twice, and a row whose record is gone from the
    // table (code "7"): that row must keep its date.
    fill({u"1"_s, u"2"_s, u"3"_s, u"2"_s, u"4"_s});
    RowStore rows(2);
    for (const char16_t *code : {u"1", u"2", u"3", u"2", u"4", u"7", u"3"})
        rows.appendRow(QStringList{u"x"_s, QString::fromUtf16(code)});
    const QDate newDay(2031, 12, 30);
    const struct {
        QStringList codes;
        std::vector<int> rows;
    } cases[] = {
        {{u"2"_s, u"3"_s}, {1, 2, 3, 6}},
        {{u"3"_s, u"7"_s, u"4"_s, u"3"_s}, {2, 4, 6}},
        {{u"7"_s}, {}},
        {{}, {}},
    };
    for (const auto &c : cases) {
        const BatchDateChange change = applyBatchDateToRows(sales(), fields::OrderDate, c.codes, newDay, rows, 1);
        EXPECT_FALSE(change.result.failed());
        EXPECT_EQ(change.rows, c.rows) << c.codes.join(u',').toStdString();
        // The same rows as a lookup of the written codes after the change.
        EXPECT_EQ(change.rows, rowsShowingCodes(rows, 1, change.result.writtenCodes));
    }

    // A table that refuses the write: no row takes the date.
    auto readOnly = RecordTable::open(sales().path(), LedgerTestAccount::password(), RecordTable::Access::ReadOnly);
    ASSERT_TRUE(readOnly.table);
    const BatchDateChange refused = applyBatchDateToRows(*readOnly.table, fields::OrderDate, {u"1"_s}, Day, rows, 1);
    EXPECT_TRUE(refused.result.failed());
    EXPECT_TRUE(refused.rows.empty());
}

TEST(RowsShowingCodesTest, FindsEveryRowOfTheCodes)
{
    RowStore rows(2);
    for (const char16_t *code : {u"1", u"22", u"2", u"22", u"编码"})
        rows.appendRow(QStringList{u"x"_s, QString::fromUtf16(code)});
    EXPECT_EQ(rowsShowingCodes(rows, 1, {u"22"_s, u"编码"_s}), (std::vector<int>{1, 3, 4}));
    EXPECT_TRUE(rowsShowingCodes(rows, 1, {}).empty());
    EXPECT_EQ(columnTexts(rows, 1, {4, 0}), (QStringList{u"编码"_s, u"1"_s}));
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
