/*
 * Checks how AccountSettings turns stored texts into sort orders, a load mode, the auto-backup
 * flag and the reminder value, and which texts its setters and new-account defaults write. The
 * fixture reads the same file through IniFile to compare stored text directly.
 */
#include "common/store/account_settings.h"

#include "common/store/paths.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

class AccountSettingsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Both point at the same folder, so ini sees what settings writes and settings reads what ini
    // writes.
    AccountSettings settings{dir.path()};
    IniFile ini{Paths::settingsPath(dir.path())};
};

TEST_F(AccountSettingsTest, DefaultsOfAnEmptyFile)
{
    EXPECT_EQ(settings.sortOrderText(LedgerSide::Sales), QStringLiteral("正向"));
    EXPECT_EQ(settings.sortOrder(LedgerSide::Purchase), ListSortOrder::Forward);
    EXPECT_EQ(settings.loadModeText(), QString());
    // An empty stored text yields no load mode at all, not Normal.
    EXPECT_FALSE(settings.loadMode());
    EXPECT_TRUE(settings.autoBackup());
    EXPECT_EQ(settings.reminderText(), QStringLiteral("500"));
}

TEST_F(AccountSettingsTest, NewAccountDefaults)
{
    ASSERT_TRUE(settings.writeNewAccountDefaults());
    EXPECT_EQ(ini.value(u"销售管理", u"排列顺序"), QStringLiteral("不排序"));
    EXPECT_EQ(ini.value(u"进货管理", u"排列顺序"), QStringLiteral("不排序"));
    EXPECT_EQ(settings.loadMode(), SalesLoadMode::Normal);
}

TEST_F(AccountSettingsTest, StoredTextsAndTheirMeaning)
{
    struct Case { const char16_t *text; ListSortOrder order; };
    for (const Case c : {Case{u"正向", ListSortOrder::Forward}, Case{u"逆向", ListSortOrder::Reverse},
                         Case{u"不排序", ListSortOrder::None}, Case{u"abc", ListSortOrder::None}}) {
        ASSERT_TRUE(ini.setValue(u"进货管理", u"排列顺序", QString::fromUtf16(c.text)));
        EXPECT_EQ(settings.sortOrder(LedgerSide::Purchase), c.order);
    }
    ASSERT_TRUE(ini.setValue(u"销售管理", u"运行模式", QStringLiteral("极速")));
    // Only exact texts count: "极速" gives no mode, while the setter writes "极速模式".
    EXPECT_FALSE(settings.loadMode());
    ASSERT_TRUE(settings.setLoadMode(SalesLoadMode::Fast));
    EXPECT_EQ(ini.value(u"销售管理", u"运行模式"), QStringLiteral("极速模式"));

    ASSERT_TRUE(settings.setAutoBackup(false));
    EXPECT_EQ(ini.value(u"数据备份", u"自动备份"), QStringLiteral("假"));
    EXPECT_FALSE(settings.autoBackup());
    ASSERT_TRUE(ini.setValue(u"数据备份", u"自动备份", QStringLiteral("是")));
    // The flag is read strictly: "是" reads as off although the key is present.
    EXPECT_FALSE(settings.autoBackup());
}

TEST(AccountSettingsReminder, ValidRange)
{
    // Accepted range is 10 to 2048 inclusive; 9 and 2049 are the edges just outside.
    for (const qint64 v : {10, 500, 2048})
        EXPECT_TRUE(AccountSettings::isValidReminder(v)) << v;
    for (const qint64 v : {9, 0, -5, 2049, 3000})
        EXPECT_FALSE(AccountSettings::isValidReminder(v)) << v;
}
