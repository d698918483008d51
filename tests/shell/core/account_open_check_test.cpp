/*
 * Tests how a set of table-open failures is weighed into one verdict, and the messages built from
 * it. The weighing is tested first on made-up error lists, then on a real account folder whose
 * sales table is corrupted in place. judgeTableOpens ranks the faults. judgeAccountOpen applies
 * that ranking to the result of Account::open. unlockOutcome and unlockRefusalMessage apply it to
 * an open done in ReopenOrder.
 */
#include "shell/core/account_open_check.h"
#include "shell/core/lock_rules.h"

#include "account_files.h"
#include "common/engine/table_header.h"
#include "common/engine/table_layout.h"

#include <QtEndian>

namespace {

// The pure weighing: a refused password first, then damage, then a refused read; within a kind
// the first table in open order.
TEST(OpenVerdictTest, APasswordRefusalOutweighsDamageWhichOutweighsARefusedRead)
{
    using E = TableError;
    using T = TableId;
    // One row: a label, the per-table errors in open order, the fault expected and the table it
    // should name.
    const struct {
        const char *what;
        std::vector<TableOpenError> errors;
        OpenFault fault;
        TableId table;
    } cases[] = {
        {"all opened", {{T::SalesDetail, E::None}}, OpenFault::None, T::PurchaseDetail},
        {"wrong password", {{T::PurchaseDetail, E::WrongPassword}, {T::SalesDetail, E::WrongPassword}},
         OpenFault::WrongPassword, T::PurchaseDetail},
        {"missing counts as a password", {{T::MoldRecords, E::FileMissing}}, OpenFault::WrongPassword, T::MoldRecords},
        {"damaged sales", {{T::PurchaseDetail, E::None}, {T::SalesDetail, E::Damaged}}, OpenFault::Damaged, T::SalesDetail},
        {"foreign file", {{T::SalesDirectory, E::NotATable}}, OpenFault::Damaged, T::SalesDirectory},
        {"damaged first, refused later", {{T::PurchaseDetail, E::Damaged}, {T::SalesDetail, E::WrongPassword}},
         OpenFault::WrongPassword, T::SalesDetail},
        {"unreadable and damaged", {{T::PurchaseDetail, E::Io}, {T::SalesDetail, E::Damaged}}, OpenFault::Damaged,
         T::SalesDetail},
        {"unreadable", {{T::PurchaseDetail, E::None}, {T::MoldDirectory, E::Io}}, OpenFault::Unreadable, T::MoldDirectory},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const OpenVerdict verdict = judgeTableOpens(c.errors);
        EXPECT_EQ(verdict.fault, c.fault);
        // With no fault the table is not checked, so the first row's table value is never
        // compared.
        if (c.fault != OpenFault::None) {
            EXPECT_EQ(verdict.table, c.table);
        }
    }
}

TEST(OpenVerdictTest, MessagesNameTheTableAndClearThePassword)
{
    // Each message quotes the table's name and says the password is not at fault.
    EXPECT_EQ(damagedTableMessage(TableId::SalesDetail),
              QStringLiteral("数据表“销售详细”已经受到破坏，无法打开！这不是密码错误，请用备份恢复这个数据表。"));
    EXPECT_EQ(unreadableTableMessage(TableId::MoldDirectory),
              QStringLiteral("无法读取数据表“模具目录”！这不是密码错误，请检查这个文件的权限和磁盘。"));
}

class AccountOpenCheckTest : public AccountFilesTest {
protected:
    QString salesPath() const { return Paths::tablePath(folder, TableId::SalesDetail); }

