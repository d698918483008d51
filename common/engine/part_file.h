#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

#include <sys/types.h>

// A "part": the file a writer builds a result in (an archive, a workbook) beside its target, to
// rename it over the target once it is whole. Several writers, also of other processes, may
// write into one folder at the same time (two ledgers backing up two accounts, an export beside
// them), so a writer cannot tell a killed writer's part from a live one's by its name: each live
// part is held locked (flock) from its creation to its end, and removeStaleParts() deletes only
// parts that nobody holds.
//
// Creation and removal both take the lock before they look at the file again, so neither can
// take the other's file: a part that a remover holds while its writer creates it is given up by
// the writer, which tries another name.
//
// Not thread-safe by itself: one writer per PartFile.
class PartFile {
public:
    PartFile() = default;
    // Removes the part unless renameOver() put it in place, and lets go of its lock.
    ~PartFile();
    PartFile(PartFile &&other) noexcept;
    PartFile &operator=(PartFile &&other) noexcept;
    PartFile(const PartFile &) = delete;
    PartFile &operator=(const PartFile &) = delete;

    // Creates a new, empty part, open for reading and writing, at the first of up to eight paths
    // `nextPath` gives that is free. On failure isOpen() is false and `error` holds errno.
    static PartFile create(const std::function<QString()> &nextPath, mode_t permissions, int &error);

    bool isOpen() const { return m_fd >= 0; }
    int descriptor() const { return m_fd; }
    const QString &path() const { return m_path; }

    // Renames the part over `target` in one step (fsync it first); it stays open and held. False
    // when the rename failed: the part is where it was.
    bool renameOver(const QString &target);

private:
    void release();

    int m_fd = -1;
    QString m_path; // empty once renamed into place
};

// Whether the open `fd` is a regular file that `nativePath` (links not followed) names now. A
// file lock taken on `fd` guards that name only then, not a file another process removed or put
// another in the place of between the open and the lock.
bool isOpenFileNamed(int fd, const QByteArray &nativePath);

// Deletes from `folder` the files whose names `isPart` accepts and that no live writer holds:
// the parts of killed writers. Links are never followed. Returns how many went.
int removeStaleParts(const QString &folder, const std::function<bool(const QString &name)> &isPart);
