#include "common/store/account_lock.h"

#include <QDir>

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
    std::unique_ptr<AccountLock> lock(new AccountLock(QDir(accountFolder).filePath(fileName())));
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
