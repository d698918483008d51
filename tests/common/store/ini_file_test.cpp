#include "common/store/ini_file.h"

#include "common/text/gbk.h"
#include "tests/support/fifo_watchdog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

// Lines an editor saved in another encoding (UTF-8 here, and a stray 0xFF) have no GBK reading;
// a write must still succeed and keep every byte that is not the written key's line.
TEST_F(IniFileTest, WritesChangeOnlyTheirOwnLineWhateverTheOtherBytes)
{
    const QByteArray sales = *gbk::encode(QStringLiteral("[销售管理]\r\n排列顺序=正向\r\n"));
    const QByteArray foreign = QByteArray("[Notes]\n") + QStringLiteral("说明=中文备注").toUtf8()
        + QByteArray("\n\xFF\xFE odd\r\n");
    const QByteArray backup = *gbk::encode(QStringLiteral("[数据备份]\r\n提醒数值=300"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(sales + foreign + backup); // the last line has no line end
    }
    IniFile ini(path);
    ASSERT_TRUE(ini.setValue(u"销售管理", u"排列顺序", QStringLiteral("逆向")));
    EXPECT_EQ(bytes(), *gbk::encode(QStringLiteral("[销售管理]\r\n排列顺序=逆向\r\n")) + foreign + backup);

    ASSERT_TRUE(ini.setValue(u"数据备份", u"自动备份", QStringLiteral("假")));
    ASSERT_TRUE(ini.setValue(u"进货管理", u"排列顺序", QStringLiteral("不排序")));
    EXPECT_EQ(bytes(), *gbk::encode(QStringLiteral("[销售管理]\r\n排列顺序=逆向\r\n")) + foreign
                           + *gbk::encode(QStringLiteral("[数据备份]\r\n提醒数值=300\r\n自动备份=假\r\n"
                                                         "[进货管理]\r\n排列顺序=不排序\r\n")));
    EXPECT_EQ(ini.value(u"数据备份", u"提醒数值"), QStringLiteral("300"));
    EXPECT_EQ(ini.value(u"销售管理", u"排列顺序"), QStringLiteral("逆向"));
}

TEST_F(IniFileTest, IsCreatedForTheOwnerOnly)
{
    IniFile ini(path);
    ASSERT_TRUE(ini.setValue(u"a", u"b", QStringLiteral("1")));
    EXPECT_EQ(QFile::permissions(path) & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
              QFile::Permissions());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("程序配置.ini")});
}

TEST_F(IniFileTest, AFileThatCannotBeReadIsNeitherReplacedNorRead)
{
    // A folder where the file should be: it exists, yet holds no lines.
    ASSERT_TRUE(QDir().mkpath(path));
    IniFile ini(path);
    EXPECT_EQ(ini.condition(), IniFile::Condition::NotAFile);
    EXPECT_FALSE(ini.setValue(u"销售管理", u"排列顺序", QStringLiteral("逆向")));
    EXPECT_EQ(ini.value(u"销售管理", u"排列顺序", QStringLiteral("正向")), QStringLiteral("正向"));
    EXPECT_TRUE(QFileInfo(path).isDir());
}

// A FIFO where the file should be: opening it for reading would wait until some other program
// opened it for writing. It is taken at once for no settings file, and left in place.
TEST_F(IniFileTest, AFifoIsNoSettingsFileAndNeverWaitedFor)
{
    ASSERT_TRUE(FifoWatchdog::make(path));
    FifoWatchdog watchdog(path);
    IniFile ini(path);
    EXPECT_EQ(ini.condition(), IniFile::Condition::NotAFile);
    EXPECT_EQ(ini.contents().bytes, QByteArray());
    EXPECT_EQ(ini.value(u"数据备份", u"自动备份", QStringLiteral("真")), QStringLiteral("真"));
    EXPECT_FALSE(ini.setValue(u"数据备份", u"自动备份", QStringLiteral("假")));
    EXPECT_FALSE(QFileInfo(path).isFile());
    EXPECT_TRUE(QFileInfo::exists(path));
    watchdog.stop();
    EXPECT_FALSE(watchdog.fired());
}

// A settings file holds a handful of keys; one beyond the bound is not read at all (its keys read
// as their defaults) and not written, so a planted file costs neither time nor memory.
TEST_F(IniFileTest, AFileBeyondTheBoundIsNeitherReadNorWritten)
{
    const QByteArray keys = *gbk::encode(QStringLiteral("[数据备份]\r\n自动备份=假\r\n"));
    for (const qint64 size : {IniFile::MaxBytes, IniFile::MaxBytes + 1, qint64(8) * 1024 * 1024}) {
        SCOPED_TRACE(size);
        QByteArray content = keys + ';' + QByteArray(size - keys.size() - 3, 'x') + "\r\n";
        ASSERT_EQ(content.size(), size);
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(f.write(content), size);
        }
        IniFile ini(path);
        const bool oversized = size > IniFile::MaxBytes;
        EXPECT_EQ(ini.condition(), oversized ? IniFile::Condition::Oversized : IniFile::Condition::Usable);
        EXPECT_EQ(ini.value(u"数据备份", u"自动备份", QStringLiteral("真")),
                  oversized ? QStringLiteral("真") : QStringLiteral("假"));
        EXPECT_EQ(ini.setValue(u"数据备份", u"提醒数值", QStringLiteral("300")), !oversized);
        EXPECT_EQ(bytes() == content, oversized);
    }
}
