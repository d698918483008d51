#pragma once

#include "common/store/account_settings.h"
#include "common/store/ledger_side.h"

#include <QString>

// The status-bar texts of the detail lists' loads and sorts.
namespace detail_list_texts {

// The text of a load's progress, before "（5/120）"; `mode` matters for the sales list only.
QString loadProgressLabel(LedgerSide side, SalesLoadMode mode);
QString loadFinished(LedgerSide side);
// Shown when a record could not be read and the list stops before it.
QString loadIncomplete(LedgerSide side, int rows, int records);

// While the saved order or the sort button sorts the list, and when it is done.
QString sorting(LedgerSide side, bool ascending);
QString sorted(LedgerSide side, bool ascending);

// The settings page's answer to a change of the sales load mode, and what it says when
// 程序配置.ini could not be written.
QString loadModeSet(SalesLoadMode mode);
QString loadModeNotSaved();
// The saved order of a list could not be written (chosen from the menu, or written back by a load).
QString sortOrderNotSaved();

} // namespace detail_list_texts

// The texts of deleting rows' records, of the batch date change and of the in-place edits.
namespace detail_list_texts {

QString promptTitle();
QString deleteQuestion();
QString deleting();
QString deleted();
// A record could not be deleted: the rows whose records are still there stay in the list.
QString deleteFailed();
QString batchDateRunning();
QString purchaseBatchDateDone();
// A record could not be written: the rows showing the records not reached keep their dates.
QString batchDateFailed(int written);

// An in-place edit whose row no longer has its record in the table: the cell shows its old text.
QString cellEditNoRecord();
// An in-place edit that the table refused: the row shows what the record holds.
QString cellEditFailed();

} // namespace detail_list_texts
