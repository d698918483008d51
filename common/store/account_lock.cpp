#include "common/store/account_lock.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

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
        refused.refusal = Refusal::HeldElsewhere;
        QString host;
        QString application;
        lock->m_file.getLockInfo(&refused.holderPid, &host, &application);
    } else {
        refused.refusal = Refusal::NoAccess;
    }
    return refused;
}
