#pragma once

#include "common/store/account.h"
#include "shell/core/file_swap.h"

#include <QString>

#include <array>
#include <functional>

// The order in which the password change goes through the tables.
inline constexpr std::array<TableId, 6> PasswordChangeOrder = {
    TableId::PurchaseDirectory, TableId::PurchaseDetail, TableId::SalesDirectory,
    TableId::SalesDetail,       TableId::MoldRecords,    TableId::MoldDirectory,
};

struct PasswordChangeOutcome {
    bool changed = false;
    TableId failedTable = TableId::PurchaseDirectory; // the table whose copy failed, when one did
};

// Gives all six tables of the open `account` the password `password`, or none of them: a
// re-encrypted copy of every table is written beside it first, and only when all six are written
// are they put in the tables' places together (swapFiles). The account's open tables are stale
// once this returns changed; the caller opens the folder again with the new password. When
// unchanged, the tables and their files are as they were and the copies are gone.
//
// Thread rules: on a worker while nothing else uses the account.
PasswordChangeOutcome changeAccountPassword(Account &account, const QString &password, KdfCost cost,
                                            const std::function<bool(TableId)> &copyFails = {},
                                            const SwapFaultPoint &fault = {});
