#include "shell/core/account_backup.h"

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
#include <chrono>
#include <future>

namespace {

const QString SettingsFileName = QStringLiteral("程序配置.ini");

QString withSlash(const QString &folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

// Copies in blocks, telling `progress` (at 0 percent) the file being copied now and then, so
// that a large table does not leave the user without news.
bool copyFile(const QString &from, const QString &to, const ZipProgress &progress)
{
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner))
        return false;
    const QString name = QFileInfo(from).fileName();
    QByteArray block(4 * 1024 * 1024, Qt::Uninitialized);
    QElapsedTimer sinceReport;
    if (progress)
        progress(0, name);
    sinceReport.start();
    for (;;) {
        const qint64 n = in.read(block.data(), block.size());
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (out.write(block.constData(), n) != n)
            return false;
        if (progress && sinceReport.elapsed() >= 100) {
            progress(0, name);
            sinceReport.start();
        }
    }
    return out.flush();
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
        const bool failed = (faults.copyFails && faults.copyFails(i)) || !copyFile(from + names[i], to + names[i], progress);
        if (failed) {
            outcome.failedCopy = names[i];
            return outcome;
        }
    }
    outcome.result = compressFolder(work->path(), archivePath, progress, faults.beforeRename);
    return outcome;
}

RestoreOutcome restoreArchive(const RestoreRequest &request, const ZipProgress &progress, const SwapFaultPoint &fault)
{
    if (request.archivePath.isEmpty() || request.targetFolder.isEmpty() || request.stagingRoot.isEmpty()
        || !QFileInfo(request.archivePath).isFile() || !QFileInfo(request.targetFolder).isDir())
        return outcome(RestoreStatus::BadArguments);

    const QString target = withSlash(request.targetFolder);
    // A swap that a crash interrupted is settled before this one looks at the target, and what
    // killed restores left in the staging root goes.
    recoverFileSwap(target);
    removeStaleWorkFolders(request.stagingRoot);
    const std::unique_ptr<TempWorkFolder> work = TempWorkFolder::create(request.stagingRoot, u"restore");
    if (!work)
        return outcome(RestoreStatus::WriteFailed);
    const QString staging = work->path();

    const ExtractOutcome extracted = extractArchive(request.archivePath, staging, restoreRules(request.limits), progress);
    if (extracted.result != ZipResult::Success)
        return outcome(statusOf(extracted), extracted.entryName);

    RestoreOutcome result = outcome(RestoreStatus::Restored);
    // Where each table will come from: the archive, the target's own file, or an empty image.
    std::vector<std::pair<TableId, QString>> tables;
    for (const TableId id : AllTables) {
        const QString name = tableFileName(id);
        if (extracted.extracted.contains(name)) {
            tables.emplace_back(id, staging + name);
        } else if (QFileInfo::exists(target + name)) {
            tables.emplace_back(id, target + name);
        } else {
            if (!writeEmptyTable(staging + name, id))
                return outcome(RestoreStatus::WriteFailed, name);
            result.emptyTablesWritten = true;
            tables.emplace_back(id, staging + name);
        }
    }

    // One key derivation per table, side by side.
    std::vector<std::future<RecordTable::OpenResult>> opening;
    for (const auto &[id, path] : tables) {
        opening.push_back(std::async(std::launch::async, [path = path, &request] {
            return RecordTable::open(path, request.password, RecordTable::Access::ReadOnly);
        }));
    }
    std::vector<TableOpenError> opens;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        const TableId id = tables[i].first;
        // Opening a large table takes a while; the user hears from it meanwhile.
        while (progress && opening[i].wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
            progress(100, tableFileName(id));
        const RecordTable::OpenResult opened = opening[i].get();
        // Each finished open is a step the user hears of, also when it was ready at once.
        if (progress)
            progress(100, tableFileName(id));
        opens.emplace_back(id, opened.table ? checkOwnFields(*opened.table, id) : opened.error);
    }
    if (const OpenVerdict verdict = judgeTableOpens(opens); verdict.fault != OpenFault::None) {
        RestoreOutcome refusal = outcome(verdict.fault == OpenFault::WrongPassword ? RestoreStatus::WrongPassword
                                                                                   : RestoreStatus::TableDamaged,
                                         tableFileName(verdict.table));
        refusal.table = verdict.table;
        refusal.emptyTablesWritten = result.emptyTablesWritten;
        return refusal;
    }

    std::vector<FileSwapEntry> entries;
    for (const QString &name : backupFileNames()) {
        if (QFileInfo::exists(staging + name))
            entries.push_back({staging + name, name});
    }
    const QString last = entries.empty() ? QString() : entries.back().name;
    const bool swapped = runWhileTicking([&] { return swapFiles(target, entries, fault) == SwapResult::Done; },
                                         progress ? std::function<void()>([&] { progress(100, last); })
                                                  : std::function<void()>());
    if (!swapped)
        return outcome(RestoreStatus::SwapFailed);
    // The work folder goes now rather than on the way out, so that the last report comes after
    // the last piece of work.
    QDir(staging).removeRecursively();
    if (progress)
        progress(100, last);
    return result;
}
