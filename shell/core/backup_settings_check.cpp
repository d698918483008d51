#include "shell/core/backup_settings_check.h"

#include "common/text/number_text.h"

BackupSettingsShown loadBackupSettings(AccountSettings &settings)
{
    BackupSettingsShown shown;
    shown.autoBackupOn = settings.autoBackup();
    const double megabytes = integerPart(numberFromText(settings.reminderText()));
    if (AccountSettings::isValidReminder(megabytes)) {
        shown.reminderText = wholeNumberText(megabytes);
    } else {
        shown.reminderText = QString::number(AccountSettings::DefaultReminder);
        shown.reminderReplaced = true;
        shown.reminderWriteFailed = !settings.setReminderText(shown.reminderText);
    }
    return shown;
}
