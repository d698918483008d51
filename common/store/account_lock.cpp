#include "common/store/account_lock.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <sys/stat.h>

namespace {

bool isRunning(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

} // namespace

QString AccountLock::fileName()
{
    return QStringLiteral("zelquor.lock");
}

AccountLock::AccountLock(const QString &path)
    : m_file(path)
{
    // The lock is held for hours; only a holder that is no longer running makes it stale.
    m_file.setStaleLockTime(0);
}

AccountLock::~AccountLock()
{
    m_file.unlock();
}

AccountLock::Result AccountLock::acquire(const QString &accountFolder)
{
    const QString path = QDir(accountFolder).filePath(fileName());
    // QLockFile reads a lock file it cannot create to learn its holder: a FIFO or a link in its
    // place would hold this thread until some other program wrote to it.
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) == 0 && !S_ISREG(info.st_mode))
        return {nullptr, Refusal::NoAccess, 0};
    std::unique_ptr<AccountLock> lock(new AccountLock(path));
    if (lock->m_file.tryLock(0))
        return {std::move(lock), Refusal::None, 0};
    Result refused;
    if (lock->m_file.error() == QLockFile::LockFailedError) {
        QString host;
        QString application;
        const bool named = lock->m_file.getLockInfo(&refused.holderPid, &host, &application);
        // What a holder killed at the wrong moment leaves keeps the account locked: a file it made
        // and had not yet written its name into (for good, as the lock has no stale time), or
        // QLockFile's own helper file of a takeover it was in the middle of (until that helper
        // grows stale). A file that no process holds open is taken over: a running holder keeps
        // its native lock on the file from the moment it made it until it lets go.
        const bool here = host.isEmpty() || host == QSysInfo::machineHostName();
        const bool holderGone = !named || (here && !isRunning(refused.holderPid));
        if (holderGone && lock->m_file.removeStaleLockFile() && lock->m_file.tryLock(0))
            return {std::move(lock), Refusal::None, 0};
        refused.refusal = Refusal::HeldElsewhere;
    } else {
        refused.refusal = Refusal::NoAccess;
    }
    return refused;
}
