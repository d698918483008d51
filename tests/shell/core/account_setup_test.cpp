/*
 * Tests initializeAccount in two roles: creating an account folder, and repairing one by rewriting
 * only its missing tables. It also tests missingTables and repairNoticeFor. Each test starts from
 * an empty temporary root, with the folder path for "新帐号" not yet created.
 */
#include "shell/core/account_setup.h"

#include "common/store/account.h"
#include "common/store/account_settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class AccountSetupTest : public ::testing::Test {
protected:
    QTemporaryDir root;
    Paths paths{root.path()};
    // accountFolder yields an optional, and this fixed name is taken to be valid.
    QString folder = *paths.accountFolder(u"新帐号");
    const QString password = QStringLiteral("口令123");
};

TEST_F(AccountSetupTest, CreatesFoldersTablesAndNewAccountSettings)
{
    // KdfCost::minimal is the lowest key-derivation cost, used for every table written in these
    // tests.
    const AccountSetupResult result = initializeAccount(paths, folder, password, KdfCost::minimal());
    ASSERT_TRUE(result.ok);
    EXPECT_TRUE(result.settingsWritten);
    EXPECT_TRUE(missingTables(folder).empty());

    auto opened = Account::open(folder, password);
    ASSERT_EQ(opened.error, TableError::None);
    // Every table is written password-protected.
    for (const TableId id : AllTables)
        EXPECT_TRUE(opened.account->table(id).isProtected());
    opened.account->close();

    EXPECT_EQ(Account::open(folder, QStringLiteral("别的")).error, TableError::WrongPassword);

    AccountSettings settings(folder);
    EXPECT_EQ(settings.sortOrderText(LedgerSide::Sales), QStringLiteral("不排序"));
    EXPECT_EQ(settings.sortOrderText(LedgerSide::Purchase), QStringLiteral("不排序"));
    EXPECT_EQ(settings.loadModeText(), QStringLiteral("普通模式"));
}

TEST_F(AccountSetupTest, RepairCreatesOnlyMissingTablesWithTheNewPassword)
{
    ASSERT_TRUE(initializeAccount(paths, folder, password, KdfCost::minimal()).ok);
    const QString kept = Paths::tablePath(folder, TableId::SalesDetail);
    QFile::remove(Paths::tablePath(folder, TableId::PurchaseDetail));
    QFile::remove(Paths::tablePath(folder, TableId::MoldDirectory));
    QFile::remove(Paths::tablePath(folder, TableId::SalesDirectory));
    // Three of the six tables are missing, which gives TablesDamaged.
    EXPECT_EQ(repairNoticeFor(missingTables(folder).size()), RepairNotice::TablesDamaged);

    ASSERT_TRUE(initializeAccount(paths, folder, QStringLiteral("新口令"), KdfCost::minimal()).ok);
    EXPECT_TRUE(missingTables(folder).empty());
    // The repaired tables carry the new password, the kept ones the old: the account no longer
    // opens whole with either, and the first table tried decides which error is met.
    const auto withOld = Account::open(folder, password);
    EXPECT_EQ(withOld.error, TableError::WrongPassword);
    // PurchaseDetail was rewritten with the new password and is tried first, so the old password
    // fails there.
    EXPECT_EQ(withOld.failedTable, TableId::PurchaseDetail);
    const auto withNew = Account::open(folder, QStringLiteral("新口令"));
    EXPECT_EQ(withNew.error, TableError::WrongPassword);
    // With the new password PurchaseDetail opens, and the first kept table in open order,
    // MoldRecords, refuses it.
    EXPECT_EQ(withNew.failedTable, TableId::MoldRecords);
    EXPECT_TRUE(QFile::exists(kept));
}

TEST_F(AccountSetupTest, RepairNoticeDependsOnHowManyTablesAreMissing)
{
    // The boundaries: zero missing tables means no notice, one to five means damage, and all six
    // means none are left.
    EXPECT_EQ(repairNoticeFor(0), RepairNotice::None);
    for (std::size_t k = 1; k <= 5; ++k)
        EXPECT_EQ(repairNoticeFor(k), RepairNotice::TablesDamaged) << k;
    EXPECT_EQ(repairNoticeFor(6), RepairNotice::AllTablesMissing);
}

TEST_F(AccountSetupTest, UnwritableDataRootFailsOnTheFirstTable)
{
    // A file where the software folder should be: no folder can be made below it.
    QFile blocker(paths.softwareFolder().chopped(1));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    const AccountSetupResult result = initializeAccount(paths, folder, password, KdfCost::minimal());
    EXPECT_FALSE(result.ok);
    // The failure is reported on PurchaseDetail, the first table setup writes.
    EXPECT_EQ(result.failedTable, TableId::PurchaseDetail);
}

} // namespace
