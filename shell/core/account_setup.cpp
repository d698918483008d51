/*
 * Creates an account's folders and its missing tables, then writes its starting settings;
 * repairNoticeFor picks the login's notice from a count of missing tables. initializeAccount stops
 * at the first table that cannot be created, and in that case writes no settings.
 */
#include "shell/core/account_setup.h"

#include "common/store/account.h"
#include "common/store/account_settings.h"

#include <QDir>

bool ensureAccountFolders(const Paths &paths, const QString &accountFolder)
{
    QDir dir;
    // && stops at the first mkpath that fails, so the later folders are not tried.
    return dir.mkpath(paths.softwareFolder()) && dir.mkpath(paths.dataRoot()) && dir.mkpath(accountFolder);
}

AccountSetupResult initializeAccount(const Paths &paths, const QString &accountFolder, const QString &password,
                                     KdfCost cost)
{
    AccountSetupResult result;
    // A folder that cannot be made shows up as the first table that cannot be written.
    ensureAccountFolders(paths, accountFolder);
    const CreateTablesResult created = createMissingTables(accountFolder, password, cost);
    if (created.error != TableError::None) {
        result.ok = false;
        result.error = created.error;
        result.failedTable = created.failedTable;
        return result;
    }
    result.settingsWritten = AccountSettings(accountFolder).writeNewAccountDefaults();
    return result;
}

RepairNotice repairNoticeFor(std::size_t missingTableCount)
{
    if (missingTableCount == 0)
        return RepairNotice::None;
    // Any count at or above the table count means all are missing: with six tables, 6 gives
    // AllTablesMissing and 2 gives TablesDamaged.
    if (missingTableCount >= AllTables.size())
        return RepairNotice::AllTablesMissing;
    return RepairNotice::TablesDamaged;
}
