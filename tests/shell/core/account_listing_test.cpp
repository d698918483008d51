#include "shell/core/account_listing.h"

#include "common/store/paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class AccountListingTest : public ::testing::Test {
protected:
    QTemporaryDir root;
    Paths paths{root.path()};

    void SetUp() override { ASSERT_TRUE(QDir().mkpath(paths.dataRoot())); }

    void touch(const QString &relative)
    {
        const QString path = paths.dataRoot() + relative;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
};

TEST_F(AccountListingTest, ListsFoldersThatDirectlyHoldTheSalesTableOnce)
{
    touch(QStringLiteral("张三/销售详细.edb"));
    touch(QStringLiteral("张三/进货详细.edb"));
    touch(QStringLiteral("张三/程序配置.ini"));
    touch(QStringLiteral("张三/旧数据/销售详细.edb"));
    touch(QStringLiteral("李四/销售详细.edb"));
    // Only in a deeper folder, or a near miss of the name: no account.
    touch(QStringLiteral("王五/备份/销售详细.edb"));
    touch(QStringLiteral("赵六/销售详细.edb.bak"));
    touch(QStringLiteral("赵六/销售详细.ed"));
    // A folder with the file's name is no table file.
    ASSERT_TRUE(QDir().mkpath(paths.dataRoot() + QStringLiteral("孙七/销售详细.edb")));
    // A file lying directly in the data root is no account either.
    touch(QStringLiteral("销售详细.edb"));

    EXPECT_EQ(listAccountNames(paths.dataRoot()), (QStringList{QStringLiteral("张三"), QStringLiteral("李四")}));
}

TEST_F(AccountListingTest, TheProgramsOwnFoldersAreNeverListedEvenWithTables)
{
    touch(QStringLiteral("自动备份/张三/2016年8月3日.zip"));
    touch(QStringLiteral("temp/张三/销售详细.edb"));
    EXPECT_TRUE(listAccountNames(paths.dataRoot()).isEmpty());

    // A view-only restore leaves tables in "temp"; it cannot be logged in to, so it is not offered.
    touch(QStringLiteral("temp/销售详细.edb"));
    touch(QStringLiteral("自动备份/销售详细.edb"));
    touch(QStringLiteral("张三/销售详细.edb"));
    EXPECT_EQ(listAccountNames(paths.dataRoot()), QStringList{QStringLiteral("张三")});
}

TEST_F(AccountListingTest, MissingDataRootListsNothing)
{
    EXPECT_TRUE(listAccountNames(root.filePath(QStringLiteral("nowhere/"))).isEmpty());
}

} // namespace
