#include "shell/core/account_backup.h"

#include "common/engine/table_file.h"
#include "common/engine/table_protected_copy.h"
#include "common/store/account.h"
#include "common/store/ini_file.h"
#include "common/text/date_text.h"
#include "shell/core/account_open_check.h"
#include "shell/core/dropped_backup.h"
#include "shell/core/temp_work_folder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <system_error>
#include <thread>

namespace {

const QString SettingsFileName = QStringLiteral("程序配置.ini");

QString withSlash(const QString &folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

// Copies in blocks, telling `progress` (at 0 percent) the file being copied now and then, so
// that a large table does not leave the user without news. Only a regular file is copied (a FIFO
// or device in a table's place would hold the backup up for ever).
bool copyFile(const QString &from, const QString &to, const ZipProgress &progress)
{
    const RegularFile in = openRegularFile(from);
    QFile out(to);
    if (in.refusal != RegularFileRefusal::None
        || !out.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner))
        return false;
    const QString name = QFileInfo(from).fileName();
    QByteArray block(4 * 1024 * 1024, Qt::Uninitialized);
    QElapsedTimer sinceReport;
    if (progress)
        progress(0, name);
    sinceReport.start();
    for (quint64 offset = 0;;) {
        const qint64 n = in.file.readAt(block.data(), quint64(block.size()), offset);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        offset += quint64(n);
        if (out.write(block.constData(), n) != n)
            return false;
        if (progress && sinceReport.elapsed() >= 100) {
            progress(0, name);
            sinceReport.start();
        }
    }
    return out.flush();
}

// The settings file as a backup takes it: what the program reads of it, written afresh into the
// staging folder. A missing one stays missing; one the program does not read (oversized, no
// regular file) is left out, so that the archive passes the restore.
bool stageSettings(const QString &from, const QString &to, ManualBackupOutcome &outcome)
{
    const IniFile::Contents settings = IniFile(from).contents();
    switch (settings.condition) {
    case IniFile::Condition::Usable:
        break;
    case IniFile::Condition::Missing:
        return true;
    case IniFile::Condition::Oversized:
    case IniFile::Condition::NotAFile:
        outcome.settingsLeftOut = true;
        return true;
    case IniFile::Condition::Unreadable:
        return false;
    }
    QFile out(to);
    return out.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner)
        && out.write(settings.bytes) == settings.bytes.size() && out.flush();
}

// Shares of a restore's progress: the extraction takes it to ExtractedPercent, where it stays while
// the tables open; the re-encryption takes it on to RekeyedPercent, where the swap holds it; 100
// says that the files are in place.
constexpr int ExtractedPercent = 30;
constexpr int RekeyedPercent = 95;

const QString RekeyedSuffix = QStringLiteral(".rekeyed");

// One of the six tables a restore leaves in the target.
struct RestoredTable {
    TableId id;
    QString path;  // the file that is checked: in the work folder, or the target's own
    bool staged;   // from the work folder (the archive's or a blank one), so it is swapped in
    std::unique_ptr<RecordTable> open = nullptr; // read-only, once checked
    QString swapFrom = path; // of a staged table: what the swap puts in the target
};

// Runs `work(i)` for i in 0 .. count - 1 on up to `threads` threads, the calling one among them.
void runSideBySide(std::size_t count, std::size_t threads, const std::function<void(std::size_t)> &work)
{
    std::atomic<std::size_t> next{0};
    const auto take = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < count;)
            work(i);
    };
    std::vector<std::jthread> helpers;
    for (std::size_t t = 1; t < std::min(threads, count); ++t) {
        try {
            helpers.emplace_back(take);
        } catch (const std::system_error &) {
            break; // no thread to be had: fewer at once
        }
    }
    take();
}

