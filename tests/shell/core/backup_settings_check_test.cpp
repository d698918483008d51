/*
 * Tests loadBackupSettings, which reads the auto-backup flag and reminder value from an account's
 * ini file. It writes the file back only when the stored reminder is out of range. The fixture's
 * IniFile and AccountSettings point at the same temporary folder, so values written through one
 * are read through the other.
 */
#include "shell/core/backup_settings_check.h"

#include "common/store/ini_file.h"
#include "common/store/paths.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class BackupSettingsCheckTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    IniFile ini{Paths::settingsPath(folder.path())};
    AccountSettings settings{folder.path()};

    // The "<missing>" default shows whether the key was never written.
    QString storedReminder() const { return ini.value(u"数据备份", u"提醒数值", QStringLiteral("<missing>")); }
};

TEST_F(BackupSettingsCheckTest, MissingKeysShowTheDefaultsWithoutWriting)
{
    const BackupSettingsShown shown = loadBackupSettings(settings);
    EXPECT_TRUE(shown.autoBackupOn);
    EXPECT_EQ(shown.reminderText, QStringLiteral("500"));
    EXPECT_FALSE(shown.reminderReplaced);
    EXPECT_EQ(storedReminder(), QStringLiteral("<missing>"));
}

TEST_F(BackupSettingsCheckTest, AutoBackupIsOnOnlyForTrue)
{
    // Only the exact text "真" turns auto-backup on; empty text and "1" leave it off.
    const std::pair<const char16_t *, bool> cases[] = {{u"真", true}, {u"假", false}, {u"", false}, {u"1", false}};
    for (const auto &[text, on] : cases) {
        ASSERT_TRUE(ini.setValue(u"数据备份", u"自动备份", QString::fromUtf16(text)));
        EXPECT_EQ(loadBackupSettings(settings).autoBackupOn, on) << QString::fromUtf16(text).toStdString();
    }
}

TEST_F(BackupSettingsCheckTest, ReminderIsTakenAsAnIntegerAndOutOfRangeValuesAreReplaced)
{
    struct Case {
        const char16_t *stored;
        const char16_t *shown;
        const char16_t *storedAfter;
    };
    // The shown value is the leading integer, so "0100" shows as 100. In-range values stay stored
    // as written. Anything below 10, above 2048 or without a leading integer is replaced by "500"
    // in the file.
    const Case cases[] = {
        {u"0100", u"100", u"0100"},
        {u"100MB", u"100", u"100MB"},
        {u"10", u"10", u"10"},
        {u"2048", u"2048", u"2048"},
        {u"10.9", u"10", u"10.9"},
        {u"9", u"500", u"500"},
        {u"2049", u"500", u"500"},
        {u"3000", u"500", u"500"},
        {u"abc", u"500", u"500"},
        {u"-20", u"500", u"500"},
    };
    for (const Case &c : cases) {
        const QString stored = QString::fromUtf16(c.stored);
        SCOPED_TRACE(stored.toStdString());
        ASSERT_TRUE(ini.setValue(u"数据备份", u"提醒数值", stored));
        const BackupSettingsShown shown = loadBackupSettings(settings);
        EXPECT_EQ(shown.reminderText, QString::fromUtf16(c.shown));
        EXPECT_EQ(storedReminder(), QString::fromUtf16(c.storedAfter));
        // reminderReplaced is set exactly when the stored text had to change.
        EXPECT_EQ(shown.reminderReplaced, stored != QString::fromUtf16(c.storedAfter));
    }
}

} // namespace
