// A restore puts archived tables back into an account whose records may have been rewritten since
// the archive was made; the restored files must not bring back the nonce space those rewrites
// used, or the next rewrite of a record would meet a keystream that another version of it (in the
// daily archives, in the account's own history) was encrypted with. Judged from the raw bytes.

#include "shell/core/account_backup.h"
#include "shell/core/temp_work_folder.h"

#include "account_files.h"
#include "raw_table_files.h"

#include <zip.h>

#include <gtest/gtest.h>

namespace {

using namespace rawtable;

enum class Target { OverTheAccount, IntoAViewingFolder };

class RestoreKeystreamTest : public AccountFilesTest, public ::testing::WithParamInterface<Target> {
protected:
    QString archive() const { return root.path() + QStringLiteral("/手动备份.zip"); }
    QString dailyArchive(int day) const { return paths.autoBackupRoot() + QStringLiteral("张三/第%1天.zip").arg(day); }

    RestoreRequest request(const QString &target) const { return restoreRequest(archive(), target); }

    // The in-place edit of a purchase row's 备注, as the list's cell editor writes it.
    static void editRemark(const QString &where, const QString &text)
    {
        auto account = Account::open(where, password()).account;
        ASSERT_TRUE(account);
        ASSERT_EQ(account->table(TableId::PurchaseDetail).writeField(1, fields::Remark, text), TableError::None);
    }

    static void addTablesOf(QMap<QString, QByteArray> &files, const QString &label, const QString &folder)
    {
        for (const TableId id : AllTables)
            files.insert(label + tableFileName(id), fileBytes(Paths::tablePath(folder, id)));
    }
    static void addTablesIn(QMap<QString, QByteArray> &files, const QString &label, const QString &archivePath)
    {
        const QMap<QString, QByteArray> tables = tablesInArchive(archivePath);
        ASSERT_EQ(tables.size(), 6) << archivePath.toStdString();
        for (auto t = tables.begin(); t != tables.end(); ++t)
            files.insert(label + t.key(), t.value());
    }
};

TEST_P(RestoreKeystreamTest, ARecordEditedBeforeAndAfterARestoreNeverSharesAKeystream)
{
    ASSERT_EQ(saveBackupArchive(folder, paths.tempFolder(), archive()).result, ZipResult::Success);
    editRemark(folder, QStringLiteral("恢复前改的"));
    // The exit backup of that day, made with the tables closed.
    ASSERT_TRUE(QDir().mkpath(paths.autoBackupRoot() + QStringLiteral("张三")));
    ASSERT_EQ(compressFolder(folder, dailyArchive(1)), ZipResult::Success);

    std::unique_ptr<TempWorkFolder> view;
    QString target = folder;
    if (GetParam() == Target::IntoAViewingFolder) {
        view = TempWorkFolder::create(paths.tempFolder(), u"view");
        ASSERT_TRUE(view);
        target = view->path();
    }
    ASSERT_EQ(restoreArchive(request(target)).status, RestoreStatus::Restored);
    editRemark(target, QStringLiteral("恢复后又改的"));
    ASSERT_EQ(compressFolder(target, dailyArchive(2)), ZipResult::Success);

    {
        auto restored = Account::open(target, password(), RecordTable::Access::ReadOnly).account;
        ASSERT_TRUE(restored);
        EXPECT_EQ(restored->table(TableId::PurchaseDetail).read(1).text(fields::Remark), QStringLiteral("恢复后又改的"));
        EXPECT_EQ(restored->table(TableId::SalesDetail).read(3).text(fields::Remark), QStringLiteral("甲2"));
    }
    QMap<QString, QByteArray> files;
    addTablesOf(files, QStringLiteral("帐号/"), folder);
    if (view)
        addTablesOf(files, QStringLiteral("查看/"), target);
    addTablesIn(files, QStringLiteral("手动备份/"), archive());
    addTablesIn(files, QStringLiteral("第1天/"), dailyArchive(1));
    addTablesIn(files, QStringLiteral("第2天/"), dailyArchive(2));
    for (auto file = files.begin(); file != files.end(); ++file)
        ASSERT_EQ(parse(file.value()).scheme, 1u) << file.key().toStdString();
    const QStringList reused = reusedNonces(files);
    EXPECT_TRUE(reused.isEmpty()) << reused.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Targets, RestoreKeystreamTest,
                         ::testing::Values(Target::OverTheAccount, Target::IntoAViewingFolder));

class RestoreRekeyTest : public AccountFilesTest {
protected:
    QString archive() const { return root.path() + QStringLiteral("/备份.zip"); }

    RestoreRequest request(const QString &target, const QString &pw = password()) const
    {
        return restoreRequest(archive(), target, pw);
    }

