// Deletions and batch date changes on a protected sales table, checked against a plain reading of
// every record by number: the records a change finds for its rows and the ones it writes must be
// those the rows show, never one hidden in the file. The table runs under each compaction policy:
// purged records left in the file, the file rewritten by every purge, and rewritten once the
// purged records reach a quarter of it.

#include "common/engine/record_table.h"
#include "common/store/table_catalog.h"
#include "ledgers/core/detail_list_layout.h"
#include "ledgers/core/detail_list_load.h"
#include "ledgers/core/detail_record_changes.h"
#include "tests/ledgers/demo_sales_table.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <numeric>

using namespace Qt::StringLiterals;

namespace {

// Every record as (code, date), by number.
std::vector<std::pair<QString, QDate>> plainReading(const RecordTable &table)
{
    std::vector<std::pair<QString, QDate>> records;
    for (int n = 1; n <= table.count(); ++n) {
        const Record record = table.read(n);
        EXPECT_TRUE(record.isValid());
        EXPECT_FALSE(record.isDeleted()) << n;
        records.emplace_back(record.text(fields::SystemCode), record.dateTime(fields::OrderDate).date());
    }
    return records;
}

// The list as a load in record order fills it, and a last row showing `strayCode`, which no
// record holds.
RowStore listOf(const RecordTable &table, const QString &strayCode)
{
    RowStore rows = std::move(loadDetailList(table, {}).rows);
    QStringList row = rows.row(0);
    row.last() = strayCode;
    rows.appendRow(row);
    return rows;
}

const DetailListLayout &salesLayout()
{
    return detailListLayout(LedgerSide::Sales);
}

enum class Compaction { OnlyWhenAsked, EveryPurge, AtAQuarter };

CompactionPolicy policyOf(Compaction compaction)
{
    switch (compaction) {
    case Compaction::OnlyWhenAsked:
        return CompactionPolicy::onlyWhenAsked();
    case Compaction::EveryPurge:
        return {}; // the table is a small file
    case Compaction::AtAQuarter:
        return {0, 25};
    }
    return {};
}

class DeferredPurgeChanges : public testing::TestWithParam<Compaction> {
protected:
    void SetUp() override
    {
        m_path = writeDemoSalesTable(m_dir.path(), 3000); // more than one journal batch of whole sales records
        ASSERT_FALSE(m_path.isEmpty());
        m_table = open();
        ASSERT_TRUE(m_table);
    }

    std::unique_ptr<RecordTable> open() const
    {
        return RecordTable::open(m_path, u"pw"_s, RecordTable::Access::ReadWrite, policyOf(GetParam())).table;
    }

    // The purged records left in the file as the policy has them after a purge.
    void expectPurgedInFileByPolicy() const
    {
        const int purged = m_table->purgedInFile();
        switch (GetParam()) {
        case Compaction::OnlyWhenAsked:
            EXPECT_GT(purged, 0);
            break;
        case Compaction::EveryPurge:
            EXPECT_EQ(purged, 0);
            break;
        case Compaction::AtAQuarter:
            EXPECT_LT(purged * 4, m_table->count() + purged);
            break;
        }
    }

    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<RecordTable> m_table;
};

TEST_P(DeferredPurgeChanges, DeletionsFindTheirRecordsPastThePurgedOnes)
{
    std::vector<std::pair<QString, QDate>> expected = plainReading(*m_table);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const RowStore rows = listOf(*m_table, u"没有"_s);
        std::vector<int> targets;
        for (int row = round * 5; row < int(expected.size()); row += 9)
            targets.push_back(row);
        targets.push_back(rows.rowCount() - 1);
        const RecordDeletion deletion = deleteRecordsOfRows(*m_table, rows, salesLayout(), targets);
        ASSERT_FALSE(deletion.failed());
        EXPECT_EQ(deletion.fates.back(), RowRecordFate::NoRecord);
        for (auto row = targets.rbegin() + 1; row != targets.rend(); ++row)
            expected.erase(expected.begin() + *row);
        EXPECT_EQ(plainReading(*m_table), expected);
        expectPurgedInFileByPolicy();
        // Each round's purges stay purged for the next open.
        m_table = open();
        ASSERT_TRUE(m_table);
        EXPECT_EQ(plainReading(*m_table), expected);
    }
}

