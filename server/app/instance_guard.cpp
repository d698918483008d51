#include "server/app/instance_guard.h"

#include <QDir>
#include <QStandardPaths>

InstanceGuard::InstanceGuard(const QString &folder, const QString &programName)
    : m_lock(QDir(folder).filePath(programName + QStringLiteral(".lock")))
{
    // A server runs for days: the lock's age alone must never make it look abandoned.
    m_lock.setStaleLockTime(0);
    m_anotherCopyRuns = !m_lock.tryLock(0) && m_lock.error() == QLockFile::LockFailedError;
}

QString InstanceGuard::defaultFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return folder.isEmpty() ? QDir::tempPath() : folder;
}
