/*
 * Changes the account's password by writing a re-encrypted copy of each table in
 * PasswordChangeOrder next to its file, then swapping all the copies in at once with swapFiles.
 * Any earlier interrupted swap is settled first. On every failure, the copies listed so far are
 * deleted before returning.
 */
#include "shell/core/password_change.h"

#include "common/engine/table_protected_copy.h"
#include "common/store/paths.h"

#include <QFile>

PasswordChangeOutcome changeAccountPassword(Account &account, const QString &password, KdfCost cost,
                                            const std::function<bool(TableId)> &copyFails,
                                            const SwapFaultPoint &fault)
{
    const QString folder = account.folder();
    // A swap that cannot be settled keeps its journal, and no new swap may start over it.
    if (!recoverFileSwap(folder))
        return {false, PasswordChangeOrder.front()};

    std::vector<FileSwapEntry> entries;
    const auto removeCopies = [&entries] {
        for (const FileSwapEntry &entry : entries)
            QFile::remove(entry.newPath);
    };
    for (const TableId id : PasswordChangeOrder) {
        const QString tablePath = Paths::tablePath(folder, id);
        const QString copyPath = tablePath + fileSwapNewSuffix();
        const bool failed = !account.has(id) || (copyFails && copyFails(id))
            || writeProtectedCopy(account.table(id), copyPath, password, cost) != TableError::None;
        if (failed) {
            removeCopies();
            return {false, id};
        }
        entries.push_back({copyPath, tableFileName(id)});
    }
    if (swapFiles(folder, entries, fault) != SwapResult::Done) {
        removeCopies();
        // Every copy was written, so a failed swap reports the last table of the order.
        return {false, PasswordChangeOrder.back()};
    }
    return {true, PasswordChangeOrder.back()};
}
