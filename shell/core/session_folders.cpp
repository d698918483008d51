/*
 * Login-time housekeeping for the data folders: clearing the shared staging folder of all but the
 * work folders still in use, and making an account's automatic backup folder.
 */
#include "shell/core/session_folders.h"

#include "shell/core/temp_work_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString canonicalFolder(const QString &path)
{
    // canonicalFilePath is empty for a missing path, so the cleaned path is compared instead.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

} // namespace

bool cleanTempFolder(const Paths &paths, const QString &loggedInAccountFolder)
{
    const QString temp = paths.tempFolder();
    // The trailing slash is chopped so that QFileInfo describes the entry itself, whether or not
    // it is a link.
    const QFileInfo info(temp.chopped(1));
    if (!info.exists() && !info.isSymLink())
        return true;
    // Never a folder of this program's (TempWorkFolder removes such a link before it works).
    if (info.isSymLink() || !info.isDir())
        return QFile::remove(info.filePath());

    const QString tempPath = canonicalFolder(temp);
    const QString accountPath = canonicalFolder(loggedInAccountFolder);
    // The added slash keeps a sibling whose name merely starts the same from counting as inside.
    if (accountPath == tempPath || accountPath.startsWith(tempPath + u'/'))
        return true;

    removeStaleWorkFolders(temp);
    bool clean = true;
    for (const QString &name : QDir(temp).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        // Work folder entries still present here are in use, so they stay.
        if (workFolderOf(name).isEmpty())
            clean = removeEntry(temp + name) && clean;
    }
    // Fails while a work folder is left, which is as it should be.
    QDir().rmdir(temp);
    return clean;
}

bool ensureAutoBackupFolder(const Paths &paths, QStringView accountName)
{
    const auto folder = paths.autoBackupFolder(accountName);
    if (!folder)
        return false;
    QDir dir;
    return dir.mkpath(paths.autoBackupRoot()) && dir.mkpath(*folder);
}
