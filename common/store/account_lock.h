#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

// Keeps a second ledger process out of an account: a lock file in the account folder, held
// from login until the tables are closed (lock or exit). Two writers of one account would lose
// each other's appends. The query server only reads and takes no lock.
//
// A lock whose process is gone (killed, crashed) is stale and taken over.
class AccountLock {
public:
    enum class Refusal {
        None,
        HeldElsewhere, // another running process holds the account
        NoAccess,      // the lock file cannot be made (a read-only or foreign folder)
    };

    struct Result {
        std::unique_ptr<AccountLock> lock;
        Refusal refusal = Refusal::None;
        qint64 holderPid = 0; // for HeldElsewhere, when the lock file names it
    };

    static QString fileName(); // inside the account folder
    static Result acquire(const QString &accountFolder);

    ~AccountLock();
    AccountLock(const AccountLock &) = delete;
    AccountLock &operator=(const AccountLock &) = delete;

private:
    explicit AccountLock(const QString &path);

    QLockFile m_file;
};