    // A hand-made archive of `entries` (name, bytes).
    bool writeArchive(const std::vector<std::pair<QByteArray, QByteArray>> &entries) const
    {
        int error = 0;
        zip_t *z = zip_open(QFile::encodeName(archive()).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        if (!z)
            return false;
        for (const auto &[name, bytes] : entries) {
            zip_source_t *source = zip_source_buffer(z, bytes.constData(), zip_uint64_t(bytes.size()), 0);
            if (zip_file_add(z, name.constData(), source, ZIP_FL_ENC_UTF_8) < 0)
                return false;
        }
        return zip_close(z) == 0;
    }
};

// Every restored table gets its own new salt and nonce base, a blank replacement included, and
// reads as the archive's; a set of clear tables (the year accounts) is left as it was.
TEST_F(RestoreRekeyTest, RestoredTablesGetNewKeysAndBlanksThePassword)
{
    // An archive with 销售详细 and 程序配置.ini only, restored into an empty folder.
    const QByteArray sales = fileBytes(Paths::tablePath(folder, TableId::SalesDetail));
    ASSERT_TRUE(writeArchive({{"销售详细.edb", sales}, {"程序配置.ini", "[数据备份]\r\n自动备份=真\r\n"}}));
    const QString view = root.path() + QStringLiteral("/查看/");
    ASSERT_TRUE(QDir().mkpath(view));
    const RestoreOutcome out = restoreArchive(request(view));
    ASSERT_EQ(out.status, RestoreStatus::Restored);
    EXPECT_TRUE(out.emptyTablesWritten);

    const RawTable archived = parse(sales);
    QSet<QByteArray> salts{archived.salt};
    QSet<QByteArray> bases{archived.nonceBase};
    for (const TableId id : AllTables) {
        const RawTable restored = parse(fileBytes(Paths::tablePath(view, id)));
        SCOPED_TRACE(tableFileName(id).toStdString());
        ASSERT_TRUE(restored.valid);
        EXPECT_EQ(restored.scheme, 1u);
        EXPECT_FALSE(salts.contains(restored.salt));
        EXPECT_FALSE(bases.contains(restored.nonceBase));
        salts.insert(restored.salt);
        bases.insert(restored.nonceBase);
    }
    // The same records, with their write counters.
    const RawTable restored = parse(fileBytes(Paths::tablePath(view, TableId::SalesDetail)));
    ASSERT_EQ(restored.records.size(), archived.records.size());
    auto opened = Account::open(view, password(), RecordTable::Access::ReadOnly).account;
    ASSERT_TRUE(opened);
    auto original = RecordTable::open(Paths::tablePath(folder, TableId::SalesDetail), password(), RecordTable::Access::ReadOnly);
    ASSERT_TRUE(original.table);
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(opened->table(TableId::SalesDetail).read(n).bytes(), original.table->read(n).bytes()) << n;
    EXPECT_EQ(opened->table(TableId::PurchaseDetail).count(), 0);
    EXPECT_EQ(fileBytes(Paths::settingsPath(view)), QByteArray("[数据备份]\r\n自动备份=真\r\n"));

    // Clear tables carry no keystream: they come back byte for byte, and still clear.
    QTemporaryDir clearRoot;
    const QString clearFolder = clearRoot.path() + QStringLiteral("/2016农历特殊数据库/");
    ASSERT_TRUE(QDir().mkpath(clearFolder));
    std::vector<std::pair<QByteArray, QByteArray>> clearEntries;
    for (const TableId id : AllTables) {
        ASSERT_TRUE(writeEmptyTable(Paths::tablePath(clearFolder, id), id));
        clearEntries.emplace_back(tableFileName(id).toUtf8(), fileBytes(Paths::tablePath(clearFolder, id)));
    }
    ASSERT_TRUE(writeArchive(clearEntries));
    const QString clearView = root.path() + QStringLiteral("/清晰/");
    ASSERT_TRUE(QDir().mkpath(clearView));
    ASSERT_EQ(restoreArchive(request(clearView, QString())).status, RestoreStatus::Restored);
    for (const auto &[name, bytes] : clearEntries)
        EXPECT_EQ(fileBytes(clearView + QString::fromUtf8(name)), bytes) << name.constData();
}

// The files of an account zipped with their folder, or an archive without any table, are no
// backup of an account; nothing changes, and the user is told so rather than that the password
// was wrong.
TEST_F(RestoreRekeyTest, AnArchiveWithoutTablesAtItsTopIsRefused)
{
    std::vector<std::pair<QByteArray, QByteArray>> nested;
    for (const QString &name : backupFileNames())
        nested.emplace_back((QStringLiteral("张三/") + name).toUtf8(), fileBytes(folder + name));
    const std::vector<std::vector<std::pair<QByteArray, QByteArray>>> archives = {
        nested,
        {{"程序配置.ini", "[数据备份]\r\n"}},
        {{"说明.txt", "不是帐号"}},
    };
    const auto before = folderSnapshot(folder);
    for (const auto &entries : archives) {
        SCOPED_TRACE(entries.front().first.constData());
        ASSERT_TRUE(writeArchive(entries));
        EXPECT_EQ(restoreArchive(request(folder)).status, RestoreStatus::NoTables);
        EXPECT_EQ(folderSnapshot(folder), before);
        const QString view = root.path() + QStringLiteral("/查看/");
        ASSERT_TRUE(QDir().mkpath(view));
        EXPECT_EQ(restoreArchive(request(view)).status, RestoreStatus::NoTables);
        EXPECT_TRUE(QDir(view).isEmpty());
    }
}

// The progress covers the whole restore: it never goes back, and it reaches 100 only once the
// files are in place, so a refusal leaves it where the work stopped.
TEST_F(RestoreRekeyTest, ProgressReachesItsEndOnlyWithTheRestore)
{
    ASSERT_EQ(saveBackupArchive(folder, paths.tempFolder(), archive()).result, ZipResult::Success);
    for (const QString &pw : {QStringLiteral("错的"), password()}) {
        SCOPED_TRACE(pw.toStdString());
        std::vector<int> percents;
        const RestoreOutcome out = restoreArchive(request(folder, pw), [&](int percent, const QString &) {
            percents.push_back(percent);
        });
        ASSERT_FALSE(percents.empty());
        EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
        if (out.status == RestoreStatus::Restored) {
            EXPECT_EQ(percents.back(), 100);
            EXPECT_EQ(std::count(percents.begin(), percents.end(), 100), 1);
        } else {
            EXPECT_EQ(out.status, RestoreStatus::WrongPassword);
            EXPECT_LT(percents.back(), 100);
            EXPECT_GT(percents.back(), 0);
        }
    }
}

} // namespace
