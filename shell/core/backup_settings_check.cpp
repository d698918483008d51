#include "shell/core/backup_settings_check.h"

#include "common/text/number_text.h"

BackupSettingsShown loadBackupSettings(AccountSettings &settings)
{
    BackupSettingsShown shown;
    shown.autoBackupOn = settings.autoBackup();
    const qint64 megabytes = integerPart(numberFromText(settings.reminderText()));
    if (AccountSettings::isValidReminder(megabytes)) {
        shown.reminderText = QString::number(megabytes);
    } else {
        shown.reminderText = QString::number(AccountSettings::DefaultReminder);
        shown.reminderReplaced = true;
        shown.reminderWriteFailed = !settings.setReminderText(shown.reminderText);
    }
    return shown;
}
