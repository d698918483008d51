#pragma once

#include "common/engine/record_table.h"
#include "common/store/paths.h"
#include "common/store/table_catalog.h"

#include <QString>

#include <cstddef>

// Creates what an account folder needs: the software folder, the data root and the account
// folder where missing, every missing table from its empty image protected with `password`,
// and the settings a new account starts with (both lists unsorted, the sales list in normal
// mode). Used by account creation and by the repair step of the login; an existing table is
// left as it is. The settings are written even when every table existed.
struct AccountSetupResult {
    bool ok = true;
    TableError error = TableError::None;
    TableId failedTable = TableId::PurchaseDetail; // when a table could not be written or opened
    bool settingsWritten = true;
};

AccountSetupResult initializeAccount(const Paths &paths, const QString &accountFolder, const QString &password,
                                     KdfCost cost = KdfCost::standard());

// The software folder, the data root and the account folder, created where missing.
bool ensureAccountFolders(const Paths &paths, const QString &accountFolder);

// What the repair step of the login tells the user before it asks for a password: nothing when
// every table is there, the damage notice when some are missing, the plain request when all are.
enum class RepairNotice { None, TablesDamaged, AllTablesMissing };

RepairNotice repairNoticeFor(std::size_t missingTableCount);
