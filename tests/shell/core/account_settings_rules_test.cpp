/*
 * Covers the backup reminder (how its threshold text is checked and how a folder's size is
 * measured against it) and the deletion of account folders. Deletion is only allowed for a real
 * folder directly in the data root. It also covers the lock rules, which tell a wrong password
 * apart from tables whose passwords differ, and the tray tooltip text.
 */
#include "shell/core/account_deletion.h"
#include "shell/core/backup_reminder.h"
#include "shell/core/lock_rules.h"

#include "account_files.h"

#include <gtest/gtest.h>

namespace {

TEST(BackupReminderTest, TheIntegerValueDecidesAndAcceptedTextsAreKeptAsTyped)
{
    // One row: the text typed, whether it is accepted, and the text saved, which is "500" whenever
    // it is refused.
    const struct {
        QString typed;
        bool accepted;
        QString saved;
    } cases[] = {
        {QStringLiteral("2048"), true, QStringLiteral("2048")},
        {QStringLiteral("10"), true, QStringLiteral("10")},
        {QStringLiteral("2049"), false, QStringLiteral("500")},
        {QStringLiteral("9"), false, QStringLiteral("500")},
        {QStringLiteral("100abc"), true, QStringLiteral("100abc")},
        {QStringLiteral("10.9"), true, QStringLiteral("10.9")},
        {QStringLiteral("9.99"), false, QStringLiteral("500")},
        {QStringLiteral(""), false, QStringLiteral("500")},
        {QStringLiteral("abc"), false, QStringLiteral("500")},
        {QString(400, u'9'), false, QStringLiteral("500")},
        {QStringLiteral("-100"), false, QStringLiteral("500")},
    };
    for (const auto &c : cases) {
        // Only the first 20 characters go into the trace, which keeps the 400-character case
        // short.
        SCOPED_TRACE(c.typed.left(20).toStdString());
        const ReminderCheck check = checkReminderText(c.typed);
        EXPECT_EQ(check.accepted, c.accepted);
        EXPECT_EQ(check.textToSave, c.saved);
    }
}

TEST(BackupReminderTest, UsageCountsTheFilesOfTheFolderOnly)
{
    QTemporaryDir dir;
    // A folder that does not exist counts as zero bytes.
    EXPECT_EQ(folderFileBytes(dir.path() + QStringLiteral("/missing")), 0);
    EXPECT_EQ(usageLabelText(usageMegabytes(0)), QStringLiteral("当前文件夹共占磁盘：0.00MB"));

    ASSERT_TRUE(writeFile(dir.path() + QStringLiteral("/a.zip"), QByteArray(1048576, 'a')));
    ASSERT_TRUE(writeFile(dir.path() + QStringLiteral("/b.zip"), QByteArray(5243, 'b')));
    ASSERT_TRUE(QDir().mkpath(dir.path() + QStringLiteral("/sub")));
    ASSERT_TRUE(writeFile(dir.path() + QStringLiteral("/sub/c.zip"), QByteArray(1048576, 'c')));
    // Only top-level files count: 1048576 + 5243 = 1053819 bytes, which is 1.005 MB and shows as
    // "1.01MB". sub/c.zip is left out.
    const double usage = usageMegabytes(folderFileBytes(dir.path()));
    EXPECT_EQ(usageLabelText(usage), QStringLiteral("当前文件夹共占磁盘：1.01MB"));
    // The threshold must be strictly exceeded: 1.005 passes "1", but exactly 1.0 does not.
    EXPECT_TRUE(usageExceedsReminder(usage, QStringLiteral("1")));
    EXPECT_FALSE(usageExceedsReminder(usage, QStringLiteral("500")));
    EXPECT_FALSE(usageExceedsReminder(1.0, QStringLiteral("1")));
}

class AccountDeletionTest : public AccountFilesTest {};

TEST_F(AccountDeletionTest, DeletesTheAccountFolderButNeverWhatItLinksTo)
{
    const QString outside = root.path() + QStringLiteral("/外面/");
    ASSERT_TRUE(QDir().mkpath(outside));
    ASSERT_TRUE(writeFile(outside + QStringLiteral("keep.txt"), "keep"));
    // A symbolic link inside the account folder that points outside it.
    ASSERT_TRUE(QFile::link(outside, folder + QStringLiteral("link")));
    ASSERT_TRUE(QDir().mkpath(*paths.autoBackupFolder(u"张三")));

    // The link is removed without being followed, and the account's auto-backup folder is kept.
    EXPECT_EQ(deleteAccountFolder(paths, folder), AccountDeletion::Deleted);
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("keep.txt")));
    EXPECT_TRUE(QFileInfo::exists(*paths.autoBackupFolder(u"张三")));
}

TEST_F(AccountDeletionTest, RefusesEverythingButARealAccountFolderInTheDataRoot)
{
    const QString outside = root.path() + QStringLiteral("/外面/");
    ASSERT_TRUE(QDir().mkpath(outside + QStringLiteral("inner")));
    ASSERT_TRUE(QFile::link(outside, paths.dataRoot() + QStringLiteral("链接")));
    ASSERT_TRUE(QDir().mkpath(paths.autoBackupRoot()));

    // Every path here must be refused, whether it leaves the root, passes through a link, is the
    // root or the backups, or is missing.
    const QString refused[] = {
        paths.dataRoot() + QStringLiteral("链接/"),     // a link to a folder elsewhere
        paths.autoBackupRoot(),                        // the backups
        paths.dataRoot(),                              // the root itself
        outside,                                       // outside the root
        paths.dataRoot() + QStringLiteral("链接/inner/"), // through a link
        paths.dataRoot() + QStringLiteral("不存在/"),
    };
    for (const QString &path : refused) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(deleteAccountFolder(paths, path), AccountDeletion::Refused);
    }
    // Nothing behind any refused path was touched, and the real account folder survives.
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("inner")));
    EXPECT_TRUE(QFileInfo::exists(folder));
    EXPECT_TRUE(QFileInfo::exists(paths.autoBackupRoot()));
}

class LockRulesTest : public AccountFilesTest {};

TEST_F(LockRulesTest, TheFirstTableTellsAWrongPasswordFromDisagreeingTables)
{
    EXPECT_EQ(unlockOutcome(Account::open(folder, password(), RecordTable::Access::ReadWrite, ReopenOrder)),
              UnlockOutcome::Unlocked);
    EXPECT_EQ(unlockOutcome(Account::open(folder, QStringLiteral("错"), RecordTable::Access::ReadWrite, ReopenOrder)),
              UnlockOutcome::WrongPassword);
    {
        // Gives MoldDirectory a different password. The block closes the account before the next
        // open.
        auto account = Account::open(folder, password()).account;
        ASSERT_EQ(account->table(TableId::MoldDirectory).setPassword(QStringLiteral("错"), KdfCost::minimal()),
                  TableError::None);
    }
    const auto opened = Account::open(folder, password(), RecordTable::Access::ReadWrite, ReopenOrder);
    // The first table accepts the password but a later one refuses it, so the outcome is
    // disagreement, not a wrong password.
    EXPECT_EQ(unlockOutcome(opened), UnlockOutcome::PasswordsDisagree);
    EXPECT_FALSE(opened.account); // nothing stays open
}

TEST(TrayToolTipTest, ThreeLines)
{
    // The three lines are joined with CR LF.
    EXPECT_EQ(trayToolTip(QStringLiteral("张三"), QStringLiteral("400-000-0000")),
              QStringLiteral("当前账户：张三\r\nZelquor进销存\r\nTEL:400-000-0000"));
}

} // namespace
