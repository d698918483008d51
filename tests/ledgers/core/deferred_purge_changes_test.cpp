// Deletions and batch date changes on a protected sales table, checked against a plain reading of
// every record by number: the records a change finds by code and the ones it writes must be those
// the codes name, never one hidden in the file. The table runs under each compaction policy:
// purged records left in the file, the file rewritten by every purge, and rewritten once the
// purged records reach a quarter of it.

#include "common/engine/record_table.h"
#include "common/store/table_catalog.h"
#include "ledgers/core/detail_record_changes.h"
#include "tools/demo/demo_account.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <numeric>
#include <set>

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
        DemoAccountOptions options;
        options.dataRoot = m_dir.path();
        options.accountName = u"参照"_s;
        options.password = u"pw"_s;
        options.salesRecords = 3000; // more than one journal batch of whole sales records
        options.purchaseRecords = 10;
        options.kdfCost = KdfCost::minimal();
        ASSERT_EQ(writeDemoAccount(options), QString());
        m_path = m_dir.filePath(options.accountName) + u"/销售详细.edb"_s;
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
        QStringList codes;
        for (size_t i = size_t(round) * 5; i < expected.size(); i += 9)
            codes.append(expected[i].first);
        codes.append(u"没有"_s);
        const RecordDeletion deletion = deleteRecordsByCode(*m_table, codes);
        ASSERT_FALSE(deletion.failed());
        EXPECT_EQ(deletion.fates.back(), RowRecordFate::NoRecord);
        const std::set<QString> gone(codes.begin(), codes.end());
        std::erase_if(expected, [&](const auto &record) { return gone.contains(record.first); });
        EXPECT_EQ(plainReading(*m_table), expected);
        expectPurgedInFileByPolicy();
        // Each round's purges stay purged for the next open.
        m_table = open();
        ASSERT_TRUE(m_table);
        EXPECT_EQ(plainReading(*m_table), expected);
    }
}

TEST_P(DeferredPurgeChanges, DeletionsTakeTheFirstHoldersWhereverTheOthersLie)
{
    // Codes held twice, the second holder far behind the first (in a later run of the scan).
    const int count = m_table->count();
    const QString early = m_table->read(10).text(fields::SystemCode);
    const QString both = m_table->read(20).text(fields::SystemCode);
    ASSERT_EQ(m_table->writeField(count - 5, fields::SystemCode, early), TableError::None);
    ASSERT_EQ(m_table->writeField(count - 1, fields::SystemCode, both), TableError::None);
    std::vector<std::pair<QString, QDate>> expected = plainReading(*m_table);

    struct Step {
        QStringList codes;
        std::vector<int> gone; // record numbers (before the step) that the step deletes
        std::vector<RowRecordFate> fates;
    };
    const std::vector<Step> steps = {
        {{early, early}, {10, count - 5}, {RowRecordFate::Deleted, RowRecordFate::Deleted}},
        {{u"没有"_s, both}, {19}, {RowRecordFate::NoRecord, RowRecordFate::Deleted}},
        {{both}, {count - 4}, {RowRecordFate::Deleted}},
        {{both}, {}, {RowRecordFate::NoRecord}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.codes.join(u',').toStdString());
        const RecordDeletion deletion = deleteRecordsByCode(*m_table, step.codes);
        ASSERT_FALSE(deletion.failed());
        EXPECT_EQ(deletion.fates, step.fates);
        for (auto n = step.gone.rbegin(); n != step.gone.rend(); ++n)
            expected.erase(expected.begin() + (*n - 1));
        EXPECT_EQ(plainReading(*m_table), expected);
    }
}

TEST_P(DeferredPurgeChanges, BatchDatesGoToTheRecordsOfTheCodesOnly)
{
    QStringList doomed;
    for (int n = 3; n <= m_table->count(); n += 4)
        doomed.append(m_table->read(n).text(fields::SystemCode));
    ASSERT_FALSE(deleteRecordsByCode(*m_table, doomed).failed());
    expectPurgedInFileByPolicy();
    const std::vector<std::pair<QString, QDate>> before = plainReading(*m_table);

    QStringList codes;
    std::set<QString> chosen;
    for (size_t i = 0; i < before.size(); i += 1 + i % 2) {
        codes.append(before[i].first);
        chosen.insert(before[i].first);
    }
    codes.append(doomed.first()); // a purged record's code: nothing to write
    const QDate day(2031, 5, 17);
    std::vector<int> steps;
    const BatchDateResult result =
        applyBatchDate(*m_table, fields::OrderDate, codes, day, 24, [&](int j) { steps.push_back(j); });
    ASSERT_FALSE(result.failed());
    // The table is read in several runs at once; the steps still come in record order, each once.
    std::vector<int> everyStep;
    for (int j = 24; j <= int(before.size()); j += 24)
        everyStep.push_back(j);
    EXPECT_EQ(steps, everyStep);
    // Step 1 names every record: none is left out or repeated where the runs meet.
    steps.clear();
    applyBatchDate(*m_table, fields::OrderDate, {}, day, 1, [&](int j) { steps.push_back(j); });
    everyStep.resize(before.size());
    std::iota(everyStep.begin(), everyStep.end(), 1);
    EXPECT_EQ(steps, everyStep);
    EXPECT_EQ(result.recordsWritten, int(chosen.size()));
    EXPECT_EQ(result.writtenCodes.size(), qsizetype(chosen.size()));
    EXPECT_FALSE(result.writtenCodes.contains(doomed.first()));

    std::vector<std::pair<QString, QDate>> expected = before;
    for (auto &[code, date] : expected) {
        if (chosen.contains(code))
            date = day;
    }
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
