// The file format as other programs and the template writer see it: header and descriptor bytes,
// record placement, torn tails, and the errors a damaged or foreign file gives.

#include "engine_test_support.h"

#include "common/engine/record_table.h"
#include "common/text/gbk.h"

#include <QDir>
#include <QtEndian>

#include <random>

using namespace enginetest;

namespace {

quint32 u32At(const QByteArray &bytes, qsizetype offset)
{
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

void putU32(QByteArray &bytes, qsizetype offset, quint32 value)
{
    if (offset + 4 <= bytes.size())
        qToLittleEndian<quint32>(value, bytes.data() + offset);
}

constexpr qsizetype Reserved = 0x1C;
constexpr qsizetype FieldCountAt = 0x70;
constexpr qsizetype RecordLengthAt = 0x18;

qsizetype descriptorAt(int field)
{
    return 116 + 72 * field;
}

TEST(TableImage, HeaderAndDescriptorsAreLaidOutByteForByte)
{
    const TableLayout layout = purchaseLayout();
    const QByteArray image = emptyTableImage(layout);

    ASSERT_EQ(image.size(), 980);
    EXPECT_EQ(image.left(4), QByteArray("WEDB"));
    EXPECT_EQ(u32At(image, 0x04), 0x00010000u);
    double stamp = 0;
    const quint64 stampBits = qFromLittleEndian<quint64>(image.constData() + 0x08);
    std::memcpy(&stamp, &stampBits, 8);
    EXPECT_EQ(stamp, layout.stamp);
    EXPECT_EQ(u32At(image, 0x10), 0u);
    EXPECT_EQ(u32At(image, 0x14), 1u);
    EXPECT_EQ(u32At(image, RecordLengthAt), 542u);
    EXPECT_EQ(image.mid(Reserved, 84), QByteArray(84, '\0'));
    EXPECT_EQ(u32At(image, FieldCountAt), 12u);

    // The date-time descriptor stores width 0; a text descriptor its width.
    const qsizetype date = descriptorAt(0);
    EXPECT_EQ(image.mid(date, 20), *gbk::encode(u"进货时间") + QByteArray(12, '\0'));
    EXPECT_EQ(u32At(image, date + 20), 8u);
    EXPECT_EQ(u32At(image, date + 24), 4u);
    EXPECT_EQ(u32At(image, date + 28), 0u);
    const qsizetype code = descriptorAt(Code);
    EXPECT_EQ(image.mid(code, 20), *gbk::encode(u"系统编码") + QByteArray(12, '\0'));
    EXPECT_EQ(u32At(image, code + 20), 10u);
    EXPECT_EQ(u32At(image, code + 24), 522u);
    EXPECT_EQ(u32At(image, code + 28), 10u);
    for (int field = 0; field < 12; ++field)
        EXPECT_EQ(image.mid(descriptorAt(field) + 32, 40), QByteArray(40, '\0')) << field;

    TableLayout threeFields = layout;
    threeFields.fields.resize(3);
    threeFields.headerKind = 3;
    const QByteArray small = emptyTableImage(threeFields);
    EXPECT_EQ(small.size(), 116 + 72 * 3);
    EXPECT_EQ(u32At(small, 0x14), 3u);
}

TEST(TableImage, OpensAsItsLayoutAndOpeningLeavesItByteIdentical)
{
    TableFolder folder;
    const QString path = folder.createEmpty(QStringLiteral("进货详细"));
    const QByteArray before = fileBytes(path);
    {
        auto table = openOrFail(path, QStringLiteral("any"));
        ASSERT_TRUE(table);
        EXPECT_EQ(table->count(), 0);
        EXPECT_FALSE(table->isProtected());
        EXPECT_EQ(table->name(), QStringLiteral("进货详细"));
        const TableLayout expected = purchaseLayout();
        const TableLayout &got = table->layout();
        EXPECT_EQ(got.recordLength, expected.recordLength);
        EXPECT_EQ(got.stamp, expected.stamp);
        ASSERT_EQ(got.fields.size(), expected.fields.size());
        for (size_t i = 0; i < got.fields.size(); ++i) {
            EXPECT_EQ(got.fields[i].name, expected.fields[i].name);
            EXPECT_EQ(got.fields[i].type, expected.fields[i].type);
            EXPECT_EQ(got.fields[i].offset, expected.fields[i].offset);
            EXPECT_EQ(got.fields[i].storedWidth(), expected.fields[i].storedWidth());
        }
        EXPECT_EQ(table->fieldWidth(u"进货时间"), 8);
        EXPECT_EQ(table->fieldWidth(u"厂商地址"), 120);
        EXPECT_EQ(table->fieldWidth(u"没有这个"), 0);
    }
    EXPECT_EQ(fileBytes(path), before);
}

TEST(TableImage, ClearRecordsFollowTheDescriptorsWithAZeroPrefix)
{
    TableFolder folder;
    auto table = folder.create(QStringLiteral("t"), 2);
    ASSERT_TRUE(table);
    const QByteArray bytes = fileBytes(table->path());
    ASSERT_EQ(bytes.size(), 980 + 2 * 542);
    const qsizetype second = 980 + 542;
    EXPECT_EQ(u32At(bytes, second), 0u);
    const QByteArray party = *gbk::encode(u"温州鹿城鞋材厂");
    EXPECT_EQ(bytes.mid(second + 12, 120), party + QByteArray(120 - party.size(), '\0'));
    EXPECT_EQ(bytes.mid(second + 522, 10), QByteArray("2") + QByteArray(9, '\0'));

    ASSERT_EQ(table->markDeleted(2), TableError::None);
    EXPECT_EQ(u32At(fileBytes(table->path()), second), 0x80000000u);
}

struct DamageCase {
    const char *name;
    std::function<QByteArray(QByteArray)> damage;
    TableError expected;
};

class DamagedHeader : public testing::TestWithParam<DamageCase> {};

TEST_P(DamagedHeader, GivesItsErrorAndNoTable)
{
    TableFolder folder;
    auto table = folder.create(QStringLiteral("t"), 3);
    ASSERT_TRUE(table);
    const QString path = table->path();
    table.reset();
    const QByteArray damaged = GetParam().damage(fileBytes(path));
    ASSERT_TRUE(writeFile(path, damaged));
    for (const auto access : {RecordTable::Access::ReadOnly, RecordTable::Access::ReadWrite}) {
        const auto result = RecordTable::open(path, QString(), access);
        EXPECT_EQ(result.error, GetParam().expected);
        EXPECT_FALSE(result.table);
    }
    EXPECT_EQ(fileBytes(path), damaged);
}

QByteArray withU32(QByteArray bytes, qsizetype offset, quint32 value)
{
    putU32(bytes, offset, value);
    return bytes;
}

QByteArray protectedWithCost(QByteArray bytes, quint32 ops, quint32 memKiB)
{
    putU32(bytes, Reserved, 1);
    putU32(bytes, Reserved + 4, ops);
    putU32(bytes, Reserved + 8, memKiB);
    return bytes;
}

const DamageCase damageCases[] = {
    {"EmptyFile", [](QByteArray) { return QByteArray(); }, TableError::NotATable},
    {"ShorterThanMagic", [](QByteArray) { return QByteArray("WED"); }, TableError::NotATable},
    {"ForeignFile", [](QByteArray b) { return QByteArray("PK\x03\x04", 4) + b.mid(4); }, TableError::NotATable},
    {"LowercaseMagic", [](QByteArray b) { return QByteArray("wedb") + b.mid(4); }, TableError::NotATable},
    {"MagicOnly", [](QByteArray b) { return b.left(4); }, TableError::Damaged},
    {"HeaderCut", [](QByteArray b) { return b.left(100); }, TableError::Damaged},
    {"DescriptorsCut", [](QByteArray b) { return b.left(descriptorAt(5) + 10); }, TableError::Damaged},
    {"NoFields", [](QByteArray b) { return withU32(b, FieldCountAt, 0); }, TableError::Damaged},
    {"TooManyFields", [](QByteArray b) { return withU32(b, FieldCountAt, 1025); }, TableError::Damaged},
    {"FieldCountBeyondFile", [](QByteArray b) { return withU32(b.left(980), FieldCountAt, 13); }, TableError::Damaged},
    {"RecordShorterThanPrefix", [](QByteArray b) { return withU32(b, RecordLengthAt, 3); }, TableError::Damaged},
    {"HugeRecord", [](QByteArray b) { return withU32(b, RecordLengthAt, 0xFFFFFFFF); }, TableError::Damaged},
    {"FieldPastRecordEnd", [](QByteArray b) { return withU32(b, descriptorAt(Kind) + 28, 11); }, TableError::Damaged},
    {"FieldOverEnginePrefix", [](QByteArray b) { return withU32(b, descriptorAt(0) + 24, 0); }, TableError::Damaged},
    {"FieldOffsetWraps", [](QByteArray b) { return withU32(withU32(b, descriptorAt(Party) + 24, 0xFFFFFFF0), descriptorAt(Party) + 28, 0x20); }, TableError::Damaged},
    {"FieldsOverlap", [](QByteArray b) { return withU32(b, descriptorAt(1) + 24, 4); }, TableError::Damaged},
    {"UnknownFieldType", [](QByteArray b) { return withU32(b, descriptorAt(Party) + 20, 9); }, TableError::Damaged},
    {"UnknownProtection", [](QByteArray b) { return withU32(b, Reserved, 2); }, TableError::Damaged},
    {"ProtectedWithoutCost", [](QByteArray b) { return protectedWithCost(b, 0, 0); }, TableError::Damaged},
    {"ProtectedWithHugeMemory", [](QByteArray b) { return protectedWithCost(b, 1, 0x7FFFFFFF); }, TableError::Damaged},
    {"ProtectedWithHugePasses", [](QByteArray b) { return protectedWithCost(b, 100000, 8); }, TableError::Damaged},
};

INSTANTIATE_TEST_SUITE_P(Cases, DamagedHeader, testing::ValuesIn(damageCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(TableOpen, MissingFileAndFolderAreTold)
{
    TableFolder folder;
    EXPECT_EQ(RecordTable::open(folder.path(QStringLiteral("none")), QString()).error, TableError::FileMissing);
    EXPECT_EQ(RecordTable::open(folder.dir().filePath(QStringLiteral("no/such.edb")), QString()).error,
              TableError::FileMissing);
    QDir(folder.dir().path()).mkdir(QStringLiteral("folder.edb"));
    for (const auto access : {RecordTable::Access::ReadOnly, RecordTable::Access::ReadWrite}) {
        const auto result = RecordTable::open(folder.path(QStringLiteral("folder")), QString(), access);
        EXPECT_EQ(result.error, TableError::NotATable);
        EXPECT_FALSE(result.table);
    }
}

class TornTail : public testing::TestWithParam<bool> {};

TEST_P(TornTail, IsIgnoredReadOnlyAndCutForWriting)
{
    const bool isProtected = GetParam();
    TableFolder folder;
    const std::optional<QString> password = isProtected ? std::optional(QStringLiteral("pw")) : std::nullopt;
    auto table = folder.create(QStringLiteral("t"), 3, password);
    ASSERT_TRUE(table);
    const QString path = table->path();
    table.reset();
    const QByteArray whole = fileBytes(path);
    // Half of a fourth record, as a crash during an append leaves it.
    const QByteArray torn = whole + whole.mid(whole.size() - 542, 271);
    ASSERT_TRUE(writeFile(path, torn));

    {
        auto reader = openOrFail(path, QStringLiteral("pw"), RecordTable::Access::ReadOnly);
        ASSERT_TRUE(reader);
        EXPECT_EQ(reader->count(), 3);
        EXPECT_EQ(codesOf(*reader), (std::vector<QString>{"1", "2", "3"}));
        EXPECT_FALSE(reader->read(4).isValid());
    }
    EXPECT_EQ(fileBytes(path), torn);

    auto writer = openOrFail(path, QStringLiteral("pw"));
    ASSERT_TRUE(writer);
    EXPECT_EQ(writer->count(), 3);
    EXPECT_EQ(fileBytes(path), whole);
    ASSERT_EQ(writer->append(purchaseValues(4)), TableError::None);
    writer.reset();
    auto reopened = openOrFail(path, QStringLiteral("pw"));
    ASSERT_TRUE(reopened);
    EXPECT_EQ(codesOf(*reopened), (std::vector<QString>{"1", "2", "3", "4"}));
}

INSTANTIATE_TEST_SUITE_P(ClearAndProtected, TornTail, testing::Bool());

TEST(TableOpen, LeftoverTemporaryFilesDoNotStopIt)
{
    TableFolder folder;
    auto table = folder.create(QStringLiteral("t"), 2);
    ASSERT_TRUE(table);
    const QString path = table->path();
    table.reset();
    const QString leftover = path + QStringLiteral(".tmp-0123456789abcdef");
    const QString unrelated = path + QStringLiteral(".tmp-notmine");
    ASSERT_TRUE(writeFile(leftover, QByteArray("WEDB half written")));
    ASSERT_TRUE(writeFile(unrelated, QByteArray("keep")));

    auto reader = openOrFail(path, QString(), RecordTable::Access::ReadOnly);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->count(), 2);
    EXPECT_TRUE(QFile::exists(leftover));
    reader.reset();

    auto writer = openOrFail(path, QString());
    ASSERT_TRUE(writer);
    EXPECT_FALSE(QFile::exists(leftover));
    EXPECT_TRUE(QFile::exists(unrelated));
    ASSERT_EQ(writer->markDeleted(1), TableError::None);
    ASSERT_EQ(writer->purgeDeleted(), TableError::None);
    EXPECT_EQ(codesOf(*writer), std::vector<QString>{"2"});
}

// Random damage to the header, the descriptors and the length of real table files: every open
// either gives a table that can be read through, or an error with no table.
void fuzzOpen(const QByteArray &base, const QString &path, const QString &password, unsigned seed)
{
    std::mt19937 random(seed);
    const auto pick = [&](quint64 below) { return quint64(random() % below); };
    const quint32 interesting[] = {0, 1, 3, 4, 8, 9, 10, 11, 12, 542, 1024, 1025, 0x7FFFFFFF, 0xFFFFFFFF};
    const qsizetype described = 980;

    for (int round = 0; round < 300; ++round) {
        QByteArray bytes = base;
        const int mutations = 1 + int(pick(4));
        for (int m = 0; m < mutations; ++m) {
            qsizetype at = qsizetype(pick(quint64(described)));
            // The KDF cost fields are left alone: a mutation there may ask for a legal but
            // slow derivation, which is the cost a protected file is meant to have.
            if (at >= 0x20 && at < 0x28)
                at = 0x10;
            if (pick(2) == 0)
                bytes[at] = char(pick(256));
            else
                putU32(bytes, at & ~qsizetype(3), interesting[pick(std::size(interesting))]);
        }
        if (pick(4) == 0)
            bytes.truncate(qsizetype(pick(quint64(bytes.size()) + 1)));
        ASSERT_TRUE(writeFile(path, bytes));

        const auto access = pick(2) ? RecordTable::Access::ReadWrite : RecordTable::Access::ReadOnly;
        auto result = RecordTable::open(path, password, access);
        ASSERT_EQ(result.error == TableError::None, bool(result.table)) << "round " << round;
        if (!result.table)
            continue;
        RecordTable &table = *result.table;
        int visited = 0;
        table.scan([&](int, const Record &record) {
            ++visited;
            for (size_t f = 0; f < table.layout().fields.size(); ++f)
                record.value(int(f));
            return true;
        });
        EXPECT_EQ(visited, table.count()) << "round " << round;
        for (int n : {0, 1, table.count(), table.count() + 1})
            table.read(n).text(Party);
        for (size_t f = 0; f < table.layout().fields.size(); ++f)
            table.findFirst(int(f), u"1");
        if (access == RecordTable::Access::ReadWrite && table.count() > 0) {
            table.writeField(1, 0, QStringLiteral("1"));
            table.markDeleted(table.count());
            if (round % 16 == 0) // a purge syncs to disk: a few suffice
                table.purgeDeleted();
        }
    }
}

TEST(TableFuzz, DamagedClearFilesOpenOrFailCleanly)
{
    TableFolder folder;
    auto table = folder.create(QStringLiteral("t"), 4);
    ASSERT_TRUE(table);
    const QString path = table->path();
    table.reset();
    fuzzOpen(fileBytes(path), path, QString(), 20240101);
}

TEST(TableFuzz, DamagedProtectedFilesOpenOrFailCleanly)
{
    TableFolder folder;
    auto table = folder.create(QStringLiteral("t"), 4, QStringLiteral("pw"));
    ASSERT_TRUE(table);
    const QString path = table->path();
    table.reset();
    fuzzOpen(fileBytes(path), path, QStringLiteral("pw"), 20240102);
}

} // namespace