// Writes every staged table of `tables` anew beside itself ("<name>.rekeyed", synced), under a
// new salt and nonce base and protected with the request's password, unless all of them are in
// the clear: the archived files carry the nonce space of the account they came from, in which
// later versions of their records may have been written since. The first table that could not
// be written, if any; its copy is gone then, the others stay for the work folder's removal.
std::optional<TableId> rekeyStagedTables(std::vector<RestoredTable> &tables, const RestoreRequest &request,
                                         const ZipProgress &progress)
{
    if (std::none_of(tables.begin(), tables.end(), [](const RestoredTable &t) { return t.open->isProtected(); }))
        return std::nullopt;
    std::vector<RestoredTable *> staged;
    qint64 totalBytes = 0;
    for (RestoredTable &table : tables) {
        if (table.staged) {
            staged.push_back(&table);
            totalBytes += QFileInfo(table.path).size();
        }
    }
    std::vector<TableError> errors(staged.size(), TableError::None);
    const auto rewrite = [&] {
        // Each copy costs a key derivation and its memory, as an open does.
        runSideBySide(staged.size(), Account::MaxParallelOpens, [&](std::size_t i) {
            errors[i] = writeProtectedCopy(*staged[i]->open, staged[i]->path + RekeyedSuffix, request.password,
                                           request.cost);
        });
        return true;
    };
    // The copies' growth is the progress.
    const auto tick = [&] {
        qint64 written = 0;
        QString current;
        for (const RestoredTable *table : staged) {
            const qint64 size = QFileInfo(table->path + RekeyedSuffix).size();
            written += size;
            if (current.isEmpty() && size < QFileInfo(table->path).size())
                current = tableFileName(table->id);
        }
        const qint64 share = totalBytes > 0 ? std::min(written, totalBytes) * (RekeyedPercent - ExtractedPercent) / totalBytes : 0;
        progress(ExtractedPercent + int(share), current);
    };
    runWhileTicking(rewrite, progress ? std::function<void()>(tick) : std::function<void()>());
    for (std::size_t i = 0; i < staged.size(); ++i) {
        if (errors[i] != TableError::None)
            return staged[i]->id;
    }
    for (RestoredTable *table : staged)
        table->swapFrom = table->path + RekeyedSuffix;
    return std::nullopt;
}

RestoreOutcome outcome(RestoreStatus status, const QString &entry = QString())
{
    RestoreOutcome result;
    result.status = status;
    result.entryName = entry;
    return result;
}

RestoreStatus statusOf(const ExtractOutcome &extracted)
{
    if (extracted.result == ZipResult::BadArguments)
        return RestoreStatus::BadArguments;
    switch (extracted.refusal) {
    case ExtractRefusal::None:
        return RestoreStatus::Restored;
    case ExtractRefusal::NotAnArchive:
        return RestoreStatus::NotAnArchive;
    case ExtractRefusal::UnsafeEntry:
    case ExtractRefusal::DuplicateEntry:
        return RestoreStatus::Unsafe;
    case ExtractRefusal::TooLarge:
        return RestoreStatus::TooLarge;
    case ExtractRefusal::DamagedEntry:
        return RestoreStatus::Damaged;
    case ExtractRefusal::WriteFailed:
        return RestoreStatus::WriteFailed;
    }
    return RestoreStatus::Damaged;
}

} // namespace

const QStringList &backupFileNames()
{
    static const QStringList names = {
        SettingsFileName, tableFileName(TableId::PurchaseDirectory),
        tableFileName(TableId::PurchaseDetail), tableFileName(TableId::MoldDirectory),
        tableFileName(TableId::MoldRecords), tableFileName(TableId::SalesDirectory),
        tableFileName(TableId::SalesDetail),
    };
    return names;
}

QString manualArchiveName(const QString &typedName, QDate today)
{
    const QString name = typedName.isEmpty() ? dateText(today) : typedName;
    return fileExtension(name) == u"zip" ? name : name + QStringLiteral(".zip");
}

QString manualArchivePath(const QString &folderText, const QString &name)
{
    if (folderText.endsWith(u'/') || folderText.endsWith(u'\\'))
        return folderText + name;
    return folderText + QDir::separator() + name;
}

std::optional<QString> autoBackupArchivePath(const Paths &paths, const QString &accountName, QDate today)
{
    const auto folder = paths.autoBackupFolder(accountName);
    if (!folder)
        return std::nullopt;
    return *folder + dateText(today) + QStringLiteral(".zip");
}

