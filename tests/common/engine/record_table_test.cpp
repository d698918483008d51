// Reading and writing records, run once on a clear and once on a protected table: the two share
// every rule but take different write paths (field-only writes versus whole re-encrypted records).

#include "engine_test_support.h"

#include "common/engine/record_table.h"

#include <QFileInfo>

#include <atomic>
#include <random>
#include <thread>

using namespace enginetest;

namespace {

class RecordTableTest : public testing::TestWithParam<bool> {
protected:
    std::optional<QString> password() const
    {
        return GetParam() ? std::optional(QStringLiteral("密码pw")) : std::nullopt;
    }

    std::unique_ptr<RecordTable> create(int count)
    {
        return m_folder.create(QStringLiteral("进货详细"), count, password());
    }

    std::unique_ptr<RecordTable> reopen(std::unique_ptr<RecordTable> &table,
                                        RecordTable::Access access = RecordTable::Access::ReadWrite)
    {
        const QString path = table->path();
        table.reset();
        return openOrFail(path, password().value_or(QString()), access);
    }

    TableFolder m_folder;
};

TEST_P(RecordTableTest, EveryFieldTypeRoundTripsThroughTheFile)
{
    auto table = create(0);
    ASSERT_TRUE(table);
    const QDateTime when(QDate(2023, 12, 31), QTime(23, 59, 58));
    std::vector<FieldValue> values = purchaseValues(1);
    values[Date] = when;
    values[Party] = QStringLiteral("广东省东莞市厚街镇鞋材市场三楼三一二号档口永兴隆鞋底有限公司业务部陈先生");
    values[Unit] = QStringLiteral("0123456789"); // exactly the field's 10 bytes, no padding left
    values[Remark] = QString();
    ASSERT_EQ(table->append(values), TableError::None);
    ASSERT_EQ(table->append(purchaseValues(2)), TableError::None);
    ASSERT_EQ(table->writeField(2, u"进货时间", FieldValue(QDateTime(QDate(1999, 2, 3), QTime(4, 5, 6)))),
              TableError::None);
    ASSERT_EQ(table->writeField(2, u"联系方式", FieldValue(QStringLiteral("€ 与 ASCII 混排"))), TableError::None);
    ASSERT_EQ(table->writeField(2, Item, FieldValue(QString())), TableError::None);

    for (auto check = 0; check < 2; ++check) {
        const Record first = table->read(1);
        ASSERT_TRUE(first.isValid());
        EXPECT_FALSE(first.isDeleted());
        EXPECT_EQ(first.dateTime(Date).date(), when.date());
        EXPECT_EQ(first.dateTime(u"进货时间").time(), when.time());
        EXPECT_EQ(first.text(Party), std::get<QString>(values[Party]));
        EXPECT_EQ(first.text(u"物品单位"), QStringLiteral("0123456789"));
        EXPECT_EQ(first.text(Remark), QString());
        EXPECT_EQ(first.rawText(Code), QByteArrayView("1"));
        EXPECT_EQ(std::get<QString>(first.value(Kind)), QStringLiteral("进货"));
        // Wrong-typed and unknown reads give empty values, not garbage.
        EXPECT_EQ(first.text(Date), QString());
        EXPECT_FALSE(first.dateTime(Party).isValid());
        EXPECT_EQ(first.text(99), QString());

        const Record second = table->read(2);
        EXPECT_EQ(second.dateTime(Date).date(), QDate(1999, 2, 3));
        EXPECT_EQ(second.dateTime(Date).time(), QTime(4, 5, 6));
        EXPECT_EQ(second.text(Contact), QStringLiteral("€ 与 ASCII 混排"));
        EXPECT_EQ(second.text(Item), QString());
        EXPECT_EQ(second.text(Code), QStringLiteral("2"));
        table = reopen(table, RecordTable::Access::ReadOnly);
        ASSERT_TRUE(table);
    }
}

TEST_P(RecordTableTest, NeverWrittenTextsReadEmpty)
{
    auto table = create(0);
    ASSERT_TRUE(table);
    std::vector<FieldValue> values(table->layout().fields.size(), FieldValue(QString()));
    values[Date] = dayOf(0);
    ASSERT_EQ(table->append(values), TableError::None);
    const Record record = table->read(1);
    for (int field = Party; field <= Kind; ++field)
        EXPECT_EQ(record.text(field), QString()) << field;
    EXPECT_EQ(record.dateTime(Date).date(), QDate(2024, 1, 1));
}

struct Refusal {
    const char *name;
    std::function<TableError(RecordTable &)> attempt;
    TableError expected;
};

class RefusedWrite : public testing::TestWithParam<std::tuple<bool, Refusal>> {};

TEST_P(RefusedWrite, ChangesNothing)
{
    const auto &[isProtected, refusal] = GetParam();
    TableFolder folder;
    auto table = folder.create(QStringLiteral("t"), 2, isProtected ? std::optional(QStringLiteral("pw")) : std::nullopt);
    ASSERT_TRUE(table);
    ASSERT_EQ(table->findFirst(Code, u"2"), 2); // an index exists and must not change either
    const QByteArray before = fileBytes(table->path());

    EXPECT_EQ(refusal.attempt(*table), refusal.expected);

    EXPECT_EQ(fileBytes(table->path()), before);
    EXPECT_EQ(table->count(), 2);
    EXPECT_EQ(codesOf(*table), (std::vector<QString>{"1", "2"}));
    EXPECT_EQ(table->read(1).text(Party), QStringLiteral("温州鹿城鞋材厂"));
    EXPECT_EQ(table->findFirst(Code, u"2"), 2);
    EXPECT_EQ(table->findFirst(Code, u"3"), 0);
}

std::vector<FieldValue> valuesWith(int field, FieldValue value)
{
    std::vector<FieldValue> values = purchaseValues(3);
    values[size_t(field)] = std::move(value);
    return values;
}

const Refusal refusals[] = {
    {"AsciiOneByteTooLong", [](RecordTable &t) { return t.writeField(1, Code, QStringLiteral("12345678901")); }, TableError::TextTooLong},
    {"ChineseOneByteTooLong", [](RecordTable &t) { return t.writeField(1, Unit, QStringLiteral("双双双双双a")); }, TableError::TextTooLong},
    {"EmojiIsNotGbk", [](RecordTable &t) { return t.writeField(1, Party, QStringLiteral("鞋厂😀")); }, TableError::NotGbk},
    {"HangulIsNotGbk", [](RecordTable &t) { return t.writeField(2, Code, QStringLiteral("한")); }, TableError::NotGbk},
    {"TextIntoDate", [](RecordTable &t) { return t.writeField(1, Date, QStringLiteral("2024-01-01")); }, TableError::WrongFieldType},
    {"DateIntoText", [](RecordTable &t) { return t.writeField(1, Party, dayOf(1)); }, TableError::WrongFieldType},
    {"UnknownFieldName", [](RecordTable &t) { return t.writeField(1, u"无此字段", QStringLiteral("x")); }, TableError::NoSuchField},
    {"FieldIndexPastEnd", [](RecordTable &t) { return t.writeField(1, 12, QStringLiteral("x")); }, TableError::NoSuchField},
    {"RecordZero", [](RecordTable &t) { return t.writeField(0, Code, QStringLiteral("x")); }, TableError::NoSuchRecord},
    {"RecordPastEnd", [](RecordTable &t) { return t.writeField(3, Code, QStringLiteral("x")); }, TableError::NoSuchRecord},
    {"DeletePastEnd", [](RecordTable &t) { return t.markDeleted(3); }, TableError::NoSuchRecord},
    {"AppendWithLastValueTooLong", [](RecordTable &t) { return t.append(valuesWith(Kind, QStringLiteral("进货进货进货"))); }, TableError::TextTooLong},
    {"AppendWithNonGbkText", [](RecordTable &t) { return t.append(valuesWith(Remark, QStringLiteral("ok😀"))); }, TableError::NotGbk},
    {"AppendWithTextAsDate", [](RecordTable &t) { return t.append(valuesWith(Date, QStringLiteral("昨天"))); }, TableError::WrongFieldType},
    {"AppendTooFewValues", [](RecordTable &t) { auto v = purchaseValues(3); v.pop_back(); return t.append(v); }, TableError::WrongValueCount},
    {"PurgeWithNothingDeleted", [](RecordTable &t) { return t.purgeDeleted(); }, TableError::None},
};

INSTANTIATE_TEST_SUITE_P(Cases, RefusedWrite, testing::Combine(testing::Bool(), testing::ValuesIn(refusals)),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param) ? "Protected" : "Clear")
                                 + std::get<1>(info.param).name;
                         });

