/*
 * Deletes an account folder only after checking, on cleaned and canonical paths, that it is a real
 * directory whose real parent is the data root and that it is not the automatic-backup folder.
 */
#include "shell/core/account_deletion.h"

#include <QDir>
#include <QFileInfo>

AccountDeletion deleteAccountFolder(const Paths &paths, const QString &accountFolder)
{
    const QString path = QDir::cleanPath(accountFolder);
    const QFileInfo folder(path);
    if (folder.isSymLink() || !folder.isDir())
        return AccountDeletion::Refused;
    const QString root = QFileInfo(QDir::cleanPath(paths.dataRoot())).canonicalFilePath();
    const QString real = folder.canonicalFilePath();
    // Canonical paths resolve links in every parent too; an empty one, as for a path that does not
    // exist, refuses.
    if (root.isEmpty() || real.isEmpty() || QFileInfo(real).absolutePath() != root)
        return AccountDeletion::Refused;
    // The parent check alone would pass the automatic-backup folder whenever it lies directly in
    // the data root.
    if (real == QFileInfo(QDir::cleanPath(paths.autoBackupRoot())).canonicalFilePath())
        return AccountDeletion::Refused;
    // removeRecursively deletes links inside as links.
    return QDir(real).removeRecursively() ? AccountDeletion::Deleted : AccountDeletion::Incomplete;
}
