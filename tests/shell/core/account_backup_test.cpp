#include "shell/core/account_backup.h"

#include "account_files.h"
#include "raw_table_files.h"

#include "common/store/ini_file.h"
#include "tests/support/fifo_watchdog.h"
#include "tests/support/unsettled_swap.h"

#include <zip.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The names of an archive's entries.
QStringList archiveNames(const QString &path)
{
    QStringList names;
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i)
        names << QString::fromUtf8(zip_get_name(archive, zip_uint64_t(i), 0));
    zip_discard(archive);
    return names;
}

TEST(BackupNamesTest, ArchiveNameAndPath)
{
    const QDate today(2016, 8, 3);
    const std::pair<const char16_t *, const char16_t *> names[] = {
        {u"", u"2016年8月3日.zip"}, {u"备份", u"备份.zip"}, {u"备份.zip", u"备份.zip"},
        {u"备份.ZIP", u"备份.ZIP.zip"}, {u"a.b", u"a.b.zip"},
    };
    for (const auto &[typed, expected] : names)
        EXPECT_EQ(manualArchiveName(QString::fromUtf16(typed), today), QString::fromUtf16(expected));

    const QString joined = QStringLiteral("/备份") + QDir::separator() + QStringLiteral("a.zip");
    EXPECT_EQ(manualArchivePath(QStringLiteral("/备份"), QStringLiteral("a.zip")), joined);
    EXPECT_EQ(manualArchivePath(QStringLiteral("/备份/"), QStringLiteral("a.zip")), QStringLiteral("/备份/a.zip"));
    EXPECT_EQ(manualArchivePath(QStringLiteral("D:\\备份\\"), QStringLiteral("a.zip")), QStringLiteral("D:\\备份\\a.zip"));

    const Paths paths(QStringLiteral("/r"));
    EXPECT_EQ(autoBackupArchivePath(paths, QStringLiteral("张三"), today),
              paths.autoBackupRoot() + QStringLiteral("张三/2016年8月3日.zip"));
    EXPECT_FALSE(autoBackupArchivePath(paths, QStringLiteral("../x"), today));
}

class AccountBackupTest : public AccountFilesTest {
protected:
    QString staging() const { return paths.tempFolder(); }
    QString archive() const { return root.path() + QStringLiteral("/备份.zip"); }

    void backUp()
    {
        ASSERT_EQ(saveBackupArchive(folder, staging(), archive()).result, ZipResult::Success);
    }

    RestoreRequest request(const QString &pw = password()) const { return restoreRequest(archive(), folder, pw); }

    // Appends one more record to 销售详细, so that the account differs from its backup.
    void changeAccount()
    {
        auto account = Account::open(folder, password()).account;
        ASSERT_TRUE(account);
        RecordTable &sales = account->table(TableId::SalesDetail);
        ASSERT_EQ(sales.writeField(1, fields::Remark, QStringLiteral("改过")), TableError::None);
    }

