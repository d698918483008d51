#pragma once

// Shared pieces of the fuzz targets: a check that turns a broken property into a crash that
// libFuzzer records with its input, and a scratch folder per fuzzing process.

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void fuzzCheckFailed(const char *condition, const char *file, int line)
{
    std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", condition, file, line);
    std::abort();
}

#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition))                                                                          \
            fuzzCheckFailed(#condition, __FILE__, __LINE__);                                       \
    } while (false)

// A new temporary folder, in memory where the system offers one (/dev/shm): the engine syncs
// what it writes, and syncs to a disk would slow the fuzzing down tenfold.
inline QString scratchTemplate()
{
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    const QString base = shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath();
    return base + QStringLiteral("/zelquor-fuzz-XXXXXX");
}

// An empty folder for one input: the process's temporary folder, emptied of what the input
// before left behind. Removed when the process ends.
inline QString freshScratchFolder()
{
    static QTemporaryDir root(scratchTemplate());
    FUZZ_CHECK(root.isValid());
    QDir dir(root.path());
    for (const QString &entry : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        QFileInfo info(dir.filePath(entry));
        if (info.isDir() && !info.isSymLink())
            QDir(info.filePath()).removeRecursively();
        else
            dir.remove(entry);
    }
    return root.path();
}
