#include "shell/core/account_backup.h"

#include "common/engine/table_file.h"
#include "common/store/account.h"
#include "common/store/ini_file.h"
#include "common/text/date_text.h"
#include "shell/core/account_open_check.h"
#include "shell/core/dropped_backup.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <chrono>
#include <future>

namespace {

const QString SettingsFileName = QStringLiteral("程序配置.ini");

QString withSlash(const QString &folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

// A fresh, empty folder at `folder`: whatever is there goes, a link only as a link.
bool emptyFolder(const QString &folder)
{
    const QString path = QDir::cleanPath(folder);
    const QFileInfo info(path);
    if (info.isSymLink() || (info.exists() && !info.isDir())) {
        if (!QFile::remove(path))
            return false;
    } else if (info.exists() && !QDir(path).removeRecursively()) {
        return false;
    }
    return QDir().mkpath(path);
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

ManualBackupOutcome saveBackupArchive(const QString &accountFolder, const QString &stagingFolder,
                                      const QString &archivePath, const ZipProgress &progress,
                                      const BackupFaults &faults)
{
    ManualBackupOutcome outcome;
    if (accountFolder.isEmpty() || stagingFolder.isEmpty() || archivePath.isEmpty()) {
        outcome.result = ZipResult::BadArguments;
        return outcome;
    }
    // No file of an earlier run may slip into this archive.
    if (!emptyFolder(stagingFolder)) {
        outcome.failedCopy = QFileInfo(QDir::cleanPath(stagingFolder)).fileName();
        return outcome;
    }
    const QString from = withSlash(accountFolder);
    const QString to = withSlash(stagingFolder);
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
    outcome.result = compressFolder(stagingFolder, archivePath, progress, faults.beforeRename);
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
    // cannot be settled keeps the target as it is (no new swap may start over its journal).
    if (const SwapRecovery recovery = recoverFileSwap(target); !recovery)
        return outcome(RestoreStatus::SwapFailed, recovery.stuckName);

    QString staging;
    for (int attempt = 0; attempt < 8 && staging.isEmpty(); ++attempt) {
        const QString candidate = withSlash(request.stagingRoot)
            + QStringLiteral("restore-%1/").arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
        if (QDir().mkpath(withSlash(request.stagingRoot)) && QDir().mkdir(candidate))
            staging = candidate;
    }
    if (staging.isEmpty())
        return outcome(RestoreStatus::WriteFailed);
    struct StagingRemover {
        QString path;
        ~StagingRemover() { QDir(path).removeRecursively(); }
    } remover{staging};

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
    // The staging folder goes now rather than on the way out, so that the last report comes after
    // the last piece of work.
    QDir(staging).removeRecursively();
    if (progress)
        progress(100, last);
    return result;
}
