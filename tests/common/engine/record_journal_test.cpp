// A rewrite of a record stopped between its steps, as a kill would stop it, must leave the old
// record or the new one after the next open, never a mix; so must a crash between marking
// records deleted and purging them, and a crash while a new table file is written.

#include "engine_test_support.h"

#include "common/engine/record_journal.h"
#include "common/engine/record_table.h"

#include <QFileInfo>

#include <sys/stat.h>

using namespace enginetest;

namespace {

constexpr qint64 PageSize = 4096;
constexpr qint64 ImageSize = 980; // purchase layout: 116 + 12 x 72
constexpr qint64 RecordLength = 542;
constexpr int Records = 20;

using Step = RecordTable::WriteStep;

// What a kill left besides the stop itself.
enum class Damage {
    None,
    TornTable,    // the table's pwrite got as far as the page boundary, with garbage before it
    TornJournal,  // the journal's write was cut: only its first half is on disk
    FlippedEntry, // the entry's bytes are damaged (a checksum mismatch)
};

struct TornCase {
    const char *name;
    bool isProtected;
    Step stop;
    Damage damage;
    bool expectNew; // the next open shows the new record (else the old one)
};

// 联系方式: bytes 322 .. 441 of a record.
constexpr qint64 ContactOffset = 322;
constexpr qint64 ContactWidth = 120;

// The first record whose 联系方式 crosses a page boundary of the file, so that a torn pwrite of
// it is possible in a clear table (which writes the field only) as in a protected one.
int recordWithContactAcrossAPage()
{
    for (int n = 1; n <= Records; ++n) {
        const qint64 start = ImageSize + (n - 1) * RecordLength + ContactOffset;
        if (start / PageSize != (start + ContactWidth - 1) / PageSize)
            return n;
    }
    return 0;
}

mode_t modeOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 0;
}

void scribble(const QString &path, qint64 from, qint64 to)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(from));
    ASSERT_EQ(file.write(QByteArray(to - from, char(0xAB))), to - from);
}

class TornRewrite : public testing::TestWithParam<TornCase> {};

TEST_P(TornRewrite, LeavesTheOldRecordOrTheNewOneWhole)
{
    const TornCase &c = GetParam();
    TableFolder folder;
    const QString password = QStringLiteral("pw");
    auto table = folder.create(QStringLiteral("进货详细"), Records, c.isProtected ? std::optional(password) : std::nullopt);
    ASSERT_TRUE(table);
    const QString path = table->path();
    const QString journal = RecordJournal::pathFor(path);
    const int n = recordWithContactAcrossAPage();
    ASSERT_GT(n, 0);
    const qint64 recordStart = ImageSize + (n - 1) * RecordLength;
    const qint64 boundary = (recordStart / PageSize + 1) * PageSize;

    const QString contact = QStringLiteral("新的联系人 赵经理 13900001111 浙江省温州市鹿城区鞋都大道一号");
    table->setWriteStopHook([&](Step step) { return step == c.stop; });
    EXPECT_EQ(table->writeField(n, Contact, contact), TableError::Io);
    EXPECT_EQ(table->writeField(n + 1, Contact, contact), TableError::Io) << "a stopped table takes no more writes";
    EXPECT_EQ(table->append(purchaseValues(99)), TableError::Io);
    table.reset();
    ASSERT_TRUE(QFile::exists(journal)) << "a pending entry outlives the table object";

    switch (c.damage) {
    case Damage::None:
        break;
    case Damage::TornTable: {
        // The clear table writes the field's bytes only; the protected one the whole record.
        const qint64 from = c.isProtected ? recordStart : recordStart + ContactOffset;
        ASSERT_LT(from, boundary);
        scribble(path, from, boundary);
        break;
    }
    case Damage::TornJournal:
        ASSERT_TRUE(QFile::resize(journal, QFileInfo(journal).size() / 2));
        break;
    case Damage::FlippedEntry: {
        // Every bit of one byte inside the entry's record bytes turned over.
        QByteArray bytes = fileBytes(journal);
        ASSERT_GT(bytes.size(), 100);
        bytes[100] = char(~bytes[100]);
        ASSERT_TRUE(writeFile(journal, bytes));
        break;
    }
    }

    // A reader before the next read-write open sees what that open will leave.
    for (const auto access : {RecordTable::Access::ReadOnly, RecordTable::Access::ReadWrite}) {
        SCOPED_TRACE(access == RecordTable::Access::ReadOnly ? "read-only" : "read-write");
        auto reopened = openOrFail(path, password, access);
        ASSERT_TRUE(reopened);
        ASSERT_EQ(reopened->count(), Records);
        const std::vector<FieldValue> before = purchaseValues(n);
        const Record record = reopened->read(n);
        for (int field = 0; field < int(before.size()); ++field) {
            if (field == Contact)
                EXPECT_EQ(record.text(field), c.expectNew ? contact : std::get<QString>(before[size_t(field)]));
            else
                EXPECT_EQ(record.value(field), before[size_t(field)]) << "field " << field;
        }
        EXPECT_EQ(codesOf(*reopened).size(), size_t(Records));
        EXPECT_EQ(reopened->read(n + 1).text(Contact), std::get<QString>(purchaseValues(n + 1)[Contact]));
    }
    EXPECT_FALSE(QFile::exists(journal)) << "the read-write open replays or drops the entry";
}