TEST_P(RecordTableTest, CheckValueAgreesWithWrites)
{
    auto table = create(1);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->checkValue(Code, QStringLiteral("1234567890")), TableError::None);
    EXPECT_EQ(table->checkValue(Code, QStringLiteral("12345678901")), TableError::TextTooLong);
    EXPECT_EQ(table->checkValue(Party, QStringLiteral("😀")), TableError::NotGbk);
    EXPECT_EQ(table->checkValue(Date, QStringLiteral("x")), TableError::WrongFieldType);
    EXPECT_EQ(table->checkValue(-1, QStringLiteral("x")), TableError::NoSuchField);
}

TEST_P(RecordTableTest, ReadOnlyRefusesEveryWriteAndLeavesTheFile)
{
    auto table = create(2);
    ASSERT_TRUE(table);
    ASSERT_EQ(table->markDeleted(1), TableError::None);
    table = reopen(table, RecordTable::Access::ReadOnly);
    ASSERT_TRUE(table);
    EXPECT_TRUE(table->isReadOnly());
    const QByteArray before = fileBytes(table->path());
    EXPECT_EQ(table->writeField(1, Code, QStringLiteral("9")), TableError::ReadOnly);
    EXPECT_EQ(table->append(purchaseValues(3)), TableError::ReadOnly);
    EXPECT_EQ(table->markDeleted(2), TableError::ReadOnly);
    EXPECT_EQ(table->purgeDeleted(), TableError::ReadOnly);
    EXPECT_EQ(table->setPassword(QStringLiteral("x"), KdfCost::minimal()), TableError::ReadOnly);
    EXPECT_EQ(fileBytes(table->path()), before);
    EXPECT_TRUE(table->read(1).isDeleted());
}

