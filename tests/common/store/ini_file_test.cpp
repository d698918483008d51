#include "common/store/ini_file.h"

#include "common/text/gbk.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class IniFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("程序配置.ini"));

    QByteArray bytes() const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(IniFileTest, MissingFileAndKeysReadAsTheDefault)
{
    IniFile ini(path);
    EXPECT_EQ(ini.value(u"数据备份", u"自动备份", QStringLiteral("真")), QStringLiteral("真"));
    EXPECT_EQ(ini.value(u"销售管理", u"运行模式"), QString());
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(IniFileTest, WritesGbkAndKeepsOtherKeys)
{
    IniFile ini(path);
    ASSERT_TRUE(ini.setValue(u"销售管理", u"排列顺序", QStringLiteral("不排序")));
    ASSERT_TRUE(ini.setValue(u"进货管理", u"排列顺序", QStringLiteral("不排序")));
    ASSERT_TRUE(ini.setValue(u"销售管理", u"运行模式", QStringLiteral("普通模式")));
    ASSERT_TRUE(ini.setValue(u"销售管理", u"排列顺序", QStringLiteral("逆向")));

    EXPECT_EQ(ini.value(u"销售管理", u"排列顺序"), QStringLiteral("逆向"));
    EXPECT_EQ(ini.value(u"进货管理", u"排列顺序"), QStringLiteral("不排序"));
    EXPECT_EQ(ini.value(u"销售管理", u"运行模式"), QStringLiteral("普通模式"));

    const QByteArray expected = *gbk::encode(QStringLiteral(
        "[销售管理]\r\n排列顺序=逆向\r\n运行模式=普通模式\r\n[进货管理]\r\n排列顺序=不排序\r\n"));
    EXPECT_EQ(bytes(), expected);
}

TEST_F(IniFileTest, ReadsFilesWrittenByHandLoosely)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(*gbk::encode(QStringLiteral("; comment\n[ Data ]\nKey = 12 \n\n[数据备份]\n提醒数值=0100\n")));
    f.close();
    IniFile ini(path);
    EXPECT_EQ(ini.value(u"data", u"key"), QStringLiteral("12"));
    EXPECT_EQ(ini.value(u"数据备份", u"提醒数值"), QStringLiteral("0100"));
    ASSERT_TRUE(ini.setValue(u"DATA", u"other", QStringLiteral("x")));
    EXPECT_EQ(ini.value(u"data", u"Other"), QStringLiteral("x"));
    EXPECT_EQ(ini.value(u"数据备份", u"提醒数值"), QStringLiteral("0100"));
}

TEST_F(IniFileTest, RefusesTextsWithoutGbkFormAndLeavesTheFile)
{
    IniFile ini(path);
    ASSERT_TRUE(ini.setValue(u"a", u"b", QStringLiteral("1")));
    const QByteArray before = bytes();
    EXPECT_FALSE(ini.setValue(u"a", u"b", QStringLiteral("😀")));
    EXPECT_EQ(bytes(), before);
}
