#pragma once

#include "common/engine/record_table.h"
#include "common/lists/row_store.h"
#include "common/store/ledger_side.h"
#include "ledgers/core/directory_categories.h"

#include <atomic>
#include <functional>

struct DirectoryLoadResult {
    RowStore rows{0};         // colour WholeTableBlue; row i - 1 shows record i
    int recordCount = 0;      // the table's record count when the load began
    bool complete = false;    // every record was read (otherwise rows stop before the first unreadable one)
    DirectoryCategories categories; // of `rows`
};

// The records between two progress steps of a directory load: the supplier directory reports
// every 5th record, the customer directory every 3rd.
int directoryProgressInterval(LedgerSide side);

// Fills a directory list from `table` (进货目录 or 销售目录): one row per record in record order,
// every field's text exactly as stored, and the categories of the rows. `progress` is called
// with each multiple of the side's interval up to the record count, in order, on the calling
// thread. Meant for a worker thread; the table must stay unchanged while it runs.
DirectoryLoadResult loadDirectoryList(const RecordTable &table, LedgerSide side,
                                      const std::function<void(int step, int total)> &progress = {},
                                      const std::atomic<bool> *cancel = nullptr);