TEST_P(RecordTableTest, PurgeRemovesMarkedRecordsAndKeepsTheOrder)
{
    auto table = create(10);
    ASSERT_TRUE(table);
    for (int n : {1, 5, 5, 10})
        ASSERT_EQ(table->markDeleted(n), TableError::None);
    EXPECT_TRUE(table->read(5).isDeleted());
    EXPECT_EQ(table->count(), 10); // marked records stay until the purge

    ASSERT_EQ(table->purgeDeleted(), TableError::None);
    const std::vector<QString> kept{"2", "3", "4", "6", "7", "8", "9"};
    EXPECT_EQ(codesOf(*table), kept);
    EXPECT_EQ(table->read(4).text(Item), QStringLiteral("TPR大底/黑色/6"));
    EXPECT_EQ(table->read(4).dateTime(Date).date(), dayOf(6).date());
    ASSERT_EQ(table->append(purchaseValues(11)), TableError::None);
    table = reopen(table);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->count(), 8);
    for (int n = 1; n <= 8; ++n)
        EXPECT_FALSE(table->read(n).isDeleted());
    EXPECT_EQ(table->read(8).text(Code), QStringLiteral("11"));
    EXPECT_EQ(QFileInfo(table->path()).size(), 980 + 8 * 542);

    for (int n = 1; n <= 8; ++n)
        ASSERT_EQ(table->markDeleted(n), TableError::None);
    ASSERT_EQ(table->purgeDeleted(), TableError::None);
    EXPECT_EQ(table->count(), 0);
    EXPECT_EQ(QFileInfo(table->path()).size(), 980);
}

