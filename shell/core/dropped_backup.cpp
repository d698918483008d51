#include "shell/core/dropped_backup.h"

QString fileExtension(QStringView fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0)
        return QString();
    return fileName.mid(dot + 1).toString();
}

DroppedBackupCheck checkDroppedBackup(const QStringList &paths)
{
    if (paths.size() != 1)
        return DroppedBackupCheck::NotOneFile;
    if (fileExtension(paths.front()) != u"zip")
        return DroppedBackupCheck::NotAnArchive;
    return DroppedBackupCheck::Accepted;
}
