#pragma once

#include <QString>

// The reminder size of the automatic backups and the usage figure of page 5.

// What SaveBackupReminder keeps: a text whose integer value lies in 10 .. 2048 is kept as typed
// ("100abc" is 100); anything else is replaced by "500".
struct ReminderCheck {
    bool accepted = false;
    QString textToSave;
};
ReminderCheck checkReminderText(const QString &typed);

// The bytes of the files directly in `folder` (sub-folders are not entered, links not followed);
// 0 for a missing folder.
qint64 folderFileBytes(const QString &folder);

// Megabytes rounded to two decimals.
double usageMegabytes(qint64 bytes);
// "当前文件夹共占磁盘：" + the usage with two decimals + "MB".
QString usageLabelText(double megabytes);
// Whether the usage exceeds the reminder edit's number (by more than 1e-7).
bool usageExceedsReminder(double megabytes, const QString &reminderText);