// findFirst and holdersOf against a plain scan for every key the table has held.
void expectFindFirstMatchesScan(const RecordTable &table, const QStringList &keys)
{
    for (const QString &key : keys) {
        int expected = 0;
        int holders = 0;
        table.scan([&](int n, const Record &record) {
            if (record.text(Code) != key)
                return true;
            if (holders++ == 0)
                expected = n;
            return true;
        });
        EXPECT_EQ(table.findFirst(Code, key), expected) << key.toStdString();
        const std::optional<RecordTable::TextHolders> found = table.holdersOf(Code, key, false);
        ASSERT_TRUE(found) << "findFirst built the index";
        EXPECT_EQ(found->first, expected) << key.toStdString();
        EXPECT_EQ(found->count, holders) << key.toStdString();
    }
}

TEST_P(RecordTableTest, FindFirstFollowsWritesAppendsAndPurges)
{
    auto table = create(0);
    ASSERT_TRUE(table);
    for (int code : {5, 7, 5, 9, 5})
        ASSERT_EQ(table->append(purchaseValues(code)), TableError::None);
    EXPECT_FALSE(table->holdersOf(Code, u"5", false)) << "no index is built without being asked for";
    const QStringList keys{"5", "7", "8", "9", "1", "12", ""};
    expectFindFirstMatchesScan(*table, keys);
    EXPECT_EQ(table->findFirst(Code, u"5"), 1);

    ASSERT_EQ(table->writeField(1, Code, QStringLiteral("8")), TableError::None); // lowest "5" moves on
    EXPECT_EQ(table->findFirst(Code, u"5"), 3);
    expectFindFirstMatchesScan(*table, keys);
    ASSERT_EQ(table->writeField(3, Code, QStringLiteral("")), TableError::None);
    expectFindFirstMatchesScan(*table, keys);
    ASSERT_EQ(table->append(purchaseValues(12)), TableError::None);
    ASSERT_EQ(table->writeField(6, Code, QStringLiteral("1")), TableError::None);
    ASSERT_EQ(table->writeField(2, Code, QStringLiteral("5")), TableError::None); // a new lowest "5"
    expectFindFirstMatchesScan(*table, keys);
    EXPECT_EQ(table->findFirst(Code, u"5"), 2);

    // A marked record still counts until the purge; after it the numbers move down.
    ASSERT_EQ(table->markDeleted(1), TableError::None);
    EXPECT_EQ(table->findFirst(Code, u"8"), 1);
    ASSERT_EQ(table->purgeDeleted(), TableError::None);
    expectFindFirstMatchesScan(*table, keys);
    EXPECT_EQ(table->findFirst(Code, u"8"), 0);
    EXPECT_EQ(table->findFirst(Code, u"5"), 1);

    // Other text fields get their own index; what no text field can hold is never found.
    EXPECT_EQ(table->findFirst(Kind, u"进货"), 1);
    EXPECT_EQ(table->findFirst(Party, u"温州鹿城鞋材厂"), 1);
    EXPECT_EQ(table->findFirst(Code, u"12345678901"), 0);
    EXPECT_EQ(table->findFirst(Code, u"😀"), 0);
    EXPECT_EQ(table->findFirst(Date, u"5"), 0);
    EXPECT_EQ(table->findFirst(42, u"5"), 0);
}

