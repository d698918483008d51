#include "shell/core/backup_reminder.h"

#include "common/store/account_settings.h"
#include "common/text/number_text.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

ReminderCheck checkReminderText(const QString &typed)
{
    if (AccountSettings::isValidReminder(integerPart(numberFromText(typed))))
        return {true, typed};
    return {false, QString::number(AccountSettings::DefaultReminder)};
}

qint64 folderFileBytes(const QString &folder)
{
    qint64 total = 0;
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QFileInfo &file : files)
        total += file.size();
    return total;
}

double usageMegabytes(qint64 bytes)
{
    return std::round(double(bytes) / 1048576.0 * 100.0) / 100.0;
}

QString usageLabelText(double megabytes)
{
    return QStringLiteral("当前文件夹共占磁盘：") + QString::number(megabytes, 'f', 2) + QStringLiteral("MB");
}

bool usageExceedsReminder(double megabytes, const QString &reminderText)
{
    return megabytes - numberFromText(reminderText) > 1e-7;
}
