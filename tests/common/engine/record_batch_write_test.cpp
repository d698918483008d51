// Fields written into many records at once, in journalled batches (one value for all, or each
// record its own values): the file must come out byte for byte as the same writes one at a time
// leave it, and a stop between the steps of a batch must leave every record of that batch old or
// every one new, all its fields together.

#include "engine_test_support.h"

#include "common/engine/record_journal.h"
#include "common/engine/record_table.h"

#include <QFileInfo>
#include <QtEndian>

#include <filesystem>

using namespace enginetest;

namespace {

using Step = RecordTable::WriteStep;

// Each test runs twice: with a true parameter on a protected table with password "pw", with false
// on a clear one.
class BatchWrite : public testing::TestWithParam<bool> {
protected:
    std::optional<QString> password() const
    {
        // The value is passed on to TableFolder::create, which takes an optional password and gets
        // nullopt for a clear table.
        return GetParam() ? std::optional(QStringLiteral("pw")) : std::nullopt;
    }

    std::unique_ptr<RecordTable> open(const QString &path, RecordTable::Access access = RecordTable::Access::ReadWrite)
    {
        // A clear table is opened with an empty password string.
        auto result = RecordTable::open(path, password().value_or(QString()), access, CompactionPolicy::onlyWhenAsked());
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function returning a
        // value; callers check the returned pointer with ASSERT_TRUE.
        EXPECT_EQ(result.error, TableError::None);
        return std::move(result.table);
    }

    // A table of `count` records with a few purged ones still hidden in the file, and a copy of it.
    std::pair<QString, QString> twoCopies(int count)
    {
        // count + 4 records are created so that exactly count live records remain once the four
        // marked below are purged.
        auto table = m_folder.create(QStringLiteral("batch"), count + 4, password());
        const QString path = table->path();
        // The created table is closed and reopened through open(), so every later step uses the
        // same open options as the tests.
        table.reset();
        table = open(path);
        // For 4500 or 3000 records middle is 500, so records 1, 500, 501 and count are marked; for
        // 20 records middle is 10, marking 1, 10, 11 and 20. All numbers refer to the file before
        // the purge, since every mark is set before purgeDeleted runs.
        const int middle = std::min(500, count / 2);
        for (const int n : {1, middle, middle + 1, count})
            EXPECT_EQ(table->markDeleted(n), TableError::None);
        EXPECT_EQ(table->purgeDeleted(), TableError::None);
        // The purge is expected to leave all four purged records in the file.
        EXPECT_EQ(table->purgedInFile(), 4);
        table.reset();
        const QString copy = m_folder.path(QStringLiteral("single"));
        // The copy starts byte for byte equal, so any difference at the end comes from batched
        // versus single writes.
        std::filesystem::copy_file(path.toStdString(), copy.toStdString());
        return {path, copy};
    }

