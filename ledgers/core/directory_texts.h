#pragma once

#include "common/store/ledger_side.h"

#include <QString>

// The status-bar and label texts of the directory lists.
namespace directory_texts {

// The text of a load's progress, before "（5/120）".
QString loadProgressLabel(LedgerSide side);
QString loadFinished(LedgerSide side);
// Shown when a record could not be read and the list stops before it.
QString loadIncomplete(LedgerSide side, int rows, int records);

// While the category lists are rebuilt, and when they are.
QString categoriesRefreshing(LedgerSide side);
QString categoriesRefreshed(LedgerSide side);

// The party-count label: "客户总数：12人"; before the first refresh only "客户总数：".
QString partyCount(LedgerSide side, int parties);
QString partyCountUnknown(LedgerSide side);

} // namespace directory_texts
