/*
 * Checks which account names Paths accepts as folder names and how it builds the data root, temp,
 * account, auto-backup, table and settings paths from a drive root or from the ZELQUOR_ROOT
 * environment variable.
 */
#include "common/store/paths.h"

#include <gtest/gtest.h>

TEST(Paths, AccountNamesMustBePlainFolderNames)
{
    struct Case { const char16_t *name; bool plain; };
    const Case cases[] = {
        {u"张三鞋厂", true}, {u"temp", true},  {u"a b", true},     {u"", false},
        {u".", false},       {u"..", false},   {u"a/b", false},    {u"a\\b", false},
        {u"..\\x", false},   {u"c:", false},   {u"a\nb", false},   {u"a\tb", false},
        {u"a\u007fb", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isPlainAccountName(QString::fromUtf16(c.name)), c.plain) << QString::fromUtf16(c.name).toStdString();
    // These names pass the plain-name check yet are reserved, since the tree already uses temp and
    // 自动备份 as folders beside the accounts.
    EXPECT_TRUE(isReservedAccountName(u"temp"));
    EXPECT_TRUE(isReservedAccountName(u"自动备份"));
    EXPECT_FALSE(isReservedAccountName(u"张三"));
}

TEST(Paths, BuildsEveryFolderFromTheDriveRoot)
{
    const Paths paths(QStringLiteral("/tmp/root"));
    EXPECT_EQ(paths.dataRoot(), QStringLiteral("/tmp/root/Zelquor软件/Zelquor进销存/"));
    EXPECT_EQ(paths.tempFolder(), QStringLiteral("/tmp/root/Zelquor软件/Zelquor进销存/temp/"));
    EXPECT_EQ(paths.accountFolder(u"甲").value(), QStringLiteral("/tmp/root/Zelquor软件/Zelquor进销存/甲/"));
    EXPECT_EQ(paths.autoBackupFolder(u"甲").value(), QStringLiteral("/tmp/root/Zelquor软件/Zelquor进销存/自动备份/甲/"));
    // A name failing the plain-name check gives an empty optional instead of a path.
    EXPECT_FALSE(paths.accountFolder(u"../etc"));
    EXPECT_FALSE(paths.autoBackupFolder(u""));
    EXPECT_EQ(Paths::tablePath(*paths.accountFolder(u"甲"), TableId::SalesDetail),
              QStringLiteral("/tmp/root/Zelquor软件/Zelquor进销存/甲/销售详细.edb"));
    EXPECT_EQ(Paths::settingsPath(QStringLiteral("/x/甲")), QStringLiteral("/x/甲/程序配置.ini"));
    // This table sits at the drive root itself, not under the data root.
    EXPECT_EQ(paths.lunarSideTablePath(), QStringLiteral("/tmp/root/1.edb"));
}

TEST(Paths, EnvironmentVariableReplacesTheDriveRoot)
{
    qputenv("ZELQUOR_ROOT", "/srv/zq");
    EXPECT_EQ(Paths::fromEnvironment().dataRoot(), QStringLiteral("/srv/zq/Zelquor软件/Zelquor进销存/"));
    // Unset again so later tests in the same process build paths from their own roots.
    qunsetenv("ZELQUOR_ROOT");
}
