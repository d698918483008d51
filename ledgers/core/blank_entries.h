#pragma once

#include "common/engine/record_table.h"
#include "common/lists/row_store.h"
#include "common/store/ledger_side.h"
#include "ledgers/core/directory_entry_store.h"

#include <vector>

// Blank entries: directory entries that no detail record uses. Each detail record, in record
// order, uses up the first entry not yet used whose five key texts equal its own (exact
// equality), so of two identical entries with one record between them the second is blank.
// Computed from the tables, never from the lists.
struct BlankEntries {
    RowStore rows{0};         // the blank entries in DirectoryListLayout, in record order, SubsetRed
    std::vector<int> records; // their record numbers in the directory table, ascending
    int detailRecords = 0;    // the detail records examined
    bool complete = false;    // false when a record of either table could not be read
};

// `directory` is the side's 进货目录 or 销售目录, `detail` its 进货详细 or 销售详细. `progress`
// is called with each detail record examined and their count. Meant for the job runner.
BlankEntries findBlankEntries(const RecordTable &directory, const RecordTable &detail, LedgerSide side,
                              const EntryProgress &progress = {});

struct BlankDeletion {
    int found = 0;   // blank entries found
    int deleted = 0; // of them deleted
    bool complete = true; // false: the tables could not be read in full, and nothing was deleted
    TableError error = TableError::None;
};

// Finds the blank entries anew and deletes them from `directory` (detail records are never
// touched). `progress` is called with each entry marked and their count.
BlankDeletion deleteBlankEntries(RecordTable &directory, const RecordTable &detail, LedgerSide side,
                                 const EntryProgress &progress = {});
