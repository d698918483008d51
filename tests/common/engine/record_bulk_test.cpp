// Many records appended in one call, and many records read at random places, on a clear and on
// a protected table: the records must read back as appended, the indexes must follow, and records
// made for another layout are refused.

#include "engine_test_support.h"

#include "common/engine/record_table.h"

#include <QFileInfo>

using namespace enginetest;

namespace {

class BulkRecords : public testing::TestWithParam<bool> {
protected:
    QString password() const { return GetParam() ? QStringLiteral("pw") : QString(); }

    std::unique_ptr<RecordTable> create(int count)
    {
        return m_folder.create(QStringLiteral("bulk"), count,
                               GetParam() ? std::optional(password()) : std::nullopt);
    }

    static NewRecord made(const TableLayout &layout, int code)
    {
        NewRecord record(layout);
        const std::vector<FieldValue> values = purchaseValues(code);
        for (std::size_t i = 0; i < values.size(); ++i)
            EXPECT_EQ(record.set(int(i), values[i]), TableError::None);
        return record;
    }

    TableFolder m_folder;
};

TEST_P(BulkRecords, AppendedRecordsReadBackAsAppendedOneByOne)
{
    auto table = create(5);
    ASSERT_TRUE(table);
    ASSERT_EQ(table->findFirst(Code, u"3000"), 0); // an index that the appends keep up to date
    constexpr int Count = 5000;                     // several writes of about 1 MiB
    std::vector<NewRecord> records;
    for (int code = 6; code <= Count; ++code)
        records.push_back(made(table->layout(), code));
    ASSERT_EQ(table->appendRecords(records), TableError::None);
    ASSERT_EQ(table->count(), Count);
    EXPECT_EQ(table->findFirst(Code, u"3000"), 3000);
    EXPECT_EQ(QFileInfo(table->path()).size(), 980 + qint64(Count) * 542);

    const QString path = table->path();
    table.reset();
    auto reopened = openOrFail(path, password());
    ASSERT_TRUE(reopened);
    reopened->scan([](int n, const Record &record) {
        const std::vector<FieldValue> expected = purchaseValues(n);
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(record.value(int(i)), expected[i]) << n << " field " << i;
        return true;
    });
    EXPECT_EQ(reopened->appendRecords({}), TableError::None);
    EXPECT_EQ(reopened->count(), Count);
}

TEST_P(BulkRecords, RecordsMadeForAnotherLayoutAreRefused)
{
    auto table = create(2);
    ASSERT_TRUE(table);
    const QByteArray before = fileBytes(table->path());
    const TableLayout directory = directoryLayout();
    std::vector<NewRecord> records{made(table->layout(), 3), NewRecord(directory)};
    EXPECT_EQ(table->appendRecords(records), TableError::WrongValueCount);
    // The same fields in other places would scramble every record.
    TableLayout moved = purchaseLayout();
    std::swap(moved.fields[Party].offset, moved.fields[Contact].offset);
    records = {NewRecord(moved)};
    EXPECT_EQ(table->appendRecords(records), TableError::WrongValueCount);
    EXPECT_EQ(fileBytes(table->path()), before);
    // An equal layout of another object serves.
    const TableLayout equal = purchaseLayout();
    records = {made(equal, 3)};
    EXPECT_EQ(table->appendRecords(records), TableError::None);
    EXPECT_EQ(table->read(3).text(Code), u"3");
}

TEST_P(BulkRecords, RecordsAreReadInTheOrderAsked)
{
    auto table = create(3000);
    ASSERT_TRUE(table);
    // Purged records stay in the file: the numbers after them move down.
    for (const int n : {1, 1500})
        ASSERT_EQ(table->markDeleted(n), TableError::None);
    ASSERT_EQ(table->purgeDeleted(), TableError::None);
    const std::vector<int> numbers{2997, 3, 3, 1499, 1500, 1, 2998, 700};
    const std::optional<std::vector<Record>> records = table->readRecords(numbers);
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), numbers.size());
    for (std::size_t i = 0; i < numbers.size(); ++i)
        EXPECT_EQ((*records)[i].bytes(), table->read(numbers[i]).bytes()) << numbers[i];
    EXPECT_EQ((*records)[0].text(Code), u"2999");
    EXPECT_EQ((*records)[4].text(Code), u"1502");
    EXPECT_TRUE(table->readRecords({})->empty());
    EXPECT_FALSE(table->readRecords(std::vector<int>{5, 2999}));
    EXPECT_FALSE(table->readRecords(std::vector<int>{0}));
}

TEST_P(BulkRecords, CopiedFieldsKeepTheirStoredBytes)
{
    auto table = create(1);
    ASSERT_TRUE(table);
    const QString path = table->path();
    table.reset();
    // A remark whose bytes end in half a GBK character: it reads as a replacement character, and
    // the text read could not be written back as it was.
    if (!GetParam()) {
        QByteArray bytes = fileBytes(path);
        const FieldDef remark = purchaseLayout().fields[Remark];
        QByteArray odd("ab\x81");
        odd.resize(qsizetype(remark.width), '\0');
        bytes.replace(980 + qsizetype(remark.offset), odd.size(), odd);
        ASSERT_TRUE(writeFile(path, bytes));
    }
    table = openOrFail(path, password());
    const Record source = table->read(1);
    if (!GetParam()) {
        ASSERT_EQ(source.rawText(Remark), QByteArrayView("ab\x81"));
        EXPECT_EQ(table->checkValue(Remark, source.text(Remark)), TableError::NotGbk);
    }
    NewRecord copy(table->layout());
    for (int field = 0; field < int(table->layout().fields.size()); ++field)
        ASSERT_EQ(copy.copy(field, source, field), TableError::None) << field;
    EXPECT_EQ(copy.set(Code, QStringLiteral("2")), TableError::None);
    EXPECT_EQ(copy.set(Date, QStringLiteral("x")), TableError::WrongFieldType);
    EXPECT_EQ(copy.copy(Date, source, Party), TableError::WrongFieldType);
    EXPECT_EQ(copy.copy(Unit, source, Party), TableError::WrongFieldType) << "another width";
    EXPECT_EQ(copy.copy(99, source, Party), TableError::NoSuchField);
    EXPECT_EQ(copy.copy(Party, source, 99), TableError::NoSuchField);
    ASSERT_EQ(table->appendRecords(std::span<const NewRecord>(&copy, 1)), TableError::None);
    const Record copied = table->read(2);
    EXPECT_EQ(copied.rawText(Remark), source.rawText(Remark));
    EXPECT_EQ(copied.text(Code), u"2");
    EXPECT_EQ(copied.dateTime(Date), source.dateTime(Date));
}

INSTANTIATE_TEST_SUITE_P(ClearAndProtected, BulkRecords, testing::Bool(),
                         [](const auto &info) { return std::string(info.param ? "Protected" : "Clear"); });

} // namespace
