#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

// The zip facility of backup and restore, over libzip. Both directions return the three results
// of the program's zip component and report progress with a percentage and the name of the file
// being processed.
//
// Thread rules: plain functions; the progress callback runs on the calling thread.

enum class ZipResult : int { Success = 1, Failure = 0, BadArguments = -1 };

using ZipProgress = std::function<void(int percent, const QString &fileName)>;

// What compressFolder() takes from the folder beyond its regular files.
struct CompressRules {
    QHash<QString, qint64> maxBytesOfName; // a file beyond its name's bound is left out
};

// Writes the regular files directly in `folder` (never sub-folders, links, FIFOs or devices) into
// a new archive at `archivePath`, each under its plain file name, except those beyond their bound
// in `rules`, which are named in `leftOut`. The archive is written into a part beside the target
// ("<archive>.part-<16 hex digits>", 0600, a PartFile held locked while it is written), synced
// and only then renamed over `archivePath`: a failed or interrupted run never replaces an
// archive that was there. Parts that killed writers left beside the target are removed first.
// `beforeRename`, when set, is asked just before the rename (tests make it fail). BadArguments
// for an empty path or a missing folder.
ZipResult compressFolder(const QString &folder, const QString &archivePath, const ZipProgress &progress = {},
                         const std::function<bool()> &beforeRename = {}, const CompressRules &rules = {},
                         QStringList *leftOut = nullptr);

// What an extraction takes from an archive and how much it may write. Each bound holds for the
// sizes the archive's directory states and for the bytes that really come out.
struct ExtractRules {
    QStringList acceptedNames;                // plain names taken; every other plain name is skipped
    qint64 maxFileBytes = 2LL * 1024 * 1024 * 1024;
    qint64 maxTotalBytes = 4LL * 1024 * 1024 * 1024;
    QHash<QString, qint64> maxBytesOfName;    // tighter bounds for single names
    // false: the files are not synced, for a caller that writes them anew or syncs what it keeps
    bool syncFiles = true;

    qint64 maxBytesOf(const QString &name) const;
};

// Why an archive was refused.
enum class ExtractRefusal {
    None,
    NotAnArchive,   // not a zip file, truncated, or a damaged central directory
    UnsafeEntry,    // an absolute name, a ".." part, a drive name or a symbolic link
    DuplicateEntry, // an accepted name twice
    TooLarge,       // a file or the whole beyond the bounds
    DamagedEntry,   // an entry that does not read back whole (checksum, encryption, method)
    WriteFailed,    // the target folder refused a file (a full disk)
};

struct ExtractOutcome {
    ZipResult result = ZipResult::Failure;
    ExtractRefusal refusal = ExtractRefusal::None;
    QString entryName;     // the entry a refusal is about
    QStringList extracted; // accepted names written, in archive order
};

// Extracts the accepted entries of `archivePath` (a regular file: anything else is NotAnArchive)
// into the existing, empty folder `targetFolder`, each as a new 0600 file under its plain name,
// synced (with the folder) unless the rules say otherwise. The whole archive is checked before
// anything is written; a refusal midway leaves the files written so far for the caller to discard with the
// folder. BadArguments for an empty path or a missing target folder.
ExtractOutcome extractArchive(const QString &archivePath, const QString &targetFolder, const ExtractRules &rules,
                              const ZipProgress &progress = {});

// Runs `work` beside the calling thread and calls `tick` on the calling thread every 100 ms until
// it is done, so that a long step (a sync, a file swap) still sends progress. Without `tick` the
// work runs directly.
bool runWhileTicking(const std::function<bool()> &work, const std::function<void()> &tick);

// Whether an entry name may be looked at at all: not absolute (no leading "/" or "\", no drive
// name such as "C:"), and without a "." or ".." part between its separators.
bool isSafeEntryName(const QString &name);
