// Scans that read ahead on reader threads, decrypt only the fields asked for, or visit runs of
// records on the readers themselves; run once on a clear and once on a protected table.

#include "engine_test_support.h"

#include "common/engine/record_table.h"
#include "common/engine/table_protection.h"

#include <sodium.h>

#include <map>
#include <mutex>

using namespace enginetest;

namespace {

// More records than one scan run (about 1 MiB of 542-byte records), so that reader threads work.
constexpr int ManyRecords = 4000;

class RecordScanTest : public testing::TestWithParam<bool> {
protected:
    std::unique_ptr<RecordTable> create(int count)
    {
        auto table = m_folder.create(QStringLiteral("进货详细"), count,
                                     GetParam() ? std::optional(QStringLiteral("密码pw")) : std::nullopt);
        // Marks on a few records: readers skip them by the prefix, which a narrow scan keeps.
        for (int n = 3; table && n <= count; n += 997)
            EXPECT_EQ(table->markDeleted(n), TableError::None);
        return table;
    }

    // Every field of every record as text (date-times in ISO form), with the deleted mark.
    static std::vector<QStringList> everyField(const RecordTable &table)
    {
        std::vector<QStringList> rows;
        table.scan([&](int, const Record &record) {
            rows.push_back(fieldsOf(table, record));
            return true;
        });
        return rows;
    }

    static QStringList fieldsOf(const RecordTable &table, const Record &record)
    {
        QStringList fields{record.isDeleted() ? QStringLiteral("deleted") : QString()};
        for (int f = 0; f < int(table.layout().fields.size()); ++f)
            fields.append(table.layout().fields[size_t(f)].type == FieldType::DateTime
                              ? record.dateTime(f).toString(Qt::ISODate)
                              : record.text(f));
        return fields;
    }