INSTANTIATE_TEST_SUITE_P(
    Steps, TornRewrite,
    testing::Values(
        TornCase{"ProtectedJournalOnly", true, Step::JournalWritten, Damage::None, true},
        TornCase{"ProtectedTornTable", true, Step::JournalWritten, Damage::TornTable, true},
        TornCase{"ProtectedTableWritten", true, Step::RecordWritten, Damage::None, true},
        TornCase{"ProtectedTornJournal", true, Step::JournalWritten, Damage::TornJournal, false},
        TornCase{"ProtectedDamagedJournal", true, Step::JournalWritten, Damage::FlippedEntry, false},
        TornCase{"ClearJournalOnly", false, Step::JournalWritten, Damage::None, true},
        TornCase{"ClearTornTable", false, Step::JournalWritten, Damage::TornTable, true},
        TornCase{"ClearTableWritten", false, Step::RecordWritten, Damage::None, true},
        TornCase{"ClearTornJournal", false, Step::JournalWritten, Damage::TornJournal, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(RecordJournal, AnEntryLeftBesideAnotherStateOfTheFileIsDropped)
{
    TableFolder folder;
    auto table = folder.create(QStringLiteral("t"), 3);
    const QString path = table->path();
    table->setWriteStopHook([](Step step) { return step == Step::JournalWritten; });
    EXPECT_EQ(table->writeField(2, Remark, QStringLiteral("不该出现")), TableError::Io);
    table.reset();
    // The file grows by a record behind the journal's back (another program, a restore).
    {
        auto other = openOrFail(path, QString(), RecordTable::Access::ReadOnly);
        ASSERT_EQ(other->count(), 3);
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    ASSERT_EQ(file.write(QByteArray(RecordLength, '\0')), RecordLength);
    file.close();

    auto reopened = openOrFail(path, QString());
    ASSERT_EQ(reopened->count(), 4);
    EXPECT_EQ(reopened->read(2).text(Remark), std::get<QString>(purchaseValues(2)[Remark]));
    EXPECT_FALSE(QFile::exists(RecordJournal::pathFor(path)));
}

TEST(RecordJournal, OrdinaryWritesLeaveNoJournalBehind)
{
    TableFolder folder;
    auto table = folder.create(QStringLiteral("t"), 3, QStringLiteral("pw"));
    const QString path = table->path();
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(table->writeField(1 + i % 3, Remark, QStringLiteral("第%1次").arg(i)), TableError::None);
    ASSERT_TRUE(QFile::exists(RecordJournal::pathFor(path)));
    EXPECT_EQ(modeOf(RecordJournal::pathFor(path)), 0600u);
    table.reset();
    EXPECT_FALSE(QFile::exists(RecordJournal::pathFor(path)));
    auto reopened = openOrFail(path, QStringLiteral("pw"));
    EXPECT_EQ(reopened->read(2).text(Remark), QStringLiteral("第4次"));
}

TEST(DeletionMarks, ACrashBeforeThePurgeIsPurgedByTheNextReadWriteOpen)
{
    for (const bool isProtected : {false, true}) {
        SCOPED_TRACE(isProtected ? "protected" : "clear");
        TableFolder folder;
        const QString password = QStringLiteral("pw");
        auto table = folder.create(QStringLiteral("t"), 6, isProtected ? std::optional(password) : std::nullopt);
        const QString path = table->path();
        ASSERT_EQ(table->markDeleted(2), TableError::None);
        ASSERT_EQ(table->markDeleted(5), TableError::None);
        table.reset(); // killed before purgeDeleted()

        // A reader that may not write still sees the marks, and the readers skip them.
        {
            auto reader = openOrFail(path, password, RecordTable::Access::ReadOnly);
            ASSERT_EQ(reader->count(), 6);
            EXPECT_TRUE(reader->read(2).isDeleted());
        }
        auto reopened = openOrFail(path, password);
        ASSERT_TRUE(reopened);
        EXPECT_EQ(codesOf(*reopened), (std::vector<QString>{QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("6")}));
        reopened.reset();
        EXPECT_EQ(fileBytes(path).mid(0x10, 4), QByteArray(4, '\0')) << "the pending-deletions flag is cleared";
    }
}

TEST(DeletionMarks, AFlagWithoutMarksIsClearedAndTheRecordsStay)
{
    TableFolder folder;
    auto table = folder.create(QStringLiteral("t"), 3);
    const QString path = table->path();
    table.reset();
    // A crash right after the flag was set, before the first mark reached the file.
    QByteArray bytes = fileBytes(path);
    bytes[0x10] = 1;
    ASSERT_TRUE(writeFile(path, bytes));
    auto reopened = openOrFail(path, QString());
    EXPECT_EQ(reopened->count(), 3);
    reopened.reset();
    bytes[0x10] = 0;
    EXPECT_EQ(fileBytes(path), bytes);
}

TEST(NewTableFile, IsWrittenWholeWithItsPasswordOrNotAtAll)
{
    TableFolder folder;
    const QByteArray image = emptyTableImage(purchaseLayout());
    const QString path = folder.path(QStringLiteral("新表"));

    // Stopped before the rename: no table at all, rather than a clear one.
    EXPECT_EQ(RecordTable::create(path, image, QStringLiteral("pw"), KdfCost::minimal(),
                                  [](Step step) { return step == Step::NewFileWritten; }),
              TableError::Io);
    EXPECT_FALSE(QFile::exists(path));

    ASSERT_EQ(RecordTable::create(path, image, QStringLiteral("pw"), KdfCost::minimal()), TableError::None);
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(RecordTable::open(path, QStringLiteral("other")).error, TableError::WrongPassword);
    auto table = openOrFail(path, QStringLiteral("pw"));
    ASSERT_TRUE(table);
    EXPECT_TRUE(table->isProtected());
    EXPECT_EQ(table->count(), 0);

    const QString clearPath = folder.path(QStringLiteral("明文"));
    ASSERT_EQ(RecordTable::create(clearPath, image, std::nullopt), TableError::None);
    EXPECT_EQ(fileBytes(clearPath), image);
    EXPECT_EQ(RecordTable::create(clearPath, image.left(200), std::nullopt), TableError::Damaged);
}

TEST(NewTableFile, ARewriteTakesAwayOtherUsersAccess)
{
    TableFolder folder;
    auto table = folder.create(QStringLiteral("t"), 3);
    const QString path = table->path();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    ASSERT_EQ(table->markDeleted(1), TableError::None);
    ASSERT_EQ(table->purgeDeleted(), TableError::None);
    EXPECT_EQ(modeOf(path), 0600u);
}

} // namespace
