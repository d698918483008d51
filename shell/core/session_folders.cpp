#include "shell/core/session_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString canonicalFolder(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

} // namespace

bool removeTempFolder(const Paths &paths, const QString &loggedInAccountFolder)
{
    const QString temp = paths.tempFolder();
    const QFileInfo info(temp.chopped(1));
    if (!info.exists() && !info.isSymLink())
        return true;
    if (info.isSymLink())
        return QFile::remove(info.filePath());

    const QString tempPath = canonicalFolder(temp);
    const QString accountPath = canonicalFolder(loggedInAccountFolder);
    if (accountPath == tempPath || accountPath.startsWith(tempPath + u'/'))
        return true;
    return QDir(temp).removeRecursively();
}

bool ensureAutoBackupFolder(const Paths &paths, QStringView accountName)
{
    const auto folder = paths.autoBackupFolder(accountName);
    if (!folder)
        return false;
    QDir dir;
    return dir.mkpath(paths.autoBackupRoot()) && dir.mkpath(*folder);
}