    TableFolder m_folder;
};

TEST_P(RecordScanTest, NarrowScansReadTheAskedFieldsAsAWholeScanAndNoOthers)
{
    auto table = create(ManyRecords);
    ASSERT_TRUE(table);
    const std::vector<QStringList> whole = everyField(*table);
    ASSERT_EQ(whole.size(), size_t(ManyRecords));

    // Fields inside one keystream block, across block edges, at both ends of the record, and
    // runs of neighbouring blocks that merge.
    const std::vector<std::vector<int>> cases = {
        {Code},
        {Date},
        {Kind},
        {Party, Item},
        {Date, Party, Item, 4, 5},
        {Contact, Remark},
        {Date, Kind},
        {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
        {},
    };
    for (const std::vector<int> &asked : cases) {
        SCOPED_TRACE(testing::PrintToString(asked));
        std::vector<QStringList> narrow;
        table->scan(
            [&](int, const Record &record) {
                narrow.push_back(fieldsOf(*table, record));
                return true;
            },
            ScanFields::only(asked));
        ASSERT_EQ(narrow.size(), whole.size());
        for (size_t n = 0; n < whole.size(); ++n) {
            QStringList expected = whole[n];
            for (int f = 0; f < int(table->layout().fields.size()); ++f) {
                if (std::find(asked.begin(), asked.end(), f) == asked.end())
                    expected[f + 1] = table->layout().fields[size_t(f)].type == FieldType::DateTime
                        ? QDateTime().toString(Qt::ISODate)
                        : QString();
            }
            ASSERT_EQ(narrow[n], expected) << "record " << n + 1;
        }
    }
}

TEST_P(RecordScanTest, ParallelScanVisitsEveryRecordOfItsRangeOnceInNumberedRuns)
{
    auto table = create(ManyRecords);
    ASSERT_TRUE(table);
    const std::vector<QStringList> whole = everyField(*table);

    struct Case {
        int first, last, threads, runRecords;
    };
    const Case cases[] = {
        {1, -1, 3, 37},            // many small runs, a short last one
        {5, 2400, 4, 100},         // a range inside the table
        {1, -1, 1, 0},             // one thread, default runs
        {ManyRecords, -1, 3, 50},  // one record
        {2000, ManyRecords + 50, 2, 0}, // a range past the end is cut to the count
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << ".." << c.last << " threads " << c.threads);
        std::mutex mutex;
        std::map<int, std::pair<int, int>> runs; // run index -> first record, count
        std::map<int, QStringList> seen;
        const bool complete = table->scanParallel(
            [&](int k, const RecordRun &run) {
                std::vector<QStringList> fields;
                for (int i = 0; i < run.count(); ++i)
                    fields.push_back(fieldsOf(*table, run.record(i)));
                std::lock_guard lock(mutex);
                EXPECT_TRUE(runs.emplace(k, std::pair(run.first(), run.count())).second) << "run " << k << " twice";
                for (int i = 0; i < run.count(); ++i)
                    EXPECT_TRUE(seen.emplace(run.first() + i, fields[size_t(i)]).second);
                return true;
            },
            {}, {c.first, c.last, c.threads, c.runRecords});
        EXPECT_TRUE(complete);
        const int last = c.last < 0 ? ManyRecords : std::min(c.last, ManyRecords);
        ASSERT_EQ(seen.size(), size_t(last - c.first + 1));
        for (const auto &[n, fields] : seen)
            ASSERT_EQ(fields, whole[size_t(n - 1)]) << "record " << n;
        // Run indexes follow record order without gaps.
        int next = c.first;
        int expectedIndex = 0;
        for (const auto &[k, run] : runs) {
            EXPECT_EQ(k, expectedIndex++);
            EXPECT_EQ(run.first, next);
            next += run.second;
        }
        EXPECT_EQ(next, last + 1);
    }
}

TEST_P(RecordScanTest, ParallelScanReportsARefusingVisitAndAChangeMeanwhile)
{
    auto table = create(ManyRecords);
    ASSERT_TRUE(table);
    std::atomic<int> visits{0};
    EXPECT_FALSE(table->scanParallel(
        [&](int k, const RecordRun &) {
            ++visits;
            return k != 2;
        },
        {}, {1, -1, 2, 100}));
    EXPECT_LT(visits.load(), ManyRecords / 100);

    // A write during the scan makes the result unusable, and the scan says so.
    std::once_flag written;
    EXPECT_FALSE(table->scanParallel(
        [&](int, const RecordRun &) {
            std::call_once(written, [&] {
                EXPECT_EQ(table->writeField(ManyRecords, Code, QStringLiteral("changed")), TableError::None);
            });
            return true;
        },
        {}, {1, -1, 2, 100}));
}

TEST_P(RecordScanTest, InOrderResultsComeInRecordOrderAndMayEndTheScan)
{
    auto table = create(ManyRecords);
    ASSERT_TRUE(table);
    const std::vector<QStringList> whole = everyField(*table);
    struct Run {
        int first = 0;
        std::vector<QStringList> fields;
    };
    const auto perRun = [&](const RecordRun &run, Run &result) {
        result.first = run.first();
        for (int i = 0; i < run.count(); ++i)
            result.fields.push_back(fieldsOf(*table, run.record(i)));
    };
    // Taken to the end, and ended at the run holding record `endAt`.
    for (const int endAt : {0, 1, 1234, ManyRecords}) {
        SCOPED_TRACE(endAt);
        int next = 1;
        int taken = 0;
        const bool complete = table->scanParallelInOrder<Run>(
            ScanFields(), perRun,
            [&](const Run &run) {
                EXPECT_EQ(run.first, next);
                for (const QStringList &fields : run.fields)
                    EXPECT_EQ(fields, whole[size_t(next++ - 1)]);
                ++taken;
                return endAt == 0 || next <= endAt;
            },
            {1, -1, 3, 50});
        EXPECT_TRUE(complete);
        EXPECT_EQ(next - 1, endAt == 0 ? ManyRecords : (endAt + 49) / 50 * 50);
        EXPECT_EQ(taken, (next - 1 + 49) / 50);
    }
    // An inOrder that returns nothing takes every run.
    int next = 1;
    EXPECT_TRUE(table->scanParallelInOrder<Run>(
        ScanFields(), perRun, [&](const Run &run) { next += int(run.fields.size()); }, {1, -1, 3, 50}));
    EXPECT_EQ(next, ManyRecords + 1);
}

TEST_P(RecordScanTest, ScanReadingAheadSeesChangesMadeFromItsCallback)
{
    auto table = create(ManyRecords);
    ASSERT_TRUE(table);
    std::vector<QString> seen;
    table->scan([&](int n, const Record &record) {
        seen.push_back(record.isDeleted() ? QStringLiteral("-") : record.text(Code));
        if (n == 10) {
            // Far ahead, in a run the readers have most likely read already.
            EXPECT_EQ(table->writeField(3500, Code, QStringLiteral("changed")), TableError::None);
            EXPECT_EQ(table->markDeleted(3600), TableError::None);
        }
        if (n == 2000) {
            EXPECT_EQ(table->append(purchaseValues(ManyRecords + 1)), TableError::None);
        }
        return true;
    });
    ASSERT_EQ(seen.size(), size_t(ManyRecords));
    EXPECT_EQ(seen[3499], QStringLiteral("changed"));
    EXPECT_EQ(seen[3599], QStringLiteral("-"));
    EXPECT_EQ(seen[3998], QStringLiteral("3999"));
}

TEST_P(RecordScanTest, ScanAfterAPurgeInItsCallbackGoesOnWithTheMovedRecords)
{
    auto table = create(ManyRecords);
    ASSERT_TRUE(table);
    std::vector<QString> seen;
    table->scan([&](int n, const Record &record) {
        seen.push_back(record.text(Code));
        if (n == 2) {
            EXPECT_EQ(table->purgeDeleted(), TableError::None);
        }
        return true;
    });
    // Record 3 was marked and purged: record 3 is now code 4, and the scan ends at the new count.
    ASSERT_EQ(int(seen.size()), table->count());
    EXPECT_EQ(seen[2], QStringLiteral("4"));
    EXPECT_EQ(seen.back(), QString::number(ManyRecords));
}

INSTANTIATE_TEST_SUITE_P(ClearAndProtected, RecordScanTest, testing::Bool(),
                         [](const auto &info) { return info.param ? "Protected" : "Clear"; });

TEST(RecordCipherRuns, DecryptTheSameBytesAsWholeRanges)
{
    ASSERT_GE(sodium_init(), 0);
    std::array<uchar, edb::KeySize> key;
    std::array<uchar, edb::NonceBaseSize> base;
    randombytes_buf(key.data(), key.size());
    randombytes_buf(base.data(), base.size());
    const RecordCipher cipher(key, base);
    constexpr size_t Body = 908; // 15 keystream blocks, the last one short

    QByteArray plain(Body, '\0');
    randombytes_buf(plain.data(), Body);
    QByteArray stored = plain;
    cipher.apply(reinterpret_cast<uchar *>(stored.data()), Body, 41, 7);

    const std::vector<std::vector<KeystreamRun>> cases = {
        {{0, 1}},
        {{0, 4}, {9, 2}},         // a ranking's fields in a sales record
        {{3, 9}},                 // long enough for the batched path with a padded tail
        {{14, 1}},                // the short last block
        {{0, 15}},                // the whole body
        {{2, 1}, {5, 3}, {13, 5}}, // a run past the end of the body
    };
    for (const auto &runs : cases) {
        QByteArray bytes = stored;
        cipher.applyRuns(reinterpret_cast<uchar *>(bytes.data()), Body, runs, 41, 7);
        QByteArray expected = stored;
        for (const KeystreamRun &run : runs) {
            const size_t from = run.first * 64;
            if (from < Body) {
                const size_t to = std::min<size_t>(Body, (run.first + run.count) * 64);
                std::memcpy(expected.data() + from, plain.constData() + from, to - from);
            }
        }
        EXPECT_EQ(bytes, expected) << testing::PrintToString(runs.size());
    }
}

} // namespace
