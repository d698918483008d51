// Finding the records behind rows by a pass over a table's codes (no index of them built), on a
// protected sales table of several scan runs: where the list shows every record and a row's code
// is shown by no other row, the pass may end at that code's first holder; where the list is
// narrowed or another row shows the code, a later record holding it must still be found.
// Checked against the file read back record by record.

#include "common/engine/record_table.h"
#include "common/store/table_catalog.h"
#include "ledgers/core/detail_list_layout.h"
#include "ledgers/core/detail_list_load.h"
#include "ledgers/core/detail_record_changes.h"
#include "ledgers/core/row_records.h"
#include "tests/ledgers/demo_sales_table.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Records in the table: a scan reads about 1 MiB of the 912-byte sales records per run, so
// these take three runs.
constexpr int Records = 3000;
// A record of the first run and one of the last.
constexpr int Early = 100;
constexpr int Late = 2500;

const DetailListLayout &salesLayout()
{
    return detailListLayout(LedgerSide::Sales);
}

// Every record as "code|remark|date", by number.
QStringList plainReading(const RecordTable &table)
{
    QStringList records;
    for (int n = 1; n <= table.count(); ++n) {
        const Record record = table.read(n);
        EXPECT_TRUE(record.isValid());
        records.append(record.text(fields::SystemCode) + u'|' + record.text(fields::Remark) + u'|'
                       + record.dateTime(fields::OrderDate).date().toString(Qt::ISODate));
    }
    return records;
}

class RecordsOfUniqueCodes : public testing::Test {
protected:
    void SetUp() override
    {
        m_path = writeDemoSalesTable(m_dir.path(), Records);
        ASSERT_FALSE(m_path.isEmpty());
        m_table = open();
        ASSERT_TRUE(m_table);
        ASSERT_EQ(m_table->count(), Records);
    }

    // A fresh open: no index of the codes is built.
    std::unique_ptr<RecordTable> open() const { return RecordTable::open(m_path, u"pw"_s).table; }

    // The list as a load in record order fills it: row r shows record r + 1.
    RowStore listed() const { return std::move(loadDetailList(*m_table, {}).rows); }

    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<RecordTable> m_table;
};

TEST_F(RecordsOfUniqueCodes, TheCodesAreUniqueAndThePassEndsAtTheirHolder)
{
    const QStringList before = plainReading(*m_table);
    ASSERT_EQ(QSet<QString>(before.begin(), before.end()).size(), Records);
    const RowStore rows = listed();
    ASSERT_EQ(rows.rowCount(), Records);

    // The records read: the runs up to the one holding the code, not the whole table.
    int lastRead = 0;
    RowRecordSearch search{CodeHolders::OnePass, [&](int first, int count) { lastRead = first + count - 1; }};
    const std::vector<int> targets{Early - 1};
    EXPECT_EQ(recordsBehindSomeRows(*m_table, rows, salesLayout(), targets, search), std::vector<int>{Early});
    EXPECT_GE(lastRead, Early);
    EXPECT_LT(lastRead, Records);

    // Deleting a row in the middle of the list takes its record and no other.
    const RecordDeletion deletion = deleteRecordsOfRows(*m_table, rows, salesLayout(), {Late - 1});
    ASSERT_FALSE(deletion.failed());
    QStringList expected = before;
    expected.removeAt(Late - 1);
    m_table.reset(); // one open of the file at a time
    m_table = open();
    ASSERT_TRUE(m_table);
    EXPECT_EQ(plainReading(*m_table), expected);
}

enum class Change { Delete, BatchDate };

// Record `Late` is given the code of record `Early` (and a remark of its own); the list is
// narrowed to leave record `Early` out, so that one row shows the code (the first case), or is
// whole, so that two rows show it. Either way the pass must go on past record `Early` to find
// the record behind the row of record `Late`.
class ALaterHolderOfTheCode : public RecordsOfUniqueCodes,
                              public testing::WithParamInterface<std::tuple<Change, bool>> {};

TEST_P(ALaterHolderOfTheCode, IsFoundWhereTheListIsNotEveryRecordShownOnce)
{
    const auto [change, narrowed] = GetParam();
    const QString shared = m_table->read(Early).text(fields::SystemCode);
    ASSERT_EQ(m_table->writeField(Late, fields::SystemCode, shared), TableError::None);
    ASSERT_EQ(m_table->writeField(Late, fields::Remark, u"后一笔"_s), TableError::None);
    QStringList expected = plainReading(*m_table);
    m_table.reset(); // one open of the file at a time
    m_table = open();
    ASSERT_TRUE(m_table);

    RowStore rows = listed();
    ASSERT_EQ(rows.rowCount(), Records);
    int target = Late - 1;
    if (narrowed) {
        ASSERT_TRUE(rows.removeRow(Early - 1));
        --target;
    }
    ASSERT_EQ(rows.cell(target, salesLayout().codeColumn), shared);

    if (change == Change::Delete) {
        const RecordDeletion deletion = deleteRecordsOfRows(*m_table, rows, salesLayout(), {target});
        ASSERT_FALSE(deletion.failed());
        EXPECT_EQ(deletion.fates, std::vector<RowRecordFate>{RowRecordFate::Deleted});
        expected.removeAt(Late - 1);
    } else {
        const QDate newDay(2032, 2, 29);
        const BatchDateChange batch =
            applyBatchDateToRows(*m_table, fields::OrderDate, rows, salesLayout(), {target}, newDay);
        ASSERT_FALSE(batch.failed());
        EXPECT_EQ(batch.rows, std::vector<int>{target});
        expected[Late - 1] = shared + u"|后一笔|"_s + newDay.toString(Qt::ISODate);
    }
    m_table.reset(); // one open of the file at a time
    m_table = open();
    ASSERT_TRUE(m_table);
    EXPECT_EQ(plainReading(*m_table), expected);
}

INSTANTIATE_TEST_SUITE_P(NarrowedOrShownTwice, ALaterHolderOfTheCode,
                         testing::Combine(testing::Values(Change::Delete, Change::BatchDate), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<Change, bool>> &info) {
                             return std::string(std::get<0>(info.param) == Change::Delete ? "Delete" : "BatchDate")
                                    + (std::get<1>(info.param) ? "InANarrowedList" : "ShownTwice");
                         });

} // namespace
