#pragma once

#include <QString>
#include <QStringView>

#include <memory>

// A folder of one piece of work of one running ledger in the staging folder "temp": the account
// copy of a view-only restore ("view-<16 hex digits>"), the staging of a manual backup
// ("backup-...") or of a restore ("restore-..."). Several ledgers share "temp", so each piece of
// work has a folder of its own, locked while in use: its lock file "<folder name>.lock" beside it
// is taken before the folder is made and held while the object lives. Whoever cleans "temp" (a
// login, a backup, a restore) removes only the work folders whose lock nobody holds, which are
// what killed runs left. The object removes its folder, then its lock, when it goes.
//
// The lock is the system's file lock (flock) on the lock file, which the kernel lets go when the
// holder dies, however it dies; the file holds nothing. (A lock that names its holder in the
// file, as QLockFile does, stays held forever when a kill falls between making the file and
// writing the name.)
//
// Thread rules: none of its own; the object may be handed from thread to thread.
class TempWorkFolder {
public:
    // A new, empty folder "<kind>-<16 hex digits>" in `tempFolder`, which is created when missing
    // (a link in its place is removed, never followed). nullptr when none could be made.
    static std::unique_ptr<TempWorkFolder> create(const QString &tempFolder, QStringView kind);

    ~TempWorkFolder();
    TempWorkFolder(const TempWorkFolder &) = delete;
    TempWorkFolder &operator=(const TempWorkFolder &) = delete;

    const QString &path() const { return m_path; } // with its trailing "/"

    class Lock; // the flock on the lock file

private:
    TempWorkFolder(QString path, std::unique_ptr<Lock> lock);

    QString m_path;
    std::unique_ptr<Lock> m_lock;
};

// Removes the file, link or folder at `path` (a folder with its contents); a link goes as a link,
// never what it points to. True when nothing is left there.
bool removeEntry(const QString &path);

// The work folder a plain name in "temp" belongs to ("view-0123456789abcdef" for the folder, its
// ".lock" and the lock's own helper files); empty for any other name.
QString workFolderOf(QStringView entryName);

// Removes from `tempFolder` the work folders, with their locks, that no running ledger holds.
// Folders in use, this process's own included, stay.
void removeStaleWorkFolders(const QString &tempFolder);