    void expectNoStagingLeft()
    {
        const QStringList left = QDir(paths.tempFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();
    }
};

// What a folder's tables hold, read through the engine with `pw` (each record whole, its write
// counter included), and its other files byte for byte: a restore re-encrypts the tables, so
// their files differ from the archived ones while their records do not.
QMap<QString, QByteArray> folderContents(const QString &where, const QString &pw)
{
    QMap<QString, QByteArray> contents = folderSnapshot(where);
    for (const TableId id : AllTables) {
        const QString name = tableFileName(id);
        if (!contents.contains(name))
            continue;
        auto opened = RecordTable::open(Paths::tablePath(where, id), pw, RecordTable::Access::ReadOnly);
        QByteArray records = opened.table ? QByteArray("records:") : QByteArray("does not open");
        if (opened.table) {
            for (int n = 1; n <= opened.table->count(); ++n)
                records += opened.table->read(n).bytes();
        }
        contents.insert(name, records);
    }
    return contents;
}

TEST_F(AccountBackupTest, BackupAndRestoreRoundTripRecordForRecord)
{
    const auto atBackup = folderContents(folder, password());
    // A work folder a killed backup left must not enter the archive; it goes.
    const QString stale = staging() + QStringLiteral("backup-00000000000000aa/");
    ASSERT_TRUE(QDir().mkpath(stale));
    ASSERT_TRUE(writeFile(stale + QStringLiteral("陈旧.edb"), "stale"));
    backUp();
    EXPECT_FALSE(QFileInfo::exists(stale));
    expectNoStagingLeft();
    QStringList archived = rawtable::tablesInArchive(archive()).keys();
    archived.sort();
    EXPECT_EQ(archived.size(), 6) << archived.join(u' ').toStdString();

    changeAccount();
    ASSERT_NE(folderContents(folder, password()), atBackup);
    const RestoreOutcome out = restoreArchive(request());
    ASSERT_EQ(out.status, RestoreStatus::Restored);
    EXPECT_FALSE(out.emptyTablesWritten);
    EXPECT_EQ(folderContents(folder, password()), atBackup);
    EXPECT_EQ(openAll(folder, password()), TableError::None);
    expectNoStagingLeft();
}

TEST_F(AccountBackupTest, AFailedCopyIsReportedAndNoArchiveIsWritten)
{
    ASSERT_TRUE(writeFile(archive(), "the good archive"));
    for (int i = 0; i < backupFileNames().size(); ++i) {
        BackupFaults faults;
        faults.copyFails = [i](int index) { return index == i; };
        const ManualBackupOutcome out = saveBackupArchive(folder, staging(), archive(), {}, faults);
        EXPECT_EQ(out.result, ZipResult::Failure);
        EXPECT_EQ(out.failedCopy, backupFileNames()[i]);
        EXPECT_EQ(folderSnapshot(root.path()).value(QStringLiteral("备份.zip")), QByteArray("the good archive"));
    }
    // A missing table is a failed copy too.
    const QString sales = Paths::tablePath(folder, TableId::SalesDetail);
    ASSERT_TRUE(QFile::rename(sales, sales + QStringLiteral(".aside")));
    EXPECT_EQ(saveBackupArchive(folder, staging(), archive()).failedCopy, QStringLiteral("销售详细.edb"));
    ASSERT_TRUE(QFile::rename(sales + QStringLiteral(".aside"), sales));

    BackupFaults renameFails;
    renameFails.beforeRename = [] { return false; };
    EXPECT_EQ(saveBackupArchive(folder, staging(), archive(), {}, renameFails).result, ZipResult::Failure);
    EXPECT_EQ(folderSnapshot(root.path()).value(QStringLiteral("备份.zip")), QByteArray("the good archive"));
}

TEST_F(AccountBackupTest, AStagingFolderThatIsALinkIsReplacedNotFollowed)
{
    const QString elsewhere = root.path() + QStringLiteral("/别处/");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(writeFile(elsewhere + QStringLiteral("keep.txt"), "keep"));
    ASSERT_TRUE(QDir().mkpath(paths.dataRoot()));
    ASSERT_TRUE(QFile::link(elsewhere, QDir::cleanPath(staging())));
    backUp();
    EXPECT_EQ(folderSnapshot(elsewhere).keys(), QStringList{QStringLiteral("keep.txt")});
    EXPECT_FALSE(QFileInfo(QDir::cleanPath(staging())).isSymLink());
}

TEST_F(AccountBackupTest, RefusedRestoresLeaveTheAccountExactlyAsItWas)
{
    backUp();
    QFile file(archive());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray good = file.readAll();
    file.close();
    changeAccount();
    const auto before = folderSnapshot(folder);

    // Another password: the same account backed up after a password change.
    const QString other = root.path() + QStringLiteral("/other.zip");
    {
        QTemporaryDir otherRoot;
        const Paths otherPaths(otherRoot.path());
        const QString otherFolder = *otherPaths.accountFolder(u"李四");
        ASSERT_TRUE(initializeAccount(otherPaths, otherFolder, QStringLiteral("别的密码"), KdfCost::minimal()).ok);
        ASSERT_EQ(compressFolder(otherFolder, other), ZipResult::Success);
    }

    const struct {
        const char *what;
        QByteArray bytes;
        RestoreStatus status;
    } cases[] = {
        {"not a zip", "PK? 不是压缩包", RestoreStatus::NotAnArchive},
        {"truncated", good.left(good.size() / 2), RestoreStatus::NotAnArchive},
        {"another password", QByteArray(), RestoreStatus::WrongPassword},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        RestoreRequest r = request();
        if (c.bytes.isEmpty()) {
            r.archivePath = other;
        } else {
            ASSERT_TRUE(writeFile(archive(), c.bytes));
        }
        EXPECT_EQ(restoreArchive(r).status, c.status);
        EXPECT_EQ(folderSnapshot(folder), before);
        expectNoStagingLeft();
    }

    // Hand-made archives with unsafe entries.
    const auto handMade = [&](const char *entryName, bool symlink) {
        int error = 0;
        zip_t *z = zip_open(QFile::encodeName(archive()).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        static const char body[] = "bad";
        zip_int64_t i = zip_file_add(z, entryName, zip_source_buffer(z, body, 3, 0), ZIP_FL_ENC_UTF_8);
        if (symlink)
            zip_file_set_external_attributes(z, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777) << 16);
        return zip_close(z) == 0;
    };
    ASSERT_TRUE(handMade("../张三/销售详细.edb", false));
    EXPECT_EQ(restoreArchive(request()).status, RestoreStatus::Unsafe);
    ASSERT_TRUE(handMade("销售详细.edb", true));
    EXPECT_EQ(restoreArchive(request()).status, RestoreStatus::Unsafe);
    ASSERT_TRUE(writeFile(archive(), good));
    RestoreRequest small = request();
    small.limits.maxFileBytes = 1024;
    EXPECT_EQ(restoreArchive(small).status, RestoreStatus::TooLarge);
    EXPECT_EQ(folderSnapshot(folder), before);
    EXPECT_FALSE(QFileInfo::exists(paths.dataRoot() + QStringLiteral("销售详细.edb")));
    expectNoStagingLeft();
}

TEST_F(AccountBackupTest, AnArchiveWithASettingsFileBeyondItsBoundIsRefused)
{
    // Six good tables and a settings file of mostly blanks, which deflates to almost nothing, in
    // an archive made elsewhere (the program's own backups leave such a file out).
    const QString settings = folder + QStringLiteral("程序配置.ini");
    const QString elsewhere = root.path() + QStringLiteral("/别处/");
    for (const qint64 size : {IniFile::MaxBytes + 1, IniFile::MaxBytes}) {
        SCOPED_TRACE(size);
        const QByteArray keys = "[a]\r\nb=c\r\n";
        ASSERT_TRUE(QDir(elsewhere).removeRecursively() && QDir().mkpath(elsewhere));
        for (const QString &name : backupFileNames())
            ASSERT_TRUE(QFile::copy(folder + name, elsewhere + name));
        ASSERT_TRUE(writeFile(elsewhere + QStringLiteral("程序配置.ini"), keys + QByteArray(size - keys.size(), ' ')));
        ASSERT_EQ(compressFolder(elsewhere, archive()), ZipResult::Success);
        ASSERT_LT(QFileInfo(archive()).size(), 64 * 1024);
        ASSERT_TRUE(writeFile(settings, keys));
        changeAccount();
        const auto before = folderSnapshot(folder);

        const RestoreOutcome out = restoreArchive(request());
        expectNoStagingLeft();
        if (size > IniFile::MaxBytes) {
            EXPECT_EQ(out.status, RestoreStatus::TooLarge);
            EXPECT_EQ(out.entryName, QStringLiteral("程序配置.ini"));
            EXPECT_EQ(folderSnapshot(folder), before);
        } else {
            EXPECT_EQ(out.status, RestoreStatus::Restored);
            EXPECT_EQ(QFileInfo(settings).size(), size);
        }
    }
}

// Every archive the program makes passes its own restore. A settings file that the program does
// not read (beyond its bound, or a FIFO, which is never waited on) stays out of the manual and the
// automatic backup alike, and a restore of such an archive keeps the account's settings file.
TEST_F(AccountBackupTest, BackupsOfAnAccountWithoutAUsableSettingsFileRestore)
{
    const QString settings = Paths::settingsPath(folder);
    const QByteArray keys = "[a]\r\nb=c\r\n";
    const std::pair<const char *, std::function<bool()>> kinds[] = {
        {"oversized", [&] { return writeFile(settings, keys + QByteArray(IniFile::MaxBytes, ' ')); }},
        {"fifo", [&] { return FifoWatchdog::make(settings); }},
    };
    const std::pair<const char *, std::function<std::optional<bool>()>> writers[] = {
        {"manual", [&]() -> std::optional<bool> {
             const ManualBackupOutcome out = saveBackupArchive(folder, staging(), archive());
             return out.result == ZipResult::Success ? std::optional(out.settingsLeftOut) : std::nullopt;
         }},
        {"automatic", [&]() -> std::optional<bool> {
             return writeAutoBackupArchive(folder, archive()) == ZipResult::Success ? std::optional(true) : std::nullopt;
         }},
    };
    for (const auto &[kind, make] : kinds) {
        for (const auto &[writer, write] : writers) {
            SCOPED_TRACE(testing::Message() << kind << " " << writer);
            ASSERT_TRUE(make());
            const FifoWatchdog watchdog(settings);
            const auto atBackup = folderContents(folder, password());
            const std::optional<bool> leftOut = write();
            ASSERT_TRUE(leftOut);
            EXPECT_TRUE(*leftOut);
            EXPECT_FALSE(archiveNames(archive()).contains(QStringLiteral("程序配置.ini")));
            EXPECT_TRUE(archiveNames(archive()).contains(QStringLiteral("销售详细.edb")));

            changeAccount();
            ASSERT_EQ(restoreArchive(request()).status, RestoreStatus::Restored);
            EXPECT_EQ(folderContents(folder, password()), atBackup);
            EXPECT_FALSE(watchdog.fired());
        }
    }
}

// A usable settings file goes into the backup as the program reads it; a missing one stays
// missing, and its restore keeps the account's.
TEST_F(AccountBackupTest, AMissingSettingsFileIsNoFailedCopy)
{
    ASSERT_TRUE(QFile::remove(Paths::settingsPath(folder)));
    const ManualBackupOutcome out = saveBackupArchive(folder, staging(), archive());
    ASSERT_EQ(out.result, ZipResult::Success);
    EXPECT_FALSE(out.settingsLeftOut);
    EXPECT_EQ(archiveNames(archive()).size(), 6);
    ASSERT_TRUE(writeFile(Paths::settingsPath(folder), "[a]\r\nb=c\r\n"));
    const auto before = folderContents(folder, password());
    changeAccount();
    ASSERT_EQ(restoreArchive(request()).status, RestoreStatus::Restored);
    EXPECT_EQ(folderContents(folder, password()), before);
}

// A restore reads nothing that could hold it up: an archive path or a kept table of the account
// that is a FIFO is refused at once.
TEST_F(AccountBackupTest, FifosNeverHoldUpARestore)
{
    backUp();
    RestoreRequest fifoArchive = request();
    fifoArchive.archivePath = root.path() + QStringLiteral("/管道.zip");
    ASSERT_TRUE(FifoWatchdog::make(fifoArchive.archivePath));
    {
        const FifoWatchdog watchdog(fifoArchive.archivePath);
        EXPECT_EQ(restoreArchive(fifoArchive).status, RestoreStatus::BadArguments);
        EXPECT_EQ(extractArchive(fifoArchive.archivePath, root.path(), restoreRules()).refusal, ExtractRefusal::NotAnArchive);
        EXPECT_FALSE(watchdog.fired());
    }

    // An archive without 模具目录, restored over an account whose 模具目录 is a FIFO: the restore
    // would keep that file, and must open it first.
    const QString partial = root.path() + QStringLiteral("/部分/");
    ASSERT_TRUE(QDir().mkpath(partial));
    ASSERT_TRUE(QFile::copy(folder + QStringLiteral("销售详细.edb"), partial + QStringLiteral("销售详细.edb")));
    ASSERT_EQ(compressFolder(partial, archive()), ZipResult::Success);
    const QString molds = Paths::tablePath(folder, TableId::MoldDirectory);
    ASSERT_TRUE(FifoWatchdog::make(molds));
    const FifoWatchdog watchdog(molds);
    const auto before = folderSnapshot(folder);
    const RestoreOutcome out = restoreArchive(request());
    EXPECT_EQ(out.status, RestoreStatus::TableDamaged);
    EXPECT_EQ(out.table, TableId::MoldDirectory);
    EXPECT_EQ(folderSnapshot(folder), before);
    EXPECT_FALSE(watchdog.fired());
    expectNoStagingLeft();
}

// A swap that a crash cut short and that cannot be settled (a file held by another program)
// keeps the account as it is: no restore starts over its journal.
TEST_F(AccountBackupTest, AnUnsettledSwapRefusesTheRestoreAtOnce)
{
    backUp();
    ASSERT_TRUE(leaveUnsettledSwap(folder, QStringLiteral("销售详细.edb")));
    const auto before = folderSnapshot(folder);

    int reports = 0;
    const RestoreOutcome out = restoreArchive(request(), [&](int, const QString &) { ++reports; });
    EXPECT_EQ(out.status, RestoreStatus::EarlierSwapUnsettled);
    EXPECT_EQ(out.entryName, QStringLiteral("销售详细.edb"));
    EXPECT_EQ(reports, 0); // nothing was extracted
    EXPECT_EQ(folderSnapshot(folder), before);
    expectNoStagingLeft();
}

// A table of the archive whose fields are damaged is named; a wrong password still says so.
TEST_F(AccountBackupTest, ADamagedTableIsNotAWrongPassword)
{
    const QString sales = folder + tableFileName(TableId::SalesDetail);
    const QByteArray good = folderSnapshot(folder).value(tableFileName(TableId::SalesDetail));
    QByteArray damaged = good;
    damaged[116 + 72 * 3 + 20] = char(99); // the type of the fourth field
    ASSERT_TRUE(writeFile(sales, damaged));
    backUp();
    ASSERT_TRUE(writeFile(sales, good));
    const auto before = folderSnapshot(folder);

    RestoreOutcome out = restoreArchive(request());
    EXPECT_EQ(out.status, RestoreStatus::TableDamaged);
    EXPECT_EQ(out.table, TableId::SalesDetail);
    EXPECT_EQ(folderSnapshot(folder), before);
    out = restoreArchive(request(QStringLiteral("错的")));
    EXPECT_EQ(out.status, RestoreStatus::WrongPassword);
    EXPECT_EQ(folderSnapshot(folder), before);
    expectNoStagingLeft();
}

// A replacement that fails midway and cannot put an old table back is no "nothing changed": the
// journal stays, and the next login puts the old tables back once the obstacle is gone.
TEST_F(AccountBackupTest, AReplacementThatCannotBeUndoneSaysSo)
{
    backUp();
    changeAccount();
    const auto before = folderContents(folder, password());
    QString obstacle;
    const auto obstruct = [&](SwapStep step, int entry) {
        if (step != SwapStep::SetAsideOld || entry != 1)
            return FaultAction::Proceed;
        // The first file is swapped: its new file can go nowhere (the work folder is gone), and its
        // old one not back over what now stands in its place.
        const QStringList aside = QDir(folder).entryList({QStringLiteral("*.swap-old")}, QDir::Files);
        EXPECT_EQ(aside.size(), 1);
        obstacle = folder + aside.value(0).chopped(int(qstrlen(".swap-old")));
        for (const QString &work : QDir(paths.tempFolder()).entryList({QStringLiteral("restore-*")}, QDir::Dirs))
            EXPECT_TRUE(QDir(paths.tempFolder() + work).removeRecursively());
        EXPECT_TRUE(QFile::remove(obstacle));
        EXPECT_TRUE(QDir().mkpath(obstacle + QStringLiteral("/inside")));
        return FaultAction::Fail;
    };
    EXPECT_EQ(restoreArchive(request(), {}, obstruct).status, RestoreStatus::SwapUnsettled);
    EXPECT_TRUE(QFileInfo::exists(folder + Paths::swapJournalName()));
    EXPECT_FALSE(recoverFileSwap(folder));

    ASSERT_TRUE(QDir(obstacle).removeRecursively());
    ASSERT_TRUE(recoverFileSwap(folder));
    EXPECT_EQ(folderContents(folder, password()), before);
}

TEST_F(AccountBackupTest, AnInterruptedReplacementLeavesTheOldOrTheNewAccountWhole)
{
    backUp();
    const auto backedUp = folderContents(folder, password());
    changeAccount();
    const auto before = folderSnapshot(folder);
    // Seven files replaced.
    const auto steps = swapStepsOf(7);
    for (const auto &where : steps) {
        for (const FaultAction action : {FaultAction::Fail, FaultAction::Abandon}) {
            SCOPED_TRACE(testing::Message() << int(where.first) << "/" << where.second << " " << int(action));
            const auto fault = [&](SwapStep step, int entry) {
                return std::make_pair(step, entry) == where ? action : FaultAction::Proceed;
            };
            EXPECT_EQ(restoreArchive(request(), {}, fault).status, RestoreStatus::SwapFailed);
            // What the next login does after a crash.
            ASSERT_TRUE(recoverFileSwap(folder));
            EXPECT_EQ(folderSnapshot(folder), before);
            EXPECT_EQ(openAll(folder, password()), TableError::None);
        }
    }
    ASSERT_EQ(restoreArchive(request()).status, RestoreStatus::Restored);
    EXPECT_EQ(folderContents(folder, password()), backedUp);
}

TEST_F(AccountBackupTest, ArchivesLackingTables)
{
    // An archive with 销售详细 and 程序配置.ini only.
    const QString partial = root.path() + QStringLiteral("/部分/");
    ASSERT_TRUE(QDir().mkpath(partial));
    for (const QString &name : {QStringLiteral("销售详细.edb"), QStringLiteral("程序配置.ini")})
        ASSERT_TRUE(QFile::copy(folder + name, partial + name));
    ASSERT_EQ(compressFolder(partial, archive()), ZipResult::Success);

    // Over the account: the other five keep their files, no empty table is written.
    changeAccount();
    const auto before = folderSnapshot(folder);
    RestoreOutcome out = restoreArchive(request());
    ASSERT_EQ(out.status, RestoreStatus::Restored);
    EXPECT_FALSE(out.emptyTablesWritten);
    auto after = folderSnapshot(folder);
    EXPECT_EQ(folderContents(folder, password()).value(QStringLiteral("销售详细.edb")),
              folderContents(partial, password()).value(QStringLiteral("销售详细.edb")));
    after.remove(QStringLiteral("销售详细.edb"));
    auto expected = before;
    expected.remove(QStringLiteral("销售详细.edb"));
    EXPECT_EQ(after, expected);

    // Into an empty viewing folder: the five are written empty.
    const QString view = root.path() + QStringLiteral("/查看/");
    ASSERT_TRUE(QDir().mkpath(view));
    RestoreRequest r = request();
    r.targetFolder = view;
    out = restoreArchive(r);
    ASSERT_EQ(out.status, RestoreStatus::Restored);
    EXPECT_TRUE(out.emptyTablesWritten);
    EXPECT_EQ(openAll(view, password()), TableError::None);
    auto viewed = Account::open(view, password()).account;
    ASSERT_TRUE(viewed);
    EXPECT_EQ(viewed->table(TableId::SalesDetail).count(), 3);
    EXPECT_EQ(viewed->table(TableId::PurchaseDetail).count(), 0);

    // The kept tables must open with the archive's password too, or nothing changes.
    {
        auto account = Account::open(partial, password(), RecordTable::Access::ReadWrite,
                                     std::array{TableId::SalesDetail}).account;
        ASSERT_TRUE(account);
        ASSERT_EQ(account->table(TableId::SalesDetail).setPassword(QStringLiteral("新"), KdfCost::minimal()),
                  TableError::None);
    }
    ASSERT_TRUE(QFile::remove(archive()));
    ASSERT_EQ(compressFolder(partial, archive()), ZipResult::Success);
    const auto beforeMixed = folderSnapshot(folder);
    EXPECT_EQ(restoreArchive(request(QStringLiteral("新"))).status, RestoreStatus::WrongPassword);
    EXPECT_EQ(folderSnapshot(folder), beforeMixed);
}

} // namespace
