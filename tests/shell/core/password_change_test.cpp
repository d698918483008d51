/*
 * Tests changeAccountPassword on an account in a fresh folder. A clean run must move every table
 * to the new password with its records intact. A copy failure on any table, or a failed or
 * abandoned step of the file swap (once recovered), must leave the folder exactly as it was and
 * still on the old password. A swap already left unsettled must stop the change before any table
 * is copied. Each run reopens the account with the old password, so loops can repeat on the same
 * folder.
 */
#include "shell/core/password_change.h"

#include "account_files.h"
#include "tests/support/unsettled_swap.h"

#include <gtest/gtest.h>

namespace {

class PasswordChangeTest : public AccountFilesTest {
protected:
    static QString newPassword() { return QStringLiteral("新密码"); }

    // Opens the account afresh on each call, so every round of a loop starts from what the last
    // one left. The default copyFails and fault are empty, and KdfCost::minimal keeps key
    // derivation cheap.
    PasswordChangeOutcome change(const std::function<bool(TableId)> &copyFails = {}, const SwapFaultPoint &fault = {})
    {
        auto account = Account::open(folder, password()).account;
        EXPECT_TRUE(account);
        return changeAccountPassword(*account, newPassword(), KdfCost::minimal(), copyFails, fault);
    }

    // Every table opens with exactly one of the two passwords, the same for all.
    void expectOnlyPassword(const QString &pw)
    {
        // The password that must be refused is the new one when checking for the old, and the old
        // one otherwise.
        const QString other = pw == password() ? newPassword() : password();
        for (const TableId id : AllTables) {
            SCOPED_TRACE(tableFileName(id).toStdString());
            EXPECT_TRUE(RecordTable::open(Paths::tablePath(folder, id), pw, RecordTable::Access::ReadOnly).table);
            // Checking the exact error tells a refused password apart from a table that fails to
            // open for some other reason.
            EXPECT_EQ(RecordTable::open(Paths::tablePath(folder, id), other, RecordTable::Access::ReadOnly).error,
                      TableError::WrongPassword);
        }
    }
};

TEST_F(PasswordChangeTest, AllSixTablesTakeTheNewPasswordAndKeepTheirRecords)
{
    ASSERT_TRUE(change().changed);
    expectOnlyPassword(newPassword());
    auto account = Account::open(folder, newPassword()).account;
    ASSERT_TRUE(account);
    for (const TableId id : AllTables)
        EXPECT_EQ(account->table(id).count(), 3);
    // Record 2 still reads its remark under the new password, so records keep their contents
    // through the re-encryption.
    EXPECT_EQ(account->table(TableId::SalesDetail).read(2).text(fields::Remark), QStringLiteral("甲1"));
    EXPECT_EQ(folderSnapshot(folder).size(), 7);
}

TEST_F(PasswordChangeTest, AFailingTableLeavesEveryTableWithTheOldPassword)
{
    const auto before = folderSnapshot(folder);
    // Each table, in the order the change works through them, fails in turn. Since a failure
    // restores the folder, the same fixture serves every round.
    for (const TableId failing : PasswordChangeOrder) {
        SCOPED_TRACE(tableFileName(failing).toStdString());
        const PasswordChangeOutcome out = change([failing](TableId id) { return id == failing; });
        EXPECT_FALSE(out.changed);
        EXPECT_EQ(out.failedTable, failing);
        // Equality with the snapshot taken before the loop shows that no partial copy or rewritten
        // table stays behind.
        EXPECT_EQ(folderSnapshot(folder), before);
    }
    expectOnlyPassword(password());
}

TEST_F(PasswordChangeTest, AFailedOrInterruptedSwapNeverLeavesTwoPasswords)
{
    const auto before = folderSnapshot(folder);
    const auto steps = swapStepsOf(6);
    for (const auto &where : steps) {
        for (const FaultAction action : {FaultAction::Fail, FaultAction::Abandon}) {
            SCOPED_TRACE(testing::Message() << int(where.first) << "/" << where.second << " " << int(action));
            // Only the matching step and entry get the chosen action; every other point proceeds,
            // so exactly one point of the swap misbehaves per run.
            const PasswordChangeOutcome out = change({}, [&](SwapStep step, int entry) {
                return std::make_pair(step, entry) == where ? action : FaultAction::Proceed;
            });
            EXPECT_FALSE(out.changed);
            // After recovery settles whatever the fault left, the folder must match the original,
            // so an interrupted change always ends on the old tables.
            ASSERT_TRUE(recoverFileSwap(folder));
            EXPECT_EQ(folderSnapshot(folder), before);
        }
    }
    expectOnlyPassword(password());
}

// A swap that a crash cut short and that cannot be settled (a file held by another program) keeps
// its journal: the change is refused before a single table is copied.
TEST_F(PasswordChangeTest, AnUnsettledSwapIsNotBuiltUpon)
{
    auto account = Account::open(folder, password()).account;
    ASSERT_TRUE(account);
    // Leaves a swap for one table file that cannot be settled while the account is already open.
    ASSERT_TRUE(leaveUnsettledSwap(folder, QStringLiteral("进货目录.edb")));
    const auto before = folderSnapshot(folder);

    int copies = 0;
    // The hook counts calls and never reports failure, so any attempted copy would show in copies.
    const PasswordChangeOutcome out = changeAccountPassword(*account, newPassword(), KdfCost::minimal(), [&](TableId) {
        ++copies;
        return false;
    });
    EXPECT_FALSE(out.changed);
    EXPECT_EQ(copies, 0);
    EXPECT_EQ(folderSnapshot(folder), before);

    // Releasing the account first leaves none of this test's tables open while the swap is
    // settled.
    account.reset();
    ASSERT_TRUE(removeSwapObstacle(folder, QStringLiteral("进货目录.edb")));
    ASSERT_TRUE(recoverFileSwap(folder));
    expectOnlyPassword(password());
}

} // namespace
