#pragma once

#include "common/store/account_settings.h"

#include <QString>

// The automatic-backup settings as the settings page shows them after an account's data is
// loaded. 自动备份 is on only for "真" (the default when missing); 提醒数值 is taken as an integer
// (the number at the start of the text, cut toward zero), and a value outside 10 .. 2048 is
// shown as "500" and written back as "500".
struct BackupSettingsShown {
    bool autoBackupOn = true;
    QString reminderText;          // what the reminder edit shows
    bool reminderReplaced = false; // the stored value was out of range and "500" was written
    bool reminderWriteFailed = false;
};

BackupSettingsShown loadBackupSettings(AccountSettings &settings);
