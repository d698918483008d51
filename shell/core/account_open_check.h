#pragma once

#include "common/store/account.h"
#include "common/store/table_catalog.h"
#include "shell/core/file_swap.h"

#include <QString>

#include <span>
#include <utility>

// Why an account's tables did not open, as the login, the unlock and the restore tell the user.
// A password that a table refused is the user's to put right first, so it outweighs every other
// fault; otherwise a table that is damaged, foreign or unreadable is named, and the user hears
// that the password was not the cause.
enum class OpenFault {
    None,
    WrongPassword, // a table refused the password (or is missing, which the login repair settles)
    Damaged,       // a table file that is no table, is damaged, or carries another table's fields
    Unreadable,    // the system refused to read a table file
};

struct OpenVerdict {
    OpenFault fault = OpenFault::None;
    TableId table = TableId::PurchaseDetail; // the table the fault is about
};

using TableOpenError = std::pair<TableId, TableError>;

// `errors`: what opening each table gave, in the order they were opened (tables that opened may
// be left out or given as None). The fault of the first table of the weightiest kind.
OpenVerdict judgeTableOpens(std::span<const TableOpenError> errors);

// The same for an open of an account; the tables that did open are checked for their fields.
OpenVerdict judgeAccountOpen(const Account::OpenResult &opened);

// None when `table` carries the fields of `id` (by name, type and width, in order), else Damaged:
// a table file of another kind put in its place reads as blanks and refuses every record.
TableError checkOwnFields(const RecordTable &table, TableId id);

// The messages of the login and the unlock for a damaged or unreadable table.
QString damagedTableMessage(TableId id);
QString unreadableTableMessage(TableId id);

// What the login, the unlock and the restore say when a restore, password change or split that
// was cut short cannot be settled (a file held by another program): the file named, and what to do.
enum class RetryStep { LogIn, Unlock, TryAgain };
QString unsettledSwapMessage(const SwapRecovery &recovery, RetryStep retry);