    // Rewrites bytes of the sales table's header in place.
    void patchSales(quint64 offset, const QByteArray &bytes)
    {
        QFile file(salesPath());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Writes over the existing bytes at the offset and leaves the file's length unchanged.
        ASSERT_TRUE(file.seek(qint64(offset)));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // Four bytes, least significant first; 99 becomes 63 00 00 00.
    static QByteArray u32(quint32 value)
    {
        QByteArray bytes(4, '\0');
        qToLittleEndian(value, bytes.data());
        return bytes;
    }

    // Field descriptors follow the header back to back, so field 3 starts at HeaderSize + 3 *
    // DescriptorSize.
    static quint64 descriptor(int field) { return edb::HeaderSize + quint64(field) * edb::DescriptorSize; }
};

// A sales table whose fields are damaged is named, with the right password and the wrong one.
TEST_F(AccountOpenCheckTest, ADamagedSalesTableIsNamedUnlessThePasswordIsWrong)
{
    // Both snapshots are taken before any patch. They give a clean sales table to restore and a
    // directory table to plant as a foreign file.
    const QByteArray original = folderSnapshot(folder).value(tableFileName(TableId::SalesDetail));
    const QByteArray directory = folderSnapshot(folder).value(tableFileName(TableId::SalesDirectory));
    const struct {
        const char *what;
        std::function<void()> damage;
    } cases[] = {
        {"a field of no known type", [&] { patchSales(descriptor(3) + edb::DescriptorTypeOffset, u32(99)); }},
        {"two fields on the same bytes", [&] { patchSales(descriptor(4) + edb::DescriptorFieldOffset, u32(212)); }},
        {"no table at all", [&] { patchSales(0, "NOPE"); }},
        {"a field renamed", [&] { patchSales(descriptor(1), QByteArray("XXXX")); }},
        {"another table's file", [&] { ASSERT_TRUE(writeFile(salesPath(), directory)); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Restores the clean table first so each case's damage stands alone.
        ASSERT_TRUE(writeFile(salesPath(), original));
        c.damage();
        OpenVerdict verdict = judgeAccountOpen(Account::open(folder, password()));
        EXPECT_EQ(verdict.fault, OpenFault::Damaged);
        EXPECT_EQ(verdict.table, TableId::SalesDetail);

        // With a wrong password the verdict names PurchaseDetail, the first table in open order.
        // Its refusal outweighs the damage found later in sales.
        verdict = judgeAccountOpen(Account::open(folder, QStringLiteral("错的")));
        EXPECT_EQ(verdict.fault, OpenFault::WrongPassword);
        EXPECT_EQ(verdict.table, TableId::PurchaseDetail);
    }
    // A last clean open shows the faults above came only from the patches.
    ASSERT_TRUE(writeFile(salesPath(), original));
    EXPECT_EQ(judgeAccountOpen(Account::open(folder, password())).fault, OpenFault::None);
}

// The unlock opens in its own order; the damaged table is named whichever place it has there.
TEST_F(AccountOpenCheckTest, TheUnlockNamesADamagedTable)
{
    const auto unlockWith = [&](const QString &pw) {
        // The unlock opens read-write in ReopenOrder rather than the default order.
        return Account::open(folder, pw, RecordTable::Access::ReadWrite, ReopenOrder);
    };
    patchSales(descriptor(3) + edb::DescriptorTypeOffset, u32(99));
    EXPECT_EQ(unlockOutcome(unlockWith(password())), UnlockOutcome::TableDamaged);
    EXPECT_EQ(unlockRefusalMessage(unlockWith(password())), damagedTableMessage(TableId::SalesDetail));
    EXPECT_EQ(unlockOutcome(unlockWith(QStringLiteral("错的"))), UnlockOutcome::WrongPassword);

    // The first table of the unlock damaged, and the password wrong: the password comes first.
    const QString first = Paths::tablePath(folder, ReopenOrder.front());
    // Overwriting the first table with four bytes leaves it unreadable as a table.
    ASSERT_TRUE(writeFile(first, "WEDB"));
    // The password refusal from the remaining tables still wins over the damaged first table.
    EXPECT_EQ(unlockRefusalMessage(unlockWith(QStringLiteral("错的"))), QStringLiteral("密码错误"));
    EXPECT_EQ(unlockRefusalMessage(unlockWith(password())), damagedTableMessage(ReopenOrder.front()));
}

} // namespace
