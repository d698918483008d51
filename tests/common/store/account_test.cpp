#include "account_fixture.h"

#include <QFile>

class AccountTest : public AccountFixture {};

TEST_F(AccountTest, CreatedTablesOpenOnlyWithTheirPassword)
{
    EXPECT_TRUE(missingTables(folder).empty());
    auto right = Account::open(folder, password);
    ASSERT_EQ(right.error, TableError::None);
    for (const TableId id : AllTables) {
        EXPECT_TRUE(right.account->has(id));
        EXPECT_EQ(right.account->table(id).count(), 0);
        EXPECT_TRUE(right.account->table(id).isProtected());
    }
    right.account->close();

    const auto wrong = Account::open(folder, QStringLiteral("wrong"));
    EXPECT_EQ(wrong.error, TableError::WrongPassword);
    EXPECT_EQ(wrong.failedTable, TableId::PurchaseDetail);
    EXPECT_FALSE(wrong.account);
}

TEST_F(AccountTest, RepairCreatesOnlyTheMissingTables)
{
    ASSERT_TRUE(QFile::remove(Paths::tablePath(folder, TableId::SalesDirectory)));
    ASSERT_TRUE(QFile::remove(Paths::tablePath(folder, TableId::MoldDirectory)));
    const std::vector<TableId> expected{TableId::SalesDirectory, TableId::MoldDirectory};
    EXPECT_EQ(missingTables(folder), expected);

    // A repair with another password protects only the new tables with it, so the account no
    // longer opens whole with either password.
    ASSERT_EQ(createMissingTables(folder, QStringLiteral("other"), KdfCost::minimal()).error, TableError::None);
    const auto withOld = Account::open(folder, password);
    EXPECT_EQ(withOld.error, TableError::WrongPassword);
    EXPECT_EQ(withOld.failedTable, TableId::SalesDirectory);
}

TEST_F(AccountTest, OpensOnlyTheRequestedTablesReadOnly)
{
    const std::array<TableId, 2> wanted{TableId::SalesDetail, TableId::SalesDirectory};
    auto result = Account::open(folder, password, RecordTable::Access::ReadOnly, wanted);
    ASSERT_EQ(result.error, TableError::None);
    EXPECT_TRUE(result.account->has(TableId::SalesDetail));
    EXPECT_FALSE(result.account->has(TableId::PurchaseDetail));
    EXPECT_TRUE(result.account->table(TableId::SalesDetail).isReadOnly());
}

TEST_F(AccountTest, MissingFileIsReportedAsSuch)
{
    ASSERT_TRUE(QFile::remove(Paths::tablePath(folder, TableId::SalesDetail)));
    const auto result = Account::open(folder, password);
    EXPECT_EQ(result.error, TableError::FileMissing);
    EXPECT_EQ(result.failedTable, TableId::SalesDetail);
}

TEST_F(AccountTest, WrittenTemplateIsByteIdentical)
{
    const QString path = root.filePath(QStringLiteral("x.edb"));
    ASSERT_TRUE(writeEmptyTable(path, TableId::SalesDetail));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), emptyTableTemplate(TableId::SalesDetail));
}