ExtractRules restoreRules(const ExtractRules &limits)
{
    ExtractRules rules = limits;
    rules.acceptedNames = backupFileNames();
    // A settings file the reader would refuse is no settings file: the whole archive is refused
    // rather than plant it in the account.
    const qint64 settingsBound = std::min(IniFile::MaxBytes, rules.maxBytesOf(SettingsFileName));
    rules.maxBytesOfName.insert(SettingsFileName, settingsBound);
    return rules;
}

ManualBackupOutcome saveBackupArchive(const QString &accountFolder, const QString &stagingRoot,
                                      const QString &archivePath, const ZipProgress &progress,
                                      const BackupFaults &faults)
{
    ManualBackupOutcome outcome;
    if (accountFolder.isEmpty() || stagingRoot.isEmpty() || archivePath.isEmpty()) {
        outcome.result = ZipResult::BadArguments;
        return outcome;
    }
    removeStaleWorkFolders(stagingRoot);
    // A folder of this backup's own: no file of another run, nor another ledger's, can slip in.
    const std::unique_ptr<TempWorkFolder> work = TempWorkFolder::create(stagingRoot, u"backup");
    if (!work) {
        outcome.failedCopy = QFileInfo(QDir::cleanPath(stagingRoot)).fileName();
        return outcome;
    }
    const QString from = withSlash(accountFolder);
    const QString to = work->path();
    const QStringList &names = backupFileNames();
    for (int i = 0; i < names.size(); ++i) {
        const bool copied = names[i] == SettingsFileName ? stageSettings(from + names[i], to + names[i], outcome)
                                                         : copyFile(from + names[i], to + names[i], progress);
        const bool failed = (faults.copyFails && faults.copyFails(i)) || !copied;
        if (failed) {
            outcome.failedCopy = names[i];
            return outcome;
        }
    }
    outcome.result = compressFolder(work->path(), archivePath, progress, faults.beforeRename);
    return outcome;
}

ZipResult writeAutoBackupArchive(const QString &accountFolder, const QString &archivePath, const ZipProgress &progress)
{
    CompressRules rules;
    rules.maxBytesOfName.insert(SettingsFileName, IniFile::MaxBytes);
    return compressFolder(accountFolder, archivePath, progress, {}, rules);
}