TEST_P(DeferredPurgeChanges, DeletionsTakeTheRowsOwnRecordsWhereverTheOthersLie)
{
    // Codes held twice, the second holder far behind the first (in a later run of the scan).
    const int count = m_table->count();
    const QString early = m_table->read(10).text(fields::SystemCode);
    const QString both = m_table->read(20).text(fields::SystemCode);
    ASSERT_EQ(m_table->writeField(count - 5, fields::SystemCode, early), TableError::None);
    ASSERT_EQ(m_table->writeField(count - 1, fields::SystemCode, both), TableError::None);
    std::vector<std::pair<QString, QDate>> expected = plainReading(*m_table);

    // Each step deletes the row that is the given occurrence (from 0) of the code in the list,
    // which shows the records in record order: the record that is the same occurrence of the
    // code in the table goes. A stray row deletes nothing.
    struct Step {
        QString code;
        int occurrence;
        bool withStray;
    };
    const std::vector<Step> steps = {{early, 1, false}, {both, 0, true}, {early, 0, false}, {both, 0, false}};
    for (const Step &step : steps) {
        SCOPED_TRACE(step.code.toStdString() + " #" + std::to_string(step.occurrence));
        const RowStore rows = listOf(*m_table, u"没有"_s);
        const auto nth = [&](int rowCount, auto codeAt) {
            for (int i = 0, seen = 0; i < rowCount; ++i) {
                if (codeAt(i) == step.code && seen++ == step.occurrence)
                    return i;
            }
            return -1;
        };
        std::vector<int> targets{nth(rows.rowCount() - 1, [&](int i) { return rows.cell(i, salesLayout().codeColumn); })};
        ASSERT_GE(targets.front(), 0);
        if (step.withStray)
            targets.push_back(rows.rowCount() - 1);
        const RecordDeletion deletion = deleteRecordsOfRows(*m_table, rows, salesLayout(), targets);
        ASSERT_FALSE(deletion.failed());
        EXPECT_EQ(deletion.fates.front(), RowRecordFate::Deleted);
        if (step.withStray) {
            EXPECT_EQ(deletion.fates.back(), RowRecordFate::NoRecord);
        }
        const int gone = nth(int(expected.size()), [&](int i) { return expected[std::size_t(i)].first; });
        ASSERT_GE(gone, 0);
        expected.erase(expected.begin() + gone);
        EXPECT_EQ(plainReading(*m_table), expected);
    }
}

TEST_P(DeferredPurgeChanges, BatchDatesGoToTheRecordsOfTheRowsOnly)
{
    std::vector<int> doomed;
    for (int row = 2; row < m_table->count(); row += 4)
        doomed.push_back(row);
    const QString purgedCode = m_table->read(doomed.front() + 1).text(fields::SystemCode);
    ASSERT_FALSE(deleteRecordsOfRows(*m_table, listOf(*m_table, u"没有"_s), salesLayout(), doomed).failed());
    expectPurgedInFileByPolicy();
    const std::vector<std::pair<QString, QDate>> before = plainReading(*m_table);

    // A purged record's code shown by a stray row: nothing to write.
    const RowStore rows = listOf(*m_table, purgedCode);
    std::vector<int> chosen;
    for (std::size_t i = 0; i < before.size(); i += 1 + i % 2)
        chosen.push_back(int(i));
    std::vector<int> targets = chosen;
    targets.push_back(rows.rowCount() - 1);
    const QDate day(2031, 5, 17);
    std::vector<int> steps;
    const BatchDateChange change =
        applyBatchDateToRows(*m_table, fields::OrderDate, rows, salesLayout(), targets, day, 24, [&](int j) { steps.push_back(j); });
    ASSERT_FALSE(change.failed());
    // The table is read in several runs at once; the steps still come in record order, each once.
    std::vector<int> everyStep;
    for (int j = 24; j <= int(before.size()); j += 24)
        everyStep.push_back(j);
    EXPECT_EQ(steps, everyStep);
    // Step 1 names every record: none is left out or repeated where the runs meet.
    steps.clear();
    applyBatchDateToRows(*m_table, fields::OrderDate, rows, salesLayout(), {}, day, 1, [&](int j) { steps.push_back(j); });
    everyStep.resize(before.size());
    std::iota(everyStep.begin(), everyStep.end(), 1);
    EXPECT_EQ(steps, everyStep);
    EXPECT_EQ(change.recordsWritten, int(chosen.size()));
    EXPECT_EQ(change.rows, chosen);

    std::vector<std::pair<QString, QDate>> expected = before;
    for (const int i : chosen)
        expected[std::size_t(i)].second = day;
    EXPECT_EQ(plainReading(*m_table), expected);
    m_table = open();
    EXPECT_EQ(plainReading(*m_table), expected);
    ASSERT_EQ(m_table->compact(), TableError::None);
    EXPECT_EQ(plainReading(*m_table), expected);
}

INSTANTIATE_TEST_SUITE_P(Policies, DeferredPurgeChanges,
                         testing::Values(Compaction::OnlyWhenAsked, Compaction::EveryPurge, Compaction::AtAQuarter),
                         [](const testing::TestParamInfo<Compaction> &info) {
                             switch (info.param) {
                             case Compaction::OnlyWhenAsked:
                                 return "OnlyWhenAsked";
                             case Compaction::EveryPurge:
                                 return "EveryPurge";
                             case Compaction::AtAQuarter:
                                 return "AtAQuarter";
                             }
                             return "";
                         });

} // namespace
