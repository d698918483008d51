#pragma once

#include "common/engine/record_table.h"
#include "common/store/paths.h"
#include "shell/core/file_swap.h"
#include "shell/core/zip_archive.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

// Backup and restore of an account's files through zip archives, without widgets. The account's
// tables must not be written while any of this runs (the ledger holds its busy lock).
//
// Thread rules: plain functions, run on a worker; progress is reported on the calling thread.

// The seven files an archive carries, by plain name, in the order a backup copies them.
const QStringList &backupFileNames();

// The archive name of a manual backup: today's date text when nothing was typed, with ".zip"
// appended unless the name's extension is exactly "zip".
QString manualArchiveName(const QString &typedName, QDate today);
// The folder text and the name joined by one separator ("/" or "\" already at the end counts).
QString manualArchivePath(const QString &folderText, const QString &name);
// "<自动备份>/<account>/<date text>.zip"; nothing for a name that is not a plain folder name.
std::optional<QString> autoBackupArchivePath(const Paths &paths, const QString &accountName, QDate today);

struct BackupFaults {
    std::function<bool(int fileIndex)> copyFails; // index into backupFileNames()
    std::function<bool()> beforeRename;           // false: the archive's rename fails
};

struct ManualBackupOutcome {
    ZipResult result = ZipResult::Failure;
    QString failedCopy; // the file whose copy failed; empty when all were copied
    // 程序配置.ini was no settings file (oversized, or no regular file) and is not in the archive.
    bool settingsLeftOut = false;
};

// SaveBackup's work: copies the seven files of `accountFolder` into a fresh work folder of
// `stagingRoot` ("temp", see TempWorkFolder) and compresses it into `archivePath`; the work folder
// goes at the end. A failed copy stops the backup before any archive is written; a work folder
// that cannot be made is reported as a failed copy of `stagingRoot`'s name. Every archive passes
// the restore: a settings file that the program does not read (see IniFile) is left out, a
// missing one stays out, so a restore of the archive keeps the target's settings.
ManualBackupOutcome saveBackupArchive(const QString &accountFolder, const QString &stagingRoot,
                                      const QString &archivePath, const ZipProgress &progress = {},
                                      const BackupFaults &faults = {});

// RunAutoBackup's work: the whole `accountFolder` (its regular files) into `archivePath`, except
// a settings file beyond the bound the restore holds it to, which is left out as above (the
// automatic backup reports nothing; the login has said that the file is not used).
ZipResult writeAutoBackupArchive(const QString &accountFolder, const QString &archivePath,
                                 const ZipProgress &progress = {});

// Why a restore did not happen, or that it did.
enum class RestoreStatus {
    Restored,
    BadArguments,  // no archive, no target folder
    NotAnArchive,
    Unsafe,        // links, absolute names, ".." parts, a name twice
    TooLarge,
    Damaged,       // an entry that does not read back whole
    WriteFailed,   // the staging folder refused a file (a full disk)
    NoTables,      // none of the six tables under its plain name (say, zipped with their folder)
    WrongPassword, // a table does not open with the typed password
    TableDamaged,  // a table that is damaged, foreign or unreadable (the password opens the rest)
    SwapFailed,    // the account's files could not be replaced; they are as they were
    // An earlier restore, password change or split was cut short and cannot be settled now (a
    // file held by another program, named by entryName): nothing was replaced.
    EarlierSwapUnsettled,
    // This restore's replacement failed midway and an old file could not be put back: the journal
    // stays, and the next login puts the old files back once the obstacle is gone.
    SwapUnsettled,
};

struct RestoreRequest {
    QString archivePath;
    QString targetFolder;  // the folder whose files the archive's replace
    QString stagingRoot;   // "temp": on the target's file system, it holds the restore's work folder
    QString password;      // the archive's table password
    KdfCost cost = KdfCost::standard(); // of the restored tables' new keys
    ExtractRules limits;   // the bounds; names are filled in by restoreRules()
};

// What a restore takes from an archive: the seven names of backupFileNames() within the bounds
// of `limits`, the settings file no larger than a settings file may be (IniFile::MaxBytes).
ExtractRules restoreRules(const ExtractRules &limits = {});

struct RestoreOutcome {
    RestoreStatus status = RestoreStatus::BadArguments;
    bool emptyTablesWritten = false; // a table missing from archive and target was made empty
    QString entryName;               // the entry or table file a refusal is about
    TableId table = TableId::PurchaseDetail; // the table of WrongPassword and TableDamaged
};

// The restore's work. The archive is extracted into a fresh work folder of the staging root (only
// the seven names); an archive without any of the six tables is refused. A table it lacks keeps
// the target's file, or, where the target has none either, is written empty. Every table that
// will be in the target afterwards is opened with the password first. Then, unless all of them
// are in the clear, every table coming from the work folder is re-encrypted there under a new
// salt and nonce base (protected with the password, a blank one included), so that no record
// ever written again meets the keystream of a version written before the restore or kept in
// another archive. Only then are the target's files replaced, all or nothing (see swapFiles).
// Anything short of Restored leaves the target as it was. The work folder is removed at the end;
// what killed runs left in the staging root goes first.
//
// Progress runs from 0 to 100 over the whole restore (the extraction is its first part) and
// reaches 100 only when the files are in place, so a refusal leaves it where the work stopped.
RestoreOutcome restoreArchive(const RestoreRequest &request, const ZipProgress &progress = {},
                              const SwapFaultPoint &fault = {});