RestoreOutcome restoreArchive(const RestoreRequest &request, const ZipProgress &progress, const SwapFaultPoint &fault)
{
    if (request.archivePath.isEmpty() || request.targetFolder.isEmpty() || request.stagingRoot.isEmpty()
        || !QFileInfo(request.archivePath).isFile() || !QFileInfo(request.targetFolder).isDir())
        return outcome(RestoreStatus::BadArguments);

    const QString target = withSlash(request.targetFolder);
    // A swap that a crash interrupted is settled before this one looks at the target; one that
    // cannot be settled keeps the target as it is (no new swap may start over its journal). What
    // killed restores left in the staging root goes.
    if (const SwapRecovery recovery = recoverFileSwap(target); !recovery)
        return outcome(RestoreStatus::EarlierSwapUnsettled, recovery.stuckName);
    removeStaleWorkFolders(request.stagingRoot);
    const std::unique_ptr<TempWorkFolder> work = TempWorkFolder::create(request.stagingRoot, u"restore");
    if (!work)
        return outcome(RestoreStatus::WriteFailed);
    const QString staging = work->path();

    const ZipProgress extracting = progress ? ZipProgress([&progress](int percent, const QString &name) {
        progress(percent * ExtractedPercent / 100, name);
    })
                                            : ZipProgress();
    // Unsynced: the tables are written anew, and the rest is synced before the swap.
    ExtractRules rules = restoreRules(request.limits);
    rules.syncFiles = false;
    const ExtractOutcome extracted = extractArchive(request.archivePath, staging, rules, extracting);
    if (extracted.result != ZipResult::Success)
        return outcome(statusOf(extracted), extracted.entryName);
    if (std::none_of(AllTables.begin(), AllTables.end(),
                     [&](TableId id) { return extracted.extracted.contains(tableFileName(id)); }))
        return outcome(RestoreStatus::NoTables);

    RestoreOutcome result = outcome(RestoreStatus::Restored);
    // Where each table will come from: the archive, the target's own file, or an empty image.
    std::vector<RestoredTable> tables;
    for (const TableId id : AllTables) {
        const QString name = tableFileName(id);
        if (extracted.extracted.contains(name)) {
            tables.push_back({id, staging + name, true});
        } else if (QFileInfo::exists(target + name)) {
            tables.push_back({id, target + name, false});
        } else {
            if (!writeEmptyTable(staging + name, id))
                return outcome(RestoreStatus::WriteFailed, name);
            result.emptyTablesWritten = true;
            tables.push_back({id, staging + name, true});
        }
    }

    // One key derivation per table, side by side.
    std::vector<std::future<RecordTable::OpenResult>> opening;
    for (const RestoredTable &table : tables) {
        opening.push_back(std::async(std::launch::async, [path = table.path, &request] {
            return RecordTable::open(path, request.password, RecordTable::Access::ReadOnly);
        }));
    }
    std::vector<TableOpenError> opens;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        const TableId id = tables[i].id;
        // Opening a large table takes a while; the user hears from it meanwhile.
        while (progress && opening[i].wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
            progress(ExtractedPercent, tableFileName(id));
        RecordTable::OpenResult opened = opening[i].get();
        // Each finished open is a step the user hears of, also when it was ready at once.
        if (progress)
            progress(ExtractedPercent, tableFileName(id));
        opens.emplace_back(id, opened.table ? checkOwnFields(*opened.table, id) : opened.error);
        tables[i].open = std::move(opened.table);
    }
    if (const OpenVerdict verdict = judgeTableOpens(opens); verdict.fault != OpenFault::None) {
        RestoreOutcome refusal = outcome(verdict.fault == OpenFault::WrongPassword ? RestoreStatus::WrongPassword
                                                                                   : RestoreStatus::TableDamaged,
                                         tableFileName(verdict.table));
        refusal.table = verdict.table;
        refusal.emptyTablesWritten = result.emptyTablesWritten;
        return refusal;
    }

    if (const std::optional<TableId> failed = rekeyStagedTables(tables, request, progress)) {
        RestoreOutcome refusal = outcome(RestoreStatus::WriteFailed, tableFileName(*failed));
        refusal.table = *failed;
        return refusal;
    }
    for (RestoredTable &table : tables)
        table.open.reset();

    std::vector<FileSwapEntry> entries;
    for (const QString &name : backupFileNames()) {
        const auto table = std::find_if(tables.begin(), tables.end(),
                                        [&](const RestoredTable &t) { return tableFileName(t.id) == name; });
        if (table != tables.end()) {
            if (table->staged)
                entries.push_back({table->swapFrom, name});
        } else if (QFileInfo::exists(staging + name)) {
            entries.push_back({staging + name, name});
        }
    }
    const QString last = entries.empty() ? QString() : entries.back().name;
    SwapResult swapResult = SwapResult::Abandoned;
    const auto swap = [&] {
        // The extraction synced nothing: the archived tables written anew are dropped unsynced,
        // and what goes in as it came out of the archive is synced now.
        for (const RestoredTable &table : tables) {
            if (table.staged && table.swapFrom != table.path)
                QFile::remove(table.path);
        }
        for (const FileSwapEntry &entry : entries) {
            int error = 0;
            if (!entry.newPath.endsWith(RekeyedSuffix) && !TableFile::openExisting(entry.newPath, false, error).sync())
                return false;
        }
        swapResult = swapFiles(target, entries, fault);
        return swapResult == SwapResult::Done;
    };
    const bool swapped = runWhileTicking(swap, progress ? std::function<void()>([&] { progress(RekeyedPercent, last); })
                                                        : std::function<void()>());
    if (!swapped)
        return outcome(swapResult == SwapResult::Unsettled ? RestoreStatus::SwapUnsettled : RestoreStatus::SwapFailed);
    // The work folder goes now rather than on the way out, so that the last report comes after
    // the last piece of work.
    QDir(staging).removeRecursively();
    if (progress)
        progress(100, last);
    return result;
}
