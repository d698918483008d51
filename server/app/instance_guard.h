#pragma once

#include <QLockFile>
#include <QString>

// Keeps a second copy of the server from running: a lock file named after the program in the
// user's runtime folder, held for the life of the process. A lock left by a process that has
// died is recognised by its process id and taken over.
class InstanceGuard {
public:
    InstanceGuard(const QString &folder, const QString &programName);

    // True when another running process holds the lock: this copy must end at once. A lock
    // file that cannot be made at all (no folder, no rights) does not stop the program, which
    // then runs as if it were the only copy.
    bool anotherCopyRuns() const { return m_anotherCopyRuns; }

    // The runtime folder of the user session.
    static QString defaultFolder();

private:
    QLockFile m_lock;
    bool m_anotherCopyRuns = false;
};