TEST_P(RecordTableTest, ManyRecordsReadAlikeInAnyOrderAcrossBlocksAndChunks)
{
    // Enough records for several read blocks and more than one scan chunk.
    constexpr int Count = 4500;
    auto table = create(Count);
    ASSERT_TRUE(table);
    std::vector<QString> expected(Count + 1);
    for (int n = 1; n <= Count; ++n)
        expected[size_t(n)] = QString::number(n);

    std::mt19937 random(7);
    for (int i = 0; i < 600; ++i) {
        const int n = 1 + int(random() % Count);
        if (i % 3 == 0) {
            const QString code = QStringLiteral("w%1").arg(i);
            ASSERT_EQ(table->writeField(n, Code, code), TableError::None);
            expected[size_t(n)] = code;
        }
        ASSERT_EQ(table->read(n).text(Code), expected[size_t(n)]) << n;
    }
    for (int n = Count; n >= 1; n -= 7) // backwards, as the reverse-ordered lists read
        ASSERT_EQ(table->read(n).text(Code), expected[size_t(n)]) << n;

    int visited = 0;
    table->scan([&](int n, const Record &record) {
        EXPECT_EQ(n, ++visited);
        EXPECT_EQ(record.text(Code), expected[size_t(n)]);
        return true;
    });
    EXPECT_EQ(visited, Count);

    table = reopen(table, RecordTable::Access::ReadOnly);
    ASSERT_TRUE(table);
    for (int n = 1; n <= Count; n += 13)
        ASSERT_EQ(table->read(n).text(Code), expected[size_t(n)]) << n;
    EXPECT_FALSE(table->read(0).isValid());
    EXPECT_FALSE(table->read(Count + 1).isValid());
}

TEST_P(RecordTableTest, ScanHonoursItsRangeAndStop)
{
    auto table = create(6);
    ASSERT_TRUE(table);
    std::vector<int> seen;
    table->scan([&](int n, const Record &) { seen.push_back(n); return true; }, 2, 4);
    EXPECT_EQ(seen, (std::vector<int>{2, 3, 4}));
    seen.clear();
    table->scan([&](int n, const Record &) { seen.push_back(n); return n < 3; });
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    seen.clear();
    table->scan([&](int n, const Record &) { seen.push_back(n); return true; }, 5, 99);
    EXPECT_EQ(seen, (std::vector<int>{5, 6}));
}

TEST_P(RecordTableTest, ScanSeesWritesMadeFromItsOwnCallback)
{
    auto table = create(5);
    ASSERT_TRUE(table);
    std::vector<QString> seen;
    table->scan([&](int n, const Record &record) {
        seen.push_back(record.text(Code));
        if (n == 2) {
            EXPECT_EQ(table->writeField(4, Code, QStringLiteral("changed")), TableError::None);
        }
        if (n == 3) {
            EXPECT_EQ(table->append(purchaseValues(6)), TableError::None);
        }
        return true;
    });
    // The record appended during the scan lies beyond the range the scan began with.
    EXPECT_EQ(seen, (std::vector<QString>{"1", "2", "3", "changed", "5"}));
    EXPECT_EQ(table->count(), 6);
}

TEST_P(RecordTableTest, ReadersOnOtherThreadsSeeWholeRecordsWhileOneWrites)
{
    auto table = create(2500); // more than one scan chunk
    ASSERT_TRUE(table);
    std::atomic<bool> done{false};
    std::atomic<int> badReads{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r) {
        readers.emplace_back([&, r] {
            std::mt19937 random{unsigned(r)};
            // Every version written below keeps 系统编码 and 备注 in step.
            const auto whole = [](const Record &record) {
                return record.isValid() && record.text(Remark) == QStringLiteral("第%1批").arg(record.text(Code));
            };
            while (!done.load()) {
                if (r == 0) {
                    table->scan([&](int, const Record &record) {
                        badReads += !whole(record);
                        return true;
                    });
                    continue;
                }
                const int count = table->count();
                badReads += !whole(table->read(1 + int(random() % unsigned(count))));
                table->findFirst(Code, u"7");
            }
        });
    }
    for (int i = 0; i < 200; ++i) {
        const TableError error = i % 2
            ? table->append(purchaseValues(100 + i))
            : table->writeField(1 + i % 50, Remark, QStringLiteral("第%1批").arg(1 + i % 50));
        EXPECT_EQ(error, TableError::None);
    }
    done = true;
    for (auto &reader : readers)
        reader.join();
    EXPECT_EQ(badReads.load(), 0);
    EXPECT_EQ(table->count(), 2600);
}

INSTANTIATE_TEST_SUITE_P(ClearAndProtected, RecordTableTest, testing::Bool(),
                         [](const auto &info) { return std::string(info.param ? "Protected" : "Clear"); });

} // namespace