    TableFolder m_folder;
};

TEST_P(BatchWrite, LeavesTheFileAsWritesOneByOneDo)
{
    constexpr int Count = 4500; // protected: more than two batches of whole records
    const auto [batchPath, singlePath] = twoCopies(Count);
    auto batch = open(batchPath);
    auto single = open(singlePath);
    ASSERT_TRUE(batch && single);
    // Record n holds code n + 1 up to 498, n + 3 from 499 on (codes 1, 500 and 501 are purged).
    ASSERT_EQ(batch->findFirst(Code, u"7"), 6); // an index, kept up to date by the batches
    ASSERT_EQ(single->findFirst(Code, u"7"), 6);

    std::vector<int> records;
    // Steps by 1 while n is below 600, then by 2. That gives 1..600, then 602, 604, …, 4500, 2550
    // records in all; 601 is left out on purpose.
    for (int n = 1; n <= Count; n += n < 600 ? 1 : 2)
        records.push_back(n);
    const QDateTime day(QDate(2031, 5, 17), QTime(0, 0));
    // Starts at -1 so the check below proves the call set it.
    int written = -1;
    ASSERT_EQ(batch->writeFieldInRecords(records, Date, day, &written), TableError::None);
    EXPECT_EQ(written, int(records.size()));
    for (const int n : records)
        ASSERT_EQ(single->writeField(n, Date, day), TableError::None);
    // Code 7 now lands on records 3, 4, 900 and 4500. Record 6 still holds its original code 7.
    const std::vector<int> coded{3, 4, 900, Count};
    ASSERT_EQ(batch->writeFieldInRecords(coded, Code, QStringLiteral("7")), TableError::None);
    for (const int n : coded)
        ASSERT_EQ(single->writeField(n, Code, QStringLiteral("7")), TableError::None);

    // Compares whole files, so the header and the hidden purged records must match as well as the
    // live records.
    EXPECT_EQ(fileBytes(batchPath), fileBytes(singlePath));
    for (const int n : {1, 2, 3, 599, 600, 601, 602, Count})
        EXPECT_EQ(batch->read(n).bytes(), single->read(n).bytes()) << n;
    // Record 601 was skipped, so it keeps the date of its own code, 604.
    EXPECT_EQ(batch->read(601).dateTime(Date), dayOf(601 + 3));
    EXPECT_EQ(batch->read(602).dateTime(Date), day);
    // Record 3 is now the first holder of code 7; record 6 still holds it too.
    EXPECT_EQ(batch->findFirst(Code, u"7"), 3);
    ASSERT_EQ(batch->writeFieldInRecords(std::vector<int>{3}, Code, QStringLiteral("x")), TableError::None);
    // After record 3 changes to "x", the index's first hit moves to record 4.
    EXPECT_EQ(batch->findFirst(Code, u"7"), 4);
    // Code 903 was held by record 900, which now holds 7, so it is found nowhere.
    EXPECT_EQ(batch->findFirst(Code, u"903"), 0);
    EXPECT_EQ(batch->findFirst(Code, u"904"), 901);
    batch.reset();
    single.reset();
    // Once both tables are closed, neither batch has left a journal file beside the table.
    EXPECT_FALSE(QFile::exists(RecordJournal::pathFor(batchPath)));
}

// Each record its own code and remark: what a renumbering or a merge writes.
TEST_P(BatchWrite, EachRecordTakesItsOwnValues)
{
    constexpr int Count = 3000; // protected: more than one batch
    const auto [batchPath, singlePath] = twoCopies(Count);
    auto batch = open(batchPath);
    auto single = open(singlePath);
    ASSERT_TRUE(batch && single);
    ASSERT_EQ(batch->findFirst(Code, u"7"), 6);

    std::vector<int> records;
    std::vector<FieldValue> values;
    // Records 2..700 one by one, then every third: 703, 706, …, 2998. Records 701, 702 and 704
    // stay untouched.
    for (int n = 2; n <= Count; n += n < 700 ? 1 : 3) {
        records.push_back(n);
        // Values are laid out record by record in the order of fields, so values[2i] is record i's
        // Remark and values[2i + 1] its Code.
        values.emplace_back(QStringLiteral("号%1").arg(n));     // Remark
        values.emplace_back(QString::number(Count + 1 - n));  // Code
    }
    const std::vector<int> fields{Remark, Code};
    int written = -1;
    ASSERT_EQ(batch->writeFieldsInRecords(records, fields, values, &written), TableError::None);
    EXPECT_EQ(written, int(records.size()));
    // Each record goes through the same call as a batch of one, with its two values.
    for (std::size_t i = 0; i < records.size(); ++i)
        ASSERT_EQ(single->writeFieldsInRecords(std::span(records).subspan(i, 1), fields,
                                               std::span(values).subspan(2 * i, 2)),
                  TableError::None);
    EXPECT_EQ(fileBytes(batchPath), fileBytes(singlePath));
    for (const int n : {1, 2, 699, 700, 701, 703, Count})
        EXPECT_EQ(batch->read(n).bytes(), single->read(n).bytes()) << n;
    EXPECT_EQ(batch->read(703).text(Code), QString::number(Count + 1 - 703));
    EXPECT_EQ(batch->read(703).text(Remark), u"号703");
    // Record 704 was not written; it holds code 707, so its remark is still purchase row 707's.
    EXPECT_EQ(batch->read(704).text(Remark), std::get<QString>(purchaseValues(707)[Remark]));
    // The index follows: the old code 7 is gone, the new ones are found.
    EXPECT_EQ(batch->findFirst(Code, u"7"), 0);
    EXPECT_EQ(batch->findFirst(Code, QString::number(Count + 1 - 10)), 10);
    // Record 1 was not in the batch and still holds code 2.
    EXPECT_EQ(batch->findFirst(Code, u"2"), 1);

    // One record, several fields: one entry, no batch machinery to speak of.
    ASSERT_EQ(batch->writeFieldsInRecords(std::vector<int>{1}, std::vector<int>{Code, Date, Unit},
                                          std::vector<FieldValue>{QStringLiteral("一"), dayOf(99), QStringLiteral("箱")}),
              TableError::None);
    const Record first = batch->read(1);
    EXPECT_EQ(first.text(Code), u"一");
    EXPECT_EQ(first.dateTime(Date), dayOf(99));
    EXPECT_EQ(first.text(Unit), u"箱");
    // Fields outside the list stay as they were; record 1 holds code 2.
    EXPECT_EQ(first.text(Party), std::get<QString>(purchaseValues(2)[Party]));
}

TEST_P(BatchWrite, RefusedOwnValuesWriteNothing)
{
    // 24 records minus the four purged leave 20.
    const auto [path, unused] = twoCopies(20);
    auto table = open(path);
    ASSERT_TRUE(table);
    const QByteArray before = fileBytes(path);
    const std::vector<int> records{3, 4};
    const std::vector<FieldValue> two{QStringLiteral("a"), QStringLiteral("b")};
    // One value for two records of one field is refused before anything is written.
    EXPECT_EQ(table->writeFieldsInRecords(records, std::vector<int>{Remark}, std::vector<FieldValue>{two[0]}),
              TableError::WrongValueCount);
    // The value count is right here; a field named twice is what is refused.
    EXPECT_EQ(table->writeFieldsInRecords(records, std::vector<int>{Remark, Remark},
                                          std::vector<FieldValue>{two[0], two[1], two[0], two[1]}),
              TableError::NoSuchField);
    EXPECT_EQ(table->writeFieldsInRecords(records, std::vector<int>{-1}, two), TableError::NoSuchField);
    // The record list must be ascending; 4 before 3 is refused.
    EXPECT_EQ(table->writeFieldsInRecords(std::vector<int>{4, 3}, std::vector<int>{Remark}, two),
              TableError::NoSuchRecord);
    // The second record's value does not fit: the first one is not written either.
    EXPECT_EQ(table->writeFieldsInRecords(records, std::vector<int>{Unit},
                                          std::vector<FieldValue>{QStringLiteral("箱"), QStringLiteral("一二三四五六")}),
              TableError::TextTooLong);
    EXPECT_EQ(table->writeFieldsInRecords(records, std::vector<int>{Date},
                                          std::vector<FieldValue>{dayOf(1), QStringLiteral("x")}),
              TableError::WrongFieldType);
    // An empty field list succeeds and writes nothing.
    EXPECT_EQ(table->writeFieldsInRecords(records, std::vector<int>{}, std::vector<FieldValue>{}), TableError::None);
    // None of the refused calls touched the file. That includes the TextTooLong one, whose first
    // value would have fit.
    EXPECT_EQ(fileBytes(path), before);
}

TEST_P(BatchWrite, RefusedArgumentsWriteNothing)
{
    const auto [path, unused] = twoCopies(20);
    auto table = open(path);
    ASSERT_TRUE(table);
    const QByteArray before = fileBytes(path);
    const QDateTime day(QDate(2030, 1, 1), QTime(0, 0));
    int written = -1;
    // A refused call reports zero records written.
    EXPECT_EQ(table->writeFieldInRecords(std::vector<int>{2, 1}, Date, day, &written), TableError::NoSuchRecord);
    EXPECT_EQ(written, 0);
    // A record named twice is refused.
    EXPECT_EQ(table->writeFieldInRecords(std::vector<int>{1, 1}, Date, day), TableError::NoSuchRecord);
    // Record numbers start at 1; 0 is refused, as is 21 past the 20 live records.
    EXPECT_EQ(table->writeFieldInRecords(std::vector<int>{0, 3}, Date, day), TableError::NoSuchRecord);
    EXPECT_EQ(table->writeFieldInRecords(std::vector<int>{3, 21}, Date, day), TableError::NoSuchRecord);
    EXPECT_EQ(table->writeFieldInRecords(std::vector<int>{3, 4}, Date, QStringLiteral("x")), TableError::WrongFieldType);
    EXPECT_EQ(table->writeFieldInRecords(std::vector<int>{3, 4}, 99, day), TableError::NoSuchField);
    // An empty record list succeeds and writes nothing.
    EXPECT_EQ(table->writeFieldInRecords(std::vector<int>{}, Date, day), TableError::None);
    EXPECT_EQ(fileBytes(path), before);
    table.reset();
    auto reader = open(path, RecordTable::Access::ReadOnly);
    // A read-only table refuses the write with its own error.
    EXPECT_EQ(reader->writeFieldInRecords(std::vector<int>{1}, Date, day), TableError::ReadOnly);
}

struct TornBatchCase {
    const char *name;
    Step stop;
    // When set, the journal file is cut to half its size after the stop.
    bool tearJournal;   // the journal's write cut in half
    // Whether the records of the stopped batch read with the new date after reopening.
    bool secondIsNew;   // the stopped batch reads new after the next open
};

class TornBatch : public testing::TestWithParam<TornBatchCase> {};

TEST_P(TornBatch, LeavesEachBatchAllOldOrAllNew)
{
    const TornBatchCase &c = GetParam();
    TableFolder folder;
    constexpr int Count = 4500;
    auto table = folder.create(QStringLiteral("t"), Count, QStringLiteral("pw"));
    ASSERT_TRUE(table);
    const QString path = table->path();
    const QString journal = RecordJournal::pathFor(path);
    // All records go in one call, so the write runs as several batches.
    std::vector<int> records(Count);
    for (int n = 1; n <= Count; ++n)
        records[size_t(n - 1)] = n;
    // The second batch stops.
    int batches = 0;
    // The hook counts every batch that reaches its journal write. On the second batch it returns
    // true at the case's step, which stops the write there.
    table->setWriteStopHook([&](Step step) {
        if (step == Step::JournalWritten)
            ++batches;
        return batches == 2 && step == c.stop;
    });
    const QDateTime day(QDate(2031, 5, 17), QTime(0, 0));
    int written = -1;
    EXPECT_EQ(table->writeFieldInRecords(records, Date, day, &written), TableError::Io);
    // written counts only the finished first batch, so it lies strictly between 0 and half of
    // Count.
    ASSERT_GT(written, 0);
    ASSERT_LT(written, Count / 2);
    EXPECT_EQ(table->writeField(Count, Date, day), TableError::Io) << "a stopped table takes no more writes";
    table.reset();
    ASSERT_TRUE(QFile::exists(journal));
    const QByteArray entry = fileBytes(journal);
    EXPECT_EQ(qFromLittleEndian<quint32>(entry.constData() + 4), 2u) << "a batch is one entry of many parts";
    if (c.tearJournal) {
        // Truncating the journal only applies to the TornJournal case.
        ASSERT_TRUE(QFile::resize(journal, entry.size() / 2));
    }

    // Assumes the second batch holds as many records as the first. If written is 1500, the second
    // batch covers records 1501..3000.
    const int secondEnd = 2 * written;
    // The read-only open comes first, so it must already show what the following read-write open
    // settles.
    for (const auto access : {RecordTable::Access::ReadOnly, RecordTable::Access::ReadWrite}) {
        SCOPED_TRACE(access == RecordTable::Access::ReadOnly ? "read-only" : "read-write");
        auto reopened = openOrFail(path, QStringLiteral("pw"), access);
        ASSERT_TRUE(reopened);
        ASSERT_EQ(reopened->count(), Count);
        reopened->scan([&](int n, const Record &record) {
            // The first batch is always new. The second is new only when its journal entry
            // survived whole; every later record keeps its old date.
            const bool isNew = n <= written || (c.secondIsNew && n <= secondEnd);
            EXPECT_EQ(record.dateTime(Date), isNew ? day : dayOf(n)) << n;
            // Only Date was written, so Code and Remark must match the original row for every
            // record.
            EXPECT_EQ(record.text(Code), QString::number(n));
            EXPECT_EQ(record.text(Remark), std::get<QString>(purchaseValues(n)[Remark])) << n;
            return true;
        });
    }
    // The read-write open has replayed or dropped the entry and removed the journal.
    EXPECT_FALSE(QFile::exists(journal));
}

// A batch of own values stopped after its journal entry: each record of the stopped batch comes
// back with both its new fields (the entry is replayed), the records of later batches with both old.
TEST(TornBatchOfOwnValues, LeavesEachRecordWithAllItsFieldsOldOrNew)
{
    TableFolder folder;
    // Count is large enough that at least two batches run, as the written checks below require.
    constexpr int Count = 10000; // clear: about four thousand records of two wide fields a batch
    auto table = folder.create(QStringLiteral("t"), Count);
    ASSERT_TRUE(table);
    const QString path = table->path();
    std::vector<int> records(Count);
    std::vector<FieldValue> values;
    // Each record gets its own Party and Contact text, so a mix of old and new within one record
    // would show.
    const auto party = [](int n) { return QStringLiteral("厂%1").arg(n); };
    const auto contact = [](int n) { return QStringLiteral("电话%1").arg(n); };
    for (int n = 1; n <= Count; ++n) {
        records[size_t(n - 1)] = n;
        values.emplace_back(party(n));
        values.emplace_back(contact(n));
    }
    int batches = 0;
    table->setWriteStopHook([&](Step step) {
        if (step == Step::JournalWritten)
            ++batches;
        // The write stops right after the second batch's journal entry, before its records are
        // written.
        return batches == 2 && step == Step::JournalWritten;
    });
    int written = -1;
    EXPECT_EQ(table->writeFieldsInRecords(records, std::vector<int>{Party, Contact}, values, &written), TableError::Io);
    ASSERT_GT(written, 0);
    ASSERT_LT(written, Count / 2);
    table.reset();
    const QByteArray entry = fileBytes(RecordJournal::pathFor(path));
    // 1100 KiB is the upper bound checked for the journal holding that one entry.
    EXPECT_LE(entry.size(), 1100 * 1024) << "a batch's entry, part heads included, stays near 1 MiB";

    // The clear table is opened with an empty password in the default access mode.
    auto reopened = openOrFail(path, QString());
    ASSERT_TRUE(reopened);
    // The expected old Party and Contact for every record are those of purchase row 1.
    const std::vector<FieldValue> old = purchaseValues(1);
    reopened->scan([&](int n, const Record &record) {
        const bool isNew = n <= 2 * written; // the second batch is as long as the first
        EXPECT_EQ(record.text(Party), isNew ? party(n) : std::get<QString>(old[Party])) << n;
        EXPECT_EQ(record.text(Contact), isNew ? contact(n) : std::get<QString>(old[Contact])) << n;
        return true;
    });
}

// An untorn journal entry is replayed whether the stop came after the journal or after the
// records. A torn one is dropped, leaving the second batch old.
INSTANTIATE_TEST_SUITE_P(Steps, TornBatch,
                         testing::Values(TornBatchCase{"JournalOnly", Step::JournalWritten, false, true},
                                         TornBatchCase{"TableWritten", Step::RecordWritten, false, true},
                                         TornBatchCase{"TornJournal", Step::JournalWritten, true, false}),
                         [](const auto &info) { return std::string(info.param.name); });

// Gives the two BatchWrite runs readable names, Clear and Protected, instead of 0 and 1.
INSTANTIATE_TEST_SUITE_P(ClearAndProtected, BatchWrite, testing::Bool(),
                         [](const auto &info) { return std::string(info.param ? "Protected" : "Clear"); });

} // namespace
