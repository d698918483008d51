#pragma once

#include "common/lists/row_store.h"
#include "common/store/ledger_side.h"
#include "reports/core/workbook_export.h"

#include <QString>

#include <atomic>

class Account;

// Everything a per-party export writes: the rows and the sheets over them.
struct PartyExport {
    RowStore rows{0};
    WorkbookPlan plan;
    QString error; // why nothing can be exported; empty when the plan is ready
};

// Prepares the export of every record of the side's detail table, one sheet per party of the
// side's directory (the parties in the order in which the directory first names them). The rows
// come from the table itself, oldest first as the list's forward sort orders them, with every
// column of the list that holds text in any record, so that a filtered or partly loaded list
// leaves nothing out. Meant for a worker thread while the busy lock keeps writers away.
PartyExport preparePartyExport(const Account &account, LedgerSide side, const std::atomic<bool> *cancel = nullptr);

ExportedList exportedList(LedgerSide side);
